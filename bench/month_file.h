// A month-end store file for the benchmarks: every shift occurrence of the month with a
// record per sensor, written directly through SQLCipher (the program's own store would
// take minutes for a month of a large site).
#pragma once

#include <sqlcipher/sqlite3.h>

#include <string>

namespace velmora::bench {

// Raises std::runtime_error naming `what` unless rc is OK, DONE or ROW.
void CheckSql(int rc, sqlite3* db, const char* what);

// The start of shift s (1..4, six hours each from midnight) on `day` of the month.
double MonthShiftStart(int year, int month, int day, int s);

// Appends to `file` (a store file with its table) the records of four shifts a day for
// days 1..days, sensors 1..sensors named "Sensor <n>", each occurrence six hours long.
void FillStoreMonth(const std::string& file, int year, int month, int days, int sensors);

// A fresh folder under /tmp with its store folder, made the program's folder; records reset.
std::string NewBenchProgramFolder(const char* prefix);
// Removes the folder and points the program back at its own.
void RemoveBenchProgramFolder(const std::string& folder);

// The program's store file of year/month, created with its table and filled as
// FillStoreMonth does; returns its path.
std::string MakeStoreMonth(int year, int month, int days, int sensors);

} // namespace velmora::bench
