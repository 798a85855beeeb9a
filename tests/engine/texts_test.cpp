/*
 * Checks the engine's text and number conversions: reading numbers from text, rounding and
 * overflow in CInt, CLng and CSng, the value format SetPlaces builds, unit and date suffixes,
 * "HH:MM" shift times, ExtractAscii and the clock-based time and date. Tests that change
 * GeneralSetup hold a ProgramStateReset, which puts the settings back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/convert.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"

namespace velmora {
namespace {

// Leading blanks and a sign are taken, and reading stops at the first character that cannot
// continue the number. For example, "12.5.6" gives 12.5, "1e" gives 1 because an exponent with no
// digits is dropped, and text with no number gives 0.
TEST(Convert, LeadingNumberReadsWhatItCanAndStops) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"7 sec", 7}, {"abc", 0},  {"2.5", 2.5},     {"  -3.25x", -3.25},
                 {"", 0},      {".5", 0.5}, {"1e3", 1000},    {"1e", 1},
                 {"+4", 4},    {"-", 0},    {"12.5.6", 12.5}, {"0.145", 0.145}};
    for (const auto& c : cases)
        EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST(Convert, StrictNumberRejectsAnythingButANumber) {
    EXPECT_EQ(StrictNumber(" 1 "), 1);
    EXPECT_EQ(StrictNumber("-2.5e1"), -25);
    // Surrounding blanks are the only extra text allowed, so each of these must raise error 13.
    for (const char* bad : {"", " ", "7 sec", "abc", "1.2.3"}) {
        try {
            StrictNumber(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), 13) << bad;
        }
    }
}

TEST(Convert, IntegersRoundHalvesToEvenAndOverflow) {
    EXPECT_EQ(CInt(2.5), 2);
    EXPECT_EQ(CInt(3.5), 4);
    // Halves go to the even neighbour, so -2.5 gives -2.
    EXPECT_EQ(CInt(-2.5), -2);
    EXPECT_EQ(CInt(2.6), 3);
    EXPECT_EQ(CInt(32767.0), 32767);
    EXPECT_EQ(CInt(-32768.0), -32768);
    EXPECT_EQ(CLng(2147483647.0), 2147483647);
    // The range is checked after rounding. 32767.5 becomes 32768 and -32768.6 becomes -32769, so
    // each raises error 6.
    for (double v : {32768.0, 32767.5, -32768.6}) {
        try {
            CInt(v);
            ADD_FAILURE() << v;
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), 6);
        }
    }
    EXPECT_THROW(CLng(2147483648.0), VbError);
    EXPECT_THROW(CSng(1e39), VbError);
}

TEST(Texts, NumberFormatFollowsDecimalPlaces) {
    test::ProgramStateReset state;
    const struct {
        int16_t places;
        const char* format;
    } cases[] = {{2, "0.00"}, {0, "0"}, {-1, "0"}, {3, "0.000"}};
    for (const auto& c : cases) {
        // Zero and negative counts both give a format with no decimal point.
        GeneralSetup.DecimalPlaces = c.places;
        SetPlaces();
        EXPECT_EQ(ValueFormat, c.format);
    }
}

TEST(Texts, ValuesRoundOnTheirShortestTextHalvesAwayFromZero) {
    const struct {
        float v;
        const char* format;
        const char* text;
    } cases[] = {{0.145f, "0.00", "0.15"},   {2.5f, "0", "3"},
                 {3.14159f, "0.00", "3.14"}, {0.6f, "0", "1"},
                 {3, "0.00", "3.00"},        {-2.5f, "0", "-3"},
                 {9.995f, "0.00", "10.00"},  {0.2083333f, "0.000", "0.208"},
                 {1e7f, "0", "10000000"},    {0, "0.00", "0.00"},
                 {0.004f, "0.00", "0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.v, c.format), c.text) << c.v;
    EXPECT_EQ(PlainNumber(12), "12");
    EXPECT_EQ(PlainNumber(1.5f), "1.5");
}

TEST(Texts, UnitsAndTimeStamps) {
    test::ProgramStateReset state;
    GeneralSetup.Units = "ppb";
    GeneralSetup.DecimalPlaces = 2;
    SetPlaces();
    const double taken = MakeDate(2004, 3, 5, 14, 7, 0);
    EXPECT_EQ(AddUnitsAndDate(FormatValue(12.5f), taken), "12.50 ppb @ Mar 05, 2004. 14:07Hrs");
    // A date of 0 drops the whole text, value included.
    EXPECT_EQ(AddUnitsAndDate(FormatValue(12.5f), 0), "");
    EXPECT_EQ(FormatValue(3) + AddUnits(), "3.00 ppb");
    GeneralSetup.Units = "";
    // With no units one blank is still returned, which is why two blanks come before "@" below.
    EXPECT_EQ(AddUnits(), " ");
    EXPECT_EQ(AddUnitsAndDate("1.00", taken), "1.00  @ Mar 05, 2004. 14:07Hrs");
    EXPECT_EQ(AddDateHrs("x", 0), "");
}

TEST(Texts, ShiftTimesConvertBothWays) {
    test::RecordingReporter reporter;
    const struct {
        const char* text;
        const char* normalised;
    } cases[] = {{"07:30", "07:30"}, {"7:30", "00:00"},  {"07.30", "00:00"}, {"abcde", "00:00"},
                 {"22:00", "22:00"}, {"00:00", "00:00"}, {"23:59", "23:59"}, {"", "00:00"}};
    // Only two-digit hours and minutes joined by ":" are kept, and anything else normalises to
    // "00:00" without a report.
    for (const auto& c : cases)
        EXPECT_EQ(CheckTimeText(c.text), c.normalised) << c.text;
    EXPECT_EQ(ConvertTextToTime("07:30"), TimeSerial(7, 30, 0));
    // A time is a fraction of a day, so 22:00 is 22/24.
    EXPECT_EQ(ConvertTextToTime("22:00"), 22.0 / 24.0);
    EXPECT_EQ(ConvertTimeToText(std::nan("")), "00:00");
    EXPECT_TRUE(reporter.texts.empty());
}

TEST(ExtractAscii, KeepsTheFirstRunOfPrintableCharacters) {
    const struct {
        std::string text, run;
    } cases[] = {
        {"  A B\tC", "A B"},
        {std::string("07:45\0\0\0", 8), "07:45"},
        {"\x01\x02 12:30 ", "12:30"},
        {"", ""},
        {"   ", ""},
        {"\t\t", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractAscii(c.text), c.run) << c.text;
}

TEST(Texts, CurrentTimeAndDateComeFromTheClock) {
    test::FakeClock clock(MakeDate(2004, 3, 5, 14, 7, 59));
    // Seconds are dropped, not rounded, so 23:59:59 stays 23:59 of the same day.
    EXPECT_EQ(GetCurrentTime(), TimeSerial(14, 7, 0));
    EXPECT_EQ(GetCurrentDate(), DateSerial(2004, 3, 5));
    clock.Set(2004, 3, 5, 23, 59, 59);
    EXPECT_EQ(GetCurrentTime(), TimeSerial(23, 59, 0));
}

} // namespace
} // namespace velmora
