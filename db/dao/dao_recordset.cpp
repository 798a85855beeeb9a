// Recordsets over a table or a SELECT text, and the fields of their current record.
#include "db/dao/dao.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <optional>

#include "db/dao/dao_internal.h"
#include "db/dao/dao_testing.h"
#include "db/dao/sql_plan.h"

namespace velmora {

using namespace dao_internal;
using sqlplan::QuoteName;

namespace {
std::function<void()> g_afterUpdate;
} // namespace

namespace dao_testing {
void SetAfterUpdateHook(std::function<void()> hook) {
    g_afterUpdate = std::move(hook);
}
} // namespace dao_testing

struct RecordsetState {
    enum class Mode { Table, Keyset, Snapshot };
    enum class Edit { None, Edit, Add };

    std::shared_ptr<Connection> conn;
    Mode mode = Mode::Snapshot;
    bool updatable = false;
    std::string table;        // stored name (Table, Keyset)
    std::vector<Column> cols; // the fields, in order
    std::string colList;      // quoted names, comma-separated

    // position
    bool onRow = false; // a current record (possibly deleted)
    bool eof = true;
    bool bof = true;
    bool deleted = false;
    int64_t rowid = 0; // Table, Keyset
    size_t pos = 0;    // Keyset, Snapshot
    std::vector<int64_t> keys;
    std::vector<char> gone;
    std::vector<std::vector<Variant>> rows;
    std::vector<Variant> current;
    // Per column of the current record: whether its value would be stored again bit for bit
    // (the file holds exactly what binding it gives).
    std::vector<char> exact;

    // Values of keyset rows read together with their keys; a row's values are used once,
    // when it first becomes current, and only while nothing else wrote through the connection.
    std::vector<std::vector<Variant>> prefetched;
    std::vector<std::vector<char>> prefetchedExact;
    uint64_t seenWrites = 0;

    // The record the last Update wrote, as the file holds it, when that is known exactly:
    // the current record (an edit) or `written` (a new record).
    enum class Written { None, Current, Added } writtenIs = Written::None;
    std::vector<Variant> written;

    Edit edit = Edit::None;
    std::vector<Variant> buffer;
    std::vector<char> touched;
    size_t hint = 0;
    std::map<std::string, sqlite3_stmt*> own; // this recordset's statements

    // A statement of this recordset, prepared on first use (owned by the connection).
    template <class MakeSql> sqlite3_stmt* Own(const std::string& key, MakeSql&& makeSql) {
        Connection& c = C();
        auto it = own.find(key);
        if (it != own.end()) return it->second;
        sqlite3_stmt* st = c.Prep(makeSql());
        own.emplace(key, st);
        return st;
    }

    // Notes a write by this recordset; the prefetched values stay good only when the
    // connection saw no other write since.
    void Wrote() {
        Connection& c = C();
        const bool onlyMine = seenWrites == c.writes;
        ++c.writes;
        if (onlyMine)
            seenWrites = c.writes;
        else {
            prefetched.clear();
            prefetchedExact.clear();
        }
    }

    Connection& C() {
        if (!conn || !conn->db) throw VbError(3420, "Object invalid or no longer set.");
        return *conn;
    }

    // The row of the statement from column `first` on, with whether each value reads back.
    void ReadRow(sqlite3_stmt* st, int first, std::vector<Variant>& values, std::vector<char>& reads) const {
        values.resize(cols.size());
        reads.resize(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) {
            sqlite3_value* v = sqlite3_column_value(st, first + static_cast<int>(i));
            values[i] = ReadValue(v, cols[i]);
            reads[i] = ReadsBack(v, values[i]) ? 1 : 0;
        }
    }

    size_t IndexOf(const std::string& name) {
        const size_t n = cols.size();
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (hint + k) % n;
            if (cols[i].name == name) {
                hint = i + 1;
                return i;
            }
        }
        for (size_t i = 0; i < n; ++i)
            if (SameName(cols[i].name, name)) return i;
        throw ItemNotFound();
    }

