// A small hold on libpq: one connection, statements that raise on failure, COPY in text
// form. The central database is reached only through this.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace velmora::central {

// A failure of the server or of the connection, with libpq's message on one line.
// `connection` is true when the connection itself failed (server down, refused, a wrong
// password, the link lost): the work is tried again later on a new connection.
class PgError : public std::runtime_error {
  public:
    PgError(const std::string& what, bool connection, std::string sqlState = "")
        : std::runtime_error(what), connection_(connection), sqlState_(std::move(sqlState)) {}
    bool Connection() const { return connection_; }
    const std::string& SqlState() const { return sqlState_; }

  private:
    bool connection_;
    std::string sqlState_;
};

// The rows of a query as text (NULL as nullopt-like empty with the flag).
struct PgRows {
    std::vector<std::vector<std::string>> values;
    std::vector<std::vector<bool>> nulls;
    size_t size() const { return values.size(); }
    const std::string& at(size_t row, size_t col) const { return values[row][col]; }
    bool null(size_t row, size_t col) const { return nulls[row][col]; }
};

class PgConnection {
  public:
    // Connects with a libpq conninfo ("host=... dbname=..." or "service=name"); the
    // password, if any, comes from libpq's password file. Raises PgError.
    explicit PgConnection(const std::string& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs statements that return no rows (several may be given, separated by ';').
    void Exec(const std::string& sql);
    // Runs one query with text parameters and returns its rows.
    PgRows Query(const std::string& sql, const std::vector<std::string>& params = {});
    // COPY ... FROM STDIN: `copySql` starts it, then Put sends text-form data and End ends it.
    void CopyBegin(const std::string& copySql);
    void CopyPut(const std::string& data);
    void CopyEnd();

    pg_conn* raw() const { return conn_; }

  private:
    [[noreturn]] void Fail(pg_result* res, const std::string& what);
    pg_conn* conn_ = nullptr;
};

// Whether a conninfo gives a password itself (a `password` keyword, or one inside a
// postgresql:// URI) rather than leaving it to libpq's password file. A conninfo libpq cannot
// parse gives false: connecting with it reports what is wrong.
bool ConninfoHoldsPassword(const std::string& conninfo);

// One line of libpq's (possibly multi-line) message.
std::string OneLine(const std::string& message);

// Text-form COPY escaping of one value (backslash, tab, line breaks).
void AppendCopyText(std::string& out, const std::string& value);
// The exact text of a double for COPY and SQL (round-trips every bit, "NaN", "Infinity").
std::string ExactReal(double value);

} // namespace velmora::central
