// The audit trail in the month files: table Audit_Trail of the month file of each entry's
// instant (the file the store writes for that month), encrypted with the records. Rows are
// only ever inserted: nothing here, or anywhere in the program, updates or deletes one.
#pragma once

#include <string>
#include <vector>

#include "db/audit_row.h"
#include "db/dao/dao.h"

namespace velmora {

// The month file of the row's instant, by its local time (as the store files go by the
// local start of an occurrence).
std::string AuditFileOf(const AuditRow& row);

// Inserts the rows, in their order, into the open file's Audit_Trail (made when the file
// has none), numbering them on from the last row stored (auditNo is set on each), then
// seals them. All rows or none: a failure raises and inserts nothing the caller commits.
void WriteAuditRows(Database& db, std::vector<AuditRow>& rows);

// Sealed by the seal chain: a new link covering exactly these rows, in the same transaction
// as their insert.
void SealAuditRows(Database& db, const std::vector<AuditRow>& rows);

// Opens the month file of the rows' instant (all rows must belong to the same one),
// creating the store folder and the file when missing, and stores the rows in one
// transaction. Raises on failure, with nothing stored; the caller keeps the rows.
// A damaged file is not set aside here: that is the store's decision, taken with the
// records in view; the rows wait until the file is usable again.
void StoreAuditRows(std::vector<AuditRow>& rows);

} // namespace velmora
