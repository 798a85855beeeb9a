// What the exports and the printed trend add: time stamps with their UTC offset around a
// change of the clocks, the limits and what reached them, and a shift still in progress.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "engine/limits.h"
#include "engine/records.h"
#include "runtime/clock.h"
#include "runtime/oledate.h"
#include "tests/fakes/program_state.h"
#include "tests/fakes/time_zone.h"
#include "tests/ui/report/report_fixture.h"
#include "ui/report/report_export.h"
#include "ui/report/report_notes.h"
#include "ui/trend/trend_print.h"
#include "views/report_lines.h"
#include "views/trend_series.h"

namespace velmora::test {
namespace {

// The night shift the clocks go back in (Berlin, 2026-10-25 03:00 CEST -> 02:00 CET).
ReportRecord NightRecord(int16_t sensor, float av8Hr, float highestStel, float max) {
    ReportRecord r;
    r.shift = 3;
    r.start = MakeDate(2026, 10, 24, 22, 0, 0);
    r.stop = MakeDate(2026, 10, 25, 6, 0, 0);
    r.sensorNo = sensor;
    r.sensorName = "S" + std::to_string(sensor);
    r.av8Hr = av8Hr;
    r.stel = {highestStel, 1.0f, 0.5f, 0.0f};
    r.stelTime = {MakeDate(2026, 10, 25, 2, 10, 0), 0, 0, 0};
    r.max = max;
    r.maxTime = MakeDate(2026, 10, 25, 3, 30, 0);
    r.min = 0.5f;
    r.minTime = MakeDate(2026, 10, 24, 23, 0, 0);
    return r;
}

class ReportNotesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MaxSensorNumber = 3;
        RedimSensors();
        SizeLimits();
        Sensors[1].Name = "CO Pump";
        SensorLimits[1] = {5.0f, 10.0f, 0.0f, 50, 0};
        GeneralSetup.Units = "ppm";
        GeneralSetup.DecimalPlaces = 2;
        SetPlaces();
    }
    ProgramStateReset state;
    ScopedTimeZone berlin{"Europe/Berlin"};
};

