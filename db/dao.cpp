/*
 * Wraps SQLite, optionally with SQLCipher encryption, in a small set of database objects: a
 * workspace opens or creates a file, a Database owns one shared Connection, and TableDefs,
 * TableDef/TableFields and Recordset objects share that connection. Each Connection keeps one
 * transaction open from open to close; writes go into it and Close commits it, but a file-level
 * failure recorded in lost makes Close roll back and raise instead. Recordsets work in one of
 * three modes: a live walk of a table by rowid, a keyset of rowids read at open and reloaded row
 * by row, or a snapshot copied at open. Edits go through a buffer that Update writes. Values
 * travel as Variant: they are converted to a column's declared type on assignment and mapped back
 * from SQLite's storage classes on read.
 */
#include "db/dao.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "db/kdf.h"
#include "db/sql_plan.h"
#include "engine/convert.h"
#include "engine/errors.h"
#include "engine/oledate.h"

namespace velmora {

using sqlplan::QuoteName;

// ---------------------------------------------------------------------------------------
// Variant

Variant Variant::Date(double v) {
    // Reuses the double constructor so the value lands in num_, then changes only the kind; Number
    // and VariantText then treat it as a date serial.
    Variant r(v);
    r.kind_ = Kind::Date;
    return r;
}

// Date, Integer, Long, Single and Double all answer with num_. Null raises invalid use of null,
// and Text raises a type mismatch without any attempt to parse the text.
double Variant::Number() const {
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
    return std::memcmp(&num_, &o.num_, sizeof num_) == 0;
}

namespace {

// Tries precisions 1 up to maxDigits with %G and keeps the first text that reads back as the same
// value. Above 9 digits the double must match exactly, stopping at maxDigits anyway; otherwise
// only the float must match. For a Single holding 0.1f, p = 1 gives "0.1", whose float equals
// 0.1f, so the loop ends there.
std::string ShortestText(double v, int maxDigits) {
    char buf[64];
    for (int p = 1; p <= maxDigits; ++p) {
        std::snprintf(buf, sizeof buf, "%.*G", p, v);
        if (maxDigits > 9 ? p == maxDigits || std::strtod(buf, nullptr) == v
                          : static_cast<float>(std::strtod(buf, nullptr)) == static_cast<float>(v))
            break;
    }
    // When no precision matched, buf holds the text of the last try, at maxDigits.
    return buf;
}

// Formats a date serial as month/day/year and a 12-hour time. The whole-day part decides whether a
// date is shown, and the seconds within the day decide the time. A value of 0 gives "12:00:00 AM",
// a whole day with no seconds gives only the date, and a value with both gives the date, a space
// and the time.
std::string DateText(double d) {
    const DateParts p = SplitDate(d);
    std::string out;
    const bool hasDate = std::trunc(d) != 0;
    const bool hasTime = DateToSeconds(d) % 86400 != 0;
    if (hasDate) out = std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
    if (hasTime || !hasDate) {
        if (!out.empty()) out += " ";
        // Hours 0 and 12 both print as 12; hour 0 is AM and hour 12 is PM, so 13:05:09 prints as
        // 1:05:09 PM.
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, p.minute, p.second, p.hour < 12 ? "AM" : "PM");
        out += buf;
    }
    return out;
}

} // namespace