    // Table mode: the row after `after` (or the first / the last).
    bool FetchTableRow(const char* which, int64_t after) {
        Connection& c = C();
        sqlite3_stmt* st = Own(which, [&] {
            std::string sql = "SELECT rowid, " + colList + " FROM " + QuoteName(table);
            if (std::strcmp(which, "next") == 0)
                sql += " WHERE rowid > ?1 ORDER BY rowid LIMIT 1";
            else if (std::strcmp(which, "first") == 0)
                sql += " ORDER BY rowid LIMIT 1";
            else
                sql += " ORDER BY rowid DESC LIMIT 1";
            return sql;
        });
        const bool next = std::strcmp(which, "next") == 0;
        if (next) sqlite3_bind_int64(st, 1, after);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // A damaged table can answer "the row after" with the same row or one before
            // it; walking on would go round those rows for ever.
            if (next && sqlite3_column_int64(st, 0) <= after) {
                sqlite3_reset(st);
                c.Fail(SQLITE_CORRUPT);
            }
            rowid = sqlite3_column_int64(st, 0);
            ReadRow(st, 1, current, exact);
        }
        sqlite3_reset(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) c.Fail(rc);
        return rc == SQLITE_ROW;
    }

    // Keyset mode: reads the row of key `pos`; false when it is no longer there.
    bool LoadKey() {
        Connection& c = C();
        rowid = keys[pos];
        if (pos < prefetched.size() && !prefetched[pos].empty()) {
            if (seenWrites == c.writes) {
                current = std::move(prefetched[pos]);
                exact = std::move(prefetchedExact[pos]);
                prefetched[pos].clear();
                return true;
            }
            prefetched.clear();
            prefetchedExact.clear();
        }
        sqlite3_stmt* st = Own(
            "key", [&] { return "SELECT " + colList + " FROM " + QuoteName(table) + " WHERE rowid = ?1"; });
        sqlite3_bind_int64(st, 1, keys[pos]);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) ReadRow(st, 0, current, exact);
        sqlite3_reset(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) c.Fail(rc);
        return rc == SQLITE_ROW;
    }

    void SetEof() {
        writtenIs = Written::None;
        onRow = false;
        eof = true;
        deleted = false;
    }

    void Arrive() {
        writtenIs = Written::None;
        onRow = true;
        eof = false;
        bof = false;
        deleted = false;
    }

    // Keyset and snapshot: move to index `from` or the first live key after it.
    void SeekFrom(size_t from, bool forward) {
        if (mode == Mode::Snapshot) {
            if (from < rows.size()) {
                pos = from;
                current = rows[pos];
                Arrive();
            } else {
                SetEof();
            }
            return;
        }
        for (size_t i = from; i < keys.size(); forward ? ++i : --i) {
            if (!gone[i]) {
                pos = i;
                if (LoadKey()) {
                    Arrive();
                    return;
                }
                gone[i] = 1;
            }
            if (!forward && i == 0) break;
        }
        SetEof();
    }

    void First() {
        CancelEdit();
        switch (mode) {
        case Mode::Table:
            if (FetchTableRow("first", 0))
                Arrive();
            else
                SetEof();
            break;
        default:
            SeekFrom(0, true);
            break;
        }
    }

    void CancelEdit() {
        edit = Edit::None;
        buffer.clear();
        touched.clear();
    }

    void AfterWrite() {
        if (g_afterUpdate) g_afterUpdate();
    }
};

RecordsetState& Recordset::S() const {
    if (!s_) throw NotSet();
    s_->C();
    return *s_;
}

namespace {

// The columns' names as a SELECT list.
std::string ColumnList(const std::vector<Column>& cols) {
    std::string list;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) list += ", ";
        list += QuoteName(cols[i].name);
    }
    return list;
}

// Positioned on the first row; an empty set starts at both ends.
std::shared_ptr<RecordsetState> Opened(std::shared_ptr<RecordsetState> s) {
    s->First();
    if (s->eof) s->bof = true;
    return s;
}

// A whole table, read a row at a time as the record set moves.
std::shared_ptr<RecordsetState> OpenTable(Connection& c, std::shared_ptr<RecordsetState> s,
                                          const std::string& source, RecordsetType type) {
    const std::string stored = c.StoredTableName(source);
    if (stored.empty()) throw VbError(3078, "Cannot find the input table or query '" + source + "'.");
    s->mode = RecordsetState::Mode::Table;
    s->table = stored;
    s->cols = c.Columns(stored);
    s->updatable = type != dbOpenSnapshot && !c.readOnly;
    s->colList = ColumnList(s->cols);
    return Opened(std::move(s));
}

