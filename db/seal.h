// The seal chain of the monthly store files: every committed change of stored rows (a
// minute's records and minute rows, an audit write) adds one seal to its file, a SHA-256
// link over the previous link and a digest of exactly the rows that change wrote. Altering,
// adding or deleting a sealed row, or a seal, then shows as a link or digest that no
// longer recomputes; a printed seal (SealOfOccurrence) pins an occurrence even against
// someone who holds the store password and recomputes the whole chain.
//
// Stored, beside the program's tables and never rewritten (files from before read as
// unsealed):
//   Seal_Chain      one row per seal: its number, instant, previous link, counts and
//                   digests of the rows it covers, and its link;
//   Seal_Records    per seal, the occurrences whose records it wrote, each with its
//                   digest (an occurrence's records are rewritten every minute: only the
//                   last seal naming it can be checked against the rows as they are now,
//                   the earlier ones through the chain);
//   Minute_Replaced the minute rows a later write replaced (a minute stored again), kept
//                   so that the seal that wrote them still checks;
//   Seal_No         a column added to Store_Data, Minute_Utc and Audit_Trail: the seal
//                   that last wrote the row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "db/audit_row.h"
#include "db/dao/dao.h"
#include "db/minute_history.h"

struct sqlite3_stmt;

namespace velmora {

inline constexpr const char* kSealTable = "Seal_Chain";
inline constexpr const char* kSealRecordsTable = "Seal_Records";
inline constexpr const char* kMinuteReplacedTable = "Minute_Replaced";
inline constexpr const char* kSealColumn = "Seal_No";

using SealLink = std::array<uint8_t, 32>;

// A seal as a report prints it: its number and its link.
struct SealRef {
    int64_t no = 0; // 0: none
    SealLink link{};
};

// "4211 3f2a-9c1e-77b0-d402": the number and the first 8 bytes of the link, enough to pin
// the records on paper and short enough to copy by hand.
std::string SealText(const SealRef& seal);
// The link part of SealText ("3f2a-9c1e-77b0-d402").
std::string SealLinkText(const SealLink& link);
// Whether a link typed from paper (dashes, spaces and case do not matter; at least 8 hex
// digits, at most 64) is the beginning of `link`.
bool SealLinkMatches(const std::string& typed, const SealLink& link);

// The seal that covers the records of shift `shift`'s occurrence starting `startTime` as
// they are stored in `db` now: the last seal that wrote them. None (no 0) for records
// written before sealing, or an occurrence with no records. Raises on a read failure and
// when the records name a seal the chain does not hold.
SealRef SealOfOccurrence(const Database& db, int16_t shift, double startTime);
// The same, opening the occurrence's month file read-only; failures are reported under
// "SealOfOccurrence" and give none.
SealRef SealOfOccurrence(int16_t shift, double startTime);

// One change of the per-minute store, sealed in its transaction. Begin before the minute
// rows are written (it keeps the rows they will replace), Finish after the records and the
// rows; what raises leaves the transaction to be rolled back (see RollBack): a change that
// could not be sealed is never committed.
//
// The seal covers the rows as stored. A minute's records and rows are digested from the
// values the store bound to its statements, which the file holds bit for bit (the columns'
// declared types keep every value as bound, and a field a write left alone was read back
// exactly); whatever is not known that way (a failed step, a column declared otherwise by
// another program) is read back from the file instead.
class MinuteSeal {
  public:
    // Ensures the seal tables and columns and takes the next seal number of the file.
    // `rows`: the minute rows the store will write; kept by reference until Finish.
    void Begin(Database& db, const std::vector<MinuteHistoryRow>& rows);
    int64_t Number() const { return no_; }
    // Notes the record of shift `shift`'s occurrence that the record set's last Update
    // wrote (the store writes an occurrence's records in sensor order).
    void Wrote(int16_t shift, const Recordset& rs);
    // Marks the records of the shifts' occurrences with the seal and adds the seal over them
    // and over the minute rows it wrote.
    // `rewritten`: every record of the shifts and every minute row was written this minute,
    // the records with the seal's number.
    void Finish(Database& db, const std::vector<int16_t>& shifts, bool rewritten = false);