// Gives the text form used when a value goes into a Text column. Null becomes the empty string,
// whole-number kinds print as integers, Single keeps up to 9 significant digits, Double up to 15,
// and Date goes through DateText.
std::string VariantText(const Variant& v) {
    switch (v.kind()) {
    case Variant::Kind::Null:
        return "";
    case Variant::Kind::Text:
        return v.Text();
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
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
// Encryption: the library check, derived keys, telling a wrong password from a damaged file

namespace {

// These sizes must match the encryption library's file layout: a 16-byte salt at the start of the
// file and a 32-byte key.
constexpr size_t kSaltSize = 16;
constexpr size_t kKeySize = 32;
constexpr uint32_t kKdfIterations = 64000; // the library's default for a password
constexpr size_t kPageSize = 1024;         // the library's default page size
constexpr size_t kReserve = 48;            // IV (16) + HMAC-SHA1 (20), rounded to the cipher block
constexpr int32_t kApplicationId = 0x564C4D52;

using Salt = std::array<uint8_t, kSaltSize>;
using Key = std::array<uint8_t, kKeySize>;

// When the test hook sets this, CipherAvailable answers false without touching the cached probe
// result.
bool g_pretendNoCipher = false;
// Called after each successful Update; it is set only through the test hook.
std::function<void()> g_afterUpdate;
// Counts PBKDF2 runs so tests can check that the key cache spares repeated derivations.
int64_t g_derivations = 0;
// Holds derived keys by password and salt. std::map keeps references to its entries valid while
// others are inserted, which DerivedKey's returned reference relies on until the cache is cleared.
std::map<std::pair<std::string, Salt>, Key> g_keys;

int g_cipherState = -1; // -1 unknown, 0 no, 1 yes

// Derivation at the library's password iteration count is slow. Each password and salt pair is
// therefore derived once per process and reused on every later open of the same file.
const Key& DerivedKey(const std::string& password, const Salt& salt) {
    auto it = g_keys.find({password, salt});
    if (it != g_keys.end()) return it->second;
    ++g_derivations;
    const auto bytes =
        kdf::Pbkdf2HmacSha1(password, kdf::AsText(salt.data(), salt.size()), kKdfIterations, kKeySize);
    Key key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return g_keys.emplace(std::make_pair(password, salt), key).first->second;
}

// One page's HMAC as the library writes it: over the page (after the salt on page 1)
// up to the end of the IV, followed by the page number (little-endian).
bool PageMacMatches(const std::string& file, size_t page, const std::string& macKey) {
    const size_t at = (page - 1) * kPageSize;
    const size_t from = page == 1 ? kSaltSize : 0;
    // With 1024-byte pages and a 48-byte reserve, the MAC starts at offset 992 of each page. For
    // page 2 the hashed bytes are 1024..2015 of the file plus 02 00 00 00, and the result is
    // compared with the 20 bytes at 2016. On page 1 the hashed range starts at 16, past the salt.
    const size_t macAt = kPageSize - kReserve + 16;
    std::string data = file.substr(at + from, macAt - from);
    const auto pg = static_cast<uint32_t>(page);
    for (int b = 0; b < 4; ++b)
        data += static_cast<char>((pg >> (8 * b)) & 0xff);
    const kdf::Sha1Digest mac = kdf::HmacSha1(macKey, data);
    return std::memcmp(mac.data(), file.data() + at + macAt, mac.size()) == 0;
}

// Reads at most limit bytes; a missing or shorter file yields fewer bytes, down to none, rather
// than an error.
std::string ReadFileBytes(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string data(limit, '\0');
    in.read(data.data(), static_cast<std::streamsize>(limit));
    data.resize(static_cast<size_t>(in.gcount()));
    return data;
}

VbError DamagedFile(const std::string& path) {
    return VbError(kErrUnrecognizedFormat, "Unrecognized database format '" + path + "'.");
}

// The file did not open with this key: is the password wrong, or the file damaged?
// A key that authenticates any of the first pages is right, so the file is damaged.
VbError ClassifyKeyedFailure(const std::string& path, const Key* key) {
    // Up to eight pages are enough to find one that the key authenticates.
    const std::string head = ReadFileBytes(path, 8 * kPageSize);
    struct stat st {};
    // The size comes from stat when possible, so a file longer than the eight pages read is still
    // judged by its full length.
    const auto size = ::stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : head.size();
    // A file that is not a whole number of pages cannot be an intact encrypted database, whatever
    // the password.
    if (size < kPageSize || size % kPageSize != 0) return DamagedFile(path);
    // Without a key there is no password to blame, so the failure counts as damage.
    if (key == nullptr) return DamagedFile(path);
    // A plain SQLite header at the start means the file is not encrypted at all, so the password
    // given with it is reported as wrong.
    if (head.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0) return VbError(kErrNotValidPassword);
    // The MAC key comes from the encryption key by two PBKDF2 rounds over the file's salt, with
    // each salt byte XORed by a fixed value.
    std::string macSalt = head.substr(0, kSaltSize);
    for (char& c : macSalt)
        c = static_cast<char>(c ^ 0x3a);
    const auto macKeyBytes = kdf::Pbkdf2HmacSha1(kdf::AsText(key->data(), key->size()), macSalt, 2, kKeySize);
    const std::string macKey(macKeyBytes.begin(), macKeyBytes.end());
    // Only pages fully present in head are checked. One match proves the key is right, so the open
    // failed because the file is damaged.
    for (size_t page = 1; page * kPageSize <= head.size(); ++page)
        if (PageMacMatches(head, page, macKey)) return DamagedFile(path);
    return VbError(kErrNotValidPassword);
}

// ";LANGID=0x0409;CP=1252;COUNTRY=0;pwd=secret" -> "secret" (empty: no password).
std::string PasswordOf(const std::string& connect) {
    // Splits on semicolons and returns the value of the first part whose first four characters are
    // pwd= in any case. An empty string, or one with no such part, gives no password.
    size_t i = 0;
    while (i <= connect.size()) {
        size_t j = connect.find(';', i);
        if (j == std::string::npos) j = connect.size();
        const std::string part = connect.substr(i, j - i);
        if (part.size() >= 4) {
            std::string head = part.substr(0, 4);
            for (char& c : head)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (head == "pwd=") return part.substr(4);
        }
        i = j + 1;
    }
    return "";
}

std::string KeySpec(const Key& key, const Salt* salt) {
    std::string hex = kdf::ToHex(key.data(), key.size());
    if (salt) hex += kdf::ToHex(salt->data(), salt->size());
    return "PRAGMA key = \"x'" + hex + "'\";";
}

// ---------------------------------------------------------------------------------------
// Date functions for SQL texts

void DatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The user data points into g_partIds, so one C function serves all six names: 0 picks the
    // year and 5 the second.
    const int part = *static_cast<int*>(sqlite3_user_data(ctx));
    // Anything other than one numeric argument, including NULL and text, yields NULL rather than
    // an error.
    if (argc != 1) return sqlite3_result_null(ctx);
    const int type = sqlite3_value_type(argv[0]);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return sqlite3_result_null(ctx);
    const double d = sqlite3_value_double(argv[0]);
    // Beyond the years 100..9999 there is no calendar date.
    if (!(d > -657435.0 && d < 2958466.0)) return sqlite3_result_null(ctx);
    const DateParts p = SplitDate(d);
    const int values[] = {p.year, p.month, p.day, p.hour, p.minute, p.second};
    sqlite3_result_int(ctx, values[part]);
}

// These are static so the pointers passed as user data outlive every connection; index i pairs
// with kPartNames[i].
int g_partIds[] = {0, 1, 2, 3, 4, 5};
const char* const kPartNames[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};

// Registered on each connection right after keying, so SQL texts can call Year(x) through
// Second(x) on date columns.
void RegisterFunctions(sqlite3* db) {
    for (int i = 0; i < 6; ++i)
        sqlite3_create_function(db, kPartNames[i], 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &g_partIds[i],
                                DatePart, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------
// Column types in the file

// Single, Double and Date columns are declared with "BLOB" in the type so that SQLite
// gives them no affinity: a whole-number REAL then stays a REAL on disk, and -0.0 keeps
// its sign. The values themselves are always REALs.
const char* DeclaredType(DataType t) {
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
    // Any other type code raises 3259, which TableFields::Append uses to reject a bad type before
    // it changes anything.
    throw VbError(3259, "Invalid field data type.");
}

// Describes a column as this code sees it. Typed columns convert values on write and on read;
// untyped ones, such as snapshot expressions, keep whatever SQLite returns.
struct Column {
    std::string name;
    DataType type = dbText;
    bool typed = false; // false: an expression, typed by its value
};

// Maps a declared type to a DataType by substring, in a fixed order that matters. SMALLINT must
// win over INT, and DATE over the real checks: "SMALLINT" gives dbInteger, "INTEGER" falls through
// to dbLong, and "DATE_BLOB" gives dbDate. A missing, empty or unmatched declaration leaves the
// column untyped.
Column ColumnOfDecl(const std::string& name, const char* decl) {
    Column c{name, dbText, false};
    if (decl == nullptr || *decl == 0) return c;
    std::string u = decl;
    for (char& ch : u)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto has = [&](const char* s) { return u.find(s) != std::string::npos; };
    c.typed = true;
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

// Picks the narrowest kind that holds the value: 5 becomes an Integer, 40000 a Long and 3000000000
// a Double.
Variant IntegerVariant(sqlite3_int64 v) {
    if (v >= INT16_MIN && v <= INT16_MAX) return Variant(static_cast<int16_t>(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
    return Variant(static_cast<double>(v));
}

// Turns a result column into a Variant. Text and blob storage always come back as Text whatever
// the declared type, and NULL gives an empty Variant. Otherwise the declared type decides: a Long
// column gives a Long when the value fits in 32 bits, an Integer column the narrowest integer
// kind, and real storage in an integer column a Double. Single values are narrowed to float, and
// Date columns are tagged as dates.
Variant ReadColumn(sqlite3_stmt* st, int i, const Column& c) {
    const int type = sqlite3_column_type(st, i);
    if (type == SQLITE_NULL) return {};
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        // Read as a blob with its byte count, so embedded zero bytes survive.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
        const std::string text(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
        return Variant(text);
    }
    // An untyped column never yields the Integer kind: whole numbers give a Long when they fit in
    // 32 bits and a Double otherwise.
    if (!c.typed) {
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, i);
            if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
            return Variant(static_cast<double>(v));
        }
        return Variant(sqlite3_column_double(st, i));
    }
    switch (c.type) {
    case dbInteger:
    case dbLong:
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, i);
            if (c.type == dbLong && v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
            return IntegerVariant(v);
        }
        return Variant(sqlite3_column_double(st, i));
    case dbSingle:
        return Variant(static_cast<float>(sqlite3_column_double(st, i)));
    case dbDouble:
        return Variant(sqlite3_column_double(st, i));
    case dbDate:
        return Variant::Date(sqlite3_column_double(st, i));
    case dbText: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return Variant(std::string(p ? p : ""));
    }
    }
    return {};
}

// Text is parsed with StrictNumber; any other kind goes through Number, so a Null here would
// raise, which ToColumn prevents by returning Null first.
double NumberForColumn(const Variant& v) {
    if (v.IsText()) return StrictNumber(v.Text());
    return v.Number();
}

// A value written to a column is converted to the column's type, as the platform does
// on assignment: 6 Overflow when it does not fit, 13 Type mismatch for text that is no number.
Variant ToColumn(const Variant& v, const Column& c) {
    // Null is stored as Null in every column, and untyped columns take the value unchanged.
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
        // A Text column takes the text form of any value: Double 2.5 becomes "2.5", and a Date
        // becomes month/day/year.
        return Variant(VariantText(v));
    }
    return v;
}

// Integer kinds bind as 64-bit integers, and Single, Double and Date bind as reals.
// SQLITE_TRANSIENT makes SQLite take its own copy of the text.
void Bind(sqlite3_stmt* st, int i, const Variant& v) {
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

// Compares byte by byte without regard to case; used for table and field names.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// 91: object variable not set.
VbError NotSet() {
    return VbError(91);
}
VbError NoCurrentRecord() {
    return VbError(kErrNoCurrentRecord);
}
VbError ItemNotFound() {
    return VbError(kErrItemNotFound);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Connection: one open file, one transaction from open to close

struct Connection {
    // Null once closed; Database::C and Prep raise 91 when it is.
    sqlite3* db = nullptr;
    std::string path;
    bool readOnly = false;
    bool exclusive = false;
    // Prepared statements, cached by their SQL text and finalized together on close. The same text
    // always yields the same statement, which is reset and cleared of bindings on each Prep.
    std::map<std::string, sqlite3_stmt*> stmts;
    std::map<std::string, std::vector<Column>> columns; // by folded table name
    uint64_t writes = 0;                                // counts the writes made through this connection
    // Set by a failure of the file itself (full, read-only, locked, unreadable) or one that
    // took the transaction with it: the call then commits nothing, or the file would keep
    // part of its work (some records of a minute new, the rest old). Close raises it.
    mutable std::optional<VbError> lost;

    // A connection released without Close still commits or rolls back through Close, but any error
    // that Close raises is swallowed here.
    ~Connection() {
        try {
            Close();
        } catch (...) {
        }
    }

    // Turns a SQLite code into a thrown VbError. It first records the error in lost when the file
    // itself failed, or when writes were made and SQLite is back in autocommit, which means the
    // failure rolled the open transaction back.
    [[noreturn]] void Fail(int rc) const {
        try {
            Raise(rc);
        } catch (const VbError& e) {
            if (db && !lost && (FileFault(rc) || (writes > 0 && sqlite3_get_autocommit(db)))) lost = e;
            throw;
        }
    }

    // Lists the primary codes that mean the file or its locks failed rather than the statement;
    // masking to the low byte maps extended codes to their primary code.
    static bool FileFault(int rc) {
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
            return true;
        default:
            return false;
        }
    }

    // Maps SQLite codes to the platform's error numbers; any unmapped code keeps SQLite's code and
    // message.
    [[noreturn]] void Raise(int rc) const {
        const int primary = rc & 0xff;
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
            throw VbError(3027, "Cannot update. Database or object is read-only.");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw VbError(3260, "Couldn't update; currently locked.");
        case SQLITE_CANTOPEN: // the file exists: the file, its folder or its journal is not ours to write
        case SQLITE_PERM:
            throw VbError(kErrPermissionDenied);
        default:
            break;
        }
        // "no such table: T" becomes error 3078 naming T, taken from two characters after the
        // colon.
        if (msg.rfind("no such table", 0) == 0)
            throw VbError(3078,
                          "Cannot find the input table or query '" + msg.substr(msg.find(':') + 2) + "'.");
        throw VbError(rc, msg);
    }

    void Exec(const std::string& sql) const {
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) Fail(rc);
    }

    // Prepares once per SQL text, and a cached statement is reset and its bindings cleared so each
    // caller starts clean. A text with no statement prepares to null and raises 3129.
    sqlite3_stmt* Prep(const std::string& sql) {
        if (!db) throw NotSet();
        auto it = stmts.find(sql);
        if (it != stmts.end()) {
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
        if (rc != SQLITE_OK) Fail(rc);
        if (!st) throw VbError(3129, "Invalid SQL statement.");
        stmts.emplace(sql, st);
        return st;
    }

    // Steps a statement to its end (a write); the statement is reset for reuse.
    void Run(sqlite3_stmt* st) const {
        const int rc = sqlite3_step(st);
        // The reset comes before the check, so the statement can be reused even after a failed
        // step.
        sqlite3_reset(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(rc);
    }

    // After a failure that rolled the transaction back, the rest of the call is one
    // transaction again.
    void EnsureTransaction() const {
        // Autocommit means no transaction is open, as right after open or after a failure rolled
        // one back. Exclusive connections lock the file for the whole transaction.
        if (sqlite3_get_autocommit(db)) Exec(exclusive ? "BEGIN EXCLUSIVE" : "BEGIN");
    }

    // Cleared after each schema change so Columns reads the table again; recordsets that are
    // already open keep their own copy of the columns.
    void ForgetSchema() { columns.clear(); }

    void FinalizeAll() {
        for (auto& [sql, st] : stmts)
            sqlite3_finalize(st);
        stmts.clear();
    }

    // Finalizes the statements first. A lost transaction is rolled back and its error raised;
    // otherwise an open transaction is committed, and a failed commit is rolled back and raised as
    // its VbError. On every path db ends null, so a second Close does nothing.
    void Close() {
        if (!db) return;
        FinalizeAll();
        if (lost) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
            db = nullptr;
            throw *lost;
        }
        int rc = SQLITE_OK;
        if (!sqlite3_get_autocommit(db)) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // Fail serves here only to build the mapped error; it may also set lost, which no
            // longer matters once the connection closes.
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

    // The columns of a table; an empty list when there is no such table.
    const std::vector<Column>& Columns(const std::string& table) {
        // Folded to lower case, so Sensor and SENSOR share one cache entry.
        std::string key = table;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto it = columns.find(key);
        if (it != columns.end()) return it->second;
        std::vector<Column> cols;
        sqlite3_stmt* st = Prep("PRAGMA table_info(" + QuoteName(table) + ")");
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // table_info gives the name in column 1 and the declared type in column 2.
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const auto* decl = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            cols.push_back(ColumnOfDecl(name ? name : "", decl));
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) Fail(rc);
        return columns.emplace(key, std::move(cols)).first->second;
    }

    // The table's name as stored (names are matched without regard to case).
    std::string StoredTableName(const std::string& name) {
        // Returns the empty string when no table matches, which callers treat as not found.
        sqlite3_stmt* st =
            Prep("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        std::string found;
        if (sqlite3_step(st) == SQLITE_ROW) found = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_reset(st);
        return found;
    }
};

namespace {

// Opens or creates a file and leaves it inside a transaction. Checks run before SQLite sees the
// file so the common faults get specific errors. On create an existing file raises 3204 and a
// missing folder 3044. On open a missing path or a directory raises couldn't-find-file, an empty
// file is damaged, and missing rights raise permission denied.
std::shared_ptr<Connection> OpenConnection(const std::string& path, bool create, bool exclusive,
                                           bool readOnly, const std::string& password) {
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
        const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
        struct stat ds {};
        if (::stat(dir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode))
            throw VbError(3044, "'" + dir + "' isn't a valid path.");
        // A new encrypted file gets a random 16-byte salt, four bytes per random_device draw.
        if (keyed) {
            std::random_device rd;
            for (size_t i = 0; i < salt.size(); i += 4) {
                const uint32_t r = rd();
                for (size_t b = 0; b < 4; ++b)
                    salt[i + b] = static_cast<uint8_t>(r >> (8 * b));
            }
            key = &DerivedKey(password, salt);
        }
    } else {
        if (!exists || S_ISDIR(st.st_mode))
            throw VbError(kErrCouldntFindFile, "Couldn't find file '" + path + "'.");
        if (st.st_size == 0) throw DamagedFile(path);
        if (::access(path.c_str(), readOnly ? R_OK : R_OK | W_OK) != 0) throw VbError(kErrPermissionDenied);
        // An existing encrypted file keeps its salt in its first 16 bytes, so the key can be
        // derived, or taken from the cache, before SQLite opens it.
        if (keyed) {
            const std::string head = ReadFileBytes(path, kSaltSize);
            if (head.size() < kSaltSize) throw DamagedFile(path);
            std::memcpy(salt.data(), head.data(), kSaltSize);
            key = &DerivedKey(password, salt);
        }
    }

    auto c = std::make_shared<Connection>();
    c->path = path;
    c->readOnly = readOnly;
    c->exclusive = exclusive;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &c->db, flags, nullptr);
    // A failed open leaves db null before Fail runs, so Raise takes its message from
    // sqlite3_errstr and lost stays unset.
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(c->db);
        c->db = nullptr;
        c->Fail(rc);
    }
    // Extended codes are turned off so SQLite reports primary codes; Fail and Raise still mask the
    // low byte.
    sqlite3_extended_result_codes(c->db, 0);
    // Waits up to five seconds on a lock before BUSY surfaces as 3260.
    sqlite3_busy_timeout(c->db, 5000);
    // The key is set before anything reads the file; the salt is passed only on create.
    if (keyed) c->Exec(KeySpec(*key, create ? &salt : nullptr));
    RegisterFunctions(c->db);
    if (create) {
        // Written at once and outside the transaction: the file exists, whole, from here on.
        c->Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
        c->EnsureTransaction();
        return c;
    }
    // Reading sqlite_master is the first real read, so a wrong key or a damaged file fails here.
    c->EnsureTransaction();
    rc = sqlite3_exec(c->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const int primary = rc & 0xff;
        sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
        c->FinalizeAll();
        sqlite3_close_v2(c->db);
        c->db = nullptr;
        // Only a not-a-database or corrupt result needs a wrong password told apart from damage;
        // other codes raise as they are.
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
        // The file must be whole pages and at least page_count pages long. With 1024-byte pages
        // and 10 pages recorded, a 9216-byte file is reported damaged.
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

} // namespace

// Probes once per process by opening an in-memory database and asking for cipher_version, which
// only a build with encryption answers with a row; the result is cached in g_cipherState.
bool CipherAvailable() {
    if (g_pretendNoCipher) return false;
    if (g_cipherState < 0) {
        sqlite3* db = nullptr;
        g_cipherState = 0;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &st, nullptr) == SQLITE_OK && st &&
                sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
                g_cipherState = 1;
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
    }
    return g_cipherState == 1;
}

namespace dao_testing {
// These test hooks force the no-cipher path, observe writes, and count or reset key derivations.
void PretendNoCipher(bool on) {
    g_pretendNoCipher = on;
}
void SetAfterUpdateHook(std::function<void()> hook) {
    g_afterUpdate = std::move(hook);
}
int64_t KeyDerivations() {
    return g_derivations;
}
void ClearKeyCache() {
    g_keys.clear();
}
} // namespace dao_testing

// ---------------------------------------------------------------------------------------
// Workspace, Database

DBEngineObject& DBEngine() {
    // One engine per process, built on first use.
    static DBEngineObject engine;
    return engine;
}

Workspace& DBEngineObject::Workspaces(int32_t index) {
    // Only the default workspace, index 0, exists.
    if (index != 0) throw ItemNotFound();
    return default_;
}

Database Workspace::OpenDatabase(const std::string& path, bool exclusive, bool readOnly,
                                 const std::string& connect) const {
    // The password comes from the pwd= part of the connect string.
    return Database(OpenConnection(path, false, exclusive, readOnly, PasswordOf(connect)));
}

Database Workspace::CreateDatabase(const std::string& path, const std::string& locale, int32_t) const {
    // The locale string is also searched for pwd=, so appending one to it creates an encrypted
    // file; the last argument is ignored.
    return Database(OpenConnection(path, true, false, false, PasswordOf(locale)));
}

Connection& Database::C() const {
    // A closed Database has a null c_, and a connection closed elsewhere has a null db; both raise
    // 91.
    if (!c_ || !c_->db) throw NotSet();
    return *c_;
}

const std::string& Database::Name() const {
    return C().path;
}

void Database::Close() {
    // c_ is moved out before closing, so the Database is unset even when Close raises a lost or
    // commit error.
    if (!c_) throw NotSet();
    auto c = std::move(c_);
    c->Close();
}

// ---------------------------------------------------------------------------------------
// Table definitions

struct TableDefState {
    // Holds the name as given before append; a definition obtained from TableDefs holds the stored
    // name.
    std::string name;
    std::vector<FieldDef> fields;     // before the table is appended
    std::shared_ptr<Connection> conn; // set once the table is in a file
};

namespace {
// Before append, the pending list is copied. After append, the columns come from the connection's
// cache, which schema changes made through this connection refresh.
std::vector<FieldDef> FieldsOf(TableDefState& s) {
    if (!s.conn) return s.fields;
    if (!s.conn->db) throw NotSet();
    std::vector<FieldDef> out;
    for (const Column& c : s.conn->Columns(s.name))
        out.emplace_back(c.name, c.type);
    return out;
}
} // namespace

const std::string& TableDef::Name() const {
    if (!s_) throw NotSet();
    return s_->name;
}

TableFields TableDef::Fields() const {
    if (!s_) throw NotSet();
    return TableFields(s_);
}

int32_t TableFields::Count() const {
    // Each call lists the fields afresh, so a loop over Count and the index reads them on every
    // step.
    return static_cast<int32_t>(FieldsOf(*s_).size());
}

FieldDef TableFields::operator[](int32_t index) const {
    const auto fields = FieldsOf(*s_);
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) throw ItemNotFound();
    return fields[static_cast<size_t>(index)];
}

