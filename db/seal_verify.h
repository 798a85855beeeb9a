// The check of sealed store files (the velmora-verify tool): each file opens with the store
// password, passes SQLite's integrity check, its chain of seals is unbroken within the file
// and from the file it follows, and every stored row still matches the seal that wrote it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/seal.h"

namespace velmora {

struct FileCheck {
    enum class Outcome { Pass, Fail, Unsealed };
    Outcome outcome = Outcome::Fail;
    std::string name;          // "Vl2026_03.mdb"
    std::string path;
    std::string problem;       // for Fail: what is wrong ("minute 2026-03-05 07:03 altered after seal 4,211")
    int64_t firstBadSeal = 0;  // for Fail: the first seal that no longer holds (0: none named)
    int64_t minutes = 0;       // distinct minutes of the minute history
    int64_t minuteRows = 0;
    double firstMinute = 0, lastMinute = 0; // local date values of the first and last minute
    std::vector<SealLink> links; // index: seal number (0 unused)
    std::vector<int64_t> utc;    // the seals' instants, same index
    // The first seal's predecessor (prevNo 0: the chain starts in this file).
    std::string prevFile;
    int64_t prevNo = 0;
    SealLink prevLink{};
};

// Checks one file on its own (the link to the file it follows is checked by CheckFolder).
FileCheck CheckStoreFile(const std::string& path);

// The line printed for a file: "PASS Vl2026_03.mdb: 44,640 minutes, 2026-03-01 00:00 to
// 2026-03-31 23:59, seals 1–52,311", "FAIL Vl2026_03.mdb: ...", "UNSEALED Vl2024_01.mdb: ...".
std::string CheckLine(const FileCheck& check);

struct PaperSeal {
    int64_t no = 0;
    std::string link; // as typed
};

struct FolderCheck {
    std::vector<FileCheck> files; // in month order
    std::vector<std::string> lines; // every line to print, the summary last
    int exitCode = 2;               // 0 all pass, 1 a failure found, 2 could not run
};

// Checks the month files (Vl<yyyy_mm>.mdb) of a store folder, or one file, and, with a
// paper seal, whether some file holds it. `progress` (may be empty) hears each file's line
// as it is done.
FolderCheck CheckFolder(const std::string& folderOrFile, const std::optional<PaperSeal>& paper,
                        const std::function<void(const std::string&)>& progress = {});

// 52311 -> "52,311".
std::string Grouped(int64_t n);

} // namespace velmora
