// velmora-sync --store <folder> --conninfo <conninfo> --station <name> --status <file> [--once]
// Ships the station's sealed rows (seals, minute rows, records, audit entries) and its
// alarm log to the central database, and keeps the status file up to date. It only reads
// the month files, each open short. Without --once it runs until SIGTERM or SIGINT (ending
// after the batch in hand), shipping as rows are sealed and trying again, on a new
// connection, after every failure. Exit status with --once: 0 everything shipped, 1
// something could not be (the reason in the status file and on standard error), 2 could
// not run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "central/shipper.h"
#include "engine/central_status.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop.store(true);
}

int Usage() {
    std::fprintf(stderr, "usage: velmora-sync --store <store folder> --conninfo <libpq conninfo or service=name> "
                         "--station <name> --status <file> [--once]\n");
    return 2;
}

void Stamp(const char* what) {
    std::fprintf(stderr, "%s velmora-sync: %s\n", velmora::FormatUtcInstant(std::time(nullptr)).c_str(), what);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string store, conninfo, station, status;
    bool once = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* value = a == "--store" ? &store : a == "--conninfo" ? &conninfo : a == "--station" ? &station
                           : a == "--status" ? &status : nullptr;
        if (value) {
            if (i + 1 >= args.size()) return Usage();
            *value = args[++i];
        } else if (a == "--once") {
            once = true;
        } else {
            return Usage();
        }
    }
    if (store.empty() || conninfo.empty() || station.empty() || status.empty()) return Usage();
    if (!std::filesystem::is_directory(store)) {
        std::fprintf(stderr, "velmora-sync: no store folder %s\n", store.c_str());
        return 2;
    }
    // A password in the conninfo would sit in the process list and the configuration: it
    // belongs in libpq's password file.
    if (central::ConninfoHoldsPassword(conninfo)) {
        std::fprintf(stderr, "velmora-sync: the conninfo holds a password; keep it in the password file (~/.pgpass or PGPASSFILE)\n");
        return 2;
    }

    central::ShipSettings settings;
    settings.storeFolder = store;
    // The data folder holds the store folder, the alarm log and the configuration.
    std::filesystem::path storePath = std::filesystem::path(store).lexically_normal();
    if (!storePath.has_filename()) storePath = storePath.parent_path();
    settings.alarmLog = (storePath.parent_path() / "VelmoraII.alarms").string();
    settings.configFile = (storePath.parent_path() / "VelmoraII.mdb").string();
    settings.conninfo = conninfo;
    settings.station = station;
    if (const char* rows = std::getenv("VELMORA_SYNC_BATCH_ROWS")) settings.batchRows = std::max(1L, std::atol(rows));
    central::Shipper shipper(settings);

    std::string lastError;
    const auto writeStatus = [&](const std::string& error) {
        CentralStatus s;
        if (shipper.ShippedThrough()) s.ShippedThroughUtc = FormatUtcInstant(shipper.ShippedThrough());
        if (shipper.BehindSince()) s.BehindSinceUtc = FormatUtcInstant(shipper.BehindSince());
        s.LastError = error;
        s.UpdatedUtc = FormatUtcInstant(std::time(nullptr));
        std::string failure;
        if (!WriteCentralStatus(status, s, failure)) Stamp(failure.c_str());
    };
    shipper.afterBatch = [&] { writeStatus(""); };
    // Test hook: a file that appears when a batch is sent and not yet committed, so that a
    // test can stop the tool there.
    if (const char* mark = std::getenv("VELMORA_SYNC_TEST_PAUSE_BEFORE_COMMIT")) {
        const std::string path = mark;
        const char* at = std::getenv("VELMORA_SYNC_TEST_PAUSE_AT_BATCH");
        const int pauseAt = at ? std::atoi(at) : 1;
        shipper.beforeCommit = [path, pauseAt, batch = 0]() mutable {
            if (++batch != pauseAt) return;
            std::FILE* f = std::fopen(path.c_str(), "w");
            if (f) std::fclose(f);
            std::this_thread::sleep_for(std::chrono::seconds(30));
        };
    }

    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    int wait = 2;
    for (;;) {
        const central::ShipOutcome out = shipper.Round(&g_stop);
        writeStatus(out.error);
        if (!out.error.empty()) {
            // One line a failure, not one a retry: the same failure again says nothing new.
            if (out.error != lastError) Stamp(out.error.c_str());
            lastError = out.error;
            if (once) return 1;
            wait = std::min(wait * 2, 60);
        } else {
            if (!lastError.empty()) Stamp("shipping again");
            lastError.clear();
            wait = 2;
            if (once) return out.complete ? 0 : 1;
        }
        if (g_stop.load()) return 0;
        for (int i = 0; i < wait * 10 && !g_stop.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (g_stop.load()) return 0;
    }
}
