// The connection: one open file, one transaction from open to close; the default
// workspace and the database object over it.
#include "db/dao/dao.h"

#include <cctype>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

#include "db/dao/dao_internal.h"
#include "db/dao/dao_testing.h"
#include "db/dao/sql_plan.h"
#include "runtime/oledate.h"

namespace velmora {

using namespace dao_internal;
using sqlplan::QuoteName;

namespace {

constexpr int32_t kApplicationId = 0x564C4D52;

// How long an open, a write or a commit waits for a lock another program holds on the
// file before the file is reported as locked.
constexpr std::chrono::milliseconds kLockWait{3000};
// Handed to sqlite3_busy_timeout on every open; SetLockWait replaces it, so only connections
// opened after a change wait the new time.
std::chrono::milliseconds g_lockWait = kLockWait;

// ---------------------------------------------------------------------------------------
// Date functions for SQL texts

void DatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The user data is one of g_partIds, so part is 0..5 and indexes values below; the function
    // registered as Month gets 1 and returns p.month.
    const int part = *static_cast<int*>(sqlite3_user_data(ctx));
    if (argc != 1) return sqlite3_result_null(ctx);
    const int type = sqlite3_value_type(argv[0]);
    // Text, blob and Null arguments give Null instead of being converted to a number.
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return sqlite3_result_null(ctx);
    const double d = sqlite3_value_double(argv[0]);
    // Beyond the years 100..9999 there is no calendar date.
    if (!(d > kFirstDate && d < kDateAfterLast)) return sqlite3_result_null(ctx);
    const DateParts p = SplitDate(d);
    const int values[] = {p.year, p.month, p.day, p.hour, p.minute, p.second};
    sqlite3_result_int(ctx, values[part]);
}

// Each connection keeps the address of one element as a function's user data, so these live at
// namespace scope, not inside RegisterFunctions.
int g_partIds[] = {0, 1, 2, 3, 4, 5};
const char* const kPartNames[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};

void RegisterFunctions(sqlite3* db) {
    // The array index doubles as the part index DatePart reads, pairing kPartNames[i] with
    // g_partIds[i].
    for (int i = 0; i < 6; ++i)
        sqlite3_create_function(db, kPartNames[i], 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &g_partIds[i],
                                DatePart, nullptr, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Connection

Connection::~Connection() {
    // Close throws for a lost call or a failed commit; a destructor must not throw, so only an
    // explicit Close reports these.
    try {
        Close();
    } catch (...) {
    }
}

void Connection::Fail(int rc) const {
    // Raise always throws; the catch only decides whether the error cost the transaction, records
    // it in lost, and rethrows it unchanged.
    try {
        Raise(rc);
    } catch (const VbError& e) {
        bool fileFault = false;
        // Masking keeps the primary code, e.g. SQLITE_IOERR_READ (266) & 0xff is 10, SQLITE_IOERR.
        switch (rc & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_PROTOCOL:
            fileFault = true;
            break;
        default:
            break;
        }
        // Only the first loss is kept. A non-file error also counts once writes were made and the
        // library is back in autocommit, because the transaction holding them was rolled back.
        if (db && !lost && (fileFault || (writes > 0 && sqlite3_get_autocommit(db)))) lost = e;
        throw;
    }
}

void Connection::Raise(int rc) const {
    const int primary = rc & 0xff;
    // Without a handle, as after a failed open, the code's generic text is used.
    const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (primary) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw DamagedFile(path);
    case SQLITE_FULL:
        throw VbError(kErrDiskFull);
    case SQLITE_IOERR:
        throw VbError(kErrDeviceIO);
    case SQLITE_NOMEM:
        throw VbError(kErrOutOfMemory);
    case SQLITE_READONLY:
        throw ReadOnlyObject();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Locked();
    case SQLITE_CANTOPEN: // the file exists: the file, its folder or its journal is not ours to write
    case SQLITE_PERM:
        throw VbError(kErrPermissionDenied);
    default:
        break;
    }
    // For "no such table: Orders", the name after ": " is cut out, so error 3078 names 'Orders'.
    if (msg.rfind("no such table", 0) == 0)
        throw VbError(3078, "Cannot find the input table or query '" + msg.substr(msg.find(':') + 2) + "'.");
    // Any other code keeps its SQLite number as the error number, with the library's message.
    throw VbError(rc, msg);
}

void Connection::Exec(const std::string& sql) const {
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
}

sqlite3_stmt* Connection::Prep(const std::string& sql) {
    if (!db) throw NotSet();
    // Cached by exact text, and the cached handle is reset and its bindings cleared, so an earlier
    // use of the same text must be finished before asking again.
    auto it = stmts.find(sql);
    if (it != stmts.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
    // An empty or comment-only text prepares without error but gives no statement.
    if (!st) throw VbError(3129, "Invalid SQL statement.");
    stmts.emplace(sql, st);
    return st;
}

void Connection::Run(sqlite3_stmt* st) const {
    const int rc = sqlite3_step(st);
    // The reset comes before the check so the statement is reusable even when Fail throws; a step
    // that yields a row counts as success.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(rc);
}

const char* Connection::BeginSql() const {
    // Exclusive takes precedence; a read-only connection uses a deferred BEGIN, which takes no
    // write lock.
    if (exclusive) return "BEGIN EXCLUSIVE";
    return readOnly ? "BEGIN" : "BEGIN IMMEDIATE";
}

void Connection::EnsureTransaction() const {
    if (sqlite3_get_autocommit(db)) Exec(BeginSql());
}

// Called before each close of the handle, so no cached statement outlives it and Prep prepares
// anew afterwards.
void Connection::FinalizeAll() {
    for (auto& [sql, st] : stmts)
        sqlite3_finalize(st);
    stmts.clear();
}

void Connection::Close() {
    if (!db) return;
    FinalizeAll();
    // A lost call is never committed; db is nulled before the throw, so a second Close returns at
    // once.
    if (lost) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
        throw *lost;
    }
    int rc = SQLITE_OK;
    if (!sqlite3_get_autocommit(db)) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Fail runs only to turn rc into a VbError; catching it lets the rollback and close happen
        // before the error is thrown.
        const VbError err = [&] {
            try {
                Fail(rc);
            } catch (const VbError& e) {
                return e;
            }
        }();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
        throw err;
    }
    sqlite3_close_v2(db);
    db = nullptr;
}

const std::vector<Connection::Column>& Connection::Columns(const std::string& table) {
    // Cached by lower-cased name, so 'Orders' and 'ORDERS' share one entry until ForgetSchema
    // empties the cache; a missing table caches an empty list.
    std::string key = table;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = columns.find(key);
    if (it != columns.end()) return it->second;
    std::vector<Column> cols;
    sqlite3_stmt* st = Prep("PRAGMA table_info(" + QuoteName(table) + ")");
    int rc;
    // table_info gives one row per column: field 1 is the name, field 2 the declared type, which
    // may be null.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const auto* decl = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        cols.push_back(ColumnOfDecl(name ? name : "", decl));
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) Fail(rc);
    return columns.emplace(key, std::move(cols)).first->second;
}

