/*
 * Reads a SELECT statement just well enough to plan how to run it, without a full SQL parser.
 * Tokenize splits the text into words, quoted names, numbers, strings and punctuation, each with
 * its byte offsets. PlanSelect finds the top-level FROM and decides whether only WHERE, ORDER BY
 * and LIMIT follow the table. If so, it records the table and, for "*" or a plain name list, the
 * column list and the text from FROM onwards. When the WHERE condition pins a column with
 * Year(col) = n and similar conjuncts, RangeOf turns them into a day-number range that PlanSelect
 * puts in front of the condition. The remaining helpers write names and literals into SQL.
 */
#include "db/dao/sql_plan.h"

#include <array>
#include <charconv>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>
#include <system_error>

#include "runtime/oledate.h"

namespace velmora::sqlplan {

namespace {

struct Tok {
    // begin and end are byte offsets into the tokenized text, end exclusive; PlanSelect cuts the
    // condition out of the statement with them.
    enum Kind { Word, Quoted, Number, String, Punct } kind;
    std::string text; // a name unquoted; punctuation and numbers as written
    size_t begin, end;
};

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsWordStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Splits a text into tokens; returns false for a text it cannot read (unclosed quote).
bool Tokenize(const std::string& s, std::vector<Tok>& out) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const size_t e = s.find("*/", i + 2);
            if (e == std::string::npos) return false;
            i = e + 2;
        } else if (IsWordStart(c)) {
            const size_t b = i;
            while (i < n && IsWordChar(s[i]))
                ++i;
            out.push_back({Tok::Word, s.substr(b, i - b), b, i});
        } else if (c == '[' || c == '"' || c == '`') {
            // A doubled closing quote stands for one inside "..." and `...`, so "a""b" reads as
            // a"b. Inside brackets the first ']' always ends the name.
            const char close = c == '[' ? ']' : c;
            const size_t b = i++;
            std::string name;
            for (;;) {
                if (i >= n) return false;
                if (s[i] == close) {
                    if (close != ']' && i + 1 < n && s[i + 1] == close) {
                        name += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += s[i++];
            }
            out.push_back({Tok::Quoted, name, b, i});
        } else if (c == '\'') {
            const size_t b = i++;
            for (;;) {
                if (i >= n) return false;
                if (s[i] == '\'') {
                    if (i + 1 < n && s[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({Tok::String, s.substr(b, i - b), b, i});
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
            const size_t b = i;
            while (i < n && (IsDigit(s[i]) || s[i] == '.'))
                ++i;
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                size_t j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
                if (j < n && IsDigit(s[j])) {
                    i = j;
                    while (i < n && IsDigit(s[i]))
                        ++i;
                }
            }
            out.push_back({Tok::Number, s.substr(b, i - b), b, i});
        } else {
            // Only these pairs are read as one token; any other character is punctuation on its
            // own.
            static const char* const kTwo[] = {"<=", ">=", "<>", "!=", "==", "||", "<<", ">>"};
            size_t len = 1;
            for (const char* t : kTwo)
                if (i + 1 < n && s[i] == t[0] && s[i + 1] == t[1]) len = 2;
            out.push_back({Tok::Punct, s.substr(i, len), i, i + len});
            i += len;
        }
    }
    return true;
}

bool IsKw(const Tok& t, const char* kw) {
    return t.kind == Tok::Word && Lower(t.text) == kw;
}
bool IsP(const Tok& t, const char* p) {
    return t.kind == Tok::Punct && t.text == p;
}
bool IsName(const Tok& t) {
    return t.kind == Tok::Word || t.kind == Tok::Quoted;
}

// Words that end the FROM table or a WHERE condition.
bool IsClauseWord(const Tok& t) {
    // A name right after the table that is one of these words is not taken as an alias, and a
    // column list containing one is not a plain list.
    static const char* const kWords[] = {"where",     "order",  "group",   "having", "limit", "union",
                                         "intersect", "except", "join",    "inner",  "left",  "right",
                                         "outer",     "cross",  "natural", "on",     "using", "indexed",
                                         "not",       "as",     "window"};
    if (t.kind != Tok::Word) return false;
    const std::string w = Lower(t.text);
    for (const char* k : kWords)
        if (w == k) return true;
    return false;
}

// Words in a condition that make a calendar atom something other than a plain
// conjunct: with any of them present no range is derived.
bool BreaksConjunction(const Tok& t) {
    // Any of these words anywhere in the condition, nested or not, cancels the range for the whole
    // condition.
    static const char* const kWords[] = {"or", "not", "case", "select", "exists", "when", "then", "else"};
    if (t.kind != Tok::Word) return false;
    const std::string w = Lower(t.text);
    for (const char* k : kWords)
        if (w == k) return true;
    return false;
}

std::string Num17(double v) {
    char buf[40];
    // 17 significant digits print any double so that it reads back as the same value.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// A calendar atom "Part(column) = n" that is a conjunct of the whole condition.
struct Atom {
    std::string column;
    int part; // 0 year .. 4 minute
    long value;
};

int PartOf(const Tok& t) {
    if (t.kind != Tok::Word) return -1;
    const std::string w = Lower(t.text);
    static const char* const kParts[] = {"year", "month", "day", "hour", "minute"};
    // The index gives the part's slot in RangeOf's five-value array: year 0, month 1, day 2, hour
    // 3, minute 4.
    for (int i = 0; i < 5; ++i)
        if (w == kParts[i]) return i;
    return -1;
}

// Whether the '(' at index p only groups (is not a function call's).
bool GroupingParen(const std::vector<Tok>& t, size_t p, size_t whereBegin) {
    // Example: in "WHERE (Year(d) = 2020)" the '(' follows WHERE, so it only groups. In "f(Year(d)
    // = 2020)" it follows a word, so it belongs to a call.
    if (p == whereBegin) return true;
    const Tok& before = t[p - 1];
    if (before.kind == Tok::Punct) return before.text == "(";
    return IsKw(before, "and") || IsKw(before, "where");
}

std::optional<DateRange> RangeOf(const std::vector<Tok>& t, size_t a, size_t b) {
    for (size_t i = a; i < b; ++i)
        if (BreaksConjunction(t[i])) return std::nullopt;
    // column (folded) -> the five parts, -1 = not given
    std::map<std::string, std::pair<std::string, std::array<long, 5>>> found;
    // Slides a six-token window of the form Part ( name ) = number. For the same column, compared
    // ignoring case, a later atom for a part overwrites an earlier one.
    for (size_t j = a; j + 5 < b; ++j) {
        const int part = PartOf(t[j]);
        if (part < 0) continue;
        if (!(IsP(t[j + 1], "(") && IsName(t[j + 2]) && IsP(t[j + 3], ")") &&
              (IsP(t[j + 4], "=") || IsP(t[j + 4], "==")) && t[j + 5].kind == Tok::Number))
            continue;
        // Only plain digits, at most 6 of them, are taken, so "2020.0" is skipped and stol stays
        // in range.
        if (t[j + 5].text.find_first_not_of("0123456789") != std::string::npos || t[j + 5].text.size() > 6)
            continue;
        // Example: in "x = 1 AND Year(d) = 2020" the atom is taken; in "Year(d) = 2020 + 1" it is
        // not, because '+' follows.
        const bool startOk =
            j == a || IsKw(t[j - 1], "and") || (IsP(t[j - 1], "(") && GroupingParen(t, j - 1, a));
        const bool endOk = j + 6 >= b || IsKw(t[j + 6], "and") || IsP(t[j + 6], ")");
        if (!startOk || !endOk) continue;
        auto& entry = found[Lower(t[j + 2].text)];
        if (entry.first.empty()) {
            entry.first = t[j + 2].text;
            entry.second.fill(-1);
        }
        entry.second[static_cast<size_t>(part)] = std::stol(t[j + 5].text);
    }
    std::optional<DateRange> best;
    int bestDepth = 0;
    // The column whose parts run deepest without a gap wins. On a tie the first column in
    // folded-name order is kept.
    for (const auto& [folded, entry] : found) {
        const auto& v = entry.second;
        // Only a calendar range that a row can lie in: year from 1900 on (the day and time
        // of earlier values do not grow with the value) and fields inside their bounds.
        if (v[0] < 1900 || v[0] > 9998) continue;
        int depth = 1;
        if (v[1] >= 1 && v[1] <= 12) {
            depth = 2;
            if (v[2] >= 1 && v[2] <= 31) {
                depth = 3;
                if (v[3] >= 0 && v[3] <= 23) {
                    depth = 4;
                    if (v[4] >= 0 && v[4] <= 59) depth = 5;
                }
            }
        }
        if (depth <= bestDepth) continue;
        const int y = static_cast<int>(v[0]);
        const int mo = depth >= 2 ? static_cast<int>(v[1]) : 1;
        const int d = depth >= 3 ? static_cast<int>(v[2]) : 1;
        const int h = depth >= 4 ? static_cast<int>(v[3]) : 0;
        const int mi = depth >= 5 ? static_cast<int>(v[4]) : 0;
        // Example: Year = 2021 AND Month = 3 gives depth 2, from 1 March 2021 00:00 up to 1 April
        // 2021.
        const int64_t start = DateToSeconds(MakeDate(y, mo, d, h, mi, 0));
        int64_t stop = 0;
        switch (depth) {
        case 1:
            stop = DateToSeconds(MakeDate(y + 1, 1, 1));
            break;
        case 2:
            stop = DateToSeconds(MakeDate(y, mo + 1, 1));
            break;
        case 3:
            stop = start + 86400;
            break;
        case 4:
            stop = start + 3600;
            break;
        default:
            stop = start + 60;
            break;
        }
        // A value counts as the second it rounds to; one second of margin on each side
        // keeps every value that rounds into the range.
        best = DateRange{entry.first, static_cast<double>(start - 1) / 86400.0,
                         static_cast<double>(stop + 1) / 86400.0};
        bestDepth = depth;
    }
    return best;
}

} // namespace

std::string QuoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // Embedded double quotes are doubled: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

Plan PlanSelect(const std::string& sql) {
    Plan plan;
    // runSql starts as the input, so any text that cannot be read returns a plan that just runs
    // it, with no table and no keyset.
    plan.runSql = sql;
    std::vector<Tok> t;
    if (!Tokenize(sql, t) || t.empty() || !IsKw(t[0], "select")) return plan;

    // The statement ends at the first ';' outside parentheses.
    size_t end = t.size();
    {
        int depth = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            if (IsP(t[i], "(")) ++depth;
            if (IsP(t[i], ")")) --depth;
            // Only the first statement is planned. Text from the top-level ';' onwards stays in
            // runSql unchanged.
            if (depth == 0 && IsP(t[i], ";")) {
                end = i;
                break;
            }
        }
    }
    // FROM at the top level
    size_t from = 0;
    {
        int depth = 0;
        // The scan starts after SELECT and counts parentheses, so a FROM inside a subquery in the
        // column list is passed over.
        for (size_t i = 1; i < end; ++i) {
            if (IsP(t[i], "(")) ++depth;
            if (IsP(t[i], ")")) --depth;
            if (depth == 0 && IsKw(t[i], "from")) {
                from = i;
                break;
            }
        }
    }
    if (from == 0 || from + 1 >= end || !IsName(t[from + 1])) return plan;
    const size_t tableTok = from + 1;
    size_t k = tableTok + 1;
    // "FROM t AS x" steps over two tokens. "FROM t x" steps over one, unless x is a clause word.
    if (k < end && IsKw(t[k], "as"))
        k += 2;
    else if (k < end && IsName(t[k]) && !IsClauseWord(t[k]))
        k += 1;
    // Past the table (and alias) only WHERE, ORDER BY and LIMIT keep it a one-table query.
    size_t whereBegin = 0, whereEnd = 0;
    bool simple = true;
    // The condition runs to the first top-level ORDER, LIMIT, GROUP, HAVING or set operator, or to
    // the end of the statement.
    if (k < end && IsKw(t[k], "where")) {
        whereBegin = k + 1;
        whereEnd = end;
        int depth = 0;
        for (size_t i = whereBegin; i < end; ++i) {
            if (IsP(t[i], "(")) ++depth;
            if (IsP(t[i], ")")) --depth;
            if (depth == 0 &&
                (IsKw(t[i], "order") || IsKw(t[i], "limit") || IsKw(t[i], "group") || IsKw(t[i], "having") ||
                 IsKw(t[i], "union") || IsKw(t[i], "intersect") || IsKw(t[i], "except"))) {
                whereEnd = i;
                break;
            }
        }
        k = whereEnd;
    }
    if (k < end && IsKw(t[k], "order")) {
        plan.ordered = true;
        int depth = 0;
        for (; k < end; ++k) {
            if (IsP(t[k], "(")) ++depth;
            if (IsP(t[k], ")")) --depth;
            if (depth == 0 && (IsKw(t[k], "limit") || IsKw(t[k], "union"))) break;
        }
    }
    if (k < end && IsKw(t[k], "limit")) {
        for (; k < end; ++k)
            if (IsKw(t[k], "union") || IsKw(t[k], "intersect") || IsKw(t[k], "except")) break;
    }
    // Anything else left over makes the query not simple. Example: "FROM a, b" stops k at the
    // comma, and "FROM a JOIN b" stops it at JOIN.
    if (k != end) simple = false;
    if (simple) plan.table = t[tableTok].text;

    // The range, added in front of the original condition.
    if (simple && whereBegin != 0 && whereBegin < whereEnd) {
        plan.range = RangeOf(t, whereBegin, whereEnd);
        if (plan.range) {
            const size_t condBegin = t[whereBegin].begin;
            const size_t condEnd = whereEnd < t.size() ? t[whereEnd].begin : sql.size();
            const std::string col = QuoteName(plan.range->column);
            std::string cond = sql.substr(condBegin, condEnd - condBegin);
            // Trailing spaces are trimmed because the rewrite adds its own separator after the
            // closing parenthesis.
            while (!cond.empty() && std::isspace(static_cast<unsigned char>(cond.back())))
                cond.pop_back();
            plan.runSql = sql.substr(0, condBegin) + "(" + col + " >= " + Num17(plan.range->lo) + " AND " +
                          col + " < " + Num17(plan.range->hi) + ") AND (" + cond + ") " +
                          // the index would otherwise decide the order; keep the table's
                          (plan.ordered ? "" : "ORDER BY rowid ") + sql.substr(condEnd);
        }
    }
    if (!simple) return plan;

    // Plain columns: "*" or names separated by commas.
    const size_t listBegin = 1;
    // DISTINCT or ALL keeps the table but gives no keyset.
    if (listBegin < from && (IsKw(t[listBegin], "distinct") || IsKw(t[listBegin], "all"))) return plan;
    if (from == listBegin + 1 && IsP(t[listBegin], "*")) {
        plan.star = true;
    } else {
        // The list must alternate name, comma, name. Any expression, alias or qualified name like
        // t.a returns without a keyset.
        for (size_t i = listBegin; i < from; i += 2) {
            if (!IsName(t[i]) || IsClauseWord(t[i])) return plan;
            plan.columns.push_back(t[i].text);
            if (i + 1 < from && !IsP(t[i + 1], ",")) return plan;
        }
        if (plan.columns.empty()) return plan;
    }
    plan.keyset = true;
    // Over the same rows in the same order, from the (rewritten) FROM onwards.
    const std::string& text = plan.runSql;
    std::vector<Tok> rt;
    // The rewrite shifted every offset, so the text is read again. fromSql then carries the added
    // range and ORDER BY rowid.
    Tokenize(text, rt);
    size_t rfrom = 0;
    {
        int depth = 0;
        for (size_t i = 1; i < rt.size(); ++i) {
            if (IsP(rt[i], "(")) ++depth;
            if (IsP(rt[i], ")")) --depth;
            if (depth == 0 && IsKw(rt[i], "from")) {
                rfrom = i;
                break;
            }
        }
    }
    plan.fromSql = text.substr(rt[rfrom].begin);
    return plan;
}

void AppendRealLiteral(std::string& sql, double value) {
    char text[40];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    const std::string_view written(text, ec == std::errc() ? static_cast<size_t>(end - text) : 0);
    sql += written;
    // Appending ".0" keeps a whole number a REAL in SQLite: 3.0 prints as "3" and is written as
    // 3.0, while "1e+20" already has its marker.
    if (written.find_first_of(".e") == std::string_view::npos) sql += ".0";
}

void AppendTextLiteral(std::string& sql, const std::string& text) {
    sql += '\'';
    for (char c : text) {
        // NUL bytes are dropped and single quotes doubled, so it's becomes 'it''s'.
        if (c == '\0') continue;
        if (c == '\'') sql += '\'';
        sql += c;
    }
    sql += '\'';
}

std::string BlobLiteral(const unsigned char* bytes, size_t size) {
    std::string out = "X'";
    char b[3];
    for (size_t i = 0; i < size; ++i) {
        // Two lower-case hex digits a byte; zero bytes give X''.
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        out += b;
    }
    return out + "'";
}

} // namespace velmora::sqlplan
