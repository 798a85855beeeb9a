/*
 * Formats a date value as the long report date and parses such text back into a date value,
 * accepting day-month-year or month-day-year with an English month name. Parsing goes through the
 * local helpers MonthOf and IsNumber, and anything else, including a day the month does not have,
 * is rejected with a type-mismatch error.
 */
#include "support/report_date.h"

#include <array>
#include <cctype>
#include <sstream>
#include <vector>

#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "support/utils.h"

namespace velmora {

namespace {
// Indexed by weekday minus one, so weekday 1 is Sunday.
constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths = {"january",   "february", "march",    "april",
                                                 "may",       "june",     "july",     "august",
                                                 "september", "october",  "november", "december"};

// 1..12 for a month name or its first three letters, 0 otherwise.
int MonthOf(const std::string& word) {
    // Lower-casing first makes "MAR", "Mar" and "mar" all match; a four-letter prefix such as
    // "Sept" matches nothing.
    const std::string w = LowerAscii(word);
    for (size_t i = 0; i < kMonths.size(); ++i) {
        const std::string m = kMonths[i];
        if (w == m || (w.size() == 3 && m.compare(0, 3, w) == 0)) return static_cast<int>(i) + 1;
    }
    return 0;
}

bool IsNumber(const std::string& w) {
    // At most four digits, so the std::stoi calls below never overflow.
    if (w.empty() || w.size() > 4) return false;
    for (char c : w)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
} // namespace

std::string LongReportDate(double date) {
    const DateParts d = SplitDate(date);
    return std::string(kDays.at(static_cast<size_t>(d.weekday - 1))) + ", " + FormatDate(date, "dd mmm yyyy");
}

double ParseReportDate(const std::string& text) {
    std::string rest = text;
    // "Saturday, 05 Mar 2004" leaves " 05 Mar 2004", which splits into "05", "Mar" and "2004": day
    // 5, month 3, year 2004.
    if (const size_t comma = rest.find(','); comma != std::string::npos) rest = rest.substr(comma + 1);
    for (char& c : rest)
        if (c == ',' || c == '.') c = ' ';
    std::istringstream in(rest);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.size() != 3) throw VbError(kErrTypeMismatch);
    int day = 0, month = 0, year = 0;
    if (IsNumber(words[0]) && MonthOf(words[1]) && IsNumber(words[2])) {
        day = std::stoi(words[0]);
        month = MonthOf(words[1]);
    } else if (MonthOf(words[0]) && IsNumber(words[1]) && IsNumber(words[2])) {
        month = MonthOf(words[0]);
        day = std::stoi(words[1]);
    } else {
        throw VbError(kErrTypeMismatch);
    }
    year = std::stoi(words[2]);
    // A two-digit year such as "04" is refused.
    if (year < 100 || day < 1 || day > 31) throw VbError(kErrTypeMismatch);
    const double date = DateSerial(year, month, day);
    // A day the month does not have (31 Feb) would roll over into the next month.
    if (Day(date) != day) throw VbError(kErrTypeMismatch);
    return date;
}

} // namespace velmora