FieldDef TableFields::operator[](const std::string& name) const {
    for (const FieldDef& f : FieldsOf(*s_))
        if (SameName(f.Name(), name)) return f;
    throw ItemNotFound();
}

void TableFields::Append(const FieldDef& field) {
    // Called only to validate: an unknown type raises 3259 before the duplicate check or any
    // change.
    DeclaredType(field.Type());
    for (const FieldDef& f : FieldsOf(*s_))
        if (SameName(f.Name(), field.Name())) throw VbError(3191, "Cannot define field more than once.");
    if (!s_->conn) {
        s_->fields.push_back(field);
        return;
    }
    Connection& c = *s_->conn;
    if (!c.db) throw NotSet();
    // Schema changes join the connection's transaction, so they commit or roll back with
    // everything else on Close.
    c.EnsureTransaction();
    c.Exec("ALTER TABLE " + QuoteName(s_->name) + " ADD COLUMN " + QuoteName(field.Name()) + " " +
           DeclaredType(field.Type()));
    c.ForgetSchema();
    ++c.writes;
}

std::vector<std::string> TableDefs::Names() const {
    if (!c_ || !c_->db) throw NotSet();
    // The escaped underscore keeps LIKE from treating it as a wildcard, so only names starting
    // with sqlite_ are hidden. Rowid order gives the order of entries in the schema table.
    sqlite3_stmt* st = c_->Prep(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY rowid");
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) c_->Fail(rc);
    return names;
}

