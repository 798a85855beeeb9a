// What the seal writer and the seal check share: raw reads of an open file through the
// library's own handle (the check reads tens of millions of rows), and the selections both
// make the same way.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/seal.h"
#include "runtime/errors.h"

namespace velmora::seal_sql {

// The error of a failed library call, in the program's numbers (damage as 3343).
VbError ErrorOf(sqlite3* db, int rc);

// A prepared statement, finalised when it goes; Next raises on failure.
class Stmt {
  public:
    Stmt(sqlite3* db, const std::string& sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool Next();
    void Bind(int i, int64_t v);
    sqlite3_stmt* get() const { return st_; }

  private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// Runs statements that return no rows, inside the open's transaction.
void Exec(sqlite3* db, const std::string& sql);
bool HasTable(sqlite3* db, const char* table);
bool HasColumn(sqlite3* db, const char* table, const char* column);
int64_t Count(sqlite3* db, const std::string& sql);
// Column i as a link (zeros when it is not 32 bytes).
SealLink LinkAt(sqlite3_stmt* st, int i);
// The file's last seal (no 0: none).
SealRef LastSeal(sqlite3* db);
// " WHERE (...)": the records of shift `shift`'s occurrence starting `startTime`, selected as
// the store selects them (the shift and the minute of the start).
// `first`: a condition tested before the date functions.
std::string OccurrenceWhere(int16_t shift, double startTime, const std::string& first = "");
// The exact text of a REAL.
std::string RealText(double value);
// Every seal of a file, in number order: SELECT kChainColumns FROM Seal_Chain.
extern const char* const kChainColumns;
// The seal of the current row of such a select, and its stored link.
seal_form::Header HeaderAt(sqlite3_stmt* st, SealLink& link);
// The digest of an occurrence's records: (sensor, canonical bytes), sorted.
SealLink RecordsDigest(const std::vector<std::pair<int64_t, std::string>>& rows);

} // namespace velmora::seal_sql
