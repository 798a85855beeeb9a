// Table definitions: the tables of a file, their fields, and adding either.
#include "db/dao/dao.h"

#include <algorithm>

#include "db/dao/dao_internal.h"
#include "db/dao/sql_plan.h"

namespace velmora {

using namespace dao_internal;
using sqlplan::QuoteName;

// Shared by a TableDef and the TableFields taken from it. While conn is null the table exists only
// in memory and fields collects what Append adds. Once TableDefs::Append has written the table,
// conn is set and fields is emptied; from then on the field list comes from the file's schema
// instead.
struct TableDefState {
    std::string name;
    std::vector<FieldDef> fields;     // before the table is appended
    std::shared_ptr<Connection> conn; // set once the table is in a file
};

namespace {
// For an unappended table this returns a copy of the pending list. For a table in a file it
// rebuilds FieldDefs from the connection's Columns on every call, so Count and both operator[]
// overloads each read the schema once per call.
std::vector<FieldDef> FieldsOf(TableDefState& s) {
    if (!s.conn) return s.fields;
    if (!s.conn->db) throw NotSet();
    std::vector<FieldDef> out;
    for (const Column& c : s.conn->Columns(s.name))
        out.emplace_back(c.name, c.type);
    return out;
}
} // namespace

const std::string& TableDef::Name() const {
    if (!s_) throw NotSet();
    return s_->name;
}

TableFields TableDef::Fields() const {
    if (!s_) throw NotSet();
    return TableFields(s_);
}

int32_t TableFields::Count() const {
    return static_cast<int32_t>(FieldsOf(*s_).size());
}

FieldDef TableFields::operator[](int32_t index) const {
    const auto fields = FieldsOf(*s_);
    // Indexes are zero-based. With three fields, index 3 or -1 throws ItemNotFound.
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) throw ItemNotFound();
    return fields[static_cast<size_t>(index)];
}

FieldDef TableFields::operator[](const std::string& name) const {
    // Lookup ignores case through SameName, and the first match is returned.
    for (const FieldDef& f : FieldsOf(*s_))
        if (SameName(f.Name(), name)) return f;
    throw ItemNotFound();
}

void TableFields::Append(const FieldDef& field) {
    // Called here only to reject an unknown DataType with 3259 before any other check or write.
    DeclaredType(field.Type());
    // The duplicate test ignores case, so "Amount" and "amount" collide with 3191, whether the
    // table is pending or already in a file.
    for (const FieldDef& f : FieldsOf(*s_))
        if (SameName(f.Name(), field.Name())) throw VbError(3191, "Cannot define field more than once.");
    // A pending table only records the field; it becomes a column when TableDefs::Append writes
    // CREATE TABLE.
    if (!s_->conn) {
        s_->fields.push_back(field);
        return;
    }
    Connection& c = *s_->conn;
    if (!c.db) throw NotSet();
    // The ALTER runs inside the connection's open transaction. ForgetSchema follows so that the
    // next Columns call sees the new column, and writes counts the change.
    c.EnsureTransaction();
    c.Exec("ALTER TABLE " + QuoteName(s_->name) + " ADD COLUMN " + QuoteName(field.Name()) + " " +
           DeclaredType(field.Type()));
    c.ForgetSchema();
    ++c.writes;
}

