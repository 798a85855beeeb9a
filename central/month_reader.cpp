/*
 * Recognises a store folder's month files by name and reads their sealed content for shipping.
 * ListMonthFiles orders the files that MonthOfFileName accepts. ReadFileState gives a file's first
 * link and last seal number. ReadSealBatch takes the next run of consecutive seals after a given
 * number and checks their minute rows against the counts in their headers. It returns the minutes
 * as values and the replaced, record and audit rows already in COPY text form. Each read opens its
 * file and closes it before returning.
 */
#include "central/month_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "central/pg.h"
#include "db/audit_row.h"
#include "db/dao/dao.h"
#include "db/minute_history.h"
#include "db/seal_sql.h"
#include "db/store_file.h"
#include "runtime/errors.h"

namespace velmora::central {

using seal_sql::Stmt;

namespace {

Database OpenReadOnly(const std::string& path) {
    return DBEngine().Workspaces(0).OpenDatabase(path, false, true, kStoreConnect);
}

// Appends column i of the current row in COPY text form.
void AppendValue(std::string& out, sqlite3_stmt* st, int i) {
    // NULL becomes \N, integers plain decimal, and reals go through ExactReal so they read back as
    // the same double. Text is escaped by AppendCopyText and taken with its byte count, so a zero
    // byte inside it does not cut it short.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        out += "\\N";
        return;
    case SQLITE_INTEGER:
        out += std::to_string(sqlite3_column_int64(st, i));
        return;
    case SQLITE_FLOAT:
        out += ExactReal(sqlite3_column_double(st, i));
        return;
    case SQLITE_TEXT: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        AppendCopyText(out, std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, i))));
        return;
    }
    default:
        // A value of a kind the column never holds: shipping a guess at it would pass for
        // the stored row.
        throw VbError(13, std::string("a stored value of column ") + sqlite3_column_name(st, i) +
                              " is a blob where a number or text belongs");
    }
}

// Writes columns from through from+count-1, tab-separated and newline-terminated: one COPY text
// row.
void AppendRow(std::string& out, sqlite3_stmt* st, int from, int count) {
    for (int i = from; i < from + count; ++i) {
        if (i > from) out += '\t';
        AppendValue(out, st, i);
    }
    out += '\n';
}