// The table columns a plain query selects, in its order; none when it selects anything
// that is not a column of the table (an expression, a name the table lacks).
std::optional<std::vector<Column>> PlainColumns(Connection& c, const sqlplan::Plan& plan,
                                                const std::string& stored) {
    const auto& tableCols = c.Columns(stored);
    if (plan.star) return tableCols;
    std::vector<Column> cols;
    for (const std::string& name : plan.columns) {
        auto it = std::find_if(tableCols.begin(), tableCols.end(),
                               [&](const Column& col) { return SameName(col.name, name); });
        if (it == tableCols.end()) return std::nullopt;
        cols.push_back(*it);
    }
    return cols;
}

// An editable query over one table: the keys of its rows, read once; the values of a row
// read again when the record set arrives on it, so edits by others show.
std::shared_ptr<RecordsetState> OpenKeyset(Connection& c, std::shared_ptr<RecordsetState> s,
                                           const sqlplan::Plan& plan, const std::string& stored,
                                           std::vector<Column> cols) {
    s->mode = RecordsetState::Mode::Keyset;
    s->table = stored;
    s->cols = std::move(cols);
    s->updatable = !c.readOnly;
    s->colList = ColumnList(s->cols);
    // The keys, and the values of the first rows with them (one pass over the rows).
    constexpr size_t kPrefetchRows = 8192;
    sqlite3_stmt* st = c.Prep("SELECT rowid, " + s->colList + " " + plan.fromSql);
    struct Found {
        int64_t key;
        std::vector<Variant> values;
        std::vector<char> exact;
    };
    std::vector<Found> found;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Found& f = found.emplace_back();
        f.key = sqlite3_column_int64(st, 0);
        if (found.size() <= kPrefetchRows) s->ReadRow(st, 1, f.values, f.exact);
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) c.Fail(rc);
    // Without an ORDER BY the rows come in the order they were added.
    if (!plan.ordered)
        std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key < y.key; });
    s->keys.reserve(found.size());
    s->prefetched.reserve(found.size());
    s->prefetchedExact.reserve(found.size());
    for (Found& f : found) {
        s->keys.push_back(f.key);
        s->prefetched.push_back(std::move(f.values));
        s->prefetchedExact.push_back(std::move(f.exact));
    }
    s->seenWrites = c.writes;
    s->gone.assign(s->keys.size(), 0);
    return Opened(std::move(s));
}

// A read-only snapshot of the query's rows.
std::shared_ptr<RecordsetState> OpenSnapshot(Connection& c, std::shared_ptr<RecordsetState> s,
                                             const sqlplan::Plan& plan) {
    s->mode = RecordsetState::Mode::Snapshot;
    sqlite3_stmt* st = c.Prep(plan.runSql);
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(st, i);
        s->cols.push_back(ColumnOfDecl(name ? name : "", sqlite3_column_decltype(st, i)));
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<Variant> row(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            row[static_cast<size_t>(i)] = ReadColumn(st, i, s->cols[static_cast<size_t>(i)]);
        s->rows.push_back(std::move(row));
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) c.Fail(rc);
    return Opened(std::move(s));
}

bool IsSelect(const std::string& source) {
    size_t b = 0;
    while (b < source.size() && std::isspace(static_cast<unsigned char>(source[b])))
        ++b;
    return source.size() >= b + 6 && SameName(source.substr(b, 6), "select") &&
           (source.size() == b + 6 || !std::isalnum(static_cast<unsigned char>(source[b + 6])));
}

} // namespace

Recordset Database::OpenRecordset(const std::string& source, RecordsetType type) const {
    Connection& c = C();
    auto s = std::make_shared<RecordsetState>();
    s->conn = c_;
    if (!IsSelect(source)) return Recordset(OpenTable(c, std::move(s), source, type));
    if (type == dbOpenTable) throw VbError(3219, "Invalid operation.");

    const sqlplan::Plan plan = sqlplan::PlanSelect(source);
    std::string stored;
    if (!plan.table.empty()) stored = c.StoredTableName(plan.table);
    if (plan.keyset && !stored.empty() && type != dbOpenSnapshot) {
        if (auto cols = PlainColumns(c, plan, stored))
            return Recordset(OpenKeyset(c, std::move(s), plan, stored, std::move(*cols)));
    }
    return Recordset(OpenSnapshot(c, std::move(s), plan));
}

void RowValues::Check(int32_t i) const {
    if (i < 0 || i >= count_) throw ItemNotFound();
}

Variant RowValues::Value(int32_t i) const {
    Check(i);
    return ReadValue(values_[i], cols_[i]);
}

