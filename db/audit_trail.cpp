#include "db/audit_trail.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "db/dao/table_check.h"
#include "db/record_fields.h"
#include "db/store_file.h"
#include "db/store_record.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

const char* const kCreateAuditTable =
    "CREATE TABLE IF NOT EXISTS Audit_Trail (Audit_No INTEGER PRIMARY KEY, Utc REAL, Utc_Offset SMALLINT, "
    "Os_User TEXT, Level SMALLINT, Event TEXT, Subject TEXT, Old_Value TEXT, New_Value TEXT)";

// A text as an SQL literal. A NUL would end the text inside the library; it is not
// something an entry can mean, so it is left out.
void AppendText(std::string& sql, const std::string& text) {
    sql += '\'';
    for (char c : text) {
        if (c == '\0') continue;
        if (c == '\'') sql += '\'';
        sql += c;
    }
    sql += '\'';
}

// A REAL that reads back as the same double, never an integer literal.
void AppendReal(std::string& sql, double value) {
    char text[40];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    const std::string_view written(text, ec == std::errc() ? static_cast<size_t>(end - text) : 0);
    sql += written;
    if (written.find_first_of(".e") == std::string_view::npos) sql += ".0";
}

int64_t LastAuditNo(const Database& db) {
    int64_t last = 0;
    db.ForEachRow("SELECT MAX(Audit_No) FROM Audit_Trail", [&](const RowValues& row) {
        const Variant v = row.Value(0);
        if (v.IsNumeric()) last = static_cast<int64_t>(v.Number());
    });
    return last;
}

// A new month file as the store makes it, with its record table: the store finds it
// ready, and the minute rows (which go only with the records) can go to it.
void CreateMonthFile(const std::string& file) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    if (ec) throw VbError(kErrPathNotFound);
    Workspace& ws = DBEngine().Workspaces(0);
    Database db = ws.CreateDatabase(file, kStoreConnect, dbEncrypt);
    db.Close();
    db = ws.OpenDatabase(file, false, false, kStoreConnect);
    EnsureTable("StoreAuditRows", db, kStoreTable, FieldDefsOf(StoreFields()));
    EnsureStoreIndex(db);
    db.Close();
}

} // namespace

std::string AuditFileOf(const AuditRow& row) {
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
        AppendReal(sql, r.utc);
        sql += ',';
        sql += std::to_string(r.utcOffset);
        sql += ',';
        AppendText(sql, r.osUser);
        sql += ',';
        sql += std::to_string(r.level);
        sql += ',';
        AppendText(sql, r.event);
        sql += ',';
        AppendText(sql, r.subject);
        sql += ',';
        AppendText(sql, r.oldValue);
        sql += ',';
        AppendText(sql, r.newValue);
        sql += ')';
    }
    db.Execute(sql);
    for (AuditRow& r : rows)
        r.auditNo = next++;
    SealAuditRows(db, rows);
}

void StoreAuditRows(std::vector<AuditRow>& rows) {
    if (rows.empty()) return;
    const std::string file = AuditFileOf(rows.front());
    if (!DirFinds(file)) CreateMonthFile(file);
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
