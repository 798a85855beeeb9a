/*
 * Holds the central schema as ordered SQL steps and applies them, and manages the monthly
 * partitions of minute_row. UpgradeSchema and EnsureMonthPartition each open their own transaction
 * and take the same transaction-scoped advisory lock, so a schema step and a partition creation
 * never run at once from two connections, and the lock is freed at COMMIT or ROLLBACK.
 * SchemaVersion reads the applied version, which UpgradeSchema reads again under the lock.
 * AttachedMonths and DetachMonth work on the partitions through their minute_row_yyyymm names.
 */
#include "central/schema.h"

#include <string>

namespace velmora::central {

namespace {

// The advisory lock key of schema changes and partition creation ("VLCS").
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(1447838547)";

// Version 1: the sealed rows of the month files.
const char* const kStep1 = R"SQL(
CREATE TABLE schema_version (
  version integer PRIMARY KEY,
  applied_utc timestamptz NOT NULL DEFAULT now());
CREATE TABLE station (
  station_id serial PRIMARY KEY,
  name text NOT NULL UNIQUE,
  first_seen_utc timestamptz NOT NULL DEFAULT now());
-- One month file of a station, known by the link of its first seal.
CREATE TABLE month_file (
  file_id serial PRIMARY KEY,
  station_id integer NOT NULL REFERENCES station,
  month integer NOT NULL,           -- yyyymm of the file
  first_link bytea NOT NULL,
  name text NOT NULL,               -- the file's name when last read
  shipped_seal bigint NOT NULL DEFAULT 0,
  UNIQUE (station_id, first_link));
CREATE TABLE seal (
  station_id integer NOT NULL,
  file_id integer NOT NULL REFERENCES month_file,
  seal_no bigint NOT NULL,
  utc bigint NOT NULL,
  prev_file text, prev_seal_no bigint, prev_link bytea,
  minute_rows bigint, minutes_digest bytea,
  replaced_rows bigint, replaced_digest bytea,
  record_rows bigint, records_digest bytea,
  audit_rows bigint, audit_digest bytea,
  unsealed_minute_rows bigint, unsealed_record_rows bigint,
  link bytea NOT NULL,
  PRIMARY KEY (station_id, file_id, seal_no));
CREATE TABLE minute_row (
  station_id integer NOT NULL,
  month integer NOT NULL,
  file_id integer NOT NULL,
  minute_utc bigint NOT NULL,
  sensor_no smallint NOT NULL,
  utc_offset smallint,
  minute_avg double precision,
  samples smallint,
  seal_no bigint NOT NULL,
  PRIMARY KEY (station_id, month, file_id, minute_utc, sensor_no)) PARTITION BY RANGE (month);
CREATE TABLE minute_replaced (
  station_id integer NOT NULL,
  file_id integer NOT NULL,
  seal_no bigint NOT NULL,
  old_seal_no bigint,
  minute_utc bigint NOT NULL,
  sensor_no smallint NOT NULL,
  utc_offset smallint, minute_avg double precision, samples smallint,
  PRIMARY KEY (station_id, file_id, seal_no, minute_utc, sensor_no));
CREATE TABLE record (
  station_id integer NOT NULL,
  file_id integer NOT NULL,
  shift_no smallint NOT NULL,
  start_time double precision NOT NULL,
  sensor_no smallint NOT NULL,
  row_order bigint NOT NULL,        -- its place in the file (the station's report order)
  stop_time double precision, sensor_name text,
  min double precision, min_time double precision,
  max double precision, max_time double precision,
  av_8_hr double precision, current_stel double precision,
  stel_1 double precision, stel_1_time double precision,
  stel_2 double precision, stel_2_time double precision,
  stel_3 double precision, stel_3_time double precision,
  stel_4 double precision, stel_4_time double precision,
  seal_no bigint NOT NULL,
  PRIMARY KEY (station_id, file_id, shift_no, start_time, sensor_no));
CREATE INDEX record_by_start ON record (station_id, start_time);
CREATE TABLE audit_entry (
  station_id integer NOT NULL,
  file_id integer NOT NULL,
  audit_no bigint NOT NULL,
  utc double precision, utc_offset smallint, os_user text, level smallint,
  event text, subject text, old_value text, new_value text,
  seal_no bigint NOT NULL,
  PRIMARY KEY (station_id, file_id, audit_no));
)SQL";

// Version 2: the alarm log, the station's report settings, and the views.
const char* const kStep2 = R"SQL(
ALTER TABLE station ADD COLUMN client_name text;
ALTER TABLE station ADD COLUMN units text;
ALTER TABLE station ADD COLUMN decimal_places smallint;
ALTER TABLE station ADD COLUMN alarm_log_offset bigint NOT NULL DEFAULT 0;
CREATE TABLE alarm_line (
  station_id integer NOT NULL REFERENCES station,
  instant_utc timestamptz NOT NULL,
  sensor_no integer NOT NULL,
  figure text NOT NULL,
  shift text NOT NULL,
  state text NOT NULL,
  event text NOT NULL,             -- '' on lines of older months
  local_time text NOT NULL,        -- as written, with its offset
  sensor_name text, value text, limit_value text,
  password_level text, os_user text, reason text, shelved_until text,
  PRIMARY KEY (station_id, instant_utc, sensor_no, figure, shift, state, event));
-- The records of every occurrence with their station and the day the occurrence started
-- (as the station's report selects them: the shift and the day of its start).
CREATE VIEW shift_record AS
  SELECT s.name AS station, f.month, f.name AS file_name, r.*,
         (date '1899-12-30' + floor(r.start_time)::integer) AS start_day
    FROM record r JOIN month_file f ON f.file_id = r.file_id JOIN station s ON s.station_id = r.station_id
   WHERE f.file_id = (SELECT g.file_id FROM month_file g
                       WHERE g.station_id = f.station_id AND g.month = f.month
                       ORDER BY (g.name !~ '\.damaged-'), g.file_id DESC LIMIT 1);
-- Every time a figure passed its limit, on any station.
CREATE VIEW limit_occurrence AS
  SELECT s.name AS station, a.instant_utc, a.local_time, a.sensor_no, a.sensor_name, a.figure,
         a.shift, a.value, a.limit_value
    FROM alarm_line a JOIN station s USING (station_id)
   WHERE a.event = 'Limit reached' OR (a.event = '' AND a.state = 'ALARM');
)SQL";

// The step for version v sits at index v - 1, and UpgradeSchema runs kSteps[v - 1] for each v up
// to kSchemaVersion, so the array must hold one step per version, in order.
const char* const kSteps[] = {kStep1, kStep2};

} // namespace

int SchemaVersion(PgConnection& db) {
    // to_regclass gives NULL for a missing table, so a database never set up reads as false here
    // instead of failing the next query; libpq's text form of true is "t".
    const PgRows exists = db.Query("SELECT to_regclass('schema_version') IS NOT NULL");
    if (exists.at(0, 0) != "t") return 0;
    // coalesce makes an existing but empty schema_version table read as 0.
    const PgRows v = db.Query("SELECT coalesce(max(version), 0) FROM schema_version");
    return std::stoi(v.at(0, 0));
}

void UpgradeSchema(PgConnection& db, int target) {
    // Checked before any transaction opens, so a bad target leaves the connection idle; the error
    // is not flagged as a connection failure.
    if (target < 1 || target > kSchemaVersion) throw PgError("no schema version " + std::to_string(target), false);
    db.Exec("BEGIN");
    try {
        // Taken inside the transaction, the lock lasts until COMMIT or ROLLBACK; a second tool
        // blocks here and then reads the version the first one committed, so no step runs twice.
        db.Exec(kSchemaLock);
        const int now = SchemaVersion(db);
        if (now > kSchemaVersion)
            throw PgError("the central database has schema version " + std::to_string(now) +
                              ", newer than this tool's " + std::to_string(kSchemaVersion) + ": update the tool",
                          false);
        // Runs only the missing steps: from 0 to target 2 it runs kSteps[0] then kSteps[1], each
        // followed by its schema_version row; when now is already at or past target the loop is
        // empty and the commit changes nothing.
        for (int v = now + 1; v <= target; ++v) {
            db.Exec(kSteps[v - 1]);
            db.Exec("INSERT INTO schema_version (version) VALUES (" + std::to_string(v) + ")");
        }
        db.Exec("COMMIT");
    } catch (...) {
        // Any failure, the too-new check included, rolls the whole upgrade back; a failing
        // ROLLBACK is swallowed so the caller sees the original exception.
        try {
            db.Exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

void EnsureMonthPartition(PgConnection& db, int month) {
    const std::string name = "minute_row_" + std::to_string(month);
    const PgRows exists = db.Query("SELECT to_regclass($1) IS NOT NULL", {name});
    // A quick check outside the lock; a partition made by another tool between this check and the
    // CREATE is covered by IF NOT EXISTS.
    if (exists.at(0, 0) == "t") return;
    // The exclusive upper bound is the next yyyymm: 202405 gives 202406, and December rolls the
    // year, 202412 giving 202501.
    const int next = month % 100 == 12 ? (month / 100 + 1) * 100 + 1 : month + 1;
    db.Exec("BEGIN");
    try {
        db.Exec(kSchemaLock);
        db.Exec("CREATE TABLE IF NOT EXISTS " + name + " PARTITION OF minute_row FOR VALUES FROM (" +
                std::to_string(month) + ") TO (" + std::to_string(next) + ")");
        db.Exec("COMMIT");
    } catch (...) {
        try {
            db.Exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

std::vector<int> AttachedMonths(PgConnection& db) {
    // "minute_row_" has 11 characters, so the substring from position 12 is the yyyymm, e.g.
    // minute_row_202405 gives 202405; only partitions still attached are listed.
    const PgRows rows = db.Query(
        "SELECT substring(c.relname from 12)::integer FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid "
        "WHERE i.inhparent = 'minute_row'::regclass ORDER BY 1");
    std::vector<int> months;
    for (size_t i = 0; i < rows.size(); ++i)
        months.push_back(std::stoi(rows.at(i, 0)));
    return months;
}

void DetachMonth(PgConnection& db, int month) {
    // Not wrapped in BEGIN or the advisory lock here; the detached table keeps its name and rows.
    db.Exec("ALTER TABLE minute_row DETACH PARTITION minute_row_" + std::to_string(month));
}

} // namespace velmora::central
