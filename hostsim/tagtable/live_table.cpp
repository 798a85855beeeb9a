#include "live_table.h"

#include <sys/stat.h>

namespace hostsim {

LiveTagTable::LiveTagTable(std::string folder, Clock::duration recheck, std::unique_ptr<TagTable> opened)
    : folder_(std::move(folder)), path_(TagTable::PathIn(folder_)), recheck_(recheck),
      table_(std::move(opened)), nextCheck_(Clock::now() + recheck), nextOpen_(Clock::time_point::min()) {}

TagTable* LiveTagTable::Get() {
    const Clock::time_point now = Clock::now();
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
