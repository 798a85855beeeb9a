#include "app/shift_events.h"

#include <algorithm>
#include <array>
#include <string>

#include "db/store.h"
#include "engine/records.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "support/logs.h"
#include "support/report_ledger.h"

namespace velmora {

namespace {

constexpr const char* kLate = "LateShiftReports";

// The occurrence each shift had open at the last check, as the ledger knows it.
struct Seen {
    bool open = false;
    double start = 0; // StartTime
};
std::array<Seen, 5> g_seen{};

double ReportDay(double startTime) {
    return DateOnly(startTime);
}

} // namespace

bool StoreShiftRestorer::RestoreShift(int16_t shift) {
    return GetLastStoreData(shift);
}

void CheckShiftRun() {
    Shift_CheckRun();
    // The run control's own edges, read from what it left: an occurrence is open from the
    // check that starts it (WasRunning set, StartTime fixed) to the one that ends it or
    // jumps to another. Only a report that is printed automatically can be owed, so with
    // automatic printing off the ledger is left alone; an occurrence already open when it
    // is switched on goes in at the next check.
    for (int16_t s = 1; s <= 4; ++s) {
        Step(kLate, [&] {
            const ShiftRec& shift = Shifts[s];
            Seen& seen = g_seen[static_cast<size_t>(s)];
            const bool open = shift.WasRunning == 1 && shift.StartTime != 0;
            if (seen.open && (!open || DateToSeconds(shift.StartTime) != DateToSeconds(seen.start))) {
                AppendLedger(LedgerEvent::Ended, s, ReportDay(seen.start));
                seen.open = false;
            }
            if (open && !seen.open && GeneralSetup.AutoPrint == 1) {
                AppendLedger(LedgerEvent::Open, s, ReportDay(shift.StartTime));
                seen = {true, shift.StartTime};
            }
        });
    }
}

void ForgetOpenOccurrences() {
    g_seen = {};
}

std::vector<OwedReport> BeginReportLedger() {
    std::vector<OwedReport> owed;
    ForgetOpenOccurrences();
    Step(kLate, [] { RemovePartialPdfs(); });
    Step(kLate, [&] {
        const std::vector<LedgerEntry> entries = ReadLedger();
        auto key = [](const LedgerEntry& e) { return OwedReport{e.shift, e.day}; };
        // Made at any time is made: a restart never makes a report twice.
        std::vector<OwedReport> made;
        for (const LedgerEntry& e : entries)
            if (e.event == LedgerEvent::Made) made.push_back(key(e));
        // The previous run: the lines after the last start.
        auto from = std::find_if(entries.rbegin(), entries.rend(), [](const LedgerEntry& e) {
                        return e.event == LedgerEvent::Start;
                    }).base();
        std::vector<OwedReport> ended;
        for (auto it = from; it != entries.end(); ++it)
            if (it->event == LedgerEvent::Ended) ended.push_back(key(*it));
        for (auto it = from; it != entries.end(); ++it) {
            const OwedReport k = key(*it);
            // Asked for and not completed, or open when the run stopped.
            const bool owes = it->event == LedgerEvent::Due ||
                              (it->event == LedgerEvent::Open && std::ranges::find(ended, k) == ended.end());
            if (owes && std::ranges::find(made, k) == made.end() && std::ranges::find(owed, k) == owed.end())
                owed.push_back(k);
        }
    });
    AppendLedger(LedgerEvent::Start);
    if (GeneralSetup.AutoPrint != 1) owed.clear();
    return owed;
}

void MakeLateReports(const std::vector<OwedReport>& owed) {
    for (const OwedReport& r : owed) {
        Step(kLate, [&] {
            const ShiftRec& shift = Shifts[r.shift];
            if (shift.Running == 1 && shift.StartTime != 0 && ReportDay(shift.StartTime) == r.day) return;
            WriteStatusLog("Shift report of shift " + std::to_string(r.shift) + ", " +
                           FormatDate(r.day, "dd/mm/yyyy") +
                           ", is late: it was not made when the shift ended (the program was stopped or "
                           "interrupted); it is made now");
            Seam<ShiftReportPrinter>::Get().PrintShiftReport(r.shift, r.day);
        });
    }
}

} // namespace velmora
