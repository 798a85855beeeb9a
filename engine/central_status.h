// The central records' status file: how far the station's sealed rows have reached the
// central database. velmora-sync writes it after every batch and every failure; the
// program reads it once a minute to say when the central copy falls behind.
//
// The file is key=value lines, one key a line:
//   shipped_through_utc  the instant of the newest row the central database holds
//   behind_since_utc     since when rows have been waiting to ship ("" when not behind)
//   last_error           the last failure, one line ("" when none)
//   updated_utc          when the file was written
// Instants are ISO 8601 UTC with seconds and a Z ("2026-12-13T08:15:00Z").
//
// It is replaced whole (temporary file beside it, then a rename), so a reader sees the old
// file or the new one, never half of one.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct CentralStatus {
    std::string ShippedThroughUtc;
    std::string BehindSinceUtc;
    std::string LastError;
    std::string UpdatedUtc;
};

struct CentralStatusRead {
    // False when the file is not there (nothing has ever been shipped) or cannot be read;
    // `Error` says which when it could not be read.
    bool Found = false;
    std::string Error;
    CentralStatus Status;
    // One text per line the reader could not take ("line 3: ..."): a line without '=', a
    // key given twice, an instant that is not one. The key's value stays empty; nothing is
    // guessed in its place.
    std::vector<std::string> Damaged;
};

// The file's keys.
inline constexpr const char* kCentralShippedThrough = "shipped_through_utc";
inline constexpr const char* kCentralBehindSince = "behind_since_utc";
inline constexpr const char* kCentralLastError = "last_error";
inline constexpr const char* kCentralUpdated = "updated_utc";

// Writes `status` to `path` through a temporary file and a rename. Line breaks and tabs in
// the error text become spaces. Returns false with `error` set when it could not be written
// (the old file, if any, is left as it was).
bool WriteCentralStatus(const std::string& path, const CentralStatus& status, std::string& error);

// Reads the file at `path`. Unknown keys are skipped (a newer writer may add some).
CentralStatusRead ReadCentralStatus(const std::string& path);

// "2026-12-13T08:15:00Z" for a UTC instant.
std::string FormatUtcInstant(std::time_t instant);
// The instant of "2026-12-13T08:15:00Z", or nothing when the text is not exactly that form
// with a real date and time.
std::optional<std::time_t> ParseUtcInstant(const std::string& text);

} // namespace velmora
