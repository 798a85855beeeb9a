/*
 * Sends a station's seal headers and sealed rows from its month files to the central database in
 * batches, one transaction per batch. Round lists the files, connects (upgrading the schema and
 * finding the station row), refreshes the station's settings, runs ShipFile on each file and
 * ShipAlarmLines last, and turns any exception into the outcome's error while dropping the
 * connection. ShipFile reads seal batches, the next on a background task while the current one is
 * sent, streams each through COPY and moves the file's shipped_seal mark in the same transaction.
 * shippedThrough_, behindSince_ and caughtUp_ carry status between rounds.
 */
#include "central/shipper.h"

#include <algorithm>
#include <fstream>
#include <future>

#include "central/month_reader.h"
#include "central/schema.h"
#include "central/station_config.h"
#include "runtime/errors.h"

namespace velmora::central {

namespace {

constexpr const char* kHex = "0123456789abcdef";

// Two lowercase hex digits per byte, high half first: the byte 0x1B gives "1b".
std::string HexText(const uint8_t* bytes, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

std::string Num(int64_t v) {
    return std::to_string(v);
}

// Must be called inside a catch handler: the bare throw rethrows the exception being handled, and
// the first matching handler gives its message on one line.
std::string ErrorText() {
    try {
        throw;
    } catch (const VbError& e) {
        return OneLine(e.Description());
    } catch (const std::exception& e) {
        return OneLine(e.what());
    } catch (...) {
        return "unknown failure";
    }
}

// Failures of the ROLLBACK itself are swallowed so they never replace the exception or the retry
// path that led here.
void Rollback(PgConnection& db) {
    try {
        db.Exec("ROLLBACK");
    } catch (...) {
    }
}

// The seal header as a COPY line after the station and file columns.
void AppendSeal(std::string& out, const seal_form::Header& h, const SealLink& link) {
    // Each part gives a row count and a digest, matching the column pairs of the seal table
    // (minute_rows, minutes_digest and so on) in order.
    const auto part = [&](const seal_form::Part& p) {
        out += Num(p.rows) + '\t' + ByteaCopy(p.digest.data(), p.digest.size()) + '\t';
    };
    // The fields follow the seal table's columns after station_id and file_id, from seal_no
    // through link, tab separated.
    out += Num(h.no) + '\t' + Num(h.utc) + '\t';
    AppendCopyText(out, h.prevFile);
    out += '\t' + Num(h.prevNo) + '\t' + ByteaCopy(h.prevLink.data(), h.prevLink.size()) + '\t';
    part(h.minutes);
    part(h.replaced);
    part(h.records);
    part(h.audit);
    out += Num(h.unsealedMinutes) + '\t' + Num(h.unsealedRecords) + '\t' + ByteaCopy(link.data(), link.size()) + '\n';
}

// Prefixes every line of `rows` with the key columns.
std::string Prefixed(const std::string& prefix, const std::string& rows) {
    std::string out;
    out.reserve(rows.size() + prefix.size() * 64);
    size_t at = 0;
    while (at < rows.size()) {
        // Each line is copied with its own '\n' after the prefix: prefix "3\t7\t" and rows
        // "a\nb\n" give "3\t7\ta\n3\t7\tb\n".
        const size_t end = rows.find('\n', at);
        out += prefix;
        out.append(rows, at, end - at + 1);
        at = end + 1;
    }
    return out;
}

void AppendInt(std::string& out, int64_t v) {
    // Digits are written backwards from the end of the buffer; 24 bytes hold the 20 digits of the
    // largest magnitude plus a sign.
    char buf[24];
    char* p = buf + sizeof buf;
    const bool neg = v < 0;
    // Negating in unsigned arithmetic keeps INT64_MIN in range, giving 2^63; -45 becomes u = 45,
    // written "5", "4", then "-".
    uint64_t u = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (neg) *--p = '-';
    out.append(p, static_cast<size_t>(buf + sizeof buf - p));
}

} // namespace

std::string ByteaCopy(const uint8_t* bytes, size_t size) {
    // The C++ literal is two backslashes and x; COPY text form turns the doubled backslash into
    // one, so the server receives bytea hex input such as \x0a1b.
    return "\\\\x" + HexText(bytes, size);
}

Shipper::Shipper(ShipSettings settings) : s_(std::move(settings)) {}
Shipper::~Shipper() = default;

void Shipper::Connect() {
    // Returns at once while a connection is held; Round drops it after any failure, so the schema
    // check and station lookup rerun on each new connection.
    if (db_) return;
    db_ = std::make_unique<PgConnection>(s_.conninfo);
    UpgradeSchema(*db_);
    // DO UPDATE instead of DO NOTHING so RETURNING yields the id for an existing station too.
    PgRows id = db_->Query("INSERT INTO station (name) VALUES ($1) ON CONFLICT (name) DO UPDATE SET name = excluded.name "
                           "RETURNING station_id",
                           {s_.station});
    stationId_ = std::stoi(id.at(0, 0));
    PgRows through = db_->Query("SELECT max(utc) FROM seal WHERE station_id = $1", {Num(stationId_)});
    // With no seals stored max is NULL and shippedThrough_ keeps its value.
    if (!through.null(0, 0)) shippedThrough_ = static_cast<std::time_t>(std::stoll(through.at(0, 0)));
}

int Shipper::FileId(const std::string& name, int month, const std::string& firstLinkHex, int64_t& shipped) {
    // Keyed by the first seal's link: a file renamed keeps its id and mark and only its name is
    // refreshed; a new file starts with shipped_seal 0.
    PgRows r = db_->Query(
        "INSERT INTO month_file (station_id, month, first_link, name) VALUES ($1, $2, decode($3, 'hex'), $4) "
        "ON CONFLICT (station_id, first_link) DO UPDATE SET name = excluded.name "
        "RETURNING file_id, shipped_seal",
        {Num(stationId_), Num(month), firstLinkHex, name});
    shipped = std::stoll(r.at(0, 1));
    return std::stoi(r.at(0, 0));
}

void Shipper::ShipFile(const MonthFileName& file, ShipOutcome& out, const std::atomic<bool>* stop) {
    const FileState state = ReadFileState(file.path);
    if (state.lastSeal == 0) return; // nothing sealed: nothing to ship
    int64_t shipped = 0;
    // The 32-byte first link becomes 64 hex characters for decode($3, 'hex').
    const int fileId = FileId(file.name, file.month, HexText(state.firstLink.data(), 32), shipped);
    if (shipped >= state.lastSeal) return;
    // Called before the batch transaction, since EnsureMonthPartition opens and commits its own.
    EnsureMonthPartition(*db_, file.month);
    // Where the next seals' minute rows are looked for first: from the newest minute
    // shipped (rows held through a store failure and written late lie before it, and are
    // then searched for in the whole table).
    int64_t minuteFrom = INT64_MIN;
    {
        PgRows m = db_->Query("SELECT max(minute_utc) FROM minute_row WHERE station_id = $1 AND month = $2 AND file_id = $3",
                              {Num(stationId_), Num(file.month), Num(fileId)});
        if (!m.null(0, 0)) minuteFrom = std::stoll(m.at(0, 0));
    }
    // Leading station and file columns of the seal, replaced, record and audit lines; minute lines
    // also carry the month.
    const std::string key = Num(stationId_) + '\t' + Num(fileId) + '\t';
    // The next batch is read from the file while the server takes the one in hand (the
    // read and the insert each take about half of the time). A read ahead of a batch that
    // then fails is dropped: the next round reads again from the mark.
    std::future<SealBatch> ahead;
    const auto readAhead = [&](int64_t after, int64_t from) {
        const std::string path = file.path;
        const int64_t rows = s_.batchRows;
        // Captures only copies, so the task never touches this frame's variables as they change.
        return std::async(std::launch::async, [path, after, rows, from] { return ReadSealBatch(path, after, rows, from); });
    };
    // Declared after ahead, so on any exit its destructor waits for the reader before the future
    // itself is destroyed.
    struct Drain { // never leave the reader running past this function
        std::future<SealBatch>& f;
        ~Drain() {
            if (f.valid()) f.wait();
        }
    } drain{ahead};
    // The stop flag is checked only between batches, so a batch in hand is always finished or
    // rolled back.
    while (shipped < state.lastSeal && !(stop && stop->load())) {
        SealBatch b = ahead.valid() ? ahead.get() : ReadSealBatch(file.path, shipped, s_.batchRows, minuteFrom);
        // A read-ahead starts after the previous batch's last seal; if the mark moved meanwhile it
        // no longer fits and is read again from shipped.
        if (b.after != shipped) b = ReadSealBatch(file.path, shipped, s_.batchRows, minuteFrom);
        if (b.seals.empty()) break;
        // The next read starts only while seals remain, looking for minute rows from the newest
        // minute known so far.
        if (b.last < state.lastSeal) ahead = readAhead(b.last, std::max(minuteFrom, b.highestMinute));
        // Keeps the oldest waiting seal's instant as the start of the backlog.
        if (behindSince_ == 0 || b.seals.front().utc < behindSince_) behindSince_ = b.seals.front().utc;

        db_->Exec("BEGIN");
        try {
            // FOR UPDATE makes a second shipper of the same file wait until this batch commits and
            // then see the new mark.
            PgRows mark = db_->Query("SELECT shipped_seal FROM month_file WHERE file_id = $1 FOR UPDATE", {Num(fileId)});
            const int64_t now = std::stoll(mark.at(0, 0));
            if (now != shipped) {
                // Another sync of the same station moved the mark: take it from there.
                Rollback(*db_);
                // The read-ahead began from the old mark, so it is awaited and thrown away.
                if (ahead.valid()) ahead.wait();
                ahead = {};
                shipped = now;
                continue;
            }
            std::string seals;
            for (size_t i = 0; i < b.seals.size(); ++i) {
                seals += key;
                AppendSeal(seals, b.seals[i], b.links[i]);
            }
            db_->CopyBegin("COPY seal FROM STDIN");
            db_->CopyPut(seals);
            db_->CopyEnd();

            if (!b.minutes.empty()) {
                // Rows that replace rows stored before (a minute stored again) go through a
                // staging table and replace the older seal's row; all others are new keys.
                const std::string target = b.replacesMinutes ? "minute_stage" : "minute_row";
                if (b.replacesMinutes)
                    db_->Exec("CREATE TEMP TABLE IF NOT EXISTS minute_stage (LIKE minute_row) ON COMMIT DELETE ROWS");
                db_->CopyBegin("COPY " + target + " FROM STDIN");
                std::string chunk;
                const std::string prefix = Num(stationId_) + '\t' + Num(file.month) + '\t' + Num(fileId) + '\t';
                chunk.reserve(1 << 20);
                for (const SealedMinute& m : b.minutes) {
                    chunk += prefix;
                    AppendInt(chunk, m.minute);
                    chunk += '\t';
                    AppendInt(chunk, m.sensor);
                    chunk += '\t';
                    // \N is COPY text form's NULL.
                    if (m.offsetNull) chunk += "\\N"; else AppendInt(chunk, m.utcOffset);
                    chunk += '\t';
                    chunk += m.averageNull ? std::string("\\N") : ExactReal(m.average);
                    chunk += '\t';
                    if (m.samplesNull) chunk += "\\N"; else AppendInt(chunk, m.samples);
                    chunk += '\t';
                    AppendInt(chunk, m.seal);
                    chunk += '\n';
                    // Flushes once the chunk is within 256 bytes of 1 MiB, so each CopyPut sends
                    // about 1 MiB.
                    if (chunk.size() > (1 << 20) - 256) {
                        db_->CopyPut(chunk);
                        chunk.clear();
                    }
                }
                // Sends the remainder, which may be empty.
                db_->CopyPut(chunk);
                db_->CopyEnd();
                // The WHERE keeps a stored row of a newer seal: stored seal 12 against staged seal
                // 9 leaves the row unchanged.
                if (b.replacesMinutes)
                    db_->Exec("INSERT INTO minute_row SELECT * FROM minute_stage "
                              "ON CONFLICT (station_id, month, file_id, minute_utc, sensor_no) DO UPDATE SET "
                              "utc_offset = excluded.utc_offset, minute_avg = excluded.minute_avg, "
                              "samples = excluded.samples, seal_no = excluded.seal_no "
                              "WHERE minute_row.seal_no < excluded.seal_no");
            }
            if (b.replacedRows > 0) {
                db_->CopyBegin("COPY minute_replaced FROM STDIN");
                db_->CopyPut(Prefixed(key, b.replacedCopy));
                db_->CopyEnd();
            }
            if (b.recordRows > 0) {
                // A record is rewritten every minute: the row of the newest seal stands.
                db_->Exec("CREATE TEMP TABLE IF NOT EXISTS record_stage (LIKE record) ON COMMIT DELETE ROWS");
                db_->CopyBegin("COPY record_stage (station_id, file_id, shift_no, start_time, sensor_no, row_order, "
                               "stop_time, sensor_name, min, min_time, max, max_time, av_8_hr, current_stel, stel_1, "
                               "stel_1_time, stel_2, stel_2_time, stel_3, stel_3_time, stel_4, stel_4_time, seal_no) "
                               "FROM STDIN");
                db_->CopyPut(Prefixed(key, b.recordsCopy));
                db_->CopyEnd();
                // DISTINCT ON with seal_no DESC keeps one row per key, the newest seal's, because
                // one INSERT ... ON CONFLICT cannot update the same row twice.
                db_->Exec(
                    "INSERT INTO record SELECT DISTINCT ON (station_id, file_id, shift_no, start_time, sensor_no) * "
                    "FROM record_stage ORDER BY station_id, file_id, shift_no, start_time, sensor_no, seal_no DESC "
                    "ON CONFLICT (station_id, file_id, shift_no, start_time, sensor_no) DO UPDATE SET "
                    "row_order = excluded.row_order, stop_time = excluded.stop_time, sensor_name = excluded.sensor_name, "
                    "min = excluded.min, min_time = excluded.min_time, max = excluded.max, max_time = excluded.max_time, "
                    "av_8_hr = excluded.av_8_hr, current_stel = excluded.current_stel, stel_1 = excluded.stel_1, "
                    "stel_1_time = excluded.stel_1_time, stel_2 = excluded.stel_2, stel_2_time = excluded.stel_2_time, "
                    "stel_3 = excluded.stel_3, stel_3_time = excluded.stel_3_time, stel_4 = excluded.stel_4, "
                    "stel_4_time = excluded.stel_4_time, seal_no = excluded.seal_no "
                    "WHERE record.seal_no < excluded.seal_no");
            }
            if (b.auditRows > 0) {
                db_->CopyBegin("COPY audit_entry FROM STDIN");
                db_->CopyPut(Prefixed(key, b.auditCopy));
                db_->CopyEnd();
            }
            // The mark moves in the same transaction as the rows, so a commit holds both or
            // neither.
            db_->Query("UPDATE month_file SET shipped_seal = $1, name = $2 WHERE file_id = $3",
                       {Num(b.last), file.name, Num(fileId)});
            if (beforeCommit) beforeCommit();
            db_->Exec("COMMIT");
        } catch (...) {
            // Rolls back and rethrows; Round catches it and drops the connection.
            Rollback(*db_);
            throw;
        }
        // Local state and counters are updated only after the commit succeeded.
        shipped = b.last;
        if (b.highestMinute > 0) minuteFrom = std::max(minuteFrom, b.highestMinute);
        for (const auto& h : b.seals) // a clock set back seals later rows with earlier instants
            shippedThrough_ = std::max<std::time_t>(shippedThrough_, h.utc);
        out.seals += static_cast<int64_t>(b.seals.size());
        out.minuteRows += static_cast<int64_t>(b.minutes.size());
        out.records += b.recordRows;
        out.auditRows += b.auditRows;
        if (afterBatch) afterBatch();
    }
}

ShipOutcome Shipper::Round(const std::atomic<bool>* stop) {
    ShipOutcome out;
    // Taken before the files are listed, so caughtUp_ never claims seals written during the round.
    const std::time_t began = std::time(nullptr);
    try {
        const std::vector<MonthFileName> files = ListMonthFiles(s_.storeFolder);
        Connect();
        // IS DISTINCT FROM skips the write when the settings are unchanged and also matches NULL
        // columns.
        if (!s_.configFile.empty())
            if (const auto c = ReadStationConfig(s_.configFile))
                db_->Query("UPDATE station SET client_name = $1, units = $2, decimal_places = $3 WHERE station_id = $4 "
                           "AND (client_name, units, decimal_places) IS DISTINCT FROM ($1, $2, $3::smallint)",
                           {c->clientName, c->units, Num(c->decimalPlaces), Num(stationId_)});
        for (const MonthFileName& f : files) {
            // Stops between files; seals already committed stay, and the round is not complete.
            if (stop && stop->load()) return out;
            ShipFile(f, out, stop);
        }
        if (stop && stop->load()) return out;
        ShipAlarmLines(out);
        out.complete = true;
        // A complete round ends the backlog and records its start as the last caught-up time.
        behindSince_ = 0;
        caughtUp_ = began;
    } catch (...) {
        out.error = ErrorText();
        // Whatever the failure, the next round connects afresh.
        db_.reset(); // a new connection next round, whatever state this one is in
        // An existing backlog start is kept; otherwise the backlog dates from the last caught-up
        // round, or from this round when none has completed.
        if (behindSince_ == 0) behindSince_ = caughtUp_ ? caughtUp_ : began;
    }
    return out;
}

} // namespace velmora::central