double RowValues::Number(int32_t i) const {
    Check(i);
    return ReadNumber(values_[i], cols_[i]);
}

namespace {
constexpr const char* kRowScanFunction = "velmora_row_scan";
constexpr const char* kRowScanQuery = "velmora_row_scan_query";
} // namespace

// A ForEachRow scan hands its rows on from inside an aggregate function over the query, so
// the whole scan is one step of one statement: a step and a read per column for every row
// cost more than the row itself (a thousand sensors' shift is some 370,000 rows).
struct RowScan {
    const std::function<void(const RowValues&)>* row = nullptr;
    const Column* cols = nullptr;
    std::exception_ptr failure;

    static void Step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        RowScan* scan = static_cast<Connection*>(sqlite3_user_data(ctx))->rowScan;
        if (scan == nullptr) {
            sqlite3_result_error(ctx, "no row scan is running", -1);
            return;
        }
        // Nothing may be thrown through the library: the failure waits for the scan's end.
        try {
            (*scan->row)(RowValues(argv, scan->cols, argc));
        } catch (...) {
            scan->failure = std::current_exception();
            sqlite3_result_error(ctx, "the row reader failed", -1);
        }
    }
    static void Final(sqlite3_context* ctx) { sqlite3_result_null(ctx); }
};

namespace dao_internal {
void RegisterRowScan(Connection& c) {
    sqlite3_create_function(c.db, kRowScanFunction, -1, SQLITE_UTF8, &c, nullptr, RowScan::Step,
                            RowScan::Final);
}
} // namespace dao_internal

void Database::ForEachRow(const std::string& sql, const std::function<void(const RowValues&)>& row) const {
    Connection& c = C();
    sqlite3_stmt* query = c.Prep(sql);
    const int n = sqlite3_column_count(query);
    std::vector<Column> cols;
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(query, i);
        cols.push_back(ColumnOfDecl(name ? name : "", sqlite3_column_decltype(query, i)));
    }
    // A query with more columns than an SQL function takes arguments is stepped row by row.
    if (n > sqlite3_limit(c.db, SQLITE_LIMIT_FUNCTION_ARG, -1)) {
        std::vector<sqlite3_value*> values(static_cast<size_t>(n));
        int rc;
        try {
            while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
                for (int i = 0; i < n; ++i)
                    values[static_cast<size_t>(i)] = sqlite3_column_value(query, i);
                row(RowValues(values.data(), cols.data(), n));
            }
        } catch (...) {
            sqlite3_reset(query);
            throw;
        }
        sqlite3_reset(query);
        if (rc != SQLITE_DONE) c.Fail(rc);
        return;
    }
    // The query as a named subquery whose columns are c0, c1, ...: the aggregate takes them
    // in the order the query gives its rows.
    std::string body = sql;
    while (!body.empty() && (body.back() == ';' || std::isspace(static_cast<unsigned char>(body.back()))))
        body.pop_back();
    std::string names;
    for (int i = 0; i < n; ++i)
        names += (i ? ", c" : "c") + std::to_string(i);
    sqlite3_stmt* st = c.Prep(std::string("WITH ") + kRowScanQuery + "(" + names + ") AS (" + body +
                              "\n) SELECT " + kRowScanFunction + "(" + names + ") FROM " + kRowScanQuery);
    RowScan scan;
    scan.row = &row;
    scan.cols = cols.data();
    RowScan* const outer = c.rowScan;
    c.rowScan = &scan;
    const int rc = sqlite3_step(st);
    c.rowScan = outer;
    sqlite3_reset(st);
    if (scan.failure) std::rethrow_exception(scan.failure);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) c.Fail(rc);
}

bool Recordset::Eof() const {
    return S().eof;
}
bool Recordset::Bof() const {
    return S().bof;
}

int32_t Recordset::RecordCount() const {
    RecordsetState& s = S();
    switch (s.mode) {
    case RecordsetState::Mode::Table: {
        sqlite3_stmt* st = s.C().Prep("SELECT count(*) FROM " + QuoteName(s.table));
        const int rc = sqlite3_step(st);
        const auto n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_reset(st);
        if (rc != SQLITE_ROW) s.C().Fail(rc);
        return static_cast<int32_t>(n);
    }
    case RecordsetState::Mode::Keyset:
        return static_cast<int32_t>(std::count(s.gone.begin(), s.gone.end(), 0));
    case RecordsetState::Mode::Snapshot:
        return static_cast<int32_t>(s.rows.size());
    }
    return 0;
}

