/*
 * Converts between the program's Variant values and SQLite values. A column's declared type maps
 * to a DataType and an affinity letter (ColumnOfDecl), and DeclaredType gives the declaration that
 * maps back. Reads shape a SQLite value by its column (ReadValue, ReadColumn, ReadNumber). Writes
 * convert a value to the column's type (ToColumn) and then Bind it. ReadsBack and StoredAsBound
 * tell whether a value comes back with the same type and bits. VariantText gives the display text
 * of numbers and dates, and SameName compares names ignoring case.
 */
#include "db/dao/dao.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/dao/dao_internal.h"
#include "runtime/convert.h"
#include "runtime/oledate.h"

namespace velmora {

// ---------------------------------------------------------------------------------------
// Variant

Variant Variant::Date(double v) {
    // A Date is a Double-shaped value with its kind switched, so Number returns the serial day
    // value.
    Variant r(v);
    r.kind_ = Kind::Date;
    return r;
}

double Variant::Number() const {
    // Every numeric kind answers Number, dates included; Null and Text throw.
    if (kind_ == Kind::Null) throw VbError(kErrInvalidUseOfNull);
    if (kind_ == Kind::Text) throw VbError(kErrTypeMismatch);
    return num_;
}

const std::string& Variant::Text() const {
    if (kind_ != Kind::Text) throw VbError(kErrTypeMismatch);
    return text_;
}

bool Variant::SameAs(const Variant& o) const {
    if (kind_ != o.kind_) return false;
    if (kind_ == Kind::Null) return true;
    if (kind_ == Kind::Text) return text_ == o.text_;
    // Numbers compare by bit pattern, so -0.0 and 0.0 differ. An Integer 1 and a Long 1 differ by
    // kind.
    return std::memcmp(&num_, &o.num_, sizeof num_) == 0;
}

namespace {

std::string ShortestText(double v, int maxDigits) {
    char buf[64];
    for (int p = 1; p <= maxDigits; ++p) {
        std::snprintf(buf, sizeof buf, "%.*G", p, v);
        if (maxDigits > 9 ? p == maxDigits || std::strtod(buf, nullptr) == v
                          : static_cast<float>(std::strtod(buf, nullptr)) == static_cast<float>(v)) {
            // Few digits of a whole number put %G in exponent form ("2E+01" for 20); a
            // number that has room for its digits is written out instead.
            const char* e = std::strchr(buf, 'E');
            const int exponent = e ? std::atoi(e + 1) : 0;
            if (e && exponent >= 0 && exponent < maxDigits)
                std::snprintf(buf, sizeof buf, "%.*f", std::max(0, p - 1 - exponent), v);
            break;
        }
    }
    return buf;
}

std::string DateText(double d) {
    // A value of a Date column outside the calendar (a damaged or hand-edited file) reads
    // as the number it is.
    if (!(d > kFirstDate && d < kDateAfterLast)) return ShortestText(d, 15);
    // Whole part 0 means no date: a time alone prints only the time, and 0 prints "12:00:00 AM". A
    // date at midnight prints without a time.
    const DateParts p = SplitDate(d);
    std::string out;
    const bool hasDate = std::trunc(d) != 0;
    const bool hasTime = DateToSeconds(d) % 86400 != 0;
    if (hasDate) out = std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
    if (hasTime || !hasDate) {
        if (!out.empty()) out += " ";
        // Hours 0 and 12 print as 12, so hour 0 is "12 AM" and hour 13 is "1 PM".
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, p.minute, p.second, p.hour < 12 ? "AM" : "PM");
        out += buf;
    }
    return out;
}

} // namespace

std::string VariantText(const Variant& v) {
    switch (v.kind()) {
    case Variant::Kind::Null:
        return "";
    case Variant::Kind::Text:
        return v.Text();
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
        // Integer and Long print as whole numbers, Single with at most 9 significant digits,
        // Double with at most 15; Null prints as empty text.
        return std::to_string(static_cast<int64_t>(v.Number()));
    case Variant::Kind::Single:
        return ShortestText(v.Number(), 9);
    case Variant::Kind::Double:
        return ShortestText(v.Number(), 15);
    case Variant::Kind::Date:
        return DateText(v.Number());
    }
    return "";
}

// ---------------------------------------------------------------------------------------
// Column types in the file

