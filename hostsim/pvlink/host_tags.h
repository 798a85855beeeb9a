// The host's tag table as this copy of the tag library sees it. The table may be swapped
// (the host put a new one in place, or the old one was damaged) by any call, so every use
// goes through WithTable, which holds the library's lock while `use` runs.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "live_table.h"
#include "tag_table.h"

namespace hostsim::pvlink {

class HostTags {
  public:
    static HostTags& Instance();

    // use(TagTable&) on the table there is now; `failed` when there is none, or when the
    // table turned out damaged while `use` ran.
    template <class Use, class Result> Result WithTable(Use&& use, Result failed) {
        const std::lock_guard<std::mutex> lock(lock_);
        TagTable* table = Current();
        if (!table) return failed;
        Result result = use(*table);
        return table->Damaged() ? failed : result;
    }

    // The next call looks at the table file, however recently it was looked at.
    void CheckSoon();

  private:
    HostTags();
    TagTable* Current(); // under lock_

    std::mutex lock_;
    LiveTagTable live_;
    std::string reported_; // the last problem told on stderr
};

// One tag of a kind as the tag dialog lists it.
struct TagRow {
    std::string name;
    bool hasValue = false;
    float value = 0.0f;
};

// Every tag of the kind, by index; empty when there is no usable table.
std::vector<TagRow> SnapshotTags(Kind kind);

} // namespace hostsim::pvlink