int32_t TableDefs::Count() const {
    return static_cast<int32_t>(Names().size());
}

TableDef TableDefs::operator[](int32_t index) const {
    const auto names = Names();
    if (index < 0 || static_cast<size_t>(index) >= names.size()) throw ItemNotFound();
    // A TableDef obtained here has no pending fields and carries a connection, so its Fields read
    // the file.
    return TableDef(
        std::make_shared<TableDefState>(TableDefState{names[static_cast<size_t>(index)], {}, c_}));
}

TableDef TableDefs::operator[](const std::string& name) const {
    for (const std::string& n : Names())
        if (SameName(n, name)) return TableDef(std::make_shared<TableDefState>(TableDefState{n, {}, c_}));
    throw ItemNotFound();
}

// Checks run before any SQL: an already appended definition raises 3012, a name clash in any case
// 3010, and a definition without fields 3264.
void TableDefs::Append(const TableDef& def) {
    if (!c_ || !c_->db) throw NotSet();
    if (!def.s_) throw NotSet();
    TableDefState& s = *def.s_;
    if (s.conn) throw VbError(3012, "Object '" + s.name + "' already exists.");
    for (const std::string& n : Names())
        if (SameName(n, s.name)) throw VbError(3010, "Table '" + s.name + "' already exists.");
    if (s.fields.empty()) throw VbError(3264, "No field defined--cannot append TableDef or Index.");
    std::string sql = "CREATE TABLE " + QuoteName(s.name) + " (";
    for (size_t i = 0; i < s.fields.size(); ++i) {
        if (i) sql += ", ";
        sql += QuoteName(s.fields[i].Name()) + " " + DeclaredType(s.fields[i].Type());
    }
    sql += ")";
    c_->EnsureTransaction();
    c_->Exec(sql);
    c_->ForgetSchema();
    ++c_->writes;
    // From here the definition is bound to the file, and its fields are read from the table.
    s.conn = c_;
    s.fields.clear();
}

