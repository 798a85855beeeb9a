// Connects the run control's shift starts to the store files: a starting occurrence
// continues from its stored record. And keeps every ended occurrence's automatic report
// made once: the occurrences a run saw go into the shift-report ledger, and a start makes
// the reports the previous run owed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/runcontrol.h"

namespace velmora {

class StoreShiftRestorer final : public ShiftRestorer {
  public:
    bool RestoreShift(int16_t shift) override; // GetLastStoreData(shift)
};

// Shift_CheckRun, and in the ledger the occurrences it opened and ended (see
// support/report_ledger.h). Start-up and the per-minute sequence call this one.
void CheckShiftRun();
// Forgets the occurrences earlier checks saw open, as a new process starts (ProgramStateReset).
void ForgetOpenOccurrences();

// An occurrence whose automatic report the previous run did not complete.
struct OwedReport {
    int16_t shift = 0;
    double day = 0; // the report's day
    bool operator==(const OwedReport&) const = default;
};

// At start-up, before the first shift check: removes unnamed PDF files a killed run left,
// reads what the previous run owed and starts this run's lines in the ledger. With
// automatic printing off nothing is owed.
std::vector<OwedReport> BeginReportLedger();

// After the first shift check: makes each owed report through the report printer, once,
// and says in the status log that it is late. An occurrence running again now (a restart
// inside it) is not over: its report comes at its end as usual.
void MakeLateReports(const std::vector<OwedReport>& owed);

} // namespace velmora
