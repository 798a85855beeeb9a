// Reading the records of one shift occurrence back for the shift report: the query text,
// the month file's name, and the records of a store file as plain values. The report
// window reads store files, never writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/seal.h"
#include "db/store_record.h"

namespace velmora {

// "SELECT * FROM Store_Data WHERE (Year(Start_Time) = 2004 AND Month(Start_Time) = 3 AND
// Day(Start_Time) = 5 AND Shift_No = 2);": the records of every occurrence of the shift
// that started on the day of `date`.
std::string GetReportCriteria(int16_t shift, double date);

// "VL2004_03.mdb": the name the report looks for (found whatever its letter case).
std::string ReportFileName(double date);

enum class ReportStatus {
    Records,    // at least one record
    NoRecords,  // the file opened and the query found nothing
    Unreadable, // the file could not be opened or queried (damaged, wrong password)
    Damaged,    // the file opened, but the occurrence's records or minutes read as damaged
};

// The seal that covers one occurrence's records as the report read them.
enum class SealStatus {
    Sealed,     // `seal` is the last seal that wrote them
    Unsealed,   // stored before records were sealed: nothing pins them
    Unreadable, // the month file would not give the seal: `why` says what failed
};
struct OccurrenceSeal {
    int16_t shift = 0;
    double start = 0; // the occurrence's start, as its records hold it
    SealStatus status = SealStatus::Unreadable;
    SealRef seal;
    std::string why;
};

struct ReportQuery {
    ReportStatus status = ReportStatus::Unreadable;
    std::vector<ReportRecord> records; // in the order the file returns them
    // One per occurrence among the records, in the order their first record came: read
    // through the same open as the records, so each names the records as they were read.
    std::vector<OccurrenceSeal> seals;
    double readAt = 0; // the clock's time of the read
};

// Opens `file` (a store file that exists) and reads the records the query selects, with
// their standard figures from the same file's minute history. Every failing step is reported under `proc` and
// the next one runs; a record whose fields cannot all be read keeps the fields that could.
// Damage met in any read after the open gives Damaged and no records: figures read from
// what is left of a damaged file would pass for the occurrence's. Each occurrence among the
// records gets its seal (one look-up by the store's index each); a seal that cannot be read
// is reported under `proc` and left Unreadable, never guessed.
ReportQuery ReadReportRecords(const std::string& file, int16_t shift, double date, const char* proc);

} // namespace velmora
