/*
 * Number, unit, date and shift-time texts for the operator. SetPlaces must run before FormatValue
 * shows the configured decimals, since ValueFormat is shared state. FormatNumber rounds the
 * float's shortest decimal text rather than its binary value, so a float stored as 0.14499999
 * still rounds as 0.145. Shift times move between "hh:mm" text and day fractions, and
 * CheckTimeText sends any text through both directions.
 */
#include "engine/texts.h"

#include <charconv>
#include <cmath>

#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/convert.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

std::string ValueFormat;

void SetPlaces() {
    Step("SetPlaces", [] {
        const int places = GeneralSetup.DecimalPlaces;
        // DecimalPlaces 3 gives "0.000"; 0 or any negative value gives "0".
        ValueFormat = places <= 0 ? "0" : "0." + std::string(static_cast<size_t>(places), '0');
    });
}

namespace {
// Digits of |v| in fixed notation, the fewest that read back as the same float
// (0.145f gives "0.145", not "0.14499999").
std::string ShortestFixed(float v) {
    char buf[64];
    // to_chars with fixed format and no precision gives the shortest digits that read back as the
    // same float. The sign is dropped here and added back by FormatNumber.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Rounds a plain decimal text to `places` decimals, halves away from zero.
std::string RoundDecimalText(const std::string& digits, size_t places) {
    const size_t point = digits.find('.');
    std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
    std::string frac = point == std::string::npos ? "" : digits.substr(point + 1);
    // Only the first dropped digit decides the rounding. For example, "0.145" with 2 places has
    // frac[2] = '5', so it rounds up to "0.15".
    const bool roundUp = frac.size() > places && frac[places] >= '5';
    frac.resize(places, '0');
    std::string all = whole + frac;
    if (roundUp) {
        size_t i = all.size();
        // The carry runs leftward over the whole and fractional digits together. For example,
        // "9.96" with 1 place gives all = "99", and the carry gives "100", so the result is
        // "10.0".
        while (i > 0) {
            --i;
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                ++all[i];
                break;
            }
            if (i == 0) all.insert(all.begin(), '1');
        }
    }
    whole = all.substr(0, all.size() - places);
    frac = all.substr(all.size() - places);
    if (whole.empty()) whole = "0";
    return places == 0 ? whole : whole + "." + frac;
}
} // namespace

std::string FormatNumber(float v, const std::string& format) {
    const size_t point = format.find('.');
    // Only the number of characters after the point matters: "0.00" gives 2 and "0" gives 0.
    const size_t places = point == std::string::npos ? 0 : format.size() - point - 1;
    // v != v holds only for NaN.
    if (!std::isfinite(v)) return v != v ? "NaN" : (v > 0 ? "Inf" : "-Inf");
    const std::string text = RoundDecimalText(ShortestFixed(v), places);
    // The sign is taken from v and not from the rounded text.
    return (v < 0 ? "-" : "") + text;
}

std::string FormatValue(float v) {
    // Before SetPlaces has run, values show as whole numbers.
    return FormatNumber(v, ValueFormat.empty() ? "0" : ValueFormat);
}

std::string PlainNumber(float v) {
    char buf[64];
    // Without a format argument, to_chars may choose scientific notation when that is shorter.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string AddUnits() {
    std::string text;
    Step("AddUnits", [&] { text = " " + GeneralSetup.Units; });
    return text;
}

std::string AddUnitsAndDate(const std::string& valueText, double date) {
    std::string text;
    Step("AddUnitsAndDate", [&] { text = AddDateHrs(valueText + " " + GeneralSetup.Units + " @ ", date); });
    return text;
}

std::string AddDateHrs(const std::string& prefix, double date) {
    try {
        // A zero date means no time was recorded, so the prefix is dropped as well. A failure
        // while formatting also gives empty text.
        if (date == 0) return "";
        return prefix + FormatDate(date, "mmm dd, yyyy. hh:mm") + "Hrs";
    } catch (...) {
        return "";
    }
}

double GetCurrentTime() {
    double t = 0;
    Step("GetCurrentTime", [&] {
        const DateParts p = SplitDate(Now());
        // Seconds are dropped: 14:37:52 gives the time 14:37.
        t = TimeSerial(p.hour, p.minute, 0);
    });
    return t;
}

double GetCurrentDate() {
    double d = 0;
    Step("GetCurrentDate", [&] {
        const DateParts p = SplitDate(Now());
        d = DateSerial(p.year, p.month, p.day);
    });
    return d;
}

double ConvertTextToTime(const std::string& text) {
    std::string t = text;
    if (!Step("ConvertTextToTime", [&] {
            // Only exactly five characters with ':' at index 2 are parsed; "9:30" becomes
            // midnight.
            if (t.size() != 5 || t[2] != ':') t = "00:00";
        }))
        t = "00:00";
    double time = 0;
    Step("ConvertTextToTime", [&] {
        const int hours = CInt(LeadingNumber(t.substr(0, 2)));
        const int minutes = CInt(LeadingNumber(t.substr(3, 2)));
        time = TimeSerial(hours, minutes, 0);
    });
    return time;
}

std::string ConvertTimeToText(double time) {
    // Outside the platform's date range (years 100..9999) the value is no date.
    if (!(time >= -657434.0 && time < 2958466.0)) return "00:00";
    std::string text = "00:00";
    Step("ConvertTimeToText", [&] { text = FormatDate(time, "hh:mm"); });
    return text;
}

std::string CheckTimeText(const std::string& text) {
    std::string result = "00:00";
    Step("CheckTimeText", [&] { result = ConvertTimeToText(ConvertTextToTime(text)); });
    return result;
}

std::string ExtractAscii(const std::string& text) {
    const auto trim = [](const std::string& s) {
        const size_t first = s.find_first_not_of(' ');
        if (first == std::string::npos) return std::string();
        return s.substr(first, s.find_last_not_of(' ') - first + 1);
    };
    std::string result;
    // Non-printable characters before the run are skipped and the first one after it ends the run.
    // For example, "\x01AB \x02C" gives "AB", because the trailing blank is trimmed.
    for (const char ch : trim(text)) {
        const auto code = static_cast<unsigned char>(ch);
        if (code >= 32 && code <= 126) {
            result += ch;
        } else if (!result.empty()) {
            break;
        }
    }
    return trim(result);
}

} // namespace velmora
