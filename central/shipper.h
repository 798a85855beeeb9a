// Shipping a station's sealed rows to the central database: every seal of every month file
// with the rows it wrote, file by file (oldest month first) and seal by seal, in batches,
// each batch one transaction that also moves the file's shipped-seal mark. A batch is
// either all in with its mark or not at all, and a seal at or below the mark is never sent
// again, so a kill, a lost connection or a restart leaves nothing missing and nothing
// twice. The alarm log's lines follow, keyed by their own contents.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "central/pg.h"

namespace velmora::central {

struct ShipSettings {
    std::string storeFolder; // the station's store folder (Velmora/)
    std::string alarmLog;    // the alarm log (VelmoraII.alarms); "" = none
    std::string configFile;  // the station's configuration (VelmoraII.mdb); "" = none
    std::string conninfo;
    std::string station;
    int64_t batchRows = 200000; // minute rows of one batch, at most (one seal more when a seal holds more)
};

struct ShipOutcome {
    bool complete = false;      // everything the files held when the round began is shipped
    std::string error;          // the failure that ended the round, one line ("" none)
    int64_t seals = 0, minuteRows = 0, records = 0, auditRows = 0, alarmLines = 0;
};

class Shipper {
  public:
    explicit Shipper(ShipSettings settings);
    ~Shipper();

    // Ships what is pending; stops early (incomplete, no error) once `stop` is set, after
    // the batch in hand. Never raises: a failure is the outcome's error and the connection
    // is dropped, to be made again by the next round.
    ShipOutcome Round(const std::atomic<bool>* stop = nullptr);

    // For the status file: the instant of the newest seal the central database holds (0:
    // none known), and since when rows have waited (0: not behind).
    std::time_t ShippedThrough() const { return shippedThrough_; }
    std::time_t BehindSince() const { return behindSince_; }

    // Called after every batch committed (for the status file, and tests).
    std::function<void()> afterBatch;
    // Test hook: called inside a batch's transaction, after its rows are sent and before
    // the commit.
    std::function<void()> beforeCommit;

  private:
    void Connect();
    int FileId(const std::string& name, int month, const std::string& firstLinkHex, int64_t& shipped);
    void ShipFile(const struct MonthFileName& file, ShipOutcome& out, const std::atomic<bool>* stop);
    void ShipAlarmLines(ShipOutcome& out);

    ShipSettings s_;
    std::unique_ptr<PgConnection> db_;
    int stationId_ = 0;
    std::time_t shippedThrough_ = 0;
    std::time_t behindSince_ = 0;
    std::time_t caughtUp_ = 0; // when a round last ended with everything shipped
};

// "\\x0a1b...": a link as a bytea literal of COPY text form.
std::string ByteaCopy(const uint8_t* bytes, size_t size);

} // namespace velmora::central
