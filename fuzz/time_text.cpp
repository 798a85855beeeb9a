// Shift times as the operator types them: whatever the text, the result is a time of day
// written "hh:mm", and a time that is already so written stays as it is.
#include <cmath>

#include "engine/texts.h"
#include "fuzz/harness.h"
#include "fuzz/targets.h"

namespace velmora::fuzz {

namespace {
bool IsTimeText(const std::string& t) {
    auto digit = [&](size_t i) { return t[i] >= '0' && t[i] <= '9'; };
    return t.size() == 5 && digit(0) && digit(1) && t[2] == ':' && digit(3) && digit(4) &&
           (t[0] - '0') * 10 + (t[1] - '0') < 24 && (t[3] - '0') * 10 + (t[4] - '0') < 60;
}
} // namespace

int TimeText(const uint8_t* data, size_t size) {
    QuietReporter reporter;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const double time = ConvertTextToTime(text);
    VELMORA_FUZZ_CHECK(std::isfinite(time), "ConvertTextToTime gave no number");
    const std::string checked = CheckTimeText(text);
    VELMORA_FUZZ_CHECK(IsTimeText(checked), "CheckTimeText gave \"" + checked + "\"");
    VELMORA_FUZZ_CHECK(CheckTimeText(checked) == checked, "CheckTimeText changed its own result " + checked);
    if (IsTimeText(text)) VELMORA_FUZZ_CHECK(checked == text, "a proper time text was changed to " + checked);
    // What the configuration keeps is the text of the time read.
    VELMORA_FUZZ_CHECK(ConvertTimeToText(time) == checked, "the time read and the text checked differ");
    VELMORA_FUZZ_CHECK(reporter.count == 0, "a time text raised " + reporter.last);
    return 0;
}

} // namespace velmora::fuzz
