// The central database's schema, created and upgraded by the tools themselves. Each
// version is a step of SQL applied in one transaction with its row in schema_version, so a
// database is always at one version whole. Steps are only ever added: a database made by
// an older tool is brought forward, never rebuilt.
//
// Every row is keyed by its station and the month file it came from (`month_file`: a
// station's file is known by the link of its first seal, so a file set aside and the new
// file in its place are two files even under one name), and by its seal number in that
// file. Minute rows are partitioned by the file's month (yyyymm), so keeping or dropping a
// month is a partition operation (AttachedMonths, DetachMonth).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "central/pg.h"

namespace velmora::central {

inline constexpr int kSchemaVersion = 2;

// The version of the database (0: no schema yet).
int SchemaVersion(PgConnection& db);
// Brings the database to `target` (default: this tool's), one step at a time. A database
// newer than the tool raises: an older tool never writes into a schema it does not know.
// Two tools upgrading at once are serialised by an advisory lock.
void UpgradeSchema(PgConnection& db, int target = kSchemaVersion);

// The partition of the minute rows of `month` (yyyymm), made when missing.
void EnsureMonthPartition(PgConnection& db, int month);
// The months that have a partition, oldest first.
std::vector<int> AttachedMonths(PgConnection& db);
// Detaches a month's partition (it stays as a table of its own, minute_row_yyyymm, to be
// archived or dropped by the operator).
void DetachMonth(PgConnection& db, int month);

} // namespace velmora::central
