// Where a month's store file is and how it opens: <program folder>/Velmora/Vl<yyyy_mm>.mdb,
// encrypted with the store password, its records in table Store_Data. The store and the
// minute history both reach the same file through these.
#pragma once

#include <string>

#include "db/dao/dao.h"

namespace velmora {

inline constexpr const char* kStoreTable = "Store_Data";
inline constexpr const char* kStorePassword = "Kq4vRt8Lm2Z";
// Locale and connect string of every store file.
inline constexpr const char* kStoreConnect = ";LANGID=0x0409;CP=1252;COUNTRY=0;pwd=Kq4vRt8Lm2Z";

// The file of the month of `date` (an occurrence's StartTime, so a night shift stays in
// the month it started in).
std::string GetStoreFile(double date);

// The index on Start_Time that the occurrence and report queries search by. Made with the
// table, and at each open of a file made before the index was (a help only: a file that
// cannot take it is read without it).
void EnsureStoreIndex(Database& db);

// A new month file with its record table and index, creating the store folder when it is
// missing: the store and the audit trail make the same file, whichever comes first.
// Failures raise.
void CreateStoreFile(const std::string& file);

} // namespace velmora
