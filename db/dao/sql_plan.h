// How the seam runs a SELECT text: which table and columns it is over (so that its rows
// can be edited), and a range condition derived from calendar conditions such as
// "Year(Start_Time) = 2004 AND Month(Start_Time) = 3 AND Day(Start_Time) = 5", so that an
// index on the date column finds the rows instead of a scan that calls the date
// functions on every row. The original condition is always kept: the range only
// pre-selects, the rows returned are the same.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmora::sqlplan {

struct DateRange {
    std::string column; // as written in the text, unquoted
    double lo = 0;      // column >= lo
    double hi = 0;      // column < hi
};

struct Plan {
    // One table, plain columns or "*", no grouping, no DISTINCT: the rows can be
    // edited, found through fromSql.
    bool keyset = false;
    std::string table; // the one table a query without joins or grouping reads (also when !keyset)
    bool star = false;
    std::vector<std::string> columns; // when !star
    bool ordered = false;             // the text has ORDER BY
    std::string fromSql; // "FROM ..." to the end: with any select list, the same rows in the same order
    std::string runSql;  // the text itself, with the range added when there is one
    std::optional<DateRange> range;
};

// Plans a SELECT text; a text that is not a SELECT gives a plan whose runSql is the text.
Plan PlanSelect(const std::string& sql);

// Quotes a name for SQL: "name", with inner quotes doubled.
std::string QuoteName(const std::string& name);

// Appends a REAL literal that reads back as the same double: the shortest such text, and
// never an integer literal, so the column keeps a REAL like every Single and Date the seam
// writes.
void AppendRealLiteral(std::string& sql, double value);
// Appends a text literal, quotes doubled. A NUL would end the text inside the library and
// is nothing a stored text can mean, so it is left out.
void AppendTextLiteral(std::string& sql, const std::string& text);
// A blob literal of the bytes: X'0a1b...'.
std::string BlobLiteral(const unsigned char* bytes, size_t size);

} // namespace velmora::sqlplan
