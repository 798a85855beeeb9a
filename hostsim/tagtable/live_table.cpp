#include "live_table.h"

#include <ctime>

#include <sys/stat.h>

namespace hostsim {

namespace {

// Read on every Get. The coarse clock is read without entering the kernel and without
// reading the hardware counter, at a fraction of the precise one's cost; its tick of a few
// milliseconds is nothing against a look once a second. Same origin as steady_clock.
LiveTagTable::Clock::time_point CoarseNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return LiveTagTable::Clock::time_point(std::chrono::duration_cast<LiveTagTable::Clock::duration>(
        std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

} // namespace

LiveTagTable::LiveTagTable(std::string folder, Clock::duration recheck, std::unique_ptr<TagTable> opened)
    : folder_(std::move(folder)), path_(TagTable::PathIn(folder_)), recheck_(recheck),
      table_(std::move(opened)), nextCheck_(CoarseNow() + recheck), nextOpen_(Clock::time_point::min()) {}

TagTable* LiveTagTable::Get() {
    const Clock::time_point now = CoarseNow();
    if (table_ && !table_->Damaged()) {
        if (now < nextCheck_) return table_.get();
        nextCheck_ = now + recheck_;
        if (table_->Intact() && table_->IsFileAt(path_)) return table_.get();
    }
    if (table_) {
        // Replaced, cut short or overwritten: the file there now, whatever it is, at once.
        table_.reset();
        nextOpen_ = now;
    }
    if (now < nextOpen_) return nullptr;
    nextOpen_ = now + recheck_;
    std::string error;
    table_ = TagTable::Open(folder_, error);
    if (!table_) {
        problem_ = error;
        return nullptr;
    }
    problem_.clear();
    nextCheck_ = now + recheck_;
    return table_.get();
}

void LiveTagTable::CheckSoon() {
    nextCheck_ = nextOpen_ = Clock::time_point::min();
}

bool LiveTagTable::FolderGone() const {
    struct stat st {};
    return ::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

} // namespace hostsim