std::vector<std::string> TableDefs::Names() const {
    if (!c_ || !c_->db) throw NotSet();
    // Tables come back in creation (rowid) order. Names starting with "sqlite_" are left out; the
    // escaped underscore matches only itself rather than any one character.
    sqlite3_stmt* st = c_->Prep(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY rowid");
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The statement is reset before rc is examined, so it is left reusable even when the loop
    // stopped on an error code, which Fail then reports.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) c_->Fail(rc);
    return names;
}

int32_t TableDefs::Count() const {
    return static_cast<int32_t>(Names().size());
}

TableDef TableDefs::operator[](int32_t index) const {
    const auto names = Names();
    if (index < 0 || static_cast<size_t>(index) >= names.size()) throw ItemNotFound();
    // Each lookup builds a fresh state bound to the connection, with no pending fields; two
    // TableDefs for the same table share no state.
    return TableDef(
        std::make_shared<TableDefState>(TableDefState{names[static_cast<size_t>(index)], {}, c_}));
}

TableDef TableDefs::operator[](const std::string& name) const {
    for (const std::string& n : Names())
        if (SameName(n, name)) return TableDef(std::make_shared<TableDefState>(TableDefState{n, {}, c_}));
    throw ItemNotFound();
}

void TableDefs::Append(const TableDef& def) {
    // The checks run in order: open connection, a state, not already in a file (3012), no table of
    // the same name ignoring case (3010), then at least one field (3264).
    if (!c_ || !c_->db) throw NotSet();
    if (!def.s_) throw NotSet();
    TableDefState& s = *def.s_;
    if (s.conn) throw VbError(3012, "Object '" + s.name + "' already exists.");
    for (const std::string& n : Names())
        if (SameName(n, s.name)) throw VbError(3010, "Table '" + s.name + "' already exists.");
    if (s.fields.empty()) throw VbError(3264, "No field defined--cannot append TableDef or Index.");
    // Example: table T with a Long field a and a Text field b gives CREATE TABLE "T" ("a" INTEGER,
    // "b" TEXT).
    std::string sql = "CREATE TABLE " + QuoteName(s.name) + " (";
    for (size_t i = 0; i < s.fields.size(); ++i) {
        if (i) sql += ", ";
        sql += QuoteName(s.fields[i].Name()) + " " + DeclaredType(s.fields[i].Type());
    }
    sql += ")";
    c_->EnsureTransaction();
    c_->Exec(sql);
    c_->ForgetSchema();
    ++c_->writes;
    // The state is bound and its pending list dropped only after the statement ran. A throw
    // anywhere above leaves the TableDef pending.
    s.conn = c_;
    s.fields.clear();
}

velmora::TableDefs Database::TableDefs() const {
    C();
    return velmora::TableDefs(c_);
}

void Database::Execute(const std::string& sql) const {
    Connection& c = C();
    // Any SQL may change tables, so the schema cache is dropped after every statement.
    if (c.readOnly) throw ReadOnlyObject();
    c.EnsureTransaction();
    c.Exec(sql);
    c.ForgetSchema();
    ++c.writes;
}

void RowBinder::Integer(int i, int64_t v) {
    // first_ is set by ExecuteRows to the row's offset, and i counts from 1 within the row.
    // Example: with 3 parameters a row, row k = 2 has first_ = 6, so i = 1 binds parameter 7.
    sqlite3_bind_int64(st_, first_ + i, v);
}
void RowBinder::Real(int i, double v) {
    sqlite3_bind_double(st_, first_ + i, v);
}

void Database::ExecuteRows(const std::string& insert, const std::string& row, size_t rows,
                           const std::function<void(size_t, RowBinder&)>& fill) const {
    Connection& c = C();
    if (c.readOnly) throw ReadOnlyObject();
    if (rows == 0) return;
    // As many rows to a statement as its parameters allow: one statement a row would
    // journal the page it writes again for every row.
    const auto params = static_cast<size_t>(std::count(row.begin(), row.end(), '?'));
    // The row tuple's '?' count sets the batch size. Example: 4 parameters give 249 rows a
    // statement (999 / 4); a tuple with no '?' gives 999; a tuple with more than 999 gives 1.
    const size_t perStatement = std::max<size_t>(1, 999 / std::max<size_t>(params, 1));
    const auto sqlOf = [&](size_t n) {
        std::string sql = insert + " VALUES ";
        for (size_t k = 0; k < n; ++k)
            sql += (k ? ", " : "") + row;
        return sql;
    };
    c.EnsureTransaction();
    // The savepoint makes the batch all-or-nothing inside the outer transaction. A failure in any
    // chunk undoes the earlier chunks as well, while earlier work in the transaction stays.
    c.Exec("SAVEPOINT velmora_rows");
    ++c.writes;
    const auto undo = [&] {
        // ROLLBACK TO leaves the savepoint open, so RELEASE follows to drop it. Its result is
        // ignored because an error is already on its way out.
        sqlite3_exec(c.db, "ROLLBACK TO velmora_rows; RELEASE velmora_rows", nullptr, nullptr, nullptr);
    };
    for (size_t i = 0; i < rows;) {
        // Example: 600 rows at 249 a statement run as 249, 249 and 102 rows. The last chunk's text
        // differs, so it gets its own prepared statement.
        const size_t n = std::min(perStatement, rows - i);
        sqlite3_stmt* st = nullptr;
        try {
            st = c.Prep(sqlOf(n));
            RowBinder binder(st);
            for (size_t k = 0; k < n; ++k) {
                binder.first_ = static_cast<int>(k * params);
                // fill is given the absolute row number, not the position within the chunk.
                fill(i + k, binder);
            }
        } catch (...) {
            undo();
            throw;
        }
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        // ROW is accepted as well as DONE, so only an error code rolls the batch back.
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            undo();
            c.Fail(rc);
        }
        i += n;
    }
    // Releasing merges the batch into the open transaction; nothing is committed here.
    c.Exec("RELEASE velmora_rows");
}

bool Database::StoresAsBound(const std::string& table, const std::string& column, const Variant& sample) const {
    Connection& c = C();
    const std::string stored = c.StoredTableName(table);
    if (stored.empty()) return false;
    // Column names match ignoring case. An unknown table or column gives false.
    for (const Column& col : c.Columns(stored))
        if (SameName(col.name, column)) return StoredAsBound(sample, col);
    return false;
}

void Database::EnsureIndex(const std::string& table, const std::string& column) const {
    Connection& c = C();
    // Does nothing on a read-only connection, or for an unknown table or column. Example: the
    // stored table Orders with column date gets the index Orders_by_date, built from the stored
    // spellings.
    if (c.readOnly) return;
    const std::string stored = c.StoredTableName(table);
    if (stored.empty()) return;
    const auto& cols = c.Columns(stored);
    const auto it =
        std::find_if(cols.begin(), cols.end(), [&](const Column& col) { return SameName(col.name, column); });
    if (it == cols.end()) return;
    const std::string index = stored + "_by_" + it->name;
    // A failed statement may have ended the open's transaction: the next writes need one.
    if (sqlite3_exec(c.db,
                     ("CREATE INDEX IF NOT EXISTS " + QuoteName(index) + " ON " + QuoteName(stored) + " (" +
                      QuoteName(it->name) + ")")
                         .c_str(),
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        c.EnsureTransaction();
}

TableDef Database::CreateTableDef(const std::string& name) const {
    C();
    // The new TableDef has no connection until TableDefs::Append writes it.
    return TableDef(std::make_shared<TableDefState>(TableDefState{name, {}, nullptr}));
}

} // namespace velmora
