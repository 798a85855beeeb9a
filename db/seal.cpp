/*
 * Seals the store file's contents with a chain of SHA-256 links so that later changes to stored
 * rows can be found. Records, minute rows, replaced minute rows and audit rows are turned into a
 * tagged byte form and digested. Each seal row holds those digests, their row counts and the link
 * of the seal before it. MinuteSeal is used in order: Begin before a minute's store writes its
 * rows, Wrote after each record is added, and Finish to write the seal. SealAuditRows seals audit
 * rows on their own, and SealOfOccurrence reads back the seal that covers an occurrence's records.
 */
#include "db/seal.h"

#include <openssl/evp.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "db/dao/sql_plan.h"
#include "db/seal_sql.h"
#include "db/seal_testing.h"
#include "runtime/oledate.h"
#include "db/store_file.h"
#include "db/store_record.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

namespace velmora {

// ---------------------------------------------------------------------------------------
// The canonical form

namespace seal_form {

namespace {
// Little-endian on every machine the program runs on; the check reads tens of millions of
// rows, so the bytes are copied as they lie.
static_assert(std::endian::native == std::endian::little, "the canonical form is written little-endian");
// Appends the 8 bytes of v as memory holds them, which the static_assert above fixes as
// little-endian, so every machine writes the same bytes.
void PutU64(std::string& out, uint64_t v) {
    char b[8];
    std::memcpy(b, &v, 8);
    out.append(b, 8);
}
void PutU32(std::string& out, uint32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}
// A 4-byte length goes before the bytes, so two values placed side by side cannot be read as one,
// and one value cannot be read as two.
void PutText(std::string& out, const void* p, size_t n) {
    PutU32(out, static_cast<uint32_t>(n));
    out.append(static_cast<const char*>(p), n);
}
} // namespace

// Lists the store columns as "[A], [B], ..." in StoreFields order and builds the list once.
// OccurrenceDigest selects in this order, which is the same order Wrote appends bound values in.
const std::string& RecordColumns() {
    static const std::string cols = [] {
        std::string s;
        for (const StoreField& f : StoreFields())
            s += (s.empty() ? "[" : ", [") + std::string(f.column) + "]";
        return s;
    }();
    return cols;
}

// Each column becomes a tag byte (0 null, 1 integer, 2 real, 3 text, 4 blob) and then its payload.
// Integers and reals take 8 bytes, and text and blobs take a length prefix. A given row always
// gives the same bytes, whatever type the column was declared with.
void AppendColumns(std::string& out, sqlite3_stmt* st, int from, int count) {
    for (int i = from; i < from + count; ++i) {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            out += '\0';
            break;
        case SQLITE_INTEGER:
            out += '\1';
            PutU64(out, static_cast<uint64_t>(sqlite3_column_int64(st, i)));
            break;
        case SQLITE_FLOAT: {
            out += '\2';
            const double d = sqlite3_column_double(st, i);
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            PutU64(out, bits);
            break;
        }
        case SQLITE_TEXT:
            out += '\3';
            PutText(out, sqlite3_column_text(st, i), static_cast<size_t>(sqlite3_column_bytes(st, i)));
            break;
        // A zero-length blob can come back as a null pointer, so "" gives the append a valid
        // address for its 0 bytes.
        default: {
            out += '\4';
            const void* p = sqlite3_column_blob(st, i);
            PutText(out, p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
            break;
        }
        }
    }
}

// Writes a value that is about to be bound in the same tagged form AppendColumns gives the column
// once it is stored. A digest taken at write time can then equal one taken from the rows read
// back. Integer and Long both become tag 1, and Single, Double and Date all become an 8-byte
// double under tag 2.
void AppendValue(std::string& out, const Variant& v) {
    // A tag and 8 bytes in one append: the store digests some 80,000 values a minute.
    const auto put = [&](char tag, uint64_t bits) {
        char b[9];
        b[0] = tag;
        std::memcpy(b + 1, &bits, 8);
        out.append(b, 9);
    };
    switch (v.kind()) {
    case Variant::Kind::Null:
        out += '\0';
        return;
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
        put('\1', static_cast<uint64_t>(static_cast<int64_t>(v.Number())));
        return;
    case Variant::Kind::Single:
    case Variant::Kind::Double:
    case Variant::Kind::Date: {
        const double d = v.Number();
        if (std::isnan(d)) { // the library stores a NaN bound to it as Null
            out += '\0';
            return;
        }
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        put('\2', bits);
        return;
    }
    case Variant::Kind::Text:
        out += '\3';
        PutText(out, v.Text().data(), v.Text().size());
        return;
    }
}

// One minute row is always 45 bytes: five tag-and-8-byte values in the column order
// Minute_Replaced declares. The float average is widened to double, as a real column returns it.
// The bytes equal AppendColumns' output for the stored row when each column keeps what was bound.
void AppendMinuteRow(std::string& out, const MinuteHistoryRow& r) {
    const double avg = static_cast<double>(r.average);
    uint64_t bits;
    std::memcpy(&bits, &avg, 8);
    char b[5 * 9];
    const auto put = [&](int k, char tag, uint64_t v) {
        b[9 * k] = tag;
        std::memcpy(b + 9 * k + 1, &v, 8);
    };
    put(0, '\1', static_cast<uint64_t>(r.minute));
    put(1, '\1', static_cast<uint64_t>(static_cast<int64_t>(r.sensor)));
    put(2, '\1', static_cast<uint64_t>(static_cast<int64_t>(r.utcOffset)));
    put(3, '\2', bits);
    put(4, '\1', static_cast<uint64_t>(static_cast<int64_t>(r.samples)));
    out.append(b, sizeof b);
}

// A context that cannot be made or set to SHA-256 is reported as out of memory, so the constructor
// never returns a Hasher that cannot digest.
Hasher::Hasher() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr) != 1)
        throw VbError(kErrOutOfMemory);
}
Hasher::~Hasher() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
}
void Hasher::Add(const void* data, size_t size) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, size);
}
// Writes the digest into a zeroed link and ends the context; the Hasher is not used after Finish.
SealLink Hasher::Finish() {
    SealLink out{};
    unsigned size = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), out.data(), &size);
    return out;
}

