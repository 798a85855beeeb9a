// Values and times as the operator reads them: numbers with the configured decimals and
// unit, time stamps "mmm dd, yyyy. hh:mm" + "Hrs", and shift times as "hh:mm".
#pragma once

#include <string>

namespace velmora {

// Number format of every displayed value: "0", or "0." and DecimalPlaces zeros.
extern std::string ValueFormat;

void SetPlaces();                 // rebuilds ValueFormat from GeneralSetup.DecimalPlaces
std::string FormatValue(float v); // v formatted with ValueFormat (halves away from zero on the shortest text)
std::string FormatNumber(float v, const std::string& format); // "0", "0.00", ...
std::string PlainNumber(float v); // shortest text that reads back as v ("12", "1.5")

std::string AddUnits(); // " " + Units
std::string AddUnitsAndDate(const std::string& valueText, double date);
std::string AddDateHrs(const std::string& prefix, double date);

double GetCurrentTime(); // time of day of now, to the minute
double GetCurrentDate(); // today at 00:00
double ConvertTextToTime(const std::string& text);
std::string ConvertTimeToText(double time);
std::string CheckTimeText(const std::string& text);

// The first run of printable characters (codes 32..126) of a text, without surrounding
// blanks: leading other characters are skipped, the first one after the run ends it.
std::string ExtractAscii(const std::string& text);

} // namespace velmora
