// The report date as the window shows it ("Saturday, 05 Mar 2004", English whatever the
// locale) and read back from that text.
#pragma once

#include <string>

namespace velmora {

// "dddd, dd mmm yyyy".
std::string LongReportDate(double date);

// The date (at 00:00) in `text`: everything up to and including the first comma is
// dropped, and the rest is read as day, English month name and year ("05 Mar 2004",
// also "Mar 5 2004" and "March 05, 2004"). Anything else is error 13.
double ParseReportDate(const std::string& text);

} // namespace velmora