namespace dao_internal {

// Single, Double and Date columns are declared with "BLOB" in the type so that SQLite
// gives them no affinity: a whole-number REAL then stays a REAL on disk, and -0.0 keeps
// its sign. The values themselves are always REALs.
const char* DeclaredType(DataType t) {
    // Each name maps back through ColumnOfDecl to the same type: SMALLINT to dbInteger, INTEGER to
    // dbLong, SINGLE_BLOB, DOUBLE_BLOB and DATE_BLOB to their types, TEXT to dbText.
    switch (t) {
    case dbInteger:
        return "SMALLINT";
    case dbLong:
        return "INTEGER";
    case dbSingle:
        return "SINGLE_BLOB";
    case dbDouble:
        return "DOUBLE_BLOB";
    case dbDate:
        return "DATE_BLOB";
    case dbText:
        return "TEXT";
    }
    // Reached only for a value outside the enum; TableFields::Append relies on this throw to
    // validate a type.
    throw VbError(3259, "Invalid field data type.");
}

Column ColumnOfDecl(const std::string& name, const char* decl) {
    // Without a declaration a column is untyped with affinity 'B'.
    Column c{name, dbText, false, 'B'};
    if (decl == nullptr || *decl == 0) return c;
    std::string u = decl;
    for (char& ch : u)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto has = [&](const char* s) { return u.find(s) != std::string::npos; };
    // The library's own rules, in its order.
    if (has("INT"))
        c.affinity = 'I';
    else if (has("CHAR") || has("CLOB") || has("TEXT"))
        c.affinity = 'T';
    else if (has("BLOB"))
        c.affinity = 'B';
    else if (has("REAL") || has("FLOA") || has("DOUB"))
        c.affinity = 'R';
    else
        c.affinity = 'N';
    c.typed = true;
    // Order matters: SMALLINT contains INT, so it must be tested before the plain INT case, and
    // SINGLE before FLOA or DOUB. Examples: "BIGINT" gives affinity 'I' and dbLong; "VARCHAR(10)"
    // gives 'T' and dbText; "NUMERIC" gives 'N' and stays untyped.
    if (has("SMALLINT") || has("INT16") || has("SHORT"))
        c.type = dbInteger;
    else if (has("SINGLE"))
        c.type = dbSingle;
    else if (has("DATE") || has("TIME"))
        c.type = dbDate;
    else if (has("DOUB") || has("REAL") || has("FLOA"))
        c.type = dbDouble;
    else if (has("INT") || has("LONG"))
        c.type = dbLong;
    else if (has("CHAR") || has("TEXT") || has("CLOB"))
        c.type = dbText;
    else
        c.typed = false;
    return c;
}

namespace {
Variant IntegerVariant(sqlite3_int64 v) {
    // Picks the smallest kind that holds v: -5 becomes Integer, 40000 becomes Long, 2^40 becomes
    // Double.
    if (v >= INT16_MIN && v <= INT16_MAX) return Variant(static_cast<int16_t>(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
    return Variant(static_cast<double>(v));
}
} // namespace

Variant ReadValue(sqlite3_value* v, const Column& c) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return {};
    // Text and blobs both come back as Text holding their raw bytes, whatever the column, with
    // embedded NULs kept.
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        const std::string text(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
        return Variant(text);
    }
    if (!c.typed) {
        // An untyped column gives Long for a 32-bit whole number, Double otherwise, and Double for
        // a REAL.
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            if (n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int32_t>(n));
            return Variant(static_cast<double>(n));
        }
        return Variant(sqlite3_value_double(v));
    }
    switch (c.type) {
    case dbInteger:
    case dbLong:
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            // A Long column keeps small numbers as Long (7 stays Long). An Integer column widens
            // as needed: 70000 in a SMALLINT column comes back as Long.
            if (c.type == dbLong && n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int32_t>(n));
            return IntegerVariant(n);
        }
        return Variant(sqlite3_value_double(v));
    case dbSingle:
        // A Single column rounds whatever is stored to float precision.
        return Variant(static_cast<float>(sqlite3_value_double(v)));
    case dbDouble:
        return Variant(sqlite3_value_double(v));
    case dbDate:
        return Variant::Date(sqlite3_value_double(v));
    case dbText: {
        // Only a stored number reaches this point; SQLite renders it as text, so 12 reads as "12".
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return Variant(std::string(p ? p : ""));
    }
    }
    return {};
}

bool ReadsBack(sqlite3_value* v, const Variant& read) {
    // True only when the variant has the stored value's type and exact bits. Example: REAL 0.1
    // read from a Single column becomes float 0.1, whose bits differ, so this gives false; a whole
    // number read as Double gives false too.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return read.IsNull();
    case SQLITE_INTEGER:
        return (read.kind() == Variant::Kind::Integer || read.kind() == Variant::Kind::Long) &&
               static_cast<sqlite3_int64>(read.Number()) == sqlite3_value_int64(v);
    case SQLITE_FLOAT: {
        if (!read.IsNumeric() || read.kind() == Variant::Kind::Integer || read.kind() == Variant::Kind::Long)
            return false;
        const double a = read.Number(), b = sqlite3_value_double(v);
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    case SQLITE_TEXT: {
        if (!read.IsText()) return false;
        const int n = sqlite3_value_bytes(v);
        const auto* p = sqlite3_value_text(v);
        // The size is compared first, and the byte compare is skipped for empty text.
        return read.Text().size() == static_cast<size_t>(n) && (n == 0 || std::memcmp(read.Text().data(), p, static_cast<size_t>(n)) == 0);
    }
    default: // a blob is written back as text
        return false;
    }
}

