// Conversions between texts and numbers as the original platform made them.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The leading number of a text: leading blanks skipped, optional sign, digits, one
// decimal point and digits, optional exponent; stops at the first other character.
// Nothing readable gives 0 ("7 sec" -> 7, "abc" -> 0, "2.5" -> 2.5).
double LeadingNumber(const std::string& text);

// Strict conversion of a whole text (surrounding blanks allowed) to a number;
// anything else - the empty text included - is error 13 Type mismatch.
double StrictNumber(const std::string& text);

// Rounding to an integer with halves to the even neighbour (2.5 -> 2, 3.5 -> 4);
// a result out of range is error 6 Overflow.
int16_t CInt(double value);
int32_t CLng(double value);

// A float rounded to a single with error 6 Overflow when it does not fit.
float CSng(double value);

} // namespace velmora
