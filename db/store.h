// The monthly store files: <program folder>/Velmora/Vl<yyyy_mm>.mdb, encrypted, with one
// table Store_Data holding one record per sensor and shift occurrence. The per-minute
// store rewrites the records of every running occurrence; a shift start restores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// The query selecting the records of the shift's current occurrence.
std::string GetRecordSetString(int16_t shift);
// Creates the month file of the shift's StartTime with its table when there is no such
// file; an existing file is left as it is.
void CheckTableStoreData(int16_t shift);
// Once a minute: the records of every running shift, sensors 1..MaxSensorNumber.
void Shift_StoreData();
// At a shift start: the statistics of the occurrence from its records (by Sensor_No).
// False when the file could not be read, so the occurrence's state is not known yet.
bool GetLastStoreData(int16_t shift);

// How the per-minute store is doing, for the scan cycle to show: failing from the first
// minute whose running records could not all be stored until a store takes them all again.
struct StoreHealth {
    bool failing = false;
    double since = 0; // Now() of that first failed minute
};
StoreHealth CurrentStoreHealth();
// What the operator is told: "Records not stored since hh:mm" while failing, else empty.
// The log says the same when the failure starts and ends.
std::string StoreHealthText(const StoreHealth& health);
// Healthy again, as at a program start; for tests.
void ResetStoreHealth();

// Minute-history rows a month file could not take (full disk, read-only or missing
// folder, a lock, a record not yet restored) are held in memory, per file and in minute
// order, and written ahead of the next minute's rows once that file stores again. At most
// this many are held: a day of 1024 sensors in each of two month files (a night shift
// across the month's end is stored in both), 24 bytes a row, about 68 MiB when full.
// Beyond it the oldest are dropped, and the log says how many.
inline constexpr size_t kMaxHeldMinuteRows = 2 * 1440 * 1024;
// How many rows are held now, in all files.
size_t HeldMinuteRows();
// Forgets every held row (a program start holds none); for tests.
void ClearHeldMinuteRows();
// The bound in place of kMaxHeldMinuteRows (0: that one again); returns the previous one.
// For tests.
size_t SetHeldMinuteRowsBound(size_t rows);

} // namespace velmora
