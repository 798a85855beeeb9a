// Reading the sealed rows of one month file for shipping: read-only opens, each short (one
// batch of seals, bounded in rows), so the program's store never waits longer than that
// read for its commit. A file being written is read as of its last commit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/seal.h"

namespace velmora::central {

// A month file of the store folder: "Vl2026_03.mdb", or one set aside in its place
// ("Vl2026_03.mdb.damaged-20261213-081500"), whose sealed rows still ship.
struct MonthFileName {
    std::string name;
    std::string path;
    int month = 0; // yyyymm
};
// The month files of a folder, oldest month first (a file set aside before its successor).
std::vector<MonthFileName> ListMonthFiles(const std::string& storeFolder);
// yyyymm of a month file's name, 0 when the name is not one.
int MonthOfFileName(const std::string& name);

struct FileState {
    SealLink firstLink{}; // the link of seal 1: which file this is, whatever its name
    int64_t lastSeal = 0; // 0: nothing sealed yet
};
// Raises (VbError) when the file does not open or its seals cannot be read.
FileState ReadFileState(const std::string& path);

struct SealedMinute {
    int64_t minute = 0;
    int16_t sensor = 0;
    int16_t utcOffset = 0;
    double average = 0;
    int16_t samples = 0;
    bool averageNull = false, offsetNull = false, samplesNull = false;
    int64_t seal = 0;
};

// The rows of seals after..last of one file, read in one open.
struct SealBatch {
    int64_t after = 0, last = 0;
    std::vector<seal_form::Header> seals;
    std::vector<SealLink> links;
    std::vector<SealedMinute> minutes;
    // Already in COPY text form, without the station and file columns (see shipper.cpp).
    std::string replacedCopy, recordsCopy, auditCopy;
    int64_t replacedRows = 0, recordRows = 0, auditRows = 0;
    bool replacesMinutes = false; // a seal of the batch replaced minute rows stored before
    int64_t highestMinute = 0;
};

// Reads the seals after `after` up to about `maxRows` minute rows (at least one seal),
// with every row they wrote that the file still holds. `minuteFrom`: the lowest minute the
// batch's rows are looked for from first; when the rows found there fall short of what the
// seals say the file holds, the whole table is searched. Raises on failure.
SealBatch ReadSealBatch(const std::string& path, int64_t after, int64_t maxRows, int64_t minuteFrom);

} // namespace velmora::central
