// What the pieces of the database seam share and callers never see: the column types
// of the file, value conversions between Variant and SQLite, the keys of encrypted files,
// and the open connection with its one transaction.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/dao/dao.h"
#include "runtime/errors.h"

namespace velmora {

namespace dao_internal {

// ---------------------------------------------------------------------------------------
// Columns and values (dao_value.cpp)

struct Column {
    std::string name;
    DataType type = dbText;
    bool typed = false; // false: an expression, typed by its value
    // What the library does to a value bound to the column (its affinity): 'I' integer,
    // 'T' text, 'R' real, 'N' numeric, 'B' nothing.
    char affinity = 'B';
};

// The type a column of the field type is declared with; 3259 for a type there is no column for.
const char* DeclaredType(DataType t);
// The field type of a column declared as `decl` (nullptr or "": an untyped expression).
Column ColumnOfDecl(const std::string& name, const char* decl);
// A value read from a column, as a value of the column's type.
Variant ReadValue(sqlite3_value* v, const Column& c);
// Whether `read`, the value ReadValue gave for `v`, would be stored again as exactly `v`
// (the same storage class and the same bits) when it is bound.
bool ReadsBack(sqlite3_value* v, const Variant& read);
// Whether a value bound to the column is stored as it was bound (or, for NaN, as Null):
// the column's affinity leaves a value of its kind alone.
bool StoredAsBound(const Variant& v, const Column& c);
// Column i of the statement's current row, as a value of the column's type.
Variant ReadColumn(sqlite3_stmt* st, int i, const Column& c);
// ReadValue(v, c).Number() without building the value.
double ReadNumber(sqlite3_value* v, const Column& c);
// A value written to a column, converted to the column's type.
Variant ToColumn(const Variant& v, const Column& c);
void Bind(sqlite3_stmt* st, int i, const Variant& v);
// Names of tables and fields match without regard to case.
bool SameName(const std::string& a, const std::string& b);

inline VbError NotSet() {
    return VbError(91);
}
inline VbError NoCurrentRecord() {
    return VbError(kErrNoCurrentRecord);
}
inline VbError ItemNotFound() {
    return VbError(kErrItemNotFound);
}
inline VbError ReadOnlyObject() {
    return VbError(3027, "Cannot update. Database or object is read-only.");
}
inline VbError Locked() {
    return VbError(3260, "Couldn't update; currently locked.");
}
VbError DamagedFile(const std::string& path);

// The name of the file layer that reads a main database file in large pieces (see
// dao_scan_vfs.cpp), registered on first use; nullptr when the library's own layer cannot
// carry it.
const char* ScanVfsName();

// ---------------------------------------------------------------------------------------
// Encryption (dao_cipher.cpp)

inline constexpr size_t kSaltSize = 16;
inline constexpr size_t kKeySize = 32;
using Salt = std::array<uint8_t, kSaltSize>;
using Key = std::array<uint8_t, kKeySize>;

// ";LANGID=0x0409;CP=1252;COUNTRY=0;pwd=secret" -> "secret" (empty: no password).
std::string PasswordOf(const std::string& connect);
// The key of a new file: `salt` is filled with fresh random bytes and the key derived from it.
const Key& KeyForNewFile(const std::string& password, Salt& salt);
// The key of an existing file, derived from the salt at its start; a file too short to
// hold one is damaged.
const Key& KeyForFile(const std::string& path, const std::string& password);
// The statement that gives the connection the raw key (and, for a new file, its salt).
std::string KeySpec(const Key& key, const Salt* salt);
// The file did not open with this key (nullptr: without a key): a wrong password, or a
// damaged file?
VbError ClassifyKeyedFailure(const std::string& path, const Key* key);

} // namespace dao_internal

// ---------------------------------------------------------------------------------------
// Connection: one open file, one transaction from open to close (dao_connection.cpp)

struct RowScan;

struct Connection {
    using Column = dao_internal::Column;

    sqlite3* db = nullptr;
    std::string path;
    bool readOnly = false;
    bool exclusive = false;
    std::map<std::string, sqlite3_stmt*> stmts;
    std::map<std::string, std::vector<Column>> columns; // by folded table name
    uint64_t writes = 0;                                // counts the writes made through this connection
    // Set by a failure of the file itself (full, read-only, locked, unreadable) or one that
    // took the transaction with it: the call then commits nothing, or the file would keep
    // part of its work (some records of a minute new, the rest old). Close raises it.
    mutable std::optional<VbError> lost;
    // The ForEachRow call whose rows the row-scan function hands on (none outside it).
    RowScan* rowScan = nullptr;

    ~Connection();

    // Raises the error of a failed SQLite call, in the platform's numbers, and notes a loss.
    [[noreturn]] void Fail(int rc) const;
    [[noreturn]] void Raise(int rc) const; // the raising alone
    void Exec(const std::string& sql) const;
    // A statement prepared once per connection and text, reset for reuse.
    sqlite3_stmt* Prep(const std::string& sql);
    // Steps a statement to its end (a write); the statement is reset for reuse.
    void Run(sqlite3_stmt* st) const;
    // After a failure that rolled the transaction back, the rest of the call is one
    // transaction again.
    void EnsureTransaction() const;
    // The statement that starts the transaction: a connection that may write takes the
    // write lock at once, so that it waits for another writer to finish instead of
    // failing when its first write finds the file locked.
    const char* BeginSql() const;
    void ForgetSchema() { columns.clear(); }
    void FinalizeAll();
    // Commits and closes; a failed commit is rolled back and raised, and so is a lost call.
    void Close();
    // The columns of a table; an empty list when there is no such table.
    const std::vector<Column>& Columns(const std::string& table);
    // The table's name as stored (names are matched without regard to case).
    std::string StoredTableName(const std::string& name);
};

namespace dao_internal {
// Gives the connection the SQL function Database::ForEachRow hands its rows through.
void RegisterRowScan(Connection& c);
// `vfs`: the library's file layer to open through (nullptr: its default).
std::shared_ptr<Connection> OpenConnection(const std::string& path, bool create, bool exclusive,
                                           bool readOnly, const std::string& password,
                                           const char* vfs = nullptr);
} // namespace dao_internal

} // namespace velmora
