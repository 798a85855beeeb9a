// The value readers every table of both files goes through, and the one writer of text
// fields: whatever a table stores, the same rules turn its values back into figures.
#pragma once

#include <cstdint>
#include <string>

#include "db/dao/dao.h"

namespace velmora {

// Field readers: Null gives "", 0 or date 0; a value that does not convert is reported
// under the reader's name and gives the same zero value.
std::string CheckString(const Variant& value);
float CheckSingle(const Variant& value);
int16_t CheckInteger(const Variant& value); // halves to the even neighbour
int32_t CheckLong(const Variant& value);    // halves to the even neighbour
double CheckDate(const Variant& value);
// Text fields are never written empty: "" becomes one blank.
std::string CheckStringToSave(const std::string& value);

} // namespace velmora