  private:
    // An occurrence's records as written, in the canonical form.
    struct Written {
        std::string bytes;
        int64_t count = 0;
        int64_t lastSensor = INT64_MIN;
        bool exact = true;
        std::vector<int> columns; // the record set's field of each record column, Sensor_No last
    };
    int64_t no_ = 0;
    int64_t firstMinute_ = 0, lastMinute_ = -1;
    const std::vector<MinuteHistoryRow>* rows_ = nullptr;
    std::vector<std::pair<int16_t, Written>> written_;
};

// Seals the audit rows just inserted (by their Audit_No) in the open transaction: a new link
// covering exactly those rows.
void SealAuditRows(Database& db, const std::vector<AuditRow>& rows);

// The seal tables, and the Seal_No column on every table of rows that has none yet: only
// added, so a file from before keeps its rows as they are and its readers keep working.
void EnsureSealTables(Database& db);

// Undoes everything done through the open since it began, so that its close commits
// nothing: for a change that could not be sealed.
void RollBack(Database& db);

namespace seal_form {

// The canonical byte form of stored rows, defined here once and used by the writer and the
// checker alike, so that a digest depends only on the values and never on how SQLite laid
// them out (page, record format, affinity, a VACUUM).
//
// A row is its columns in a fixed order (below); each value is one tag byte followed by:
//   0 Null      nothing
//   1 integer   8 bytes, two's complement, little-endian (every integer column, whatever
//               its declared width: Shift_No, Sensor_No, Minute_Utc, Audit_No, ...)
//   2 real      8 bytes, the IEEE-754 double bits, little-endian (Single, Double and Date
//               columns: the value as stored, so -0.0, subnormals and every bit of a date
//               count; dates stay days since 1899-12-30 and are not rounded)
//   3 text      4 bytes length (little-endian) then the UTF-8 bytes
//   4 blob      4 bytes length (little-endian) then the bytes
// Column orders:
//   minute row  Minute_Utc, Sensor_No, Utc_Offset, Minute_Avg, Samples
//   record      the Store_Data columns in their table order (store_record.cpp), without Seal_No
//   audit row   Audit_No, Utc, Utc_Offset, Os_User, Level, Event, Subject, Old_Value, New_Value
// A set of rows is digested as SHA-256 over the rows' bytes one after the other, in key order:
// minute rows by (Minute_Utc, Sensor_No), records by Sensor_No then their bytes, audit
// rows by Audit_No.
//
// A replaced minute row is the seal that wrote it (integer or Null) then the minute row.
//
// A link is SHA-256 over: "VLSEAL1", the previous link (32 bytes; zeros where the chain
// starts), the seal number and its instant (UTC seconds), each 8 bytes LE, the previous
// file's name (4 bytes length LE + UTF-8) and the previous seal number (8 bytes LE), then
// for minute rows, replaced minute rows, records and audit rows in that order: the count (8
// bytes LE) and the 32-byte digest (zeros for none), then the unsealed minute rows and
// records counts (8 bytes LE each).

inline constexpr const char* kMinuteColumns = "Minute_Utc, Sensor_No, Utc_Offset, Minute_Avg, Samples";
inline constexpr const char* kAuditColumns =
    "Audit_No, Utc, Utc_Offset, Os_User, Level, Event, Subject, Old_Value, New_Value";
// The record columns as a SELECT list.
const std::string& RecordColumns();

// Appends the canonical form of columns [from, from + count) of the statement's current row.
void AppendColumns(std::string& out, sqlite3_stmt* st, int from, int count);
// Appends the canonical form of a value as the file holds it once bound: a real is its
// double (NaN is held as Null), a Single the double it widens to.
void AppendValue(std::string& out, const Variant& v);
// Appends the canonical form of a minute row.
void AppendMinuteRow(std::string& out, const MinuteHistoryRow& r);

// The parts of a seal, as stored in Seal_Chain.
struct Part {
    int64_t rows = 0;
    SealLink digest{};
};
struct Header {
    int64_t no = 0;
    int64_t utc = 0; // seconds since 1970-01-01 00:00 UTC
    SealLink prevLink{};
    std::string prevFile; // the file the previous link is in; "" when it is this one
    int64_t prevNo = 0;   // the previous seal's number in that file (0: the chain starts)
    Part minutes, replaced, records, audit;
    // On the first seal of a file that held rows before it (a file from before sealing
    // written on): how many minute rows and records were there unsealed. Later seals: 0.
    int64_t unsealedMinutes = 0, unsealedRecords = 0;
};
SealLink LinkOf(const Header& h);

// SHA-256 of bytes.
SealLink Digest(const std::string& bytes);

// A digest built up from parts.
class Hasher {
  public:
    Hasher();
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;
    Hasher(Hasher&& o) noexcept : ctx_(o.ctx_) { o.ctx_ = nullptr; }
    void Add(const void* data, size_t size);
    void Add(const std::string& bytes) { Add(bytes.data(), bytes.size()); }
    SealLink Finish();

  private:
    void* ctx_;
};

} // namespace seal_form

} // namespace velmora
