/*
 * Wraps a libpq connection for plain statements, parameterised queries copied into PgRows, and
 * COPY FROM STDIN. A COPY runs as CopyBegin, any number of CopyPut calls, then CopyEnd. Every
 * failure goes through Fail, which frees the result and raises PgError. The error carries a
 * one-line message, the SQLSTATE and whether the connection counts as lost. Free helpers write
 * values in COPY text form.
 */
#include "central/pg.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdio>

namespace velmora::central {

// Each run of newlines, tabs and carriage returns becomes one space, and leading or trailing runs
// vanish: "ERROR: x\nDETAIL: y\n" gives "ERROR: x DETAIL: y". Ordinary spaces are kept.
std::string OneLine(const std::string& message) {
    std::string out;
    bool space = false;
    for (char c : message) {
        if (c == '\n' || c == '\r' || c == '\t') {
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        out += c;
    }
    return out;
}

// Escapes the four characters COPY's text format treats specially; all other bytes pass as they
// are, and NULL's \N is the caller's to write.
void AppendCopyText(std::string& out, const std::string& value) {
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

std::string ExactReal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char text[40];
    // %.17g gives enough significant digits for any double to read back as the same value. NaN and
    // the infinities use the spellings PostgreSQL accepts for floats.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool ConninfoHoldsPassword(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (error) PQfreemem(error);
    // A conninfo libpq cannot parse counts as holding no password, and an empty password value
    // does not count either.
    if (!options) return false;
    bool holds = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val) holds = true;
    PQconninfoFree(options);
    return holds;
}

PgConnection::PgConnection(const std::string& conninfo) {
    conn_ = PQconnectdb(conninfo.c_str());
    if (!conn_) throw PgError("cannot connect: out of memory", true);
    // On failure the handle is freed before raising, and the error is always marked lost.
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = OneLine(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw PgError("cannot connect: " + message, true);
    }
    // Every text the tool sends is UTF-8. The server's notices ("already exists, skipping")
    // are no failures and would only crowd the log's one line per failure.
    PQsetClientEncoding(conn_, "UTF8");
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    if (conn_) PQfinish(conn_);
}

void PgConnection::Fail(pg_result* res, const std::string& what) {
    std::string state;
    if (res) {
        const char* s = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        state = s ? s : "";
    }
    std::string message = OneLine(res ? PQresultErrorMessage(res) : PQerrorMessage(conn_));
    if (message.empty()) message = OneLine(PQerrorMessage(conn_));
    if (res) PQclear(res);
    // SQLSTATE class 08 is connection exceptions and 57P is server shutdown or intervention.
    // These, or a broken connection status, mark the error as lost; any other failure is not.
    const bool lost = PQstatus(conn_) != CONNECTION_OK || state.rfind("08", 0) == 0 ||
                      state.rfind("57P", 0) == 0; // connection exceptions, server shut down
    throw PgError(what + ": " + message, lost, state);
}

void PgConnection::Exec(const std::string& sql) {
    PGresult* res = PQexec(conn_, sql.c_str());
    const auto status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(res, "statement failed");
    PQclear(res);
}

PgRows PgConnection::Query(const std::string& sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params)
        values.push_back(p.c_str());
    // Parameters go as text with their types left to the server, and results come back as text
    // (last argument 0). An empty string is sent as "", never as NULL.
    PGresult* res = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    const auto status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Fail(res, "query failed");
    PgRows rows;
    const int n = PQntuples(res), m = PQnfields(res);
    rows.values.resize(static_cast<size_t>(n));
    rows.nulls.resize(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < m; ++c) {
            rows.values[r].emplace_back(PQgetvalue(res, r, c), static_cast<size_t>(PQgetlength(res, r, c)));
            rows.nulls[r].push_back(PQgetisnull(res, r, c) != 0);
        }
    }
    PQclear(res);
    return rows;
}

void PgConnection::CopyBegin(const std::string& copySql) {
    PGresult* res = PQexec(conn_, copySql.c_str());
    if (!res || PQresultStatus(res) != PGRES_COPY_IN) Fail(res, "COPY failed");
    PQclear(res);
}

void PgConnection::CopyPut(const std::string& data) {
    if (data.empty()) return;
    if (PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) != 1) Fail(nullptr, "COPY failed");
}

void PgConnection::CopyEnd() {
    if (PQputCopyEnd(conn_, nullptr) != 1) Fail(nullptr, "COPY failed");
    // The first result after the end is the COPY's own outcome. On success, the remaining results
    // are read off as well, so the next call finds the connection idle.
    PGresult* res = PQgetResult(conn_);
    const auto status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK) {
        // Drain what is left so the connection can be used (or closed) cleanly.
        PGresult* next;
        while ((next = PQgetResult(conn_)) != nullptr)
            PQclear(next);
        Fail(res, "COPY failed");
    }
    PQclear(res);
    while ((res = PQgetResult(conn_)) != nullptr)
        PQclear(res);
}

} // namespace velmora::central
