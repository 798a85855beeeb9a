// The tag table of a store folder as it is now, for a process that runs on while the host
// changes under it: a table put in place by `tessctl reset` is taken up, and one that was
// cut short, overwritten or removed is let go and the file there now is opened (a damaged
// one stays unusable until it is reset). The file is looked at no more than once per
// `recheck`, and at once after an access that found the table damaged, so a caller may
// ask for the table before every access; between looks, asking costs a reading of the
// coarse clock (a few nanoseconds, no system call).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "tag_table.h"

namespace hostsim {

class LiveTagTable {
  public:
    using Clock = std::chrono::steady_clock;

    // `opened`, when given, is the folder's table as the caller just opened it.
    LiveTagTable(std::string folder, Clock::duration recheck, std::unique_ptr<TagTable> opened = nullptr);

    // The table to use now; nullptr while there is no usable one (Problem() says why).
    // The pointer stays valid until the next Get.
    TagTable* Get();
    // The next Get looks at the file, however recently it was looked at.
    void CheckSoon();

    // Why there is no table; empty while there is one.
    const std::string& Problem() const { return problem_; }
    // Whether the store folder itself is gone: the host was taken away.
    bool FolderGone() const;
    const std::string& Folder() const { return folder_; }

  private:
    std::string folder_, path_;
    Clock::duration recheck_;
    std::unique_ptr<TagTable> table_;
    Clock::time_point nextCheck_, nextOpen_;
    std::string problem_;
};

} // namespace hostsim
