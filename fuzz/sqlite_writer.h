// Writes fuzzed tables with SQLite directly, beside the program's database code, so that a
// file can hold what that code would never write itself: any storage class in any column,
// declared types the program does not use, missing or extra columns.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <string>
#include <vector>

#include "fuzz/bytes.h"

namespace velmora::fuzz {

class SqliteWriter {
  public:
    // keySql: "" for a plain file, else the PRAGMA that keys it.
    SqliteWriter(const std::string& path, const std::string& keySql);
    ~SqliteWriter();
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    bool ok() const { return ok_; }
    bool Exec(const std::string& sql);
    // CREATE TABLE with the columns given (name, declared type).
    bool CreateTable(const std::string& table,
                     const std::vector<std::pair<std::string, std::string>>& columns);
    // One row of `columns` values, each chosen by `value(statement, parameter)`.
    template <class BindOne> bool Insert(const std::string& table, size_t columns, BindOne&& bindOne) {
        std::string sql = "INSERT INTO \"" + table + "\" VALUES (";
        for (size_t i = 0; i < columns; ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
        for (size_t i = 0; i < columns; ++i)
            bindOne(st, static_cast<int>(i + 1));
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        return done;
    }

  private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

// A value of any storage class: Null, a small or any integer, any double, a text that may
// hold a number, or a blob.
void BindAny(sqlite3_stmt* st, int index, Bytes& in);

// One of the declared types the program writes, or one it does not.
std::string AnyDeclaredType(Bytes& in, const std::string& usual);

} // namespace velmora::fuzz
