// Reading the records of one shift occurrence back for the shift report: the query text,
// the month file's name, and the records of a store file as plain values. The report
// window reads store files, never writes them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The standard figures of a record's sensor over its occurrence, from the file's minute
// history (see minute_history.h): the 8-hour TWA and the highest 15-minute rolling mean
// with the time its window is over.
struct StandardFigures {
    double twa = 0;
    double stel = 0;
    double stelEnd = 0; // date value
};

// One Store_Data record as the report shows it (Current_Stel is not shown).
struct ReportRecord {
    int16_t shift = 0;
    double start = 0, stop = 0; // date values; 0 = none
    int16_t sensorNo = 0;
    std::string sensorName;
    float min = 0, max = 0, av8Hr = 0;
    double minTime = 0, maxTime = 0;
    std::array<float, 4> stel{};      // Stel_1 .. Stel_4, highest first
    std::array<double, 4> stelTime{}; // Stel_1_Time .. Stel_4_Time
    // None when the file holds no minute of the sensor in the occurrence (a file from
    // before the minute history, or a sensor without readings): never a made-up zero.
    std::optional<StandardFigures> standard;
};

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

struct ReportQuery {
    ReportStatus status = ReportStatus::Unreadable;
    std::vector<ReportRecord> records; // in the order the file returns them
};

// Opens `file` (a store file that exists) and reads the records the query selects, with
// their standard figures from the same file's minute history. Every failing step is reported under `proc` and
// the next one runs; a record whose fields cannot all be read keeps the fields that could.
// Damage met in any read after the open gives Damaged and no records: figures read from
// what is left of a damaged file would pass for the occurrence's.
ReportQuery ReadReportRecords(const std::string& file, int16_t shift, double date, const char* proc);

} // namespace velmora