velmora::TableDefs Database::TableDefs() const {
    // Called only for its check, so a closed Database raises 91.
    C();
    return velmora::TableDefs(c_);
}

TableDef Database::CreateTableDef(const std::string& name) const {
    C();
    return TableDef(std::make_shared<TableDefState>(TableDefState{name, {}, nullptr}));
}

// ---------------------------------------------------------------------------------------
// Recordsets

struct RecordsetState {
    // Table mode is opened by table name and walks rowids live. Keyset mode is a plain select on
    // one table, with rowids fixed at open and rows read by rowid. Snapshot mode copies all rows
    // at open and is never written.
    enum class Mode { Table, Keyset, Snapshot };
    enum class Edit { None, Edit, Add };

    std::shared_ptr<Connection> conn;
    Mode mode = Mode::Snapshot;
    // Snapshots stay false. Table and Keyset modes are writable unless the connection is
    // read-only, and a table opened as a snapshot is not writable.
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
    // Keyset rowids in display order; records added through this recordset are appended.
    std::vector<int64_t> keys;
    // Holds 1 for each key whose row was deleted here or found missing on load; RecordCount counts
    // the zeros.
    std::vector<char> gone;
    // Snapshot rows, copied at open.
    std::vector<std::vector<Variant>> rows;
    // The values of the current record.
    std::vector<Variant> current;