std::string Connection::StoredTableName(const std::string& name) {
    sqlite3_stmt* st =
        Prep("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    std::string found;
    // COLLATE NOCASE lets 'orders' find 'Orders' and return the stored spelling; no match leaves
    // found empty.
    if (sqlite3_step(st) == SQLITE_ROW) found = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_reset(st);
    return found;
}

namespace dao_internal {

std::shared_ptr<Connection> OpenConnection(const std::string& path, bool create, bool exclusive,
                                           bool readOnly, const std::string& password, const char* vfs) {
    // An empty password opens or creates the file without encryption.
    const bool keyed = !password.empty();
    if (keyed && !CipherAvailable())
        throw VbError(kErrInvalidCall, "The database library cannot encrypt; the file '" + path +
                                           "' is not opened without its encryption.");
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    Salt salt{};
    const Key* key = nullptr;
    if (create) {
        if (exists) throw VbError(3204, "Database already exists.");
        const auto slash = path.find_last_of('/');
        // A path without '/' checks the current folder, and "/x" checks "/".
        const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
        struct stat ds {};
        if (::stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode))
            throw VbError(3044, "'" + dir + "' isn't a valid path.");
        // salt is filled here and passed to KeySpec below only on create, so the library writes it
        // to the new file.
        if (keyed) key = &KeyForNewFile(password, salt);
    } else {
        // These checks run before the library opens the file so that a missing path, a folder, an
        // empty file or missing access each get their own error.
        if (!exists || S_ISDIR(st.st_mode))
            throw VbError(kErrCouldntFindFile, "Couldn't find file '" + path + "'.");
        if (st.st_size == 0) throw DamagedFile(path);
        if (::access(path.c_str(), readOnly ? R_OK : R_OK | W_OK) != 0) throw VbError(kErrPermissionDenied);
        if (keyed) key = &KeyForFile(path, password);
    }

    auto c = std::make_shared<Connection>();
    c->path = path;
    c->readOnly = readOnly;
    c->exclusive = exclusive;
    // NOMUTEX drops the library's per-connection mutex, so a connection must not be used from two
    // threads at once.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &c->db, flags, vfs);
    if (rc != SQLITE_OK) {
        // The handle is nulled before Fail, so Raise uses sqlite3_errstr and no loss is noted.
        sqlite3_close_v2(c->db);
        c->db = nullptr;
        c->Fail(rc);
    }
    // Primary codes only, matching the switches in Raise and Fail.
    sqlite3_extended_result_codes(c->db, 0);
    sqlite3_busy_timeout(c->db, static_cast<int>(g_lockWait.count()));
    // The key must be set before anything reads the file.
    if (keyed) c->Exec(KeySpec(*key, create ? &salt : nullptr));
    RegisterFunctions(c->db);
    RegisterRowScan(*c);
    if (create) {
        // Written at once and outside the transaction: the file exists, whole, from here on.
        c->Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
        // The library creates files as 0644 whatever the file-creation mask allows; give
        // a new file the mode every other file of the program gets, so that on a station's
        // shared data folder the next operator of the group can write it.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(path.c_str(), 0666 & ~mask);
        // A new file starts its transaction at once, as an opened file does below.
        c->EnsureTransaction();
        return c;
    }
    // The first reads of the file tell a wrong key or a damaged file, and meet any lock
    // another program holds.
    rc = sqlite3_exec(c->db, c->BeginSql(), nullptr, nullptr, nullptr);
    // The count forces the first page read, where a wrong key or damage shows as NOTADB or
    // CORRUPT.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(c->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const int primary = rc & 0xff;
        sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
        c->FinalizeAll();
        sqlite3_close_v2(c->db);
        c->db = nullptr;
        // ClassifyKeyedFailure reports damage when key is null; other codes go through Fail with
        // db already null.
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) throw ClassifyKeyedFailure(path, key);
        c->Fail(rc);
    }
    // A file cut short reads as far as it goes; its size tells.
    struct stat now {};
    if (::stat(path.c_str(), &now) == 0) {
        sqlite3_stmt* q = c->Prep("PRAGMA page_size");
        const sqlite3_int64 pageSize = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : 0;
        sqlite3_reset(q);
        q = c->Prep("PRAGMA page_count");
        const sqlite3_int64 pages = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : 0;
        sqlite3_reset(q);
        const auto size = static_cast<sqlite3_int64>(now.st_size);
        // With pageSize 4096 and 10 pages the file needs 40960 bytes: 40000 bytes fails the
        // modulus, 36864 passes it but is too short; both are damaged.
        if (pageSize <= 0 || size % pageSize != 0 || size < pages * pageSize) {
            c->FinalizeAll();
            sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(c->db);
            c->db = nullptr;
            throw DamagedFile(path);
        }
    }
    return c;
}

} // namespace dao_internal

