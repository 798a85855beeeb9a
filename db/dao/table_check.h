// The table check shared by the configuration and store files: use the table when its
// name occurs among the file's table names, otherwise create it with its fields; then
// add every field whose name does not occur among the table's field names.
#pragma once

#include <string>
#include <vector>

#include "db/dao/dao.h"

namespace velmora {

// Failures are reported under `proc`; returns whether the table was created.
bool EnsureTable(const char* proc, Database& db, const std::string& table,
                 const std::vector<FieldDef>& fields);

// Rewriting a table by position, as both files do: the current record is edited, or a
// new one is added once the record set has run out; after the last record written,
// every remaining one is deleted. Failures are reported under `proc` and the next
// statement runs.
void EditOrAddNew(const char* proc, Recordset& rs);
void UpdateAndMoveOn(const char* proc, Recordset& rs);
void DeleteRemaining(const char* proc, Recordset& rs);

// Whether a directory lookup of the path finds the file (a name longer than 4 characters).
bool DirFinds(const std::string& path);

} // namespace velmora
