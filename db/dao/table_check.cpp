/*
 * Checks and rewrites DAO tables, running each call inside Step under the caller's procedure name
 * so that a failure is reported and the next statement still runs. EnsureTable finds tables and
 * fields by searching joined name lists, and the three record-set helpers together rewrite a table
 * row by row.
 */
#include "db/dao/table_check.h"

#include <filesystem>

#include "runtime/errors.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";

// Puts CRLF before each name, so EnsureTable counts a table as present when its name's text occurs
// anywhere in this list, even inside a longer name.
std::string JoinedTableNames(const Database& db) {
    std::string names;
    const TableDefs defs = db.TableDefs();
    const int32_t n = defs.Count();
    for (int32_t i = 0; i < n; ++i)
        names += kCrLf + defs[i].Name();
    return names;
}

std::string JoinedFieldNames(const TableDef& td) {
    std::string names;
    const TableFields fields = td.Fields();
    const int32_t n = fields.Count();
    for (int32_t i = 0; i < n; ++i)
        names += kCrLf + fields[i].Name();
    return names;
}

// Steps 2 and 3 of the table checks: use or create the table, then add every missing field.
// Returns whether the table was created.
} // namespace

bool EnsureTable(const char* proc, Database& db, const std::string& table,
                 const std::vector<FieldDef>& fields) {
    // A file whose open failed has been reported by the caller; checking its tables
    // would only add one "not set" report per step.
    if (!db) return false;
    std::string names;
    TableDef td;
    bool created = false;
    if (!Step(proc, [&] { names = JoinedTableNames(db); })) return false;
    if (names.find(table) != std::string::npos) {
        if (!Step(proc, [&] { td = db.TableDefs()[table]; })) return false;
    } else {
        if (!Step(proc, [&] { td = db.CreateTableDef(table); })) return false;
        // A failed field append is reported but does not stop the table from being appended.
        for (const FieldDef& f : fields)
            Step(proc, [&] { td.Fields().Append(td.CreateField(f.Name(), f.Type())); });
        Step(proc, [&] { db.TableDefs().Append(td); });
        created = true;
    }
    // This also runs for a new table: when every append above succeeded, all its fields are found
    // here and nothing is added twice.
    std::string fieldNames;
    Step(proc, [&] { fieldNames = JoinedFieldNames(td); });
    for (const FieldDef& f : fields)
        if (fieldNames.find(f.Name()) == std::string::npos)
            Step(proc, [&] { td.Fields().Append(td.CreateField(f.Name(), f.Type())); });
    return created;
}

// Lookup errors count as not found; the name checked is the file name with its extension.
bool DirFinds(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    return std::filesystem::path(path).filename().string().size() > 4;
}

void EditOrAddNew(const char* proc, Recordset& rs) {
    // atEnd starts true, so if reading Eof fails, a new record is added rather than the current
    // one edited.
    bool atEnd = true;
    Step(proc, [&] { atEnd = rs.Eof(); });
    Step(proc, [&] {
        if (atEnd)
            rs.AddNew();
        else
            rs.Edit();
    });
}

void UpdateAndMoveOn(const char* proc, Recordset& rs) {
    Step(proc, [&] { rs.Update(); });
    Step(proc, [&] {
        if (!rs.Eof()) rs.MoveNext();
    });
}

void DeleteRemaining(const char* proc, Recordset& rs) {
    for (;;) {
        bool atEnd = true;
        // The loop stops when Eof cannot be read, at the end, or when MoveNext fails; a failed
        // Delete is reported and the walk still moves on.
        if (!Step(proc, [&] { atEnd = rs.Eof(); }) || atEnd) break;
        Step(proc, [&] { rs.Delete(); });
        if (!Step(proc, [&] { rs.MoveNext(); })) break;
    }
}

} // namespace velmora