// A one-shot SHA-256 that gives the same result as a Hasher fed the same bytes in pieces. The
// records paths in Finish rely on this to agree with each other.
SealLink Digest(const std::string& bytes) {
    SealLink out{};
    unsigned size = 0;
    EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_sha256(), nullptr);
    return out;
}

// The link covers the marker, the previous link, the seal's number and time, where its chain came
// from, each part's rows and digest, and the unsealed counts. Because the previous link is in it,
// a change to any earlier seal changes every later link.
SealLink LinkOf(const Header& h) {
    std::string b = "VLSEAL1";
    b.append(reinterpret_cast<const char*>(h.prevLink.data()), h.prevLink.size());
    PutU64(b, static_cast<uint64_t>(h.no));
    PutU64(b, static_cast<uint64_t>(h.utc));
    PutText(b, h.prevFile.data(), h.prevFile.size());
    PutU64(b, static_cast<uint64_t>(h.prevNo));
    for (const Part* p : {&h.minutes, &h.replaced, &h.records, &h.audit}) {
        PutU64(b, static_cast<uint64_t>(p->rows));
        b.append(reinterpret_cast<const char*>(p->digest.data()), p->digest.size());
    }
    PutU64(b, static_cast<uint64_t>(h.unsealedMinutes));
    PutU64(b, static_cast<uint64_t>(h.unsealedRecords));
    return Digest(b);
}

} // namespace seal_form

// ---------------------------------------------------------------------------------------
// Raw reads

namespace seal_sql {

// The low byte is the primary SQLite result code, so extended codes such as an I/O read error map
// like their primary code. Codes without a mapping keep SQLite's own message.
VbError ErrorOf(sqlite3* db, int rc) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return VbError(kErrUnrecognizedFormat, "Unrecognized database format.");
    case SQLITE_FULL:
        return VbError(kErrDiskFull);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return VbError(3260, "Couldn't update; currently locked.");
    case SQLITE_IOERR:
        return VbError(kErrDeviceIO);
    case SQLITE_NOMEM:
        return VbError(kErrOutOfMemory);
    case SQLITE_READONLY:
        return VbError(3027, "Cannot update. Database or object is read-only.");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return VbError(kErrPermissionDenied);
    default:
        return VbError(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
}

// A failed prepare leaves no statement behind, and the throw means a Stmt always holds a prepared
// statement.
Stmt::Stmt(sqlite3* db, const std::string& sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st_);
        st_ = nullptr;
        throw ErrorOf(db, rc);
    }
}
Stmt::~Stmt() {
    sqlite3_finalize(st_);
}
// Gives true for a row and false at the end, and throws for anything else. A loop over Next
// therefore stops either at the last row or with the error.
bool Stmt::Next() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw ErrorOf(db_, rc);
}
void Stmt::Bind(int i, int64_t v) {
    sqlite3_bind_int64(st_, i, v);
}

void Exec(sqlite3* db, const std::string& sql) {
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw ErrorOf(db, rc);
}

// Matches the table name without regard to case.
bool HasTable(sqlite3* db, const char* table) {
    Stmt q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    sqlite3_bind_text(q.get(), 1, table, -1, SQLITE_STATIC);
    return q.Next();
}

// Column 1 of table_info's result is the column name, compared without regard to case.
bool HasColumn(sqlite3* db, const char* table, const char* column) {
    Stmt q(db, std::string("PRAGMA table_info(\"") + table + "\")");
    while (q.Next()) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
        if (name && sqlite3_stricmp(name, column) == 0) return true;
    }
    return false;
}

// The first column of the first row; a query that returns no row counts as 0.
int64_t Count(sqlite3* db, const std::string& sql) {
    Stmt q(db, sql);
    return q.Next() ? sqlite3_column_int64(q.get(), 0) : 0;
}

// A blob of any size other than a link's (null, damaged or truncated) gives a link of zeros rather
// than partial bytes.
SealLink LinkAt(sqlite3_stmt* st, int i) {
    SealLink link{};
    if (sqlite3_column_bytes(st, i) == static_cast<int>(link.size()))
        std::memcpy(link.data(), sqlite3_column_blob(st, i), link.size());
    return link;
}