TEST_F(ReportNotesTest, CsvTimesCarryTheirOffsetAndTheStatusSaysWhetherTheShiftIsOver) {
    const ReportRecord r = NightRecord(1, 2.0f, 12.0f, 3.0f);
    const struct {
        double asOf;
        const char* status;
    } cases[] = {
        {0, ""}, // not known: the cell stays empty
        {MakeDate(2026, 10, 25, 4, 0, 0), "in progress, as of 04:00 +0100"},
        {MakeDate(2026, 10, 24, 23, 59, 0), "in progress, as of 23:59 +0200"},
        {MakeDate(2026, 10, 25, 6, 0, 59), "in progress, as of 06:00 +0100"}, // the stop minute is the shift's
        {MakeDate(2026, 10, 25, 6, 1, 0), "ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string row = ui::CsvRow(r, "ppm", c.asOf);
        // Start before the change, stop after it, and the maximum after it: each its own offset.
        EXPECT_EQ(row.rfind("3,2026-10-24T22:00:00+02:00,2026-10-25T06:00:00+01:00,1,S1,ppm,0.5,"
                            "2026-10-24T23:00:00+02:00,3,2026-10-25T03:30:00+01:00,2,12,"
                            // 02:10 happened twice; the stored date says not which: the first pass
                            "2026-10-25T02:10:00+02:00,",
                            0),
                  0u)
            << row;
        const std::string tail = row.substr(0, row.size() - 2);
        EXPECT_EQ(tail.substr(tail.rfind(",5,10,,50,") + 1), std::string("5,10,,50,,,limit,") + c.status) << row;
    }
    EXPECT_EQ(ui::CsvHeader().substr(ui::CsvHeader().size() - 16), "Reached,Status\r\n");
}

TEST_F(ReportNotesTest, LimitsTextNamesTheLimitsAndWhatReachedThem) {
    SensorLimits[2] = {0.0f, 0.0f, 0.0f, 50, 0};
    SensorLimits[3] = {0.0f, 0.0f, 20.0f, 80, 0};
    const std::string set = "Limits: 8 Hour Average 5.00ppm, STEL 10.00ppm, Ceiling none, action level 50%.";
    const struct {
        ReportRecord r;
        std::string limits;
        const char* reached; // nullptr: no line, there is nothing to reach
    } cases[] = {
        {NightRecord(1, 2.0f, 12.0f, 3.0f), set, "Reached: STEL limit."},
        // The huge maximum has no ceiling to reach.
        {NightRecord(1, 2.5f, 5.0f, 900.0f), set, "Reached: 8 Hour Average action level, STEL action level."},
        {NightRecord(1, 1.0f, 1.0f, 1.0f), set, "Reached: none."},
        {NightRecord(3, 90.0f, 90.0f, 16.0f),
         "Limits: 8 Hour Average none, STEL none, Ceiling 20.00ppm, action level 80%.", "Reached: Ceiling action level."},
        {NightRecord(2, 9.0f, 9.0f, 9.0f), "Limits: none set.", nullptr},
        {NightRecord(7, 9.0f, 9.0f, 9.0f), "Limits: sensor no longer configured.", nullptr},
    };
    for (const auto& c : cases) {
        const ui::LimitsReached l = ui::LimitsOf(c.r);
        EXPECT_EQ(ui::LimitsText(l, "ppm"), c.limits);
        EXPECT_EQ(ui::HasLimits(l), c.reached != nullptr) << c.limits;
        if (c.reached) {
            EXPECT_EQ(ui::ReachedText(l), c.reached);
        }
    }
}

// A sensor watched for too little: its low limits are a line of their own, and the
// record's minimum reading is what reaches them (a record without a reading has none).
TEST_F(ReportNotesTest, TheMinimumReachesTheLowLimitsWhichHaveALineOfTheirOwn) {
    SensorLimits[2] = {.ActionLevel = 50, .LowLimit = 19.5f, .LowActionLevel = 20.0f};
    const auto lowest = [](float min, double minTime) {
        ReportRecord r = NightRecord(2, 20.9f, 20.9f, 21.0f);
        r.min = min;
        r.minTime = minTime;
        return r;
    };
    const double when = MakeDate(2026, 10, 25, 1, 0, 0);
    const struct {
        ReportRecord r;
        const char* reached;
    } cases[] = {
        {lowest(18.0f, when), "Reached: Low limit."},
        {lowest(19.5f, when), "Reached: Low limit."},
        {lowest(19.8f, when), "Reached: Low action level."},
        {lowest(20.5f, when), "Reached: none."},
        {lowest(0.0f, 0), "Reached: none."},
    };
    for (const auto& c : cases) {
        const ui::LimitsReached l = ui::LimitsOf(c.r);
        EXPECT_TRUE(ui::HasLimits(l));
        EXPECT_EQ(ui::LimitsText(l, "%"), "Limits: 8 Hour Average none, STEL none, Ceiling none, action level 50%.");
        EXPECT_EQ(ui::LowLimitsText(l, "%"), "Low limit 19.50%, low action level 20.00%.");
        EXPECT_EQ(ui::ReachedText(l), c.reached) << c.r.min;
    }
    EXPECT_EQ(ui::LowLimitsText(ui::LimitsOf(NightRecord(1, 1.0f, 1.0f, 1.0f)), "ppm"), "");
}

TEST_F(ReportNotesTest, ThePdfExportAddsTheNotesAndKeepsTheReportsOwnLines) {
    ReportQuery query;
    query.status = ReportStatus::Records;
    query.records = {NightRecord(1, 2.0f, 12.0f, 3.0f), NightRecord(2, 1.0f, 1.0f, 1.0f)};
    const std::vector<ReportLine> shown = ReportLines("XYZ Corporation", query);
    const double asOf = MakeDate(2026, 10, 25, 4, 0, 0);
    const std::vector<ReportLine> lines = ui::ExportReportLines(shown, query.records, asOf);

    std::vector<std::string> expected;
    for (size_t i = 0; i < 4; ++i)
        expected.push_back(shown[i].text);
    expected.push_back("Exported 2026-10-25 04:00:00 +0100");
    expected.push_back("In progress, as of 04:00 +0100");
    for (size_t k = 0; k < 2; ++k) {
        for (size_t i = 0; i < kRecordLines; ++i)
            expected.push_back(shown[4 + k * kRecordLines + i].text);
    }
    expected.insert(expected.begin() + 4 + 2 + kRecordLines,
                    {std::string(10, ' ') + "Limits: 8 Hour Average 5.00ppm, STEL 10.00ppm, Ceiling none, action "
                                            "level 50%.",
                     std::string(10, ' ') + "Reached: STEL limit."});
    expected.push_back(std::string(10, ' ') + "Limits: none set.");
    std::vector<std::string> texts;
    for (const ReportLine& l : lines)
        texts.push_back(l.text);
    EXPECT_EQ(texts, expected);
    // The pages carry them, the long limits line wrapped rather than cut.
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("export.pdf").toStdString();
    ASSERT_TRUE(ui::ExportPdf(pdf, lines));
    std::string printed = PdfText(pdf);
    for (const char* text : {"Exported 2026-10-25 04:00:00 +0100", "In progress, as of 04:00 +0100",
                             "action level 50%.", "Reached: STEL limit.", "Limits: none set."})
        EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;

    // A shift that is over says so by saying nothing; a report without records keeps its
    // own lines and gets the time of the export.
    const double later = MakeDate(2026, 10, 26, 9, 0, 0);
    const std::vector<ReportLine> over = ui::ExportReportLines(shown, query.records, later);
    ASSERT_EQ(over.size(), 4 + 1 + 2 * kRecordLines + 3);
    EXPECT_EQ(over[4].text, "Exported 2026-10-26 09:00:00 +0100");
    EXPECT_EQ(over[5].text, ""); // straight on with the first record
    const std::vector<ReportLine> none = HeadingLines("XYZ Corporation", kNoRecordsFound);
    const std::vector<ReportLine> noneExported = ui::ExportReportLines(none, {}, later);
    ASSERT_EQ(noneExported.size(), 5u);
    EXPECT_EQ(noneExported[3].text, kNoRecordsFound);
    EXPECT_EQ(noneExported[4].text, "Exported 2026-10-26 09:00:00 +0100");
}

TEST_F(ReportNotesTest, TheTrendHeadingCarriesOffsetsLimitsReachedAndProgress) {
    const TrendOccurrence night{MakeDate(2026, 10, 24, 22, 0, 0), MakeDate(2026, 10, 25, 6, 0, 0)};
    std::vector<MinuteValue> rows;
    for (int m = 0; m < 20; ++m)
        rows.push_back({RealMinute(UtcOfLocal(night.start)) + m, 12.0f});
    const TrendSeries t = BuildTrendSeries(1, 3, night, rows, MakeDate(2026, 10, 24, 22, 20, 30));
    const QStringList heading = ui::TrendHeading(t);
    ASSERT_EQ(heading.size(), 4);
    EXPECT_EQ(heading[1].toStdString(),
              "Sensor 1 CO Pump, shift 3: Oct 24, 2026 22:00 +0200 to Oct 25, 2026 06:00 +0100, in progress, as of 22:20 +0200");
    EXPECT_TRUE(heading[2].toStdString().find("ending 22:15 +0200") != std::string::npos) << heading[2].toStdString();
    // The rolling mean of 12 reached the STEL limit of 10; the TWA stays far below 5.
    EXPECT_TRUE(heading[3].endsWith(QStringLiteral(" Reached: STEL limit."))) << heading[3].toStdString();
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("trend.pdf").toStdString();
    ui::ExportTrendPdf(pdf, t);
    EXPECT_NE(PdfText(pdf).find("in progress, as of 22:20 +0200"), std::string::npos) << PdfText(pdf);
}

TEST(ExportFolder, OffersTheDocumentsFolderThenTheLastOneUsed) {
    const std::string documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    EXPECT_EQ(ui::ExportFolder(), documents.empty() ? QDir::homePath().toStdString() : documents);
    QTemporaryDir dir;
    ui::RememberExportFolder(dir.filePath("report.csv").toStdString());
    EXPECT_EQ(ui::ExportFolder(), QDir(dir.path()).absolutePath().toStdString());
}

} // namespace
} // namespace velmora::test