void Recordset::MoveFirst() {
    RecordsetState& s = S();
    s.First();
    if (s.eof) throw NoCurrentRecord();
}

void Recordset::MoveNext() {
    RecordsetState& s = S();
    if (s.eof) throw NoCurrentRecord();
    s.CancelEdit();
    if (!s.onRow) { // before the first record
        s.First();
        return;
    }
    switch (s.mode) {
    case RecordsetState::Mode::Table:
        if (s.FetchTableRow("next", s.rowid))
            s.Arrive();
        else
            s.SetEof();
        break;
    default:
        s.SeekFrom(s.pos + 1, true);
        break;
    }
}

void Recordset::MoveLast() {
    RecordsetState& s = S();
    s.CancelEdit();
    switch (s.mode) {
    case RecordsetState::Mode::Table:
        if (s.FetchTableRow("last", 0))
            s.Arrive();
        else
            s.SetEof();
        break;
    case RecordsetState::Mode::Keyset:
        if (s.keys.empty())
            s.SetEof();
        else
            s.SeekFrom(s.keys.size() - 1, false);
        break;
    case RecordsetState::Mode::Snapshot:
        if (s.rows.empty())
            s.SetEof();
        else
            s.SeekFrom(s.rows.size() - 1, true);
        break;
    }
    if (s.eof) throw NoCurrentRecord();
}

Field Recordset::Fields(const std::string& name) const {
    RecordsetState& s = S();
    return Field(s_, s.IndexOf(name));
}

Field Recordset::Fields(int32_t index) const {
    RecordsetState& s = S();
    if (index < 0 || static_cast<size_t>(index) >= s.cols.size()) throw ItemNotFound();
    return Field(s_, static_cast<size_t>(index));
}

int32_t Recordset::FieldCount() const {
    return static_cast<int32_t>(S().cols.size());
}

void Recordset::AddNew() {
    RecordsetState& s = S();
    if (!s.updatable) throw ReadOnlyObject();
    s.edit = RecordsetState::Edit::Add;
    s.buffer.assign(s.cols.size(), Variant());
    s.touched.assign(s.cols.size(), 0);
}

void Recordset::Edit() {
    RecordsetState& s = S();
    if (!s.updatable) throw ReadOnlyObject();
    if (!s.onRow) throw NoCurrentRecord();
    if (s.deleted) throw VbError(3167, "Record is deleted.");
    s.edit = RecordsetState::Edit::Edit;
    s.buffer = s.current;
    s.touched.assign(s.cols.size(), 0);
}