// The chain's columns in the order HeaderAt reads them by index, 0 to 15. A change here needs the
// same change there.
const char* const kChainColumns =
    "Seal_No, Utc, Prev_File, Prev_Seal_No, Prev_Link, Minute_Rows, Minutes_Digest, Replaced_Rows, "
    "Replaced_Digest, Record_Rows, Records_Digest, Audit_Rows, Audit_Digest, Unsealed_Minute_Rows, "
    "Unsealed_Record_Rows, Link";

// Fills `link` with the stored Link, so the caller can compare it with LinkOf of the returned
// header.
seal_form::Header HeaderAt(sqlite3_stmt* st, SealLink& link) {
    seal_form::Header h;
    h.no = sqlite3_column_int64(st, 0);
    h.utc = sqlite3_column_int64(st, 1);
    const auto* pf = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    h.prevFile = pf ? pf : "";
    h.prevNo = sqlite3_column_int64(st, 3);
    h.prevLink = LinkAt(st, 4);
    h.minutes = {sqlite3_column_int64(st, 5), LinkAt(st, 6)};
    h.replaced = {sqlite3_column_int64(st, 7), LinkAt(st, 8)};
    h.records = {sqlite3_column_int64(st, 9), LinkAt(st, 10)};
    h.audit = {sqlite3_column_int64(st, 11), LinkAt(st, 12)};
    h.unsealedMinutes = sqlite3_column_int64(st, 13);
    h.unsealedRecords = sqlite3_column_int64(st, 14);
    link = LinkAt(st, 15);
    return h;
}

// The seal with the highest number. A file without a seal table, or with an empty one, gives
// number 0, which NewHeader reads as the start of the file's chain.
SealRef LastSeal(sqlite3* db) {
    SealRef last;
    if (!HasTable(db, kSealTable)) return last;
    Stmt q(db, std::string("SELECT Seal_No, Link FROM ") + kSealTable + " ORDER BY Seal_No DESC LIMIT 1");
    if (q.Next()) {
        last.no = sqlite3_column_int64(q.get(), 0);
        last.link = LinkAt(q.get(), 1);
    }
    return last;
}

// Selects an occurrence by its shift and its start down to the minute, as SealOfOccurrence states
// it. `first`, when given, is tested before the date functions.
std::string OccurrenceWhere(int16_t shift, double startTime, const std::string& first) {
    const DateParts d = SplitDate(startTime);
    const std::string cond = "(Year(Start_Time) = " + std::to_string(d.year) + " AND Month(Start_Time) = " +
                             std::to_string(d.month) + " AND Day(Start_Time) = " + std::to_string(d.day) +
                             " AND Hour(Start_Time) = " + std::to_string(d.hour) + " AND Minute(Start_Time) = " +
                             std::to_string(d.minute) + " AND Shift_No = " + std::to_string(shift) + ")";
    // The range of Start_Time those conditions allow, in front, so that the index finds
    // the occurrence instead of a scan of the month's records calling the date functions.
    const sqlplan::Plan plan = sqlplan::PlanSelect(std::string("SELECT * FROM ") + kStoreTable + " WHERE " + cond);
    const std::string more = first.empty() ? "" : "(" + first + ") AND ";
    // When the planner finds no Start_Time range, the plain conditions still select the same
    // records, only without the index.
    if (!plan.range) return " WHERE " + more + cond;
    return " WHERE (Start_Time >= " + RealText(plan.range->lo) + " AND Start_Time < " + RealText(plan.range->hi) +
           ") AND " + more + cond;
}

// Uses 17 significant digits so the double reads back exactly. A whole number gets ".0", so SQL
// reads it as a real: 38000 gives "38000.0" while 38000.5 stays as it is. Exponent, "inf" and
// "nan" texts already contain 'e' or 'n', so they get nothing added.
std::string RealText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    std::string out = text;
    if (out.find_first_of(".en") == std::string::npos) out += ".0";
    return out;
}

// Only the row bytes are hashed, not the sensor numbers. The result equals Digest of the rows'
// bytes joined in the given order.
SealLink RecordsDigest(const std::vector<std::pair<int64_t, std::string>>& rows) {
    seal_form::Hasher h;
    for (const auto& r : rows)
        h.Add(r.second);
    return h.Finish();
}

} // namespace seal_sql

using namespace seal_sql;
using namespace seal_form;

// ---------------------------------------------------------------------------------------
// Texts

std::string SealLinkText(const SealLink& link) {
    // Shows the link's first 8 bytes as four hex pairs of bytes: bytes 1a 2b 3c 4d 5e 6f 70 81
    // give "1a2b-3c4d-5e6f-7081".
    std::string out;
    char b[3];
    for (size_t i = 0; i < 8; ++i) {
        if (i > 0 && i % 2 == 0) out += '-';
        std::snprintf(b, sizeof b, "%02x", link[i]);
        out += b;
    }
    return out;
}

