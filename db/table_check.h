// The table check shared by the configuration and store files: use the table when its
// name occurs among the file's table names, otherwise create it with its fields; then
// add every field whose name does not occur among the table's field names.
#pragma once

#include <string>
#include <vector>

#include "db/dao.h"

namespace velmora {

// Failures are reported under `proc`; returns whether the table was created.
bool EnsureTable(const char* proc, Database& db, const std::string& table,
                 const std::vector<FieldDef>& fields);

// Whether a directory lookup of the path finds the file (a name longer than 4 characters).
bool DirFinds(const std::string& path);

} // namespace velmora