    // Values of keyset rows read together with their keys; a row's values are used once,
    // when it first becomes current, and only while nothing else wrote through the connection.
    std::vector<std::vector<Variant>> prefetched;
    // The connection's write count at the time prefetched was last known to be good.
    uint64_t seenWrites = 0;

    Edit edit = Edit::None;
    // The edit buffer: a copy of current for Edit, or Nulls for AddNew; touched marks the fields
    // assigned since.
    std::vector<Variant> buffer;
    std::vector<char> touched;
    // Where IndexOf starts looking next.
    size_t hint = 0;
    std::map<std::string, sqlite3_stmt*> own; // this recordset's statements

    // A statement of this recordset, prepared on first use (owned by the connection).
    template <class MakeSql> sqlite3_stmt* Own(const std::string& key, MakeSql&& makeSql) {
        // The key names the statement's purpose, so a recordset reuses its statements without
        // building SQL again.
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
        // If seenWrites and writes are both 4 before the write, nothing else wrote, so both become
        // 5 and the prefetched rows stay usable. If another recordset had written first, the
        // prefetched rows are dropped.
        Connection& c = C();
        const bool onlyMine = seenWrites == c.writes;
        ++c.writes;
        if (onlyMine)
            seenWrites = c.writes;
        else
            prefetched.clear();
    }

    Connection& C() {
        if (!conn || !conn->db) throw VbError(3420, "Object invalid or no longer set.");
        return *conn;
    }

