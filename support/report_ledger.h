// The shift-report ledger: <store folder>/Reports/ShiftReports.txt, one line per event in
// the life of an occurrence's automatic report, appended and synced line by line:
//
//   2004-03-05 06:00:12 start
//   2004-03-05 06:00:12 open shift 3 of 2004-03-04
//   2004-03-05 06:01:03 due shift 3 of 2004-03-04
//   2004-03-05 06:01:04 made shift 3 of 2004-03-04: saved as /site/Velmora/Reports/...pdf
//   2004-03-05 06:01:04 ended shift 3 of 2004-03-04
//
// "start" opens the lines of one run; "open" and "ended" bracket the occurrences the run
// saw; "due" is written before an automatic report is made and "made" once it is complete
// (printed, or its PDF named). A run that ended between "due" and "made", or between
// "open" and "ended", owes that report: the next start makes it late. An occurrence is
// keyed by its shift and the day its report lists it under (the day it started).
//
// The ledger is a file of its own rather than a table beside the records: the report of
// a night shift lies in another month's file than the day it is printed, a damaged month
// file is set aside with everything in it, and a store outage is exactly when a report
// may fail. A plain text beside the PDF copies depends on none of that, and the operator
// can read which reports were made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// <store folder>/Reports: the PDF copies of reports and the ledger.
std::string ReportsFolder();
std::string ReportLedgerPath();

// A PDF being written is <Reports>/.partial-report-XXXXXX.part until complete.
inline constexpr const char* kPartialPdfPrefix = ".partial-report-";
// Removes what a program ended while writing left of unnamed PDF files; at start-up only,
// while nothing writes there.
void RemovePartialPdfs();

enum class LedgerEvent { Start, Open, Ended, Due, Made };

struct LedgerEntry {
    LedgerEvent event = LedgerEvent::Start;
    int16_t shift = 0;
    double day = 0; // the report's day (a date at 00:00); 0 for Start
};

// Appends one line (stamped with Now()) and syncs it. Failures are reported under
// "ShiftReportLedger" once per run and give false; the program goes on.
bool AppendLedger(LedgerEvent event, int16_t shift = 0, double day = 0, const std::string& detail = {});

// Every complete, readable line in file order; a line cut short by a program ended while
// writing it, or not of this form, is passed over. Empty when there is no ledger.
std::vector<LedgerEntry> ReadLedger();

} // namespace velmora