bool IsDigits(const std::string& s, size_t at, size_t n) {
    if (s.size() < at + n) return false;
    for (size_t i = at; i < at + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

} // namespace

int MonthOfFileName(const std::string& name) {
    // Vl<yyyy>_<mm>.mdb, any letter case, optionally set aside (".damaged-...").
    if (name.size() < 13 || (name[0] != 'V' && name[0] != 'v') || (name[1] != 'L' && name[1] != 'l')) return 0;
    if (!IsDigits(name, 2, 4) || name[6] != '_' || !IsDigits(name, 7, 2)) return 0;
    std::string ext = name.substr(9, 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".mdb") return 0;
    const std::string rest = name.substr(13);
    // Anything after ".mdb" must begin ".damaged-" and contain no "-journal". So
    // "Vl2026_03.mdb-journal" gives 0, and so does a journal beside a set-aside file.
    if (!rest.empty() && (rest.rfind(".damaged-", 0) != 0 || rest.find("-journal") != std::string::npos))
        return 0;
    const int month = std::stoi(name.substr(7, 2));
    // Month 00 or 13 gives 0; "vl2026_03.MDB" gives 2026*100+3 = 202603.
    if (month < 1 || month > 12) return 0;
    return std::stoi(name.substr(2, 4)) * 100 + month;
}

std::vector<MonthFileName> ListMonthFiles(const std::string& storeFolder) {
    namespace fs = std::filesystem;
    std::vector<MonthFileName> files;
    std::error_code ec;
    // An error met while listing ends the loop and is raised after it. Entries that are not
    // regular files, and names MonthOfFileName rejects, are skipped.
    for (fs::directory_iterator it(storeFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string name = it->path().filename().string();
        if (const int month = MonthOfFileName(name)) files.push_back({name, it->path().string(), month});
    }
    if (ec) throw VbError(76, "cannot list " + storeFolder + ": " + ec.message());
    // Oldest month first; within a month the files set aside (older) before the current one.
    std::sort(files.begin(), files.end(), [](const MonthFileName& a, const MonthFileName& b) {
        // Only a name longer than 13 characters counts as set aside. Comparing (month, asideB,
        // name) with (month, asideA, name) puts every set-aside file of a month before the current
        // one. Set-aside files are ordered among themselves by name.
        const bool asideA = a.name.size() > 13, asideB = b.name.size() > 13;
        return std::tie(a.month, asideB, a.name) < std::tie(b.month, asideA, b.name);
    });
    return files;
}

FileState ReadFileState(const std::string& path) {
    Database db = OpenReadOnly(path);
    FileState state;
    sqlite3* raw = RawHandle(db);
    // Without the seal table, firstLink stays zero and lastSeal stays 0. Without a seal 1 row,
    // only firstLink stays zero.
    if (seal_sql::HasTable(raw, kSealTable)) {
        Stmt q(raw, std::string("SELECT Link FROM ") + kSealTable + " WHERE Seal_No = 1");
        if (q.Next()) state.firstLink = seal_sql::LinkAt(q.get(), 0);
        state.lastSeal = seal_sql::LastSeal(raw).no;
    }
    db.Close();
    return state;
}

SealBatch ReadSealBatch(const std::string& path, int64_t after, int64_t maxRows, int64_t minuteFrom) {
    Database db = OpenReadOnly(path);
    sqlite3* raw = RawHandle(db);
    SealBatch batch;
    batch.after = after;
    batch.last = after;
    int64_t expectedMinutes = 0;
    {
        Stmt q(raw, std::string("SELECT ") + seal_sql::kChainColumns + " FROM " + kSealTable +
                        " WHERE Seal_No > ?1 ORDER BY Seal_No");
        q.Bind(1, after);
        int64_t rows = 0;
        while (q.Next()) {
            SealLink link{};
            const seal_form::Header h = seal_sql::HeaderAt(q.get(), link);
            // The budget counts the minute, record and audit rows of seals already taken, plus the
            // minutes of the next seal. The first seal is always taken. With maxRows 1000, seal 11
            // with 600 minutes and 50 records makes rows 650. A seal 12 with 400 minutes would
            // reach 1050, so it waits for the next batch.
            if (!batch.seals.empty() && rows + h.minutes.rows > maxRows) break;
            // Numbers must run on from `after` one by one: with after 10 and seal 12 next, this
            // raises that seal 11 is missing.
            if (h.no != batch.last + 1)
                throw VbError(3343, "seal " + std::to_string(batch.last + 1) + " is missing from the chain");
            rows += h.minutes.rows + h.records.rows + h.audit.rows;
            expectedMinutes += h.minutes.rows;
            batch.replacesMinutes = batch.replacesMinutes || h.replaced.rows > 0;
            batch.seals.push_back(h);
            batch.links.push_back(link);
            batch.last = h.no;
        }
    }
    if (batch.seals.empty()) {
        db.Close();
        return batch;
    }
    // Every table below is read for seals lo+1 through hi.
    const int64_t lo = after, hi = batch.last;

    if (seal_sql::HasTable(raw, kMinuteTable)) {
        // Rows a later seal replaced have left the table (Minute_Replaced keeps them).
        int64_t gone = 0;
        if (seal_sql::HasTable(raw, kMinuteReplacedTable)) {
            Stmt q(raw, std::string("SELECT count(*) FROM ") + kMinuteReplacedTable +
                            " WHERE Old_Seal_No > ?1 AND Old_Seal_No <= ?2");
            q.Bind(1, lo);
            q.Bind(2, hi);
            if (q.Next()) gone = sqlite3_column_int64(q.get(), 0);
        }
        // The minutes the batch's seals wrote, less those recorded as replaced from them: only
        // these can still be in the table.
        const int64_t expected = expectedMinutes - gone;
        // The first pass looks only from minuteFrom up. If it finds fewer rows than expected, the
        // second pass drops that bound and searches the whole table. Finding more than expected
        // also ends the loop, and the check below then raises.
        for (int pass = 0; pass < 2; ++pass) {
            batch.minutes.clear();
            Stmt q(raw, std::string("SELECT Minute_Utc, Sensor_No, Utc_Offset, Minute_Avg, Samples, Seal_No FROM ") +
                            kMinuteTable + " WHERE Minute_Utc >= ?1 AND Seal_No > ?2 AND Seal_No <= ?3");
            q.Bind(1, pass == 0 ? minuteFrom : INT64_MIN);
            q.Bind(2, lo);
            q.Bind(3, hi);
            while (q.Next()) {
                sqlite3_stmt* st = q.get();
                SealedMinute m;
                m.minute = sqlite3_column_int64(st, 0);
                m.sensor = static_cast<int16_t>(sqlite3_column_int(st, 1));
                m.offsetNull = sqlite3_column_type(st, 2) == SQLITE_NULL;
                m.utcOffset = static_cast<int16_t>(sqlite3_column_int(st, 2));
                m.averageNull = sqlite3_column_type(st, 3) == SQLITE_NULL;
                m.average = sqlite3_column_double(st, 3);
                m.samplesNull = sqlite3_column_type(st, 4) == SQLITE_NULL;
                m.samples = static_cast<int16_t>(sqlite3_column_int(st, 4));
                m.seal = sqlite3_column_int64(st, 5);
                batch.highestMinute = std::max(batch.highestMinute, m.minute);
                batch.minutes.push_back(m);
            }
            if (static_cast<int64_t>(batch.minutes.size()) >= expected || pass == 1) break;
        }
        if (static_cast<int64_t>(batch.minutes.size()) != expected)
            throw VbError(3343, "seals " + std::to_string(lo + 1) + "-" + std::to_string(hi) + " wrote " +
                                    std::to_string(expected) + " minute rows the file holds, " +
                                    std::to_string(batch.minutes.size()) + " found");
    }
    // Replaced rows ship by the seal that replaced them (Seal_No in the batch), not by the seal
    // that first wrote them; Seal_No and Old_Seal_No lead the seven columns.
    if (seal_sql::HasTable(raw, kMinuteReplacedTable)) {
        Stmt q(raw, std::string("SELECT Seal_No, Old_Seal_No, ") + seal_form::kMinuteColumns + " FROM " +
                        kMinuteReplacedTable + " WHERE Seal_No > ?1 AND Seal_No <= ?2");
        q.Bind(1, lo);
        q.Bind(2, hi);
        while (q.Next()) {
            AppendRow(batch.replacedCopy, q.get(), 0, 7);
            ++batch.replacedRows;
        }
    }
    // Records, like audit rows below, ship only when their table has the seal column; otherwise
    // the batch holds none.
    if (seal_sql::HasTable(raw, kStoreTable) && seal_sql::HasColumn(raw, kStoreTable, kSealColumn)) {
        // Shift_No, Start_Time, Sensor_No, the place, then the other columns as stored.
        Stmt q(raw, std::string("SELECT Shift_No, Start_Time, Sensor_No, rowid, Stop_Time, Sensor_Name, Min, Min_Time, "
                                "Max, Max_Time, \"8_Hr_Av\", Current_Stel, Stel_1, Stel_1_Time, Stel_2, "
                                "Stel_2_Time, Stel_3, Stel_3_Time, Stel_4, Stel_4_Time, Seal_No FROM ") +
                        kStoreTable + " WHERE Seal_No > ?1 AND Seal_No <= ?2");
        q.Bind(1, lo);
        q.Bind(2, hi);
        while (q.Next()) {
            AppendRow(batch.recordsCopy, q.get(), 0, 21);
            ++batch.recordRows;
        }
    }
    if (seal_sql::HasTable(raw, kAuditTable) && seal_sql::HasColumn(raw, kAuditTable, kSealColumn)) {
        Stmt q(raw, std::string("SELECT ") + seal_form::kAuditColumns + ", Seal_No FROM " + kAuditTable +
                        " WHERE Seal_No > ?1 AND Seal_No <= ?2");
        q.Bind(1, lo);
        q.Bind(2, hi);
        while (q.Next()) {
            AppendRow(batch.auditCopy, q.get(), 0, 10);
            ++batch.auditRows;
        }
    }
    db.Close();
    return batch;
}

} // namespace velmora::central