    // Starts looking at the field after the last one found, so reading fields in column order
    // costs one comparison each. An exact-case match is tried around the whole list before a
    // case-insensitive pass. With columns A, B and C, finding B sets hint to 2, so C is tried
    // first next.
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
        // which is both the statement key and the choice: "next" binds the current rowid, while
        // "first" and "last" take the lowest and highest rowid.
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
        if (std::strcmp(which, "next") == 0) sqlite3_bind_int64(st, 1, after);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            rowid = sqlite3_column_int64(st, 0);
            current.resize(cols.size());
            for (size_t i = 0; i < cols.size(); ++i)
                current[i] = ReadColumn(st, static_cast<int>(i + 1), cols[i]);
        }
        sqlite3_reset(st);
        // A table with no further row gives DONE, which is a normal end rather than an error.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) c.Fail(rc);
        return rc == SQLITE_ROW;
    }

    // Keyset mode: reads the row of key `pos`; false when it is no longer there.
    bool LoadKey() {
        Connection& c = C();
        rowid = keys[pos];
        // Prefetched values are taken once, and only while no write has happened since; otherwise
        // all of them are dropped and the row is read again.
        if (pos < prefetched.size() && !prefetched[pos].empty()) {
            if (seenWrites == c.writes) {
                current = std::move(prefetched[pos]);
                prefetched[pos].clear();
                return true;
            }
            prefetched.clear();
        }
        // This query selects no rowid, so value i is result column i, unlike the table and keyset
        // reads, whose values start at column 1.
        sqlite3_stmt* st = Own(
            "key", [&] { return "SELECT " + colList + " FROM " + QuoteName(table) + " WHERE rowid = ?1"; });
        sqlite3_bind_int64(st, 1, keys[pos]);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            current.resize(cols.size());
            for (size_t i = 0; i < cols.size(); ++i)
                current[i] = ReadColumn(st, static_cast<int>(i), cols[i]);
        }
        sqlite3_reset(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) c.Fail(rc);
        // A missing row, deleted outside this recordset, returns false so that SeekFrom marks its
        // key gone.
        return rc == SQLITE_ROW;
    }

    // bof is left as it is; code that opens an empty set sets it there.
    void SetEof() {
        onRow = false;
        eof = true;
        deleted = false;
    }

    void Arrive() {
        onRow = true;
        eof = false;
        bof = false;
        deleted = false;
    }

    // Keyset and snapshot: move to index `from` or the first live key after it.
    void SeekFrom(size_t from, bool forward) {
        // Snapshot rows are never gone, so from is used directly. For keysets the search skips
        // gone keys and marks keys whose row has vanished. Going backward it stops after index 0,
        // because the unsigned index cannot go below zero.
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

    // Any pending edit is discarded before moving.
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

// Raises 91 when there is no state and 3420 when the connection has closed.
RecordsetState& Recordset::S() const {
    if (!s_) throw NotSet();
    s_->C();
    return *s_;
}

// Chooses the mode. A source that does not start with the word select opens a table by name. A
// select that the planner marks as keyset, on one existing table whose listed columns are all
// table columns, opens a keyset unless a snapshot was asked for. Anything else becomes a snapshot.
Recordset Database::OpenRecordset(const std::string& source, RecordsetType type) const {
    Connection& c = C();
    auto s = std::make_shared<RecordsetState>();
    s->conn = c_;
    size_t b = 0;
    while (b < source.size() && std::isspace(static_cast<unsigned char>(source[b])))
        ++b;
    // select must be a whole word: "SELECT*FROM T" counts, while a table named Selection does not.
    const bool isSelect =
        source.size() >= b + 6 && SameName(source.substr(b, 6), "select") &&
        (source.size() == b + 6 || !std::isalnum(static_cast<unsigned char>(source[b + 6])));

    auto columnList = [&] {
        s->colList.clear();
        for (size_t i = 0; i < s->cols.size(); ++i) {
            if (i) s->colList += ", ";
            s->colList += QuoteName(s->cols[i].name);
        }
    };

    if (!isSelect) {
        // The table name is matched in any case, and the stored spelling is kept for the SQL.
        const std::string stored = c.StoredTableName(source);
        if (stored.empty()) throw VbError(3078, "Cannot find the input table or query '" + source + "'.");
        s->mode = RecordsetState::Mode::Table;
        s->table = stored;
        s->cols = c.Columns(stored);
        s->updatable = type != dbOpenSnapshot && !c.readOnly;
        columnList();
        s->First();
        // An empty table leaves the recordset at both BOF and EOF.
        if (s->eof) s->bof = true;
        return Recordset(s);
    }
    // A table-type recordset cannot be opened on a query.
    if (type == dbOpenTable) throw VbError(3219, "Invalid operation.");

    sqlplan::Plan plan = sqlplan::PlanSelect(source);
    std::string stored;
    if (!plan.table.empty()) stored = c.StoredTableName(plan.table);
    // Skipped on read-only connections.
    if (plan.range && !stored.empty() && !c.readOnly) {
        // An index on the date column makes the range a search instead of a scan. Only a
        // help: a file that cannot take it is read as it is.
        const auto& cols = c.Columns(stored);
        const auto it = std::find_if(cols.begin(), cols.end(), [&](const Column& col) {
            return SameName(col.name, plan.range->column);
        });
        if (it != cols.end()) {
            const std::string index = stored + "_by_" + it->name;
            // Runs through sqlite3_exec instead of Exec, so a failure raises nothing; because a
            // failure may have rolled the transaction back, EnsureTransaction reopens it. The
            // index is named after its table and column, as in T_by_D.
            if (sqlite3_exec(c.db,
                             ("CREATE INDEX IF NOT EXISTS " + QuoteName(index) + " ON " + QuoteName(stored) +
                              " (" + QuoteName(it->name) + ")")
                                 .c_str(),
                             nullptr, nullptr, nullptr) != SQLITE_OK)
                c.EnsureTransaction();
        }
    }

    if (plan.keyset && !stored.empty() && type != dbOpenSnapshot) {
        const auto& tableCols = c.Columns(stored);
        std::vector<Column> cols;
        bool plain = true;
        if (plan.star) {
            cols = tableCols;
        } else {
            for (const std::string& name : plan.columns) {
                auto it = std::find_if(tableCols.begin(), tableCols.end(),
                                       [&](const Column& col) { return SameName(col.name, name); });
                // A listed name that is not a column of the table, such as an expression, makes
                // the select fall back to a snapshot.
                if (it == tableCols.end()) {
                    plain = false;
                    break;
                }
                cols.push_back(*it);
            }
        }
        if (plain) {
            s->mode = RecordsetState::Mode::Keyset;
            s->table = stored;
            s->cols = std::move(cols);
            s->updatable = !c.readOnly;
            columnList();
            // The keys, and the values of the first rows with them (one pass over the rows).
            constexpr size_t kPrefetchRows = 8192;
            // Only the first 8192 rows keep their values; later rows get an empty vector and are
            // read by rowid when they are reached.
            sqlite3_stmt* st = c.Prep("SELECT rowid, " + s->colList + " " + plan.fromSql);
            std::vector<std::pair<int64_t, std::vector<Variant>>> found;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                std::vector<Variant> values;
                if (found.size() < kPrefetchRows) {
                    values.resize(s->cols.size());
                    for (size_t i = 0; i < s->cols.size(); ++i)
                        values[i] = ReadColumn(st, static_cast<int>(i + 1), s->cols[i]);
                }
                found.emplace_back(sqlite3_column_int64(st, 0), std::move(values));
            }
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) c.Fail(rc);
            // Without an ORDER BY the rows come in the order they were added.
            if (!plan.ordered)
                std::stable_sort(found.begin(), found.end(),
                                 [](const auto& x, const auto& y) { return x.first < y.first; });
            // Keys and prefetched values stay index-aligned, so prefetched[pos] belongs to
            // keys[pos].
            s->keys.reserve(found.size());
            s->prefetched.reserve(found.size());
            for (auto& [key, values] : found) {
                s->keys.push_back(key);
                s->prefetched.push_back(std::move(values));
            }
            // Marks the prefetched values as good as of now.
            s->seenWrites = c.writes;
            s->gone.assign(s->keys.size(), 0);
            s->First();
            if (s->eof) s->bof = true;
            return Recordset(s);
        }
    }

    // A read-only snapshot of the query's rows.
    s->mode = RecordsetState::Mode::Snapshot;
    // Column types come from the declared type of each result column; an expression has none, so
    // its values keep SQLite's storage class.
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
    s->First();
    if (s->eof) s->bof = true;
    return Recordset(s);
}

