/*
 * Reads numbers out of texts and rounds floats to the platform's integer and single types, raising
 * VbError on failure. NumberLength is the only scanner. LeadingNumber takes whatever prefix it
 * finds; StrictNumber also demands that only blanks follow. Both pass just the scanned span to
 * strtod. The integer conversions round halves to even before the range check.
 */
#include "runtime/convert.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "runtime/errors.h"

namespace velmora {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the number starting at text[pos] (sign, digits, point, digits, exponent),
// 0 when no digit is there.
size_t NumberLength(const std::string& text, size_t pos) {
    size_t i = pos;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    // A sign or point with no digit is no number: "-" and "." both give length 0.
    if (digits == 0) return 0;
    // An exponent counts only if a digit follows its optional sign; in "2e" or "2e+" the scan
    // stops before the "e", so the number is 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - pos;
}

double Parse(const std::string& text, size_t pos, size_t len) {
    const std::string number = text.substr(pos, len);
    // strtod sees only the scanned span, so nothing after it can extend the number: "0x10" is
    // scanned as "0" and reads 0.
    return std::strtod(number.c_str(), nullptr);
}

double RoundHalfEven(double value) {
    const double r = std::round(value);
    // An exact half goes to the even neighbour by halving, rounding and doubling: 2.5 / 2 = 1.25
    // rounds to 1, giving 2; 3.5 / 2 = 1.75 rounds to 2, giving 4.
    if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    return r;
}
} // namespace

double LeadingNumber(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    const size_t len = NumberLength(text, pos);
    return len == 0 ? 0.0 : Parse(text, pos, len);
}

double StrictNumber(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    const size_t len = NumberLength(text, pos);
    size_t end = pos + len;
    while (end < text.size() && IsBlank(text[end]))
        ++end;
    if (len == 0 || end != text.size()) throw VbError(kErrTypeMismatch);
    return Parse(text, pos, len);
}

int16_t CInt(double value) {
    const double r = RoundHalfEven(value);
    // Written as a negated range test so NaN, which fails every comparison, is also error 6.
    if (!(r >= -32768.0 && r <= 32767.0)) throw VbError(kErrOverflow);
    return static_cast<int16_t>(r);
}

int32_t CLng(double value) {
    const double r = RoundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw VbError(kErrOverflow);
    return static_cast<int32_t>(r);
}

float CSng(double value) {
    if (std::isnan(value)) throw VbError(kErrOverflow);
    const float f = static_cast<float>(value);
    // Only a finite double that becomes infinite as a float overflows; an infinite input passes
    // through as infinity.
    if (std::isinf(f) && !std::isinf(value)) throw VbError(kErrOverflow);
    return f;
}

} // namespace velmora
