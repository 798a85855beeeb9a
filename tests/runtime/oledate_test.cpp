/*
 * Tests the date serial: whole days counted from 1899-12-30 with the time of day as the fraction.
 * DateSerial carries an overflowing month and treats day zero as the month before. SplitDate and
 * the field readers round to the nearest second first, and negative serials are split with the
 * time counted forwards. Formatting uses English month and day names, and values outside the years
 * 100 to 9999 raise an overflow error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {
namespace {

TEST(OleDate, KnownDatesAndFields) {
    EXPECT_EQ(DateSerial(1899, 12, 30), 0.0);
    EXPECT_EQ(DateSerial(2004, 3, 5), 38051.0);
    EXPECT_EQ(DateSerial(2004, 13, 1), DateSerial(2005, 1, 1)); // month overflow carries
    EXPECT_EQ(DateSerial(2004, 3, 0), DateSerial(2004, 2, 29)); // day 0 is the last of the month before
    const DateParts p = SplitDate(MakeDate(2004, 3, 5, 14, 7, 9));
    EXPECT_EQ(p.year, 2004);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 5);
    EXPECT_EQ(p.hour, 14);
    EXPECT_EQ(p.minute, 7);
    EXPECT_EQ(p.second, 9);
    // Friday as 6 means weekdays count from Sunday as 1.
    EXPECT_EQ(p.weekday, 6); // a Friday
}

TEST(OleDate, RoundsToTheSecondBeforeSplitting) {
    // 22:00 as a fraction is 0.91666..., a hair below; truncation would read 21:59:59.
    const double t = 22.0 / 24.0 - 1e-12;
    EXPECT_EQ(Hour(t), 22);
    EXPECT_EQ(Minute(t), 0);
    EXPECT_EQ(Second(t), 0);
    EXPECT_EQ(FormatDate(DateSerial(2004, 3, 5) + t, "hh:mm"), "22:00");
    // 23:59:59.6 rounds into the next day.
    EXPECT_EQ(FormatDate(DateSerial(2004, 3, 5) + (86399.6 / 86400.0), "dd hh:mm:ss"), "06 00:00:00");
}

TEST(OleDate, NegativeDatesCountTheTimeForwards) {
    // The whole part -1 selects the day before the origin, 29 December, while the .25 is still
    // read forwards as 06:00 rather than six hours before midnight.
    const DateParts p = SplitDate(-1.25);
    EXPECT_EQ(p.year, 1899);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
    // Converting to seconds and back returns exactly the same serial, even for a negative date.
    EXPECT_EQ(SecondsToDate(DateToSeconds(-1.25)), -1.25);
}

TEST(OleDate, FormatsWithEnglishNames) {
    const double d = MakeDate(2004, 3, 5, 14, 7, 9);
    EXPECT_EQ(FormatDate(d, "mmm dd, yyyy. hh:mm"), "Mar 05, 2004. 14:07");
    EXPECT_EQ(FormatDate(d, "mmm dd, yyyy. hh:mm:ss"), "Mar 05, 2004. 14:07:09");
    EXPECT_EQ(FormatDate(d, "dd/mm/yy hh:mm:ss"), "05/03/04 14:07:09");
    EXPECT_EQ(FormatDate(d, "yyyy_mm"), "2004_03");
    EXPECT_EQ(FormatDate(d, "dddd d mmmm"), "Friday 5 March");
}

TEST(OleDate, ValuesOutsideTheYears100To9999AreNoDates) {
    EXPECT_EQ(FormatDate(kDateAfterLast - 1.0 / 86400, "yyyy-mm-dd hh:mm:ss"), "9999-12-31 23:59:59");
    EXPECT_EQ(FormatDate(kFirstDate + 0.5, "yyyy-mm-dd hh:mm"), "100-01-01 12:00");
    // Both range constants themselves, values far outside the range, NaN and both infinities must
    // all make FormatDate throw an overflow error and SplitDate throw a VbError.
    for (const double d : {kDateAfterLast, kFirstDate, 1e300, -3.2e18, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        try {
            FormatDate(d, "yyyy");
            ADD_FAILURE() << d << " was taken for a date";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), kErrOverflow) << d;
        }
        EXPECT_THROW(SplitDate(d), VbError) << d;
    }
}

} // namespace
} // namespace velmora
