// The number readers every setting and field goes through: the leading number of a text,
// the strict whole-text number, and the conversions to Integer, Long and Single.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "fuzz/bytes.h"
#include "fuzz/targets.h"
#include "runtime/convert.h"
#include "runtime/errors.h"

namespace velmora::fuzz {

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Rounding with halves to the even neighbour, worked out by the floating-point unit's
// own default rounding rather than by the code under test.
template <class Int>
void CheckRounding(double v, Int (*convert)(double), double lo, double hi, const char* name) {
    const double expected = std::nearbyint(v);
    const bool fits = expected >= lo && expected <= hi;
    try {
        const Int got = convert(v);
        VELMORA_FUZZ_CHECK(fits, std::string(name) + " gave a value where 6 Overflow was due");
        VELMORA_FUZZ_CHECK(static_cast<double>(got) == expected, std::string(name) + " rounded wrongly");
    } catch (const VbError& e) {
        VELMORA_FUZZ_CHECK(e.Number() == kErrOverflow, std::string(name) + " raised another error");
        VELMORA_FUZZ_CHECK(!fits, std::string(name) + " overflowed on a value that fits");
    }
}

void CheckSingle(double v) {
    const bool tooBig = std::isnan(v) || (std::isinf(static_cast<float>(v)) && !std::isinf(v));
    try {
        const float got = CSng(v);
        VELMORA_FUZZ_CHECK(!tooBig, "CSng gave a value where 6 Overflow was due");
        VELMORA_FUZZ_CHECK(std::isinf(got) == std::isinf(v), "CSng made or lost an infinity");
        if (std::isfinite(v)) { // the nearest float: neither neighbour lies closer to v
            const double off = std::fabs(static_cast<double>(got) - v);
            for (float toward : {INFINITY, -INFINITY})
                VELMORA_FUZZ_CHECK(off <= std::fabs(static_cast<double>(std::nextafter(got, toward)) - v),
                                   "CSng is not the nearest float");
        }
    } catch (const VbError& e) {
        VELMORA_FUZZ_CHECK(e.Number() == kErrOverflow && tooBig, "CSng raised on a value that fits");
    }
}

void CheckConversions(double v) {
    CheckRounding<int16_t>(v, &CInt, -32768.0, 32767.0, "CInt");
    CheckRounding<int32_t>(v, &CLng, -2147483648.0, 2147483647.0, "CLng");
    CheckSingle(v);
}

} // namespace

int Numbers(const uint8_t* data, size_t size) {
    std::fesetround(FE_TONEAREST);
    Bytes in(data, size);
    // The bits of a double, any of them: NaNs, infinities, subnormals, halves.
    CheckConversions(in.Raw<double>());

    const std::string text(reinterpret_cast<const char*>(data), size);
    const double lead = LeadingNumber(text);
    // Blanks before the number are skipped, and what follows the number does not count.
    VELMORA_FUZZ_CHECK(SameBits(LeadingNumber(" \t" + text), lead), "leading blanks changed the number");
    VELMORA_FUZZ_CHECK(SameBits(LeadingNumber(text + "x"), lead), "text after the number changed it");
    VELMORA_FUZZ_CHECK(!std::isnan(lead), "a leading number is never NaN");
    try {
        const double strict = StrictNumber(text);
        VELMORA_FUZZ_CHECK(SameBits(strict, lead), "the whole-text number differs from the leading number");
        VELMORA_FUZZ_CHECK(SameBits(StrictNumber(" " + text + " "), strict), "surrounding blanks changed it");
    } catch (const VbError& e) {
        VELMORA_FUZZ_CHECK(e.Number() == kErrTypeMismatch, "StrictNumber raised another error than 13");
    }
    CheckConversions(lead);
    return 0;
}

} // namespace velmora::fuzz