void Recordset::Update() {
    RecordsetState& s = S();
    Connection& c = s.C();
    if (s.edit == RecordsetState::Edit::None)
        throw VbError(3020, "Update or CancelUpdate without AddNew or Edit.");
    s.writtenIs = RecordsetState::Written::None;
    // The values read stand for the file's only while nothing else wrote through the
    // connection since the record set was opened.
    const bool readsCurrent = s.seenWrites == c.writes;
    c.EnsureTransaction();
    if (s.edit == RecordsetState::Edit::Add) {
        std::string names, marks;
        std::vector<size_t> which;
        for (size_t i = 0; i < s.cols.size(); ++i) {
            if (!s.touched[i]) continue;
            if (!which.empty()) {
                names += ", ";
                marks += ", ";
            }
            names += QuoteName(s.cols[i].name);
            marks += "?";
            which.push_back(i);
        }
        sqlite3_stmt* st = s.Own("insert " + std::string(s.touched.begin(), s.touched.end()), [&] {
            return which.empty()
                       ? "INSERT INTO " + QuoteName(s.table) + " DEFAULT VALUES"
                       : "INSERT INTO " + QuoteName(s.table) + " (" + names + ") VALUES (" + marks + ")";
        });
        for (size_t k = 0; k < which.size(); ++k)
            Bind(st, static_cast<int>(k + 1), s.buffer[which[k]]);
        c.Run(st);
        s.Wrote();
        // What the new record holds is known when every column was given a value the file
        // keeps as it is (a column left out takes its default).
        bool known = true;
        for (size_t i = 0; i < s.cols.size() && known; ++i)
            known = s.touched[i] && StoredAsBound(s.buffer[i], s.cols[i]);
        if (known) {
            s.written = s.buffer;
            s.writtenIs = RecordsetState::Written::Added;
        }
        // A dynaset shows the added record at its end; the current record stays current.
        if (s.mode == RecordsetState::Mode::Keyset) {
            s.keys.push_back(sqlite3_last_insert_rowid(c.db));
            s.gone.push_back(0);
        }
    } else {
        if (!s.onRow || s.deleted) throw NoCurrentRecord();
        // Only the fields whose value changed are written. The record then holds the
        // values written, as the file keeps them, and the others as they were read.
        std::string mask(s.cols.size(), '0');
        std::vector<size_t> which;
        std::vector<char> known(s.exact);
        known.resize(s.cols.size(), 0);
        for (size_t i = 0; i < s.cols.size(); ++i) {
            if (s.buffer[i].SameAs(s.current[i])) continue;
            mask[i] = '1';
            which.push_back(i);
            known[i] = StoredAsBound(s.buffer[i], s.cols[i]) ? 1 : 0;
        }
        const bool allKnown = readsCurrent && std::find(known.begin(), known.end(), 0) == known.end();
        if (!which.empty()) {
            sqlite3_stmt* st = s.Own("update " + mask, [&] {
                std::string sets;
                for (size_t k = 0; k < which.size(); ++k)
                    sets += (k ? ", " : "") + QuoteName(s.cols[which[k]].name) + " = ?";
                return "UPDATE " + QuoteName(s.table) + " SET " + sets + " WHERE rowid = ?";
            });
            for (size_t k = 0; k < which.size(); ++k)
                Bind(st, static_cast<int>(k + 1), s.buffer[which[k]]);
            sqlite3_bind_int64(st, static_cast<int>(which.size() + 1), s.rowid);
            c.Run(st);
            s.Wrote();
            s.current = std::move(s.buffer);
            s.exact = std::move(known);
        }
        if (allKnown) s.writtenIs = RecordsetState::Written::Current;
    }
    s.CancelEdit();
    s.AfterWrite();
}

const std::vector<Variant>* Recordset::LastWritten() const {
    const RecordsetState& s = S();
    switch (s.writtenIs) {
    case RecordsetState::Written::Current:
        return &s.current;
    case RecordsetState::Written::Added:
        return &s.written;
    case RecordsetState::Written::None:
        break;
    }
    return nullptr;
}

void Recordset::CancelUpdate() {
    RecordsetState& s = S();
    if (s.edit == RecordsetState::Edit::None)
        throw VbError(3020, "Update or CancelUpdate without AddNew or Edit.");
    s.CancelEdit();
}

void Recordset::Delete() {
    RecordsetState& s = S();
    Connection& c = s.C();
    if (!s.updatable) throw ReadOnlyObject();
    if (!s.onRow) throw NoCurrentRecord();
    if (s.deleted) throw VbError(3167, "Record is deleted.");
    s.CancelEdit();
    c.EnsureTransaction();
    sqlite3_stmt* st =
        s.Own("delete", [&] { return "DELETE FROM " + QuoteName(s.table) + " WHERE rowid = ?1"; });
    sqlite3_bind_int64(st, 1, s.rowid);
    c.Run(st);
    s.Wrote();
    s.writtenIs = RecordsetState::Written::None;
    s.deleted = true;
    if (s.mode == RecordsetState::Mode::Keyset) s.gone[s.pos] = 1;
}

void Recordset::Close() {
    if (!s_) throw NotSet();
    s_.reset();
}

// ---------------------------------------------------------------------------------------
// Field

Variant Field::Value() const {
    RecordsetState& s = *s_;
    s.C();
    if (s.edit != RecordsetState::Edit::None) return s.buffer[index_];
    if (!s.onRow) throw NoCurrentRecord();
    if (s.deleted) throw VbError(3167, "Record is deleted.");
    return s.current[index_];
}

Field& Field::operator=(const Variant& value) {
    RecordsetState& s = *s_;
    s.C();
    if (s.edit == RecordsetState::Edit::None)
        throw VbError(3020, "Update or CancelUpdate without AddNew or Edit.");
    s.buffer[index_] = ToColumn(value, s.cols[index_]);
    s.touched[index_] = 1;
    return *this;
}

const std::string& Field::Name() const {
    return s_->cols[index_].name;
}
DataType Field::Type() const {
    return s_->cols[index_].type;
}

} // namespace velmora