std::string SealText(const SealRef& seal) {
    return std::to_string(seal.no) + " " + SealLinkText(seal.link);
}

// Dashes and spaces are dropped and case is ignored, so the shown text, typed in any case, matches
// its link.
bool SealLinkMatches(const std::string& typed, const SealLink& link) {
    std::string hex;
    for (char c : typed) {
        if (c == '-' || c == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Between 8 and 32 whole bytes must be typed, and they are compared as a prefix of the link.
    // The 16 hex digits SealLinkText shows are therefore enough.
    if (hex.size() < 16 || hex.size() > 64 || hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", link[i]);
        if (hex.compare(2 * i, 2, b) != 0) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Writing seals

namespace {

// The link as an SQL blob literal, for the INSERT texts built below.
std::string Hex(const SealLink& link) {
    return sqlplan::BlobLiteral(link.data(), link.size());
}

// Text as an SQL literal, with its quotes escaped by AppendTextLiteral.
std::string Quoted(const std::string& text) {
    std::string out;
    sqlplan::AppendTextLiteral(out, text);
    return out;
}

} // namespace

// The three seal tables are created together, and only when the main seal table is missing. The
// Seal_No column is added to each data table that exists and lacks it.
void EnsureSealTables(Database& db) {
    sqlite3* raw = RawHandle(db);
    if (!HasTable(raw, kSealTable)) {
        db.Execute(std::string("CREATE TABLE ") + kSealTable +
                   " (Seal_No INTEGER PRIMARY KEY, Utc INTEGER, Prev_File TEXT, Prev_Seal_No INTEGER, "
                   "Prev_Link BLOB, Minute_Rows INTEGER, Minutes_Digest BLOB, Replaced_Rows INTEGER, "
                   "Replaced_Digest BLOB, Record_Rows INTEGER, Records_Digest BLOB, Audit_Rows INTEGER, "
                   "Audit_Digest BLOB, Unsealed_Minute_Rows INTEGER, Unsealed_Record_Rows INTEGER, Link BLOB)");
        db.Execute(std::string("CREATE TABLE IF NOT EXISTS ") + kSealRecordsTable +
                   " (Seal_No INTEGER, Shift_No SMALLINT, Start_Time DATE_BLOB, Record_Rows INTEGER, "
                   "Digest BLOB, PRIMARY KEY (Seal_No, Shift_No)) WITHOUT ROWID");
        db.Execute(std::string("CREATE TABLE IF NOT EXISTS ") + kMinuteReplacedTable +
                   " (Seal_No INTEGER, Old_Seal_No INTEGER, Minute_Utc INTEGER, Sensor_No SMALLINT, "
                   "Utc_Offset SMALLINT, Minute_Avg SINGLE_BLOB, Samples SMALLINT)");
    }
    // A data table created after this runs gets no column here; the next call adds it.
    for (const char* table : {kStoreTable, kMinuteTable, kAuditTable})
        if (HasTable(raw, table) && !HasColumn(raw, table, kSealColumn))
            db.Execute(std::string("ALTER TABLE ") + table + " ADD COLUMN " + kSealColumn + " INTEGER");
}

namespace {

// "Vl2026_03.mdb" -> "Vl2026_02.mdb"; "" for a name of another shape.
std::string PreviousMonthName(const std::string& name) {
    int y = 0, m = 0;
    char tail[8] = {};
    if (name.size() != 13 || std::sscanf(name.c_str(), "Vl%4d_%2d%4s", &y, &m, tail) != 3 ||
        std::string(tail) != ".mdb" || m < 1 || m > 12)
        return "";
    // January steps back to December of the year before: "Vl2026_01.mdb" gives "Vl2025_12.mdb".
    if (--m == 0) {
        m = 12;
        --y;
    }
    char out[40];
    std::snprintf(out, sizeof out, "Vl%04d_%02d.mdb", y, m);
    return out;
}

// The last seal of another store file, read-only; none when it has none or cannot be read.
SealRef LastSealOf(const std::string& path) {
    // Any failure (missing file, wrong password, damage) gives a seal of 0, which ChainStart
    // treats as a file with no seal.
    try {
        Database other = DBEngine().Workspaces(0).OpenDatabase(path, false, true, kStoreConnect);
        const SealRef last = LastSeal(RawHandle(other));
        other.Close();
        return last;
    } catch (...) {
        return {};
    }
}

// Where a file's chain starts: the newest link that can be read of the file it follows. A
// new file made where a damaged one was set aside follows that one when its seals can
// still be read (the newest set aside first), else, like every new month, the previous
// month's file; when neither has a seal the chain starts here (zeros).
void ChainStart(const Database& db, Header& h) {
    namespace fs = std::filesystem;
    const fs::path path(db.Name());
    const std::string name = path.filename().string();
    std::vector<std::string> candidates;
    std::error_code ec;
    // A directory error ends the scan, and only the previous month is then tried. Journal files of
    // set-aside copies are left out.
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string other = it->path().filename().string();
        if (other.rfind(name + ".damaged-", 0) == 0 && other.find("-journal") == std::string::npos)
            candidates.push_back(other);
    }
    // Sorts in descending name order, so among names with the same prefix the larger suffix is
    // tried first.
    std::sort(candidates.rbegin(), candidates.rend());
    // The previous month is tried last, after every set-aside copy, and the first candidate with a
    // seal wins.
    if (const std::string prev = PreviousMonthName(name); !prev.empty()) candidates.push_back(prev);
    for (const std::string& c : candidates) {
        const SealRef last = LastSealOf((path.parent_path() / c).string());
        if (last.no > 0) {
            h.prevFile = c;
            h.prevNo = last.no;
            h.prevLink = last.link;
            return;
        }
    }
}

// Numbers the new seal after the file's last one, or starts the file's chain.
Header NewHeader(Database& db) {
    // The number follows the file's last seal, so a seal written between Begin and Finish changes
    // the number Finish gets.
    Header h;
    const SealRef last = LastSeal(RawHandle(db));
    h.no = last.no + 1;
    h.utc = ReadClock().utc;
    if (last.no > 0) {
        h.prevLink = last.link;
        h.prevNo = last.no;
    } else {
        ChainStart(db, h);
    }
    return h;
}

void WriteSeal(Database& db, Header& h) {
    // Values go in the column order of the seal table's CREATE statement. The link is computed
    // from the header just before it is inserted.
    const SealLink link = LinkOf(h);
    const auto part = [](const Part& p) { return std::to_string(p.rows) + ", " + Hex(p.digest); };
    Exec(RawHandle(db), std::string("INSERT INTO ") + kSealTable + " VALUES (" + std::to_string(h.no) + ", " +
               std::to_string(h.utc) + ", " + Quoted(h.prevFile) + ", " + std::to_string(h.prevNo) + ", " +
               Hex(h.prevLink) + ", " + part(h.minutes) + ", " + part(h.replaced) + ", " + part(h.records) +
               ", " + part(h.audit) + ", " + std::to_string(h.unsealedMinutes) + ", " +
               std::to_string(h.unsealedRecords) + ", " + Hex(link) + ")");
}

// The digest of the occurrence's records as stored. They come in sensor order (as the
// store adds them) and are digested as they come; only records out of that order (written
// by another program) are kept and sorted first.
SealLink OccurrenceDigest(sqlite3* raw, const std::string& where, int64_t& count) {
    // count counts every record selected, including those digested after sorting.
    Stmt q(raw, "SELECT Sensor_No, " + RecordColumns() + " FROM " + kStoreTable + where);
    const int n = static_cast<int>(StoreFields().size());
    std::string bytes;
    std::vector<std::pair<int64_t, size_t>> starts; // of each record in `bytes`
    std::vector<std::pair<int64_t, std::string>> rows;
    bool inOrder = true;
    count = 0;
    while (q.Next()) {
        const int64_t sensor = sqlite3_column_int64(q.get(), 0);
        ++count;
        // The test is strictly greater, so a repeated sensor number also ends the in-order path.
        if (inOrder && (starts.empty() || sensor > starts.back().first)) {
            starts.emplace_back(sensor, bytes.size());
            AppendColumns(bytes, q.get(), 1, n);
            continue;
        }
        // At the first record out of order, the bytes gathered so far are split into one entry per
        // record at their recorded starts.
        if (inOrder) {
            inOrder = false;
            for (size_t i = 0; i < starts.size(); ++i) {
                const size_t end = i + 1 < starts.size() ? starts[i + 1].second : bytes.size();
                rows.emplace_back(starts[i].first, bytes.substr(starts[i].second, end - starts[i].second));
            }
        }
        auto& r = rows.emplace_back(sensor, std::string());
        AppendColumns(r.second, q.get(), 1, n);
    }
    if (inOrder) return Digest(bytes);
    // Sorting pairs orders by sensor and, for equal sensors, by the bytes. The sorted digest then
    // does not depend on the order the rows came in.
    std::sort(rows.begin(), rows.end());
    return RecordsDigest(rows);
}

} // namespace

namespace {
bool g_minuteSealing = true;
} // namespace

// Returns the previous setting, so a test can put it back.
bool seal_testing::SetMinuteSealing(bool on) {
    return std::exchange(g_minuteSealing, on);
}

// A no_ of 0 means no seal will be written: Wrote and Finish return at once.
void MinuteSeal::Begin(Database& db, const std::vector<MinuteHistoryRow>& rows) {
    no_ = 0;
    written_.clear();
    if (!g_minuteSealing) return;
    EnsureSealTables(db);
    sqlite3* raw = RawHandle(db);
    no_ = LastSeal(raw).no + 1;
    // A first minute of 0 and a last of -1 leave an empty range, so Finish skips reading minutes
    // back when no rows were given.
    firstMinute_ = 0;
    lastMinute_ = -1;
    rows_ = &rows;
    written_.clear();
    if (rows.empty()) return;
    firstMinute_ = rows.front().minute;
    lastMinute_ = rows.front().minute;
    for (const MinuteHistoryRow& r : rows) {
        firstMinute_ = std::min(firstMinute_, r.minute);
        lastMinute_ = std::max(lastMinute_, r.minute);
    }
    if (!HasTable(raw, kMinuteTable)) return;
    // The rows this write will replace go, as they are, to Minute_Replaced with the seal
    // that replaces them: the seal that wrote them must still find them. A minute's first
    // store finds none (one search at the end of the key).
    std::vector<std::pair<int64_t, int64_t>> found;
    {
        Stmt q(raw, std::string("SELECT Minute_Utc, Sensor_No FROM ") + kMinuteTable +
                        " WHERE Minute_Utc >= ?1 AND Minute_Utc <= ?2");
        q.Bind(1, firstMinute_);
        q.Bind(2, lastMinute_);
        while (q.Next())
            found.emplace_back(sqlite3_column_int64(q.get(), 0), sqlite3_column_int64(q.get(), 1));
    }
    if (found.empty()) return;
    std::set<std::pair<int64_t, int64_t>> keys;
    for (const MinuteHistoryRow& r : rows)
        keys.emplace(r.minute, r.sensor);
    // Only stored rows whose minute and sensor this write also holds are copied. Each copy keeps
    // the old Seal_No as Old_Seal_No next to the new seal's number.
    for (const auto& [minute, sensor] : found)
        if (keys.count({minute, sensor}))
            Exec(raw, std::string("INSERT INTO ") + kMinuteReplacedTable + " SELECT " + std::to_string(no_) +
                       ", Seal_No, " + kMinuteColumns + " FROM " + kMinuteTable +
                       " WHERE Minute_Utc = " + std::to_string(minute) + " AND Sensor_No = " + std::to_string(sensor));
}

// Keeps one entry per shift. Its bytes are the digest input for that occurrence when every record
// was added in order with its bound values.
void MinuteSeal::Wrote(int16_t shift, const Recordset& rs) {
    if (no_ == 0) return;
    auto it = std::find_if(written_.begin(), written_.end(), [&](const auto& w) { return w.first == shift; });
    if (it == written_.end()) {
        written_.emplace_back(shift, Written{});
        it = written_.end() - 1;
        // The record set's field of each record column (the same for every record).
        Written& w = it->second;
        // Finds fields by name without regard to case. A store column missing from the record set
        // leaves -1, which turns exact off for that shift.
        const int32_t fields = rs.FieldCount();
        const auto field = [&](const char* name) {
            for (int32_t i = 0; i < fields; ++i)
                if (sqlite3_stricmp(rs.Fields(i).Name().c_str(), name) == 0) return static_cast<int>(i);
            return -1;
        };
        for (const StoreField& f : StoreFields())
            w.columns.push_back(field(f.column));
        w.columns.push_back(field(kSensorNoColumn));
        w.exact = std::find(w.columns.begin(), w.columns.end(), -1) == w.columns.end();
    }
    Written& w = it->second;
    if (!w.exact) return;
    // Without the values that were bound there is nothing to digest at write time, so Finish reads
    // the occurrence back instead.
    const std::vector<Variant>* values = rs.LastWritten();
    if (!values) {
        w.exact = false;
        return;
    }
    // Digested in the order the check sorts them in: by sensor, which the store writes in
    // increasing order; any other order is left to the read back.
    const Variant& sensor = (*values)[static_cast<size_t>(w.columns.back())];
    // The sensor must be a whole number that rises with each record; this matches
    // OccurrenceDigest's in-order path.
    if ((sensor.kind() != Variant::Kind::Integer && sensor.kind() != Variant::Kind::Long) ||
        static_cast<int64_t>(sensor.Number()) <= w.lastSensor) {
        w.exact = false;
        return;
    }
    w.lastSensor = static_cast<int64_t>(sensor.Number());
    if (w.count == 0) w.bytes.reserve(256 * 1024);
    // The last index is the sensor number's field, used only for ordering, so it is not digested.
    for (size_t k = 0; k + 1 < w.columns.size(); ++k)
        AppendValue(w.bytes, (*values)[static_cast<size_t>(w.columns[k])]);
    ++w.count;
}

// `rewritten` tells Finish that this store wrote every record of each shift's occurrence and every
// minute row itself.
void MinuteSeal::Finish(Database& db, const std::vector<int16_t>& shifts, bool rewritten) {
    if (no_ == 0) return; // sealing turned off
    sqlite3* raw = RawHandle(db);
    Header h = NewHeader(db);
    // Begin numbered the seal; another seal written since then would break the chain's numbering,
    // so the store fails instead.
    if (h.no != no_) throw VbError(kErrInvalidCall, "The seal chain changed during a store.");
    const std::string no = std::to_string(no_);
    // The first seal of a file counts the rows that were there unsealed, so the chain shows how
    // much of the file it does not cover.
    if (h.no == 1) {
        // The file's first seal: what it held before, unsealed, is counted in.
        if (HasTable(raw, kMinuteTable))
            h.unsealedMinutes = Count(raw, std::string("SELECT count(*) FROM ") + kMinuteTable +
                                               " WHERE Seal_No IS NULL") +
                                Count(raw, std::string("SELECT count(*) FROM ") + kMinuteReplacedTable +
                                               " WHERE Old_Seal_No IS NULL");
    }
    // The records of the occurrences this change wrote.
    Hasher records;
    for (int16_t s : shifts) {
        // The store wrote the number with each record; one it could not rewrite this
        // minute (a failed step) is sealed as it stands. (The number is tested first: the
        // date functions then run for none of the records.)
        if (!rewritten)
            Exec(raw, std::string("UPDATE ") + kStoreTable + " SET Seal_No = " + no +
                          OccurrenceWhere(s, Shifts[s].StartTime, "Seal_No IS NULL OR Seal_No <> " + no));
        // When not every record was rewritten, the Seal_No update above gives this seal's number
        // to each record of the occurrence that lacked it.
        int64_t count = 0;
        SealLink digest{};
        // Every record of the occurrence was written this minute: the records are those
        // written (an occurrence with none left has none).
        const auto w = std::find_if(written_.begin(), written_.end(), [&](const auto& x) { return x.first == s; });
        // The digest is taken three ways. A full rewrite with no records for the shift gives the
        // digest of nothing and a count of 0, and exact bytes are used as they are. Anything else
        // is read back from the file.
        if (rewritten && w == written_.end()) {
            digest = Digest(std::string());
        } else if (rewritten && w->second.exact) {
            count = w->second.count;
            digest = Digest(w->second.bytes);
        } else {
            digest = OccurrenceDigest(raw, OccurrenceWhere(s, Shifts[s].StartTime), count);
        }
        Exec(raw, std::string("INSERT INTO ") + kSealRecordsTable + " VALUES (" + no + ", " + std::to_string(s) +
                   ", " + RealText(Shifts[s].StartTime) + ", " + std::to_string(count) + ", " +
                   Hex(digest) + ")");
        h.records.rows += count;
    }
    if (h.no == 1 && HasTable(raw, kStoreTable))
        h.unsealedRecords = Count(raw, std::string("SELECT count(*) FROM ") + kStoreTable + " WHERE Seal_No IS NULL");
    if (!shifts.empty()) {
        // Over the entries as stored, in shift order.
        Stmt q(raw, std::string("SELECT Shift_No, Start_Time, Record_Rows, Digest FROM ") + kSealRecordsTable +
                        " WHERE Seal_No = " + no + " ORDER BY Shift_No");
        // The records part digests the Seal_Records entries this seal wrote, ordered by shift.
        // Each occurrence's count and digest is therefore pinned in the link.
        std::string bytes;
        while (q.Next())
            AppendColumns(bytes, q.get(), 0, 4);
        h.records.digest = Digest(bytes);
    }
    // The minute rows it wrote: when all were written, the rows bound, one per minute and
    // sensor (a later row of the same key replaced an earlier), in key order.
    const auto keeps = [&](const char* column, const Variant& sample) {
        return db.StoresAsBound(kMinuteTable, column, sample);
    };
    // The bound rows stand for the stored ones only when all were written and every minute column
    // keeps values as bound.
    const bool rowsAsBound = rewritten && rows_ && !rows_->empty() &&
                             keeps("Minute_Utc", Variant(int32_t{0})) && keeps("Sensor_No", Variant(int16_t{0})) &&
                             keeps("Utc_Offset", Variant(int16_t{0})) && keeps("Minute_Avg", Variant(0.0f)) &&
                             keeps("Samples", Variant(int16_t{0}));
    if (rowsAsBound) {
        const std::vector<MinuteHistoryRow>& rows = *rows_;
        const auto before = [](const MinuteHistoryRow& a, const MinuteHistoryRow& b) {
            return a.minute != b.minute ? a.minute < b.minute : a.sensor < b.sensor;
        };
        std::string bytes;
        bytes.reserve(rows.size() * 45);
        // adjacent_find looks for a pair whose first row is not strictly before the second.
        // Finding none means the rows are already in key order without repeats.
        if (std::adjacent_find(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return !before(a, b); }) ==
            rows.end()) {
            for (const MinuteHistoryRow& r : rows)
                AppendMinuteRow(bytes, r);
            h.minutes.rows = static_cast<int64_t>(rows.size());
        } else {
            std::vector<size_t> order(rows.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // A stable sort keeps rows with the same key in input order, so the last of each run
            // is the latest write. For rows (10,1),(10,2),(10,1), the first (10,1) is skipped and
            // 2 rows are digested.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return before(rows[a], rows[b]); });
            for (size_t k = 0; k < order.size(); ++k) {
                const MinuteHistoryRow& r = rows[order[k]];
                if (k + 1 < order.size() && !before(r, rows[order[k + 1]])) continue; // replaced by the later
                AppendMinuteRow(bytes, r);
                ++h.minutes.rows;
            }
        }
        h.minutes.digest = Digest(bytes);
    } else if (lastMinute_ >= firstMinute_ && HasTable(raw, kMinuteTable)) {
        // As stored.
        Stmt q(raw, std::string("SELECT ") + kMinuteColumns + " FROM " + kMinuteTable +
                        " WHERE Minute_Utc >= ?1 AND Minute_Utc <= ?2 AND Seal_No = ?3 ORDER BY Minute_Utc, Sensor_No");
        // Reads back the rows this seal's number marks within the minutes Begin saw, in key order.
        q.Bind(1, firstMinute_);
        q.Bind(2, lastMinute_);
        q.Bind(3, no_);
        std::string bytes;
        while (q.Next()) {
            AppendColumns(bytes, q.get(), 0, 5);
            ++h.minutes.rows;
        }
        if (h.minutes.rows > 0) h.minutes.digest = Digest(bytes);
    }
    {
        // The replaced rows Begin copied under this seal, with their old seal number first, so the
        // seal that wrote them can still be checked.
        Stmt q(raw, std::string("SELECT Old_Seal_No, ") + kMinuteColumns + " FROM " + kMinuteReplacedTable +
                        " WHERE Seal_No = ?1 ORDER BY Minute_Utc, Sensor_No");
        q.Bind(1, no_);
        std::string bytes;
        while (q.Next()) {
            AppendColumns(bytes, q.get(), 0, 6);
            ++h.replaced.rows;
        }
        if (h.replaced.rows > 0) h.replaced.digest = Digest(bytes);
    }
    WriteSeal(db, h);
}

// An empty list writes no seal. Otherwise the listed audit rows are marked with the new seal's
// number.
void SealAuditRows(Database& db, const std::vector<AuditRow>& rows) {
    if (rows.empty()) return;
    EnsureSealTables(db);
    sqlite3* raw = RawHandle(db);
    Header h = NewHeader(db);
    const std::string no = std::to_string(h.no);
    std::string list;
    for (const AuditRow& r : rows)
        list += (list.empty() ? "" : ", ") + std::to_string(r.auditNo);
    // Every audit row now holding this seal's number is digested in Audit_No order over its 9
    // columns.
    Exec(raw, std::string("UPDATE ") + kAuditTable + " SET Seal_No = " + no + " WHERE Audit_No IN (" + list + ")");
    Stmt q(raw, std::string("SELECT ") + kAuditColumns + " FROM " + kAuditTable + " WHERE Seal_No = " + no +
                    " ORDER BY Audit_No");
    std::string bytes;
    while (q.Next()) {
        AppendColumns(bytes, q.get(), 0, 9);
        ++h.audit.rows;
    }
    h.audit.digest = Digest(bytes);
    // As in Finish, the file's first seal counts what was there unsealed before it.
    if (h.no == 1) {
        if (HasTable(raw, kMinuteTable))
            h.unsealedMinutes = Count(raw, std::string("SELECT count(*) FROM ") + kMinuteTable + " WHERE Seal_No IS NULL");
        if (HasTable(raw, kStoreTable))
            h.unsealedRecords = Count(raw, std::string("SELECT count(*) FROM ") + kStoreTable + " WHERE Seal_No IS NULL");
    }
    WriteSeal(db, h);
}

// The result is not looked at, so a call made with no transaction open has no effect beyond
// SQLite's own error.
void RollBack(Database& db) {
    sqlite3_exec(RawHandle(db), "ROLLBACK", nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------
// The seal of an occurrence

SealRef SealOfOccurrence(const Database& db, int16_t shift, double startTime) {
    // A file without a store table or Seal_No column gives seal 0, which is read as records from
    // before sealing.
    sqlite3* raw = RawHandle(db);
    SealRef seal;
    if (!HasTable(raw, kStoreTable) || !HasColumn(raw, kStoreTable, kSealColumn)) return seal;
    // The occurrence as the store selects it: its shift and the minute of its start.
    Stmt q(raw, std::string("SELECT max(Seal_No) FROM ") + kStoreTable + OccurrenceWhere(shift, startTime));
    // max gives NULL when no selected record has a seal number, or when nothing is selected; both
    // give seal 0.
    if (!q.Next() || sqlite3_column_type(q.get(), 0) == SQLITE_NULL) return seal;
    seal.no = sqlite3_column_int64(q.get(), 0);
    // Records naming a seal the chain lacks (deleted, or never written) have no seal to
    // print: a link of zeros would pass for one, and "none" for records from before sealing.
    const VbError missing(kErrNoCurrentRecord,
                          "Seal " + std::to_string(seal.no) + ", named by the records, is not in the chain.");
    if (!HasTable(raw, kSealTable)) throw missing;
    Stmt l(raw, std::string("SELECT Link FROM ") + kSealTable + " WHERE Seal_No = ?1");
    l.Bind(1, seal.no);
    // A missing seal row, or a Link that is not of a link's size, is reported rather than shown as
    // zeros.
    if (!l.Next() || sqlite3_column_bytes(l.get(), 0) != static_cast<int>(seal.link.size())) throw missing;
    seal.link = LinkAt(l.get(), 0);
    return seal;
}

// Opens the month file that holds startTime. A failing open or read is reported by Step and gives
// seal 0.
SealRef SealOfOccurrence(int16_t shift, double startTime) {
    SealRef seal;
    Step("SealOfOccurrence", [&] {
        Database db =
            DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(startTime), false, true, kStoreConnect);
        seal = SealOfOccurrence(db, shift, startTime);
        db.Close();
    });
    return seal;
}

} // namespace velmora
