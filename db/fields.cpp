/*
 * Reads DAO field values into the program's types. Null gives a zero value without any report; any
 * other value is converted inside Step, so a failed conversion is reported and also yields the
 * zero value.
 */
#include "db/fields.h"

#include "runtime/convert.h"
#include "runtime/errors.h"

namespace velmora {

std::string CheckString(const Variant& value) {
    std::string out;
    Step("CheckString", [&] { out = VariantText(value); });
    return out;
}

namespace {
// Text goes through StrictNumber and every other value through Number(), so the CSng, CInt and
// CLng conversions always start from a double.
double NumberOf(const Variant& value) {
    return value.IsText() ? StrictNumber(value.Text()) : value.Number();
}
} // namespace

float CheckSingle(const Variant& value) {
    if (value.IsNull()) return 0;
    float out = 0;
    if (!Step("CheckSingle", [&] { out = CSng(NumberOf(value)); })) return 0;
    return out;
}

int16_t CheckInteger(const Variant& value) {
    if (value.IsNull()) return 0;
    int16_t out = 0;
    if (!Step("CheckInteger", [&] { out = CInt(NumberOf(value)); })) return 0;
    return out;
}

int32_t CheckLong(const Variant& value) {
    if (value.IsNull()) return 0;
    int32_t out = 0;
    if (!Step("CheckLong", [&] { out = CLng(NumberOf(value)); })) return 0;
    return out;
}

double CheckDate(const Variant& value) {
    if (value.IsNull()) return 0;
    double out = 0;
    if (!Step("CheckDate", [&] { out = NumberOf(value); })) return 0;
    return out;
}

std::string CheckStringToSave(const std::string& value) {
    return value.empty() ? " " : value;
}

} // namespace velmora
