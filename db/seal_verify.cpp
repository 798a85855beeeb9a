/*
 * Checks store files against the seal chain they carry. CheckStoreFile opens a file on two
 * connections: one runs SQLite's integrity check on a thread while CheckRows reads the chain, then
 * reads each sealed table once. CheckRows rebuilds each seal's row counts and digests into
 * SealState slots indexed by seal number and compares them with the seal's stored header. Failure
 * keeps only the lowest-numbered failing seal. CheckFolder checks every month file in name order,
 * ties each file's seal 1 to the file it follows, matches an optional paper seal against all
 * files' links, and builds the report lines and exit code that CheckLine and its summary produce.
 */
#include "db/seal_verify.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

#include "db/seal_sql.h"
#include "db/store_file.h"
#include "db/store_record.h"
#include "runtime/oledate.h"

namespace velmora {

using namespace seal_sql;
using namespace seal_form;

// Inserts a comma before every group of three digits counted from the right: for 1234567 the seven
// digits take commas before index 1 and index 4, giving "1,234,567"; the sign is put back in front
// afterwards.
std::string Grouped(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

namespace {

// A date of a row someone altered may lie beyond the calendar: it is shown as a number.
std::string MinuteText(double localDate) {
    try {
        return FormatDate(localDate, "yyyy-mm-dd hh:mm");
    } catch (...) {
        return "(date value " + std::to_string(localDate) + ")";
    }
}

// Adds the stored offset to a UTC minute and converts the sum to a date; when MinuteDate throws,
// it returns 1e12 instead, so callers building messages get a number rather than an exception.
double LocalOf(int64_t minute, int64_t offset) {
    try {
        return MinuteDate(minute + offset);
    } catch (...) {
        return 1e12;
    }
}

// One seal as stored, and what the rows now in the file give for it.
struct SealState {
    // The header as read from the chain table; absent slots keep a default header.
    Header h;
    // The link stored beside the header, which LinkOf must reproduce and the next seal must name.
    SealLink link{};
    // True only for numbers that have a row in the chain; slots padded over a gap stay false and
    // fail sealOk.
    bool present = false;
    // The minute rows now carrying the seal.
    std::unique_ptr<Hasher> minutes;
    // Rows counted for this seal; when the seal needs a merge, it is replaced by the size of the
    // merge list before comparing.
    int64_t minuteRows = 0;
    // INT64_MAX and INT64_MIN mean no rows were seen; offset belongs to the earliest minute, so
    // the failure text shows that minute's local time.
    int64_t firstMinute = INT64_MAX, lastMinute = INT64_MIN, offset = 0;
    int64_t firstSensor = 0;
    // Stays true while every row seen has firstSensor, so a failure can name the one sensor.
    bool oneSensor = true;
    // Rows kept one by one with their (minute, sensor) key, because history rows and rows moved to
    // the replaced table must be hashed in one key order, which only a sort after both reads
    // gives.
    std::vector<std::pair<std::pair<int64_t, int64_t>, std::string>> merge; // when rows were replaced
    // Set when some replaced row names this seal as its old seal; from then on the history pass
    // collects this seal's rows into merge instead of streaming them to the hasher.
    bool needsMerge = false;
    // The audit rows now carrying it.
    std::unique_ptr<Hasher> audit;
    int64_t auditRows = 0, firstAudit = 0;
    // What its stored parts give.
    std::string replacedBytes;
    int64_t replacedRows = 0;
    // Concatenated columns of this seal's entries in the records table, digested whole like
    // replacedBytes.
    std::string recordEntries;
    int64_t recordRows = 0;
};

// Keeps the lowest seal number noted and its text; a later note for the same number loses because
// the test is strict. INT64_MAX means nothing failed.
struct Failure {
    int64_t seal = INT64_MAX;
    std::string text;
    void Note(int64_t s, const std::string& t) {
        if (s < seal) {
            seal = s;
            text = t;
        }
    }
};

// Everything known about one shift occurrence: the records now stored for it and the last seal
// entry that covers it.
struct Occurrence {
    int64_t shift = 0;
    double start = 0;
    std::vector<std::pair<int64_t, std::string>> rows;
    std::set<int64_t> seals; // the Seal_No values its rows carry (0: none)
    int64_t lastEntry = 0;   // the last seal that names it
    // Row count and digest copied from the last seal entry that names the occurrence.
    int64_t entryRows = 0;
    SealLink entryDigest{};
};

using OccKey = std::tuple<int64_t, int, int, int, int, int>;
// Keys by shift and the start down to the minute, so two start values that differ within one
// minute fall into the same occurrence, as OccurrenceWhere selects them.
OccKey KeyOf(int64_t shift, double start) {
    const DateParts d = SplitDate(start);
    return {shift, d.year, d.month, d.day, d.hour, d.minute};
}

// Fills out from the sealed tables in a fixed order: chain, replaced minutes, minute history,
// records, audit, then one comparison per seal. The replaced rows must be read before the history,
// because they decide which seals need a merge.
void CheckRows(sqlite3* raw, FileCheck& out) {
    Failure fail;
    // The chain.
    std::vector<SealState> seals(1);
    {
        // seals[0] is an unused slot, so seals[n] holds seal n throughout.
        Stmt q(raw, std::string("SELECT ") + kChainColumns + " FROM " + kSealTable + " ORDER BY Seal_No");
        int64_t expect = 1;
        while (q.Next()) {
            SealState s;
            s.h = HeaderAt(q.get(), s.link);
            const Header& h = s.h;
            s.present = true;
            // On a gap, the missing number is noted and empty slots are added so indices still
            // equal numbers. A number below the one expected, or a jump of more than ten million,
            // ends the chain read, and later rows are not checked.
            if (h.no != expect) {
                fail.Note(expect, "seal " + Grouped(expect) + " is missing");
                if (h.no < expect || h.no > expect + 10'000'000) break;
                while (static_cast<int64_t>(seals.size()) < h.no)
                    seals.emplace_back();
            }
            // LinkOf recomputes the link from the header, so an edit to either the header or its
            // stored link shows here.
            if (LinkOf(h) != s.link) fail.Note(h.no, "seal " + Grouped(h.no) + " altered");
            if (h.no > 1) {
                const SealState& prev = seals.back();
                // seals.back() is seal n−1 at this point; a padded, absent slot fails here too.
                // Within a file, a seal names no other file, the previous number and that seal's
                // stored link.
                if (!prev.present || h.prevFile != "" || h.prevNo != h.no - 1 || h.prevLink != prev.link)
                    fail.Note(h.no, "seal " + Grouped(h.no) + " does not follow seal " + Grouped(h.no - 1));
            }
            expect = h.no + 1;
            seals.push_back(std::move(s));
        }
    }
    // The highest number read, including padded slots; sealOk uses it as the upper bound.
    const int64_t last = static_cast<int64_t>(seals.size()) - 1;
    // Both vectors are indexed by seal number, with slot 0 left empty; CheckLine and CheckFolder
    // depend on that.
    out.links.resize(seals.size());
    out.utc.resize(seals.size());
    for (size_t i = 1; i < seals.size(); ++i) {
        out.links[i] = seals[i].link;
        out.utc[i] = seals[i].h.utc;
    }
    if (last >= 1) {
        // Only seal 1 may name another file; CheckFolder uses these fields to link the files.
        out.prevFile = seals[1].h.prevFile;
        out.prevNo = seals[1].h.prevNo;
        out.prevLink = seals[1].h.prevLink;
    }
    const auto sealOk = [&](int64_t s) { return s >= 1 && s <= last && seals[static_cast<size_t>(s)].present; };

    // Replaced minute rows: the replacing seal's part, and rows the earlier seal still owns.
    int64_t unsealedMinutes = 0;
    if (HasTable(raw, kMinuteReplacedTable)) {
        Stmt q(raw, std::string("SELECT Seal_No, Old_Seal_No, ") + kMinuteColumns + " FROM " + kMinuteReplacedTable +
                        " ORDER BY Seal_No, Minute_Utc, Sensor_No");
        while (q.Next()) {
            sqlite3_stmt* st = q.get();
            const int64_t by = sqlite3_column_int64(st, 0);
            if (!sealOk(by)) {
                // A number outside the chain is ranked below 1 or above every real seal by
                // clamping: with last 5, a row naming seal 9 is noted as seal 6, so a failing real
                // seal is still reported first.
                fail.Note(std::min(by < 1 ? 1 : by, last + 1), "a replaced minute row names seal " + Grouped(by) + ", which is not in the file");
                continue;
            }
            SealState& s = seals[static_cast<size_t>(by)];
            AppendColumns(s.replacedBytes, st, 1, 6);
            ++s.replacedRows;
            // A replaced row that carried no seal adds to the unsealed minute count that seal 1
            // recorded, and it joins no merge.
            if (sqlite3_column_type(st, 1) == SQLITE_NULL) {
                ++unsealedMinutes;
                continue;
            }
            const int64_t old = sqlite3_column_int64(st, 1);
            if (!sealOk(old)) {
                fail.Note(by, "a minute row replaced under seal " + Grouped(by) + " names no seal of the file");
                continue;
            }
            std::string bytes;
            // The old seal was made over the row as it was, so its bytes go into that seal's merge
            // list, next to the rows still in the history.
            AppendColumns(bytes, st, 2, 5);
            SealState& o = seals[static_cast<size_t>(old)];
            o.needsMerge = true;
            const int64_t minute = sqlite3_column_int64(st, 2), sensor = sqlite3_column_int64(st, 3);
            // The first merge entry sets the sensor that the later rows are compared with.
            if (o.merge.empty()) o.firstSensor = sensor;
            o.oneSensor = o.oneSensor && sensor == o.firstSensor;
            if (minute < o.firstMinute) {
                o.firstMinute = minute;
                o.offset = sqlite3_column_int64(st, 4);
            }
            o.lastMinute = std::max(o.lastMinute, minute);
            o.merge.push_back({{minute, sensor}, std::move(bytes)});
        }
    }

    // The minute history: one pass in key order.
    if (HasTable(raw, kMinuteTable)) {
        // Keyed order puts rows of one minute together for the minute count, and lets consecutive
        // rows of one seal share a buffer.
        Stmt q(raw, std::string("SELECT Seal_No, ") + kMinuteColumns + " FROM " + kMinuteTable +
                        " ORDER BY Minute_Utc, Sensor_No");
        sqlite3_stmt* st = q.get();
        std::string bytes;
        SealState* current = nullptr;
        // No seal has number −1, so the first sealed row always starts a new run.
        int64_t currentNo = -1;
        int64_t lastSeen = INT64_MIN;
        bool first = true;
        // Hands the buffered run to the current seal's hasher; it is called whenever the seal
        // changes and at the end of the read.
        const auto flush = [&] {
            if (current && !bytes.empty()) current->minutes->Add(bytes);
            bytes.clear();
        };
        while (q.Next()) {
            const int64_t minute = sqlite3_column_int64(st, 1);
            const int64_t sensor = sqlite3_column_int64(st, 2);
            const int64_t offset = sqlite3_column_int64(st, 3);
            ++out.minuteRows;
            // Counts distinct minutes and keeps the first and last as local times for the PASS
            // line, counting sealed and unsealed rows alike.
            if (minute != lastSeen) {
                ++out.minutes;
                lastSeen = minute;
                if (first) out.firstMinute = LocalOf(minute, offset);
                first = false;
                out.lastMinute = LocalOf(minute, offset);
            }
            if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
                ++unsealedMinutes;
                continue;
            }
            const int64_t no = sqlite3_column_int64(st, 0);
            if (no != currentNo) {
                flush();
                currentNo = no;
                current = nullptr;
                // An unknown number sets current to null, so its rows are skipped until a row with
                // another number appears.
                if (!sealOk(no)) {
                    fail.Note(std::clamp<int64_t>(no, 1, last + 1),
                              "minute " + MinuteText(LocalOf(minute, offset)) + " of sensor " + std::to_string(sensor) +
                                  " names seal " + Grouped(no) + ", which is not in the file");
                    continue;
                }
                current = &seals[static_cast<size_t>(no)];
                // The hasher is made once per seal; a seal that needs a merge gets none and is
                // hashed from merge at the end.
                if (!current->minutes && !current->needsMerge) current->minutes = std::make_unique<Hasher>();
            }
            if (!current) continue;
            SealState& s = *current;
            // If replaced rows already filled merge, they set the first sensor before this row.
            if (s.minuteRows == 0 && s.merge.empty()) s.firstSensor = sensor;
            s.oneSensor = s.oneSensor && sensor == s.firstSensor;
            ++s.minuteRows;
            if (minute < s.firstMinute) {
                s.firstMinute = minute;
                s.offset = offset;
            }
            s.lastMinute = std::max(s.lastMinute, minute);
            if (s.needsMerge) {
                std::string one;
                AppendColumns(one, st, 1, 5);
                s.merge.push_back({{minute, sensor}, std::move(one)});
            } else {
                AppendColumns(bytes, st, 1, 5);
                // Flushes once the buffer passes 64 KiB, which keeps memory bounded on runs of
                // millions of rows.
                if (bytes.size() > 65536) flush();
            }
        }
        flush();
    }
    // Counts from the history and the replaced table together must equal seal 1's recorded count.
    // For example, 10 recorded and 13 found gives "3 minute rows without a seal added after seal
    // 1".
    if (last >= 1 && unsealedMinutes != seals[1].h.unsealedMinutes)
        fail.Note(1, Grouped(std::abs(unsealedMinutes - seals[1].h.unsealedMinutes)) +
                         " minute rows without a seal " + (unsealedMinutes > seals[1].h.unsealedMinutes ? "added" : "removed") +
                         " after seal 1");

    // The records.
    std::map<OccKey, Occurrence> occurrences;
    int64_t unsealedRecords = 0;
    if (HasTable(raw, kStoreTable)) {
        const bool sealed = HasColumn(raw, kStoreTable, kSealColumn);
        // Without a seal column, NULL is selected, so every record counts under seal 0 (unsealed).
        Stmt q(raw, std::string("SELECT ") + (sealed ? "Seal_No" : "NULL") + ", Shift_No, Start_Time, Sensor_No, " +
                        RecordColumns() + " FROM " + kStoreTable);
        const int n = static_cast<int>(StoreFields().size());
        // An occurrence's records lie together: its key is worked out once for them.
        Occurrence* previous = nullptr;
        int64_t lastShift = -1;
        double lastStart = 0;
        while (q.Next()) {
            sqlite3_stmt* st = q.get();
            const int64_t shift = sqlite3_column_int64(st, 1);
            const double start = sqlite3_column_double(st, 2);
            // The key is recomputed only when shift or start changes from the previous row.
            if (!previous || shift != lastShift || start != lastStart) {
                previous = &occurrences[KeyOf(shift, start)];
                lastShift = shift;
                lastStart = start;
            }
            Occurrence& o = *previous;
            o.shift = shift;
            o.start = start;
            auto& r = o.rows.emplace_back(sqlite3_column_int64(st, 3), std::string());
            AppendColumns(r.second, st, 4, n);
            // Seal 0 stands for a record without a seal number.
            o.seals.insert(sqlite3_column_type(st, 0) == SQLITE_NULL ? 0 : sqlite3_column_int64(st, 0));
        }
    }
    if (HasTable(raw, kSealRecordsTable)) {
        Stmt q(raw, std::string("SELECT Seal_No, Shift_No, Start_Time, Record_Rows, Digest FROM ") + kSealRecordsTable +
                        " ORDER BY Seal_No, Shift_No");
        while (q.Next()) {
            sqlite3_stmt* st = q.get();
            const int64_t no = sqlite3_column_int64(st, 0);
            if (!sealOk(no)) {
                fail.Note(std::clamp<int64_t>(no, 1, last + 1), "records named by seal " + Grouped(no) + ", which is not in the file");
                continue;
            }
            SealState& s = seals[static_cast<size_t>(no)];
            AppendColumns(s.recordEntries, st, 1, 4);
            s.recordRows += sqlite3_column_int64(st, 3);
            const int64_t shift = sqlite3_column_int64(st, 1);
            const double start = sqlite3_column_double(st, 2);
            Occurrence& o = occurrences[KeyOf(shift, start)];
            // An occurrence whose records are all gone takes its shift and start from the entry,
            // so the message can name it.
            if (o.rows.empty()) {
                o.shift = shift;
                o.start = start;
            }
            o.lastEntry = no; // in seal order: the last one stays
            o.entryRows = sqlite3_column_int64(st, 3);
            o.entryDigest = LinkAt(st, 4);
        }
    }
    for (auto& [key, o] : occurrences) {
        const std::string what = "records of shift " + std::to_string(o.shift) + " started " + MinuteText(o.start);
        const bool unsealedOnly = o.seals.size() == 1 && *o.seals.begin() == 0;
        // If no seal names the occurrence, it passes only when all of its rows are unsealed;
        // otherwise the highest number its rows carry is blamed.
        if (o.lastEntry == 0) {
            if (unsealedOnly) {
                unsealedRecords += static_cast<int64_t>(o.rows.size());
                continue;
            }
            const int64_t named = *o.seals.rbegin();
            fail.Note(std::clamp<int64_t>(named, 1, last + 1), what + " name seal " + Grouped(named) + ", which does not seal them");
            continue;
        }
        // Sorts by sensor, then bytes: the order RecordsDigest takes.
        std::sort(o.rows.begin(), o.rows.end());
        // To match, the rows carry at most one seal number, equal to the last entry's number, and
        // agree with that entry in count and digest. An occurrence with no rows left passes only
        // if the entry recorded zero rows under the empty digest.
        const bool same = o.seals.size() <= 1 && (o.rows.empty() || *o.seals.begin() == o.lastEntry) &&
                          static_cast<int64_t>(o.rows.size()) == o.entryRows && RecordsDigest(o.rows) == o.entryDigest;
        if (!same) {
            const int64_t beyond = o.seals.empty() ? 0 : *o.seals.rbegin();
            // A higher seal number that the chain lacks is named; otherwise the occurrence changed
            // after its last entry.
            if (beyond > o.lastEntry && !sealOk(beyond))
                fail.Note(std::clamp<int64_t>(beyond, 1, last + 1), what + " name seal " + Grouped(beyond) + ", which is not in the file");
            else
                fail.Note(o.lastEntry, what + " altered after seal " + Grouped(o.lastEntry));
        }
    }
    // Only a rise above seal 1's count fails here; fewer unsealed records than recorded is not
    // noted.
    if (last >= 1 && unsealedRecords > seals[1].h.unsealedRecords)
        fail.Note(1, Grouped(unsealedRecords - seals[1].h.unsealedRecords) + " records without a seal added after seal 1");

    // The audit trail.
    if (HasTable(raw, kAuditTable)) {
        const bool sealed = HasColumn(raw, kAuditTable, kSealColumn);
        Stmt q(raw, std::string("SELECT ") + (sealed ? "Seal_No" : "NULL") + ", " + kAuditColumns + " FROM " + kAuditTable +
                        " ORDER BY Audit_No");
        sqlite3_stmt* st = q.get();
        while (q.Next()) {
            const int64_t auditNo = sqlite3_column_int64(st, 1);
            if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
                // An unsealed audit entry is ranked after every real seal, so it is reported only
                // when no seal fails.
                fail.Note(last + 1, "audit entry " + Grouped(auditNo) + " is not sealed");
                continue;
            }
            const int64_t no = sqlite3_column_int64(st, 0);
            if (!sealOk(no)) {
                fail.Note(std::clamp<int64_t>(no, 1, last + 1),
                          "audit entry " + Grouped(auditNo) + " names seal " + Grouped(no) + ", which is not in the file");
                continue;
            }
            SealState& s = seals[static_cast<size_t>(no)];
            if (!s.audit) s.audit = std::make_unique<Hasher>();
            // The first audit number of the seal is kept for the failure text.
            if (s.auditRows++ == 0) s.firstAudit = auditNo;
            std::string bytes;
            AppendColumns(bytes, st, 1, 9);
            s.audit->Add(bytes);
        }
    }

    // Each seal against the rows now in the file.
    static const SealLink kNone{};
    for (int64_t no = 1; no <= last; ++no) {
        SealState& s = seals[static_cast<size_t>(no)];
        if (!s.present) continue;
        const Header& h = s.h;
        // Minute rows.
        SealLink minutes = kNone;
        if (s.needsMerge) {
            // Sorting by (minute, sensor) restores key order across history and replaced rows
            // before hashing; the row count becomes the merged count.
            std::sort(s.merge.begin(), s.merge.end());
            Hasher m;
            for (const auto& r : s.merge)
                m.Add(r.second);
            minutes = s.merge.empty() ? kNone : m.Finish();
            s.minuteRows = static_cast<int64_t>(s.merge.size());
        } else if (s.minutes) {
            minutes = s.minutes->Finish();
        }
        if (s.minuteRows != h.minutes.rows || minutes != h.minutes.digest) {
            std::string text;
            // INT64_MAX means no row now carries this seal.
            if (s.firstMinute == INT64_MAX)
                text = "the minute rows";
            else if (s.firstMinute == s.lastMinute)
                text = "minute " + MinuteText(LocalOf(s.firstMinute, s.offset));
            else
                text = "minutes from " + MinuteText(LocalOf(s.firstMinute, s.offset));
            // A value altered in a seal of one sensor's rows names it; a row more or less
            // could be of any sensor, and the seal keeps no row's own digest to tell which.
            const bool counted = s.minuteRows == h.minutes.rows;
            if (counted && s.minuteRows > 0 && s.oneSensor) text += " of sensor " + std::to_string(s.firstSensor);
            text += " altered after seal " + Grouped(no);
            if (!counted) text += " (" + Grouped(s.minuteRows) + " rows found, " + Grouped(h.minutes.rows) + " sealed)";
            fail.Note(no, text);
        }
        const SealLink replaced = s.replacedRows > 0 ? Digest(s.replacedBytes) : kNone;
        if (s.replacedRows != h.replaced.rows || replaced != h.replaced.digest)
            fail.Note(no, "minute rows replaced under seal " + Grouped(no) + " altered");
        const SealLink records = s.recordEntries.empty() ? kNone : Digest(s.recordEntries);
        if (s.recordRows != h.records.rows || records != h.records.digest)
            fail.Note(no, "the records named by seal " + Grouped(no) + " altered");
        const SealLink audit = s.audit ? s.audit->Finish() : kNone;
        // The audit digest is compared only when the header recorded audit rows; the counts are
        // compared in every case.
        if (s.auditRows != h.audit.rows || (h.audit.rows > 0 && audit != h.audit.digest))
            fail.Note(no, (s.auditRows > 0 ? "audit entries from " + Grouped(s.firstAudit) : std::string("audit entries")) +
                              " altered after seal " + Grouped(no));
    }
    if (fail.seal != INT64_MAX) {
        out.outcome = FileCheck::Outcome::Fail;
        out.problem = fail.text;
        out.firstBadSeal = fail.seal;
    } else {
        out.outcome = FileCheck::Outcome::Pass;
    }
}

// Must be called inside a catch handler: it rethrows the exception being handled and turns it into
// text.
std::string ErrorText() {
    try {
        throw;
    } catch (const VbError& e) {
        return e.Description();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

} // namespace

// Opening fails before any reading: then only name, path and problem are set.
FileCheck CheckStoreFile(const std::string& path) {
    FileCheck out;
    out.path = path;
    out.name = std::filesystem::path(path).filename().string();
    Database db, whole;
    try {
        db = DBEngine().Workspaces(0).OpenDatabaseToScan(path, kStoreConnect);
        whole = DBEngine().Workspaces(0).OpenDatabaseToScan(path, kStoreConnect);
    } catch (...) {
        out.problem = "does not open: " + ErrorText();
        return out;
    }
    // SQLite's integrity check reads (and decrypts) every page of the file once more: it
    // runs beside the row checks, on a connection and a core of its own.
    std::string integrity;
    {
        // The jthread joins when this block ends, so integrity is complete before it is tested
        // below, and the two connections never share a handle.
        std::jthread check([&] {
            try {
                Stmt q(RawHandle(whole), "PRAGMA integrity_check");
                while (q.Next()) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
                    // Only the first line of the check's output is kept; a sound file gives the
                    // single line "ok".
                    if (integrity.empty()) integrity = t ? t : "";
                }
            } catch (...) {
                integrity = ErrorText();
            }
        });
        try {
            sqlite3* raw = RawHandle(db);
            // A file counts as sealed if any trace of sealing is present: the chain table, any
            // minute row with a seal number, or a seal column on the store or audit table.
            const bool sealed =
                HasTable(raw, kSealTable) ||
                (HasTable(raw, kMinuteTable) && HasColumn(raw, kMinuteTable, kSealColumn) &&
                 Count(raw, std::string("SELECT count(*) FROM ") + kMinuteTable + " WHERE Seal_No IS NOT NULL") > 0) ||
                (HasTable(raw, kStoreTable) && HasColumn(raw, kStoreTable, kSealColumn)) ||
                (HasTable(raw, kAuditTable) && HasColumn(raw, kAuditTable, kSealColumn));
            if (!sealed) {
                out.outcome = FileCheck::Outcome::Unsealed;
            } else if (!HasTable(raw, kSealTable)) {
                out.problem = "its seals were removed";
                out.firstBadSeal = 1;
            } else {
                CheckRows(raw, out);
            }
        } catch (...) {
            out.outcome = FileCheck::Outcome::Fail;
            out.problem = "could not be read to the end: " + ErrorText();
        }
    }
    // Close errors are ignored; the result is already complete.
    try {
        db.Close();
        whole.Close();
    } catch (...) {
    }
    // A failed integrity check overrides every row result, and firstBadSeal 0 ties it to no seal.
    if (integrity != "ok") {
        out.outcome = FileCheck::Outcome::Fail;
        out.firstBadSeal = 0;
        out.problem = "fails the integrity check: " + integrity;
    }
    return out;
}

std::string CheckLine(const FileCheck& c) {
    switch (c.outcome) {
    case FileCheck::Outcome::Unsealed:
        return "UNSEALED " + c.name + ": written before records were sealed";
    case FileCheck::Outcome::Fail:
        return "FAIL " + c.name + ": " + c.problem;
    case FileCheck::Outcome::Pass:
        break;
    }
    std::string line = "PASS " + c.name + ": ";
    if (c.minutes > 0)
        line += Grouped(c.minutes) + (c.minutes == 1 ? " minute, " : " minutes, ") + MinuteText(c.firstMinute) + " to " +
                MinuteText(c.lastMinute);
    else
        line += "no minutes";
    // links has an empty slot 0, so its size minus one is the last seal number; with no links,
    // this is −1 and the line says "no seals".
    const int64_t last = static_cast<int64_t>(c.links.size()) - 1;
    line += last >= 1 ? ", seals 1\u2013" + Grouped(last) : ", no seals";
    return line;
}

namespace {

// Accepts only "Vl", four digits, an underscore, two digits and ".mdb". Such fixed-width names
// sort in year and month order.
bool IsMonthFile(const std::string& name) {
    return name.size() == 13 && name.rfind("Vl", 0) == 0 && name.compare(9, 4, ".mdb") == 0 && name[6] == '_' &&
           std::all_of(name.begin() + 2, name.begin() + 6, ::isdigit) && ::isdigit(name[7]) && ::isdigit(name[8]);
}

// The link of seal `no` of a file outside the checked ones (a file set aside); none when
// it cannot be read.
std::optional<SealLink> LinkInFile(const std::string& path, int64_t no) {
    // Returns no value when the file has no chain table, has no row for that number, or throws
    // while opening or reading.
    try {
        Database db = DBEngine().Workspaces(0).OpenDatabase(path, false, true, kStoreConnect);
        sqlite3* raw = RawHandle(db);
        std::optional<SealLink> link;
        if (HasTable(raw, kSealTable)) {
            Stmt q(raw, std::string("SELECT Link FROM ") + kSealTable + " WHERE Seal_No = ?1");
            q.Bind(1, no);
            if (q.Next()) link = LinkAt(q.get(), 0);
        }
        db.Close();
        return link;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

// A folder is searched for month files only; a single file is checked alone, and its folder is
// still used to find the file it follows.
FolderCheck CheckFolder(const std::string& folderOrFile, const std::optional<PaperSeal>& paper,
                        const std::function<void(const std::string&)>& progress) {
    namespace fs = std::filesystem;
    FolderCheck result;
    std::error_code ec;
    std::vector<fs::path> paths;
    fs::path folder;
    if (fs::is_directory(folderOrFile, ec)) {
        folder = folderOrFile;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (IsMonthFile(it->path().filename().string())) paths.push_back(it->path());
        if (ec) {
            result.lines.push_back("could not read the folder " + folderOrFile + ": " + ec.message());
            return result;
        }
        // Name order puts each month before the next, so a file's predecessor is usually in byName
        // by the time the file is checked.
        std::sort(paths.begin(), paths.end());
        if (paths.empty()) {
            result.lines.push_back("no store files (Vl<yyyy_mm>.mdb) in " + folderOrFile);
            return result;
        }
    } else if (fs::is_regular_file(folderOrFile, ec)) {
        paths.push_back(folderOrFile);
        folder = fs::path(folderOrFile).parent_path();
    } else {
        result.lines.push_back("no such folder or file: " + folderOrFile);
        return result;
    }
    const std::string earliest = paths.front().filename().string();
    std::map<std::string, size_t> byName;
    std::vector<std::string> notes;
    for (const fs::path& p : paths) {
        FileCheck c = CheckStoreFile(p.string());
        // The file it follows: its first seal must name a link that file holds.
        if (c.outcome == FileCheck::Outcome::Pass && c.prevNo > 0) {
            std::optional<SealLink> link;
            bool known = false;
            // An earlier-checked file is trusted as a source of links unless it failed with no
            // links at all; the link exists only if that file has the named seal.
            if (const auto it = byName.find(c.prevFile); it != byName.end()) {
                const FileCheck& prev = result.files[it->second];
                known = prev.outcome != FileCheck::Outcome::Fail || !prev.links.empty();
                if (c.prevNo < static_cast<int64_t>(prev.links.size())) link = prev.links[static_cast<size_t>(c.prevNo)];
            } else if (fs::exists(folder / c.prevFile, ec)) {
                known = true;
                link = LinkInFile((folder / c.prevFile).string(), c.prevNo);
            }
            // An unknown predecessor whose name sorts before every checked file is only noted. Any
            // other unknown predecessor fails seal 1.
            const bool outside = !known && IsMonthFile(c.prevFile) && c.prevFile < earliest;
            if (outside)
                notes.push_back(c.name + " follows seal " + Grouped(c.prevNo) + " of " + c.prevFile +
                                ", which is not in the folder: that link was not checked");
            if (!known && !outside) {
                c.outcome = FileCheck::Outcome::Fail;
                c.firstBadSeal = 1;
                c.problem = "seal 1 follows seal " + Grouped(c.prevNo) + " of " + c.prevFile + ", which is not in the folder";
            } else if (known && (!link || *link != c.prevLink)) {
                c.outcome = FileCheck::Outcome::Fail;
                c.firstBadSeal = 1;
                c.problem = "seal 1 does not follow seal " + Grouped(c.prevNo) + " of " + c.prevFile;
            }
        } else if (c.outcome == FileCheck::Outcome::Pass && c.links.size() > 1) {
            // A chain that starts afresh although the month before was sealed well before it
            // began: a chain rebuilt from the start. (Within the same minute both files may
            // take their first seal, the new month's first: a night shift of the month
            // before is stored beside the new month's shifts.)
            const std::string prevName = [&] {
                const std::string n = c.name;
                int y = std::stoi(n.substr(2, 4)), m = std::stoi(n.substr(7, 2));
                // Steps back one month; month 1 becomes month 12 of the previous year.
                if (--m == 0) {
                    m = 12;
                    --y;
                }
                char b[40];
                std::snprintf(b, sizeof b, "Vl%04d_%02d.mdb", y, m);
                return std::string(b);
            }();
            if (const auto it = byName.find(prevName); it != byName.end()) {
                const FileCheck& prev = result.files[it->second];
                // The previous month's first seal must not be more than 120 earlier in utc than
                // this file's first seal for a fresh chain to pass.
                if (prev.utc.size() > 1 && prev.utc[1] + 120 < c.utc[1]) {
                    c.outcome = FileCheck::Outcome::Fail;
                    c.firstBadSeal = 1;
                    c.problem = "seal 1 starts a new chain although " + prevName + " was sealed before it";
                }
            }
        }
        const std::string line = CheckLine(c);
        result.lines.push_back(line);
        if (progress) progress(line);
        // The index is taken before the push, so it is the position this file gets in
        // result.files.
        byName[c.name] = result.files.size();
        result.files.push_back(std::move(c));
    }
    int passed = 0, failed = 0, unsealed = 0;
    for (const FileCheck& c : result.files) {
        passed += c.outcome == FileCheck::Outcome::Pass;
        failed += c.outcome == FileCheck::Outcome::Fail;
        unsealed += c.outcome == FileCheck::Outcome::Unsealed;
    }
    // Notes about unchecked links come after every file line.
    result.lines.insert(result.lines.end(), notes.begin(), notes.end());
    bool paperFailed = false;
    if (paper) {
        std::string where;
        for (const FileCheck& c : result.files)
            if (paper->no >= 1 && paper->no < static_cast<int64_t>(c.links.size()) &&
                SealLinkMatches(paper->link, c.links[static_cast<size_t>(paper->no)]))
                where += (where.empty() ? "" : ", ") + c.name;
        const std::string seal = "seal " + Grouped(paper->no) + " " + paper->link;
        if (where.empty()) {
            paperFailed = true;
            result.lines.push_back("FAIL " + seal + ": no file holds it; the records it was printed for were altered");
        } else {
            result.lines.push_back("PASS " + seal + ": held by " + where);
        }
    }
    const int files = static_cast<int>(result.files.size());
    result.lines.push_back(std::to_string(files) + (files == 1 ? " file" : " files") + " checked: " +
                           std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " +
                           std::to_string(unsealed) + " unsealed" +
                           (paper ? (paperFailed ? "; the paper seal was not found" : "; the paper seal was found") : ""));
    // Exit code 1 if any file failed or the paper seal was not found; unsealed files alone give 0.
    result.exitCode = failed > 0 || paperFailed ? 1 : 0;
    return result;
}

} // namespace velmora
