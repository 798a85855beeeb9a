// The shift report's lines without a window or a store file: the status a query ended in,
// and the ten lines of a record that the pages, the exports and the grid count on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "tests/fakes/program_state.h"
#include "views/report_lines.h"

namespace velmora::test {
namespace {

const std::string kTen(10, ' ');

class ReportLinesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GeneralSetup.DecimalPlaces = 2;
        GeneralSetup.Units = "ppb";
        SetPlaces();
    }
    static std::vector<std::string> Texts(const std::vector<ReportLine>& lines) {
        std::vector<std::string> texts;
        for (const ReportLine& l : lines)
            texts.push_back(l.text);
        return texts;
    }

    ProgramStateReset state;
};

// A query that gave no records says why on the status line, and nothing follows: an
// unreadable or damaged file must not pass for a shift without records.
TEST_F(ReportLinesTest, AQueryWithoutRecordsSaysWhyOnTheStatusLine) {
    struct Case {
        ReportStatus status;
        const char* text;
    } cases[] = {
        {ReportStatus::NoRecords, "No Records Found"},
        {ReportStatus::Unreadable, "Store File Could Not Be Read"},
        {ReportStatus::Damaged, "Store file damaged"},
        {ReportStatus::Records, "No Records Found"}, // a status of records, but none came
    };
    for (const Case& c : cases) {
        ReportQuery query;
        query.status = c.status;
        const std::vector<ReportLine> lines = ReportLines("XYZ Corporation", query);
        EXPECT_EQ(Texts(lines), (std::vector<std::string>{"VelmoraII - Shift Report", "XYZ Corporation", "", c.text}))
            << c.text;
        ASSERT_EQ(lines.size(), kStatusLine + 1);
        EXPECT_TRUE(lines[kStatusLine].centred);
    }
}

TEST_F(ReportLinesTest, EachRecordIsTenLinesUnderTheShiftLine) {
    ReportRecord r;
    r.shift = 2;
    r.start = MakeDate(2004, 3, 5, 15, 0, 0);
    r.stop = MakeDate(2004, 3, 5, 23, 0, 0);
    r.sensorNo = 3;
    r.sensorName = "Inlet";
    r.min = 3.2f;
    r.minTime = MakeDate(2004, 3, 5, 15, 21, 0);
    r.max = 32.0f;
    r.maxTime = MakeDate(2004, 3, 5, 15, 33, 0);
    r.av8Hr = 6.4f;
    r.stel = {22.4f, 19.2f, 0, 0};
    r.stelTime = {MakeDate(2004, 3, 5, 16, 3, 0), MakeDate(2004, 3, 5, 17, 3, 0), 0, 0};
    r.standard = StandardFigures{0.175, 4.0, MakeDate(2004, 3, 5, 15, 30, 0)};
    ReportRecord without = r;
    without.sensorNo = 4;
    without.sensorName = "Outlet";
    without.standard.reset(); // a file from before the minute history

    ReportQuery query;
    query.status = ReportStatus::Records;
    query.records = {r, without};
    const std::vector<ReportLine> lines = ReportLines("XYZ Corporation", query);

    ASSERT_EQ(lines.size(), kStatusLine + 1 + 2 * kRecordLines);
    EXPECT_EQ(lines[kStatusLine].text, "Shift2: Mar 05, 2004. 15:00Hrs to Mar 05, 2004. 23:00Hrs");
    const std::vector<std::string> texts = Texts(lines);
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 4, texts.begin() + 4 + kRecordLines),
              (std::vector<std::string>{"", "Sensor3: Inlet", kTen + "Minimum = 3.20ppb at Mar 05, 2004. 15:21Hrs",
                                        kTen + "Maximum = 32.00ppb at Mar 05, 2004. 15:33Hrs",
                                        kTen + "8 Hour Average = 6.40ppb",
                                        kTen + "STEL Max 1 = 22.40ppb at Mar 05, 2004. 16:03Hrs",
                                        kTen + "STEL Max 2 = 19.20ppb at Mar 05, 2004. 17:03Hrs",
                                        kTen + "STEL Max 3 = ", // no time: no figure
                                        kTen + "STEL Max 4 = ",
                                        kTen + "8-hour TWA = 0.18ppb, 15-min STEL = 4.00ppb at 15:30Hrs"}));
    EXPECT_EQ(texts[4 + kRecordLines + 1], "Sensor4: Outlet");
    EXPECT_EQ(texts.back(), kTen + "8-hour TWA, 15-min STEL: no minute history");
    // Only the sensor lines are bold; only the heading is centred.
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].bold, i > kStatusLine && (i - kStatusLine - 1) % kRecordLines == 1) << i;
        EXPECT_EQ(lines[i].centred, i == 0 || i == 1 || i == kStatusLine) << i;
    }
}

} // namespace
} // namespace velmora::test