bool StoredAsBound(const Variant& v, const Column& c) {
    // Follows SQLite's affinity conversions. Integer and numeric affinity keep integers, and real
    // affinity would turn them into REALs. Any REAL may be changed by every affinity except none
    // ('B'). Text bound to integer, numeric or real affinity may become a number.
    switch (v.kind()) {
    case Variant::Kind::Null:
        return true;
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
        return c.affinity == 'I' || c.affinity == 'N' || c.affinity == 'B';
    case Variant::Kind::Single:
    case Variant::Kind::Double:
    case Variant::Kind::Date:
        return c.affinity == 'B';
    case Variant::Kind::Text:
        return c.affinity == 'T' || c.affinity == 'B';
    }
    return false;
}

Variant ReadColumn(sqlite3_stmt* st, int i, const Column& c) {
    return ReadValue(sqlite3_column_value(st, i), c);
}

double ReadNumber(sqlite3_value* v, const Column& c) {
    const int type = sqlite3_value_type(v);
    // Null and stored text or blobs throw rather than convert; a Text column throws even when it
    // holds a number.
    if (type == SQLITE_NULL) throw VbError(kErrInvalidUseOfNull);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) throw VbError(kErrTypeMismatch);
    if (c.typed && c.type == dbText) throw VbError(kErrTypeMismatch); // read as text
    // Example: 0.1 in a Single column returns float 0.1 widened; 2.5 in a SMALLINT column returns
    // 2.5 unchanged.
    if (c.typed && c.type == dbSingle) return static_cast<float>(sqlite3_value_double(v));
    // Whatever the column, a whole number comes back as that number and a REAL as itself.
    if (type == SQLITE_INTEGER) return static_cast<double>(sqlite3_value_int64(v));
    return sqlite3_value_double(v);
}

namespace {
double NumberForColumn(const Variant& v) {
    // Text must parse as a number through StrictNumber.
    if (v.IsText()) return StrictNumber(v.Text());
    return v.Number();
}
} // namespace

// A value written to a column is converted to the column's type, as the platform does
// on assignment: 6 Overflow when it does not fit, 13 Type mismatch for text that is no number.
Variant ToColumn(const Variant& v, const Column& c) {
    // Null passes into any column, and an untyped column takes the value unchanged. Example: "12"
    // into a Long column becomes Long 12; 1.5 into a Text column becomes "1.5" through
    // VariantText.
    if (v.IsNull()) return v;
    if (!c.typed) return v;
    switch (c.type) {
    case dbInteger:
        return Variant(CInt(NumberForColumn(v)));
    case dbLong:
        return Variant(CLng(NumberForColumn(v)));
    case dbSingle:
        if (v.kind() == Variant::Kind::Single) return v; // kept bit for bit
        return Variant(CSng(NumberForColumn(v)));
    case dbDouble:
        return Variant(NumberForColumn(v));
    case dbDate:
        return Variant::Date(NumberForColumn(v));
    case dbText:
        return Variant(VariantText(v));
    }
    return v;
}

void Bind(sqlite3_stmt* st, int i, const Variant& v) {
    // Integer and Long are bound as 64-bit integers; Single, Double and Date as doubles, so a
    // Single goes in widened. Text is bound with an explicit length, which keeps embedded NULs,
    // and SQLITE_TRANSIENT makes SQLite copy the bytes.
    switch (v.kind()) {
    case Variant::Kind::Null:
        sqlite3_bind_null(st, i);
        break;
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
        sqlite3_bind_int64(st, i, static_cast<sqlite3_int64>(v.Number()));
        break;
    case Variant::Kind::Single:
    case Variant::Kind::Double:
    case Variant::Kind::Date:
        sqlite3_bind_double(st, i, v.Number());
        break;
    case Variant::Kind::Text:
        sqlite3_bind_text(st, i, v.Text().data(), static_cast<int>(v.Text().size()), SQLITE_TRANSIENT);
        break;
    }
}

bool SameName(const std::string& a, const std::string& b) {
    // Compared byte by byte with std::tolower after the lengths match. Example: "Orders" and
    // "ORDERS" are the same name.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace dao_internal

} // namespace velmora