bool Recordset::Eof() const {
    return S().eof;
}
bool Recordset::Bof() const {
    return S().bof;
}

// Table mode counts the rows in the file on each call. Keyset mode counts the keys not marked
// gone, including records added through it, and snapshot mode counts the copied rows.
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

// In table mode the next row is found from the current rowid, which still works after the current
// record was deleted.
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

// For a snapshot, seeking forward from the last index lands on it; for a keyset the search runs
// backward over gone keys. Unlike MoveNext, this also works from EOF, and it raises only when no
// record remains.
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

// Starts an add with every field Null and untouched; the current record stays current.
void Recordset::AddNew() {
    RecordsetState& s = S();
    if (!s.updatable) throw VbError(3027, "Cannot update. Database or object is read-only.");
    s.edit = RecordsetState::Edit::Add;
    s.buffer.assign(s.cols.size(), Variant());
    s.touched.assign(s.cols.size(), 0);
}

void Recordset::Edit() {
    RecordsetState& s = S();
    if (!s.updatable) throw VbError(3027, "Cannot update. Database or object is read-only.");
    if (!s.onRow) throw NoCurrentRecord();
    if (s.deleted) throw VbError(3167, "Record is deleted.");
    s.edit = RecordsetState::Edit::Edit;
    // The buffer starts as a copy so that Update can find the changed fields by comparing.
    s.buffer = s.current;
    s.touched.assign(s.cols.size(), 0);
}

void Recordset::Update() {
    RecordsetState& s = S();
    Connection& c = s.C();
    if (s.edit == RecordsetState::Edit::None)
        throw VbError(3020, "Update or CancelUpdate without AddNew or Edit.");
    // Reopens the transaction if an earlier failure rolled it back.
    c.EnsureTransaction();
    if (s.edit == RecordsetState::Edit::Add) {
        std::string names, marks;
        std::vector<size_t> which;
        for (size_t i = 0; i < s.cols.size(); ++i) {
            // Untouched fields are left out of the INSERT, so the table's defaults fill them; when
            // none is touched, DEFAULT VALUES is used.
            if (!s.touched[i]) continue;
            if (!which.empty()) {
                names += ", ";
                marks += ", ";
            }
            names += QuoteName(s.cols[i].name);
            marks += "?";
            which.push_back(i);
        }
        // The statement is cached by the pattern of touched fields, so adds that set the same
        // fields reuse one INSERT.
        sqlite3_stmt* st = s.Own("insert " + std::string(s.touched.begin(), s.touched.end()), [&] {
            return which.empty()
                       ? "INSERT INTO " + QuoteName(s.table) + " DEFAULT VALUES"
                       : "INSERT INTO " + QuoteName(s.table) + " (" + names + ") VALUES (" + marks + ")";
        });
        for (size_t k = 0; k < which.size(); ++k)
            Bind(st, static_cast<int>(k + 1), s.buffer[which[k]]);
        c.Run(st);
        // Wrote runs only after a successful step; a failing Run raises first and leaves the edit
        // in place.
        s.Wrote();
        // A dynaset shows the added record at its end; the current record stays current.
        if (s.mode == RecordsetState::Mode::Keyset) {
            s.keys.push_back(sqlite3_last_insert_rowid(c.db));
            s.gone.push_back(0);
        }
    } else {
        if (!s.onRow || s.deleted) throw NoCurrentRecord();
        // Only the fields whose value changed are written.
        std::string mask(s.cols.size(), '0');
        // Compares each buffered value with the current one using SameAs, so a field assigned its
        // old value is not written.
        std::vector<size_t> which;
        for (size_t i = 0; i < s.cols.size(); ++i) {
            if (s.buffer[i].SameAs(s.current[i])) continue;
            mask[i] = '1';
            which.push_back(i);
        }
        // When nothing changed, nothing is written and the write count stays the same, so the
        // prefetched rows survive.
        if (!which.empty()) {
            // Cached by the change mask: "010" updates only the second field. The rowid is bound
            // after the changed values.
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
        }
    }
    // Both branches end the edit and call the after-update hook, even for an Edit that changed
    // nothing.
    s.CancelEdit();
    s.AfterWrite();
}

void Recordset::CancelUpdate() {
    RecordsetState& s = S();
    if (s.edit == RecordsetState::Edit::None)
        throw VbError(3020, "Update or CancelUpdate without AddNew or Edit.");
    s.CancelEdit();
}

// The row is removed at once, and the recordset stays on it, marked deleted, until it moves.
void Recordset::Delete() {
    RecordsetState& s = S();
    Connection& c = s.C();
    if (!s.updatable) throw VbError(3027, "Cannot update. Database or object is read-only.");
    if (!s.onRow) throw NoCurrentRecord();
    if (s.deleted) throw VbError(3167, "Record is deleted.");
    s.CancelEdit();
    c.EnsureTransaction();
    sqlite3_stmt* st =
        s.Own("delete", [&] { return "DELETE FROM " + QuoteName(s.table) + " WHERE rowid = ?1"; });
    sqlite3_bind_int64(st, 1, s.rowid);
    c.Run(st);
    s.Wrote();
    s.deleted = true;
    // A keyset also marks the key gone, so later moves and RecordCount skip it.
    if (s.mode == RecordsetState::Mode::Keyset) s.gone[s.pos] = 1;
}

// Drops only this handle's reference; Field objects that share the state keep it alive.
void Recordset::Close() {
    if (!s_) throw NotSet();
    s_.reset();
}

// ---------------------------------------------------------------------------------------
// Field

Variant Field::Value() const {
    RecordsetState& s = *s_;
    s.C();
    // During AddNew or Edit the buffer answers, even when there is no current record.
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
    // Converted on assignment, so an overflow or type mismatch raises here rather than at Update.
    s.buffer[index_] = ToColumn(value, s.cols[index_]);
    s.touched[index_] = 1;
    return *this;
}

// Name and Type read the recordset's columns without checking the connection.
const std::string& Field::Name() const {
    return s_->cols[index_].name;
}
DataType Field::Type() const {
    return s_->cols[index_].type;
}

} // namespace velmora