// ---------------------------------------------------------------------------------------
// Workspace, Database

DBEngineObject& DBEngine() {
    static DBEngineObject engine;
    return engine;
}

Workspace& DBEngineObject::Workspaces(int32_t index) {
    // Only the default workspace exists; any index but 0 is not found.
    if (index != 0) throw ItemNotFound();
    return default_;
}

Database Workspace::OpenDatabase(const std::string& path, bool exclusive, bool readOnly,
                                 const std::string& connect) const {
    return Database(OpenConnection(path, false, exclusive, readOnly, PasswordOf(connect)));
}

Database Workspace::OpenDatabaseToScan(const std::string& path, const std::string& connect) const {
    // Always read-only and shared; ScanVfsName may give nullptr, which opens through the library's
    // default layer.
    return Database(OpenConnection(path, false, false, true, PasswordOf(connect), ScanVfsName()));
}

Database Workspace::CreateDatabase(const std::string& path, const std::string& locale, int32_t) const {
    // The locale argument is read as a connect string, so a pwd= in it encrypts the new file; the
    // third argument is ignored.
    return Database(OpenConnection(path, true, false, false, PasswordOf(locale)));
}

Connection& Database::C() const {
    // Error 91 both when no connection was set and after Close nulled the handle.
    if (!c_ || !c_->db) throw NotSet();
    return *c_;
}

const std::string& Database::Name() const {
    return C().path;
}

sqlite3* RawHandle(const Database& db) {
    return db.C().db;
}

void Database::Close() {
    if (!c_) throw NotSet();
    // The connection is moved out first, so even if Close throws this Database holds none and a
    // second Close raises error 91.
    auto c = std::move(c_);
    c->Close();
}

namespace dao_testing {
std::chrono::milliseconds SetLockWait(std::chrono::milliseconds wait) {
    // The previous value is returned so a test can restore it.
    const auto previous = g_lockWait;
    g_lockWait = wait;
    return previous;
}
} // namespace dao_testing

} // namespace velmora
