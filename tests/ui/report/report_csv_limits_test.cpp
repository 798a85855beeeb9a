#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sstream>

#include "engine/limits.h"
#include "engine/records.h"
#include "tests/fakes/program_state.h"
#include "tests/ui/report/report_fixture.h"
#include "ui/report/report_export.h"

namespace velmora::test {
namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line.substr(0, line.find('\r')));
    for (std::string f; std::getline(in, f, ',');)
        fields.push_back(f);
    if (!line.empty() && line.substr(0, line.find('\r')).back() == ',') fields.emplace_back();
    return fields;
}

TEST(ReportCsvLimits, EachRecordSaysWhetherItsFiguresReachedTheSensorsLimits) {
    const ProgramStateReset state;
    MaxSensorNumber = 4;
    RedimSensors();
    SizeLimits();
    SensorLimits[1] = {5.0f, 10.0f, 0.0f, 50, 0}; // no ceiling
    SensorLimits[2] = {5.0f, 10.0f, 20.0f, 50, 0};
    SensorLimits[3] = {5.0f, 0.0f, 0.0f, 50, 0}; // 8-hour average only
    SensorLimits[4] = {.LowLimit = 19.5f, .LowActionLevel = 20.0f}; // oxygen: low limits only

    const auto record = [](int16_t sensor, float av8Hr, float highestStel, float max, float min = 0) {
        ReportRecord r;
        r.min = min;
        r.minTime = min != 0 ? 38052.5 : 0; // no minimum time: no reading yet
        r.shift = 1;
        r.sensorNo = sensor;
        r.sensorName = "S" + std::to_string(sensor);
        r.av8Hr = av8Hr;
        r.stel = {1.0f, highestStel, 0.5f, 0.0f}; // the highest is not always first
        r.max = max;
        return r;
    };
    const struct {
        ReportRecord r;
        std::vector<std::string> tail; // Av8Hr_Limit .. Reached
    } cases[] = {
        // STEL over its limit, the huge maximum has no ceiling to reach
        {record(1, 2.0f, 12.4f, 1000.0f), {"5", "10", "", "50", "", "", "limit"}},
        {record(2, 1.0f, 2.0f, 3.0f), {"5", "10", "20", "50", "", "", ""}},
        {record(2, 1.0f, 2.0f, 20.0f), {"5", "10", "20", "50", "", "", "limit"}}, // maximum equal to the ceiling
        {record(3, 2.5f, 99.0f, 99.0f), {"5", "", "", "50", "", "", "action level"}},
        {record(9, 99.0f, 99.0f, 99.0f), {"", "", "", "", "", "", ""}}, // a sensor that no longer exists
        // The minimum against the low limits: at the low limit, at the low action level, above
        // both, and no reading yet (a minimum of 0 that is none).
        {record(4, 20.9f, 20.9f, 20.9f, 19.5f), {"", "", "", "50", "19.5", "20", "limit"}},
        {record(4, 20.9f, 20.9f, 20.9f, 20.0f), {"", "", "", "50", "19.5", "20", "action level"}},
        {record(4, 20.9f, 20.9f, 20.9f, 20.1f), {"", "", "", "50", "19.5", "20", ""}},
        {record(4, 0, 0, 0), {"", "", "", "50", "19.5", "20", ""}},
    };
    std::vector<ReportRecord> records;
    for (const auto& c : cases)
        records.push_back(c.r);

    QTemporaryDir dir;
    const std::string path = dir.filePath("limits.csv").toStdString();
    ASSERT_TRUE(ui::ExportCsv(path, records, "ppm"));
    const std::vector<std::string> lines = SplitLines(FileText(path));
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    const std::vector<std::string> header = Fields(lines[0]);
    ASSERT_EQ(header.size(), 30u);
    EXPECT_EQ(std::vector<std::string>(header.end() - 8, header.end() - 1),
              (std::vector<std::string>{"Av8Hr_Limit", "Stel_Limit", "Ceiling_Limit", "Action_Level", "Low_Limit",
                                        "Low_Action_Level", "Reached"}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<std::string> f = Fields(lines[i + 1]);
        ASSERT_EQ(f.size(), header.size()) << lines[i + 1];
        EXPECT_EQ(std::vector<std::string>(f.end() - 8, f.end() - 1), cases[i].tail) << lines[i + 1];
    }
}

// A name or unit a spreadsheet would run as a formula is written as text; numbers,
// negative ones included, stay numbers.
TEST(ReportCsvGuard, TextCellsThatWouldRunAsFormulasGetALeadingQuote) {
    const struct {
        std::string text;
        std::string cell;
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1+2", "\"'+1+2\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
        {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""},
        {"=1,2", "\"'=1,2\""},
        {"Pit = 2", "Pit = 2"}, // only the first character counts
        {"Pit, deep", "\"Pit, deep\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        ReportRecord r;
        r.shift = 1;
        r.sensorNo = 4;
        r.sensorName = c.text;
        r.min = -1.5f;
        r.av8Hr = -0.25f;
        const std::string row = ui::CsvRow(r, c.text);
        const std::string expected = "1,,,4," + c.cell + "," + c.cell + ",-1.5,,0,,-0.25,";
        EXPECT_EQ(row.substr(0, expected.size()), expected) << c.text;
    }
}

} // namespace
} // namespace velmora::test
