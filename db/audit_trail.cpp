/*
 * Stores audit entries in the month file of their local instant. StoreAuditRows opens or creates
 * that file. WriteAuditRows makes the table when needed, numbers the rows on from the largest
 * Audit_No, inserts them in one statement and passes them to SealAuditRows. On a failure the rows'
 * numbers go back to 0 and the error is raised again, so the caller can retry with the same rows.
 */
#include "db/audit_trail.h"

#include <system_error>

#include "db/dao/sql_plan.h"
#include "db/record_fields.h"
#include "db/store_file.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

const char* const kCreateAuditTable =
    "CREATE TABLE IF NOT EXISTS Audit_Trail (Audit_No INTEGER PRIMARY KEY, Utc REAL, Utc_Offset SMALLINT, "
    "Os_User TEXT, Level SMALLINT, Event TEXT, Subject TEXT, Old_Value TEXT, New_Value TEXT)";

// MAX over an empty table gives NULL, which is not numeric, so numbering then starts at 1.
int64_t LastAuditNo(const Database& db) {
    int64_t last = 0;
    db.ForEachRow("SELECT MAX(Audit_No) FROM Audit_Trail", [&](const RowValues& row) {
        const Variant v = row.Value(0);
        if (v.IsNumeric()) last = static_cast<int64_t>(v.Number());
    });
    return last;
}

} // namespace

std::string AuditFileOf(const AuditRow& row) {
    // utcOffset counts minutes and a date value counts days: an offset of 60 adds 60/1440 = 1/24
    // of a day, which is one hour.
    return GetStoreFile(row.utc + row.utcOffset / 1440.0);
}

void WriteAuditRows(Database& db, std::vector<AuditRow>& rows) {
    if (rows.empty()) return;
    db.Execute(kCreateAuditTable);
    int64_t next = LastAuditNo(db) + 1;
    // One statement: the rows go in together or not at all.
    std::string sql = "INSERT INTO Audit_Trail (Audit_No, Utc, Utc_Offset, Os_User, Level, Event, Subject, "
                      "Old_Value, New_Value) VALUES ";
    for (size_t i = 0; i < rows.size(); ++i) {
        const AuditRow& r = rows[i];
        sql += i == 0 ? "(" : ",(";
        sql += std::to_string(next + static_cast<int64_t>(i));
        sql += ',';
        sqlplan::AppendRealLiteral(sql, r.utc);
        sql += ',';
        sql += std::to_string(r.utcOffset);
        sql += ',';
        sqlplan::AppendTextLiteral(sql, r.osUser);
        sql += ',';
        sql += std::to_string(r.level);
        sql += ',';
        sqlplan::AppendTextLiteral(sql, r.event);
        sql += ',';
        sqlplan::AppendTextLiteral(sql, r.subject);
        sql += ',';
        sqlplan::AppendTextLiteral(sql, r.oldValue);
        sql += ',';
        sqlplan::AppendTextLiteral(sql, r.newValue);
        sql += ')';
    }
    db.Execute(sql);
    // Numbers are set only after the insert succeeded. With next = 5 and three rows, they get 5, 6
    // and 7, as in the statement.
    for (AuditRow& r : rows)
        r.auditNo = next++;
    SealAuditRows(db, rows);
}

void StoreAuditRows(std::vector<AuditRow>& rows) {
    if (rows.empty()) return;
    // Only the first row chooses the file, so every row must share its month.
    const std::string file = AuditFileOf(rows.front());
    if (!DirFinds(file)) CreateStoreFile(file);
    Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
    try {
        WriteAuditRows(db, rows);
    } catch (...) {
        const VbError e = CurrentError();
        // Nothing of a failed write is committed: the rows are all written again later.
        try {
            db.Execute("ROLLBACK");
        } catch (...) {
        }
        for (AuditRow& r : rows)
            r.auditNo = 0;
        // The error raised is the one captured before the rollback attempt, not anything ROLLBACK
        // itself threw.
        throw e;
    }
    try {
        db.Close();
    } catch (...) {
        for (AuditRow& r : rows)
            r.auditNo = 0;
        throw;
    }
}

} // namespace velmora
