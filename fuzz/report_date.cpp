// The report window's date, read back from the text of its label: whatever the text, the
// reader gives either a whole day or error 13 (nothing else escapes), and a day it gives
// is shown as a text that reads back as the same day.
#include <cmath>

#include "fuzz/harness.h"
#include "fuzz/targets.h"
#include "runtime/errors.h"
#include "support/report_date.h"

namespace velmora::fuzz {

int ReportDate(const uint8_t* data, size_t size) {
    QuietReporter reporter;
    const std::string text(reinterpret_cast<const char*>(data), size);
    double date = 0;
    try {
        date = ParseReportDate(text);
    } catch (const VbError& e) {
        VELMORA_FUZZ_CHECK(e.Number() == kErrTypeMismatch, "a text that is no date raised " +
                                                               std::to_string(e.Number()) + "-" +
                                                               e.Description());
        return 0;
    }
    VELMORA_FUZZ_CHECK(std::isfinite(date) && date == std::floor(date), "the date read is not a whole day");
    const std::string shown = LongReportDate(date);
    double again = 0;
    try {
        again = ParseReportDate(shown);
    } catch (const VbError& e) {
        VELMORA_FUZZ_CHECK(false,
                           "the date shown as \"" + shown + "\" does not read back: " + e.Description());
    }
    VELMORA_FUZZ_CHECK(again == date, "\"" + shown + "\" reads back as another day");
    VELMORA_FUZZ_CHECK(LongReportDate(again) == shown, "the day read back is shown differently");
    VELMORA_FUZZ_CHECK(reporter.count == 0, "reading a date raised " + reporter.last);
    return 0;
}

} // namespace velmora::fuzz
