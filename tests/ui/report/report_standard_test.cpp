// The 8-hour TWA and the highest 15-minute rolling STEL in the report: worked out from the
// month file's minute history for each record, shown in the window's grid, the printed
// pages and the CSV export, and left empty (never 0) where the file holds no minutes.
#include <sqlcipher/sqlite3.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "db/minute_history.h"
#include "db/store_file.h"
#include "tests/db/page_damage.h"
#include "tests/fakes/time_zone.h"
#include "tests/ui/report/report_fixture.h"
#include "ui/report/report_export.h"

namespace velmora::test {
namespace {

constexpr const char* kTen = "          ";

// The fields of a CSV line without quoted separators.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    const std::string plain = line.substr(0, line.find('\r'));
    std::istringstream in(plain);
    for (std::string f; std::getline(in, f, ',');)
        fields.push_back(f);
    if (!plain.empty() && plain.back() == ',') fields.emplace_back();
    return fields;
}

size_t Column(const std::vector<std::string>& header, const std::string& name) {
    const auto it = std::find(header.begin(), header.end(), name);
    return it == header.end() ? header.size() : static_cast<size_t>(it - header.begin());
}

class ReportStandardTest : public ReportTest {
  protected:
    static constexpr double kMinute = 1.0 / 1440;
    const double start = MakeDate(2004, 3, 5, 15, 0, 0);
    const double stop = MakeDate(2004, 3, 5, 23, 0, 0);

    // Shift 2's records, then its minutes as the program stores them: `avg1` and `avg2`
    // are the minute averages of sensors 1 and 2 from 15:00 on (negative: no reading that
    // minute; NaN: the program was not running). Sensor 3 stays disabled and has no minutes.
    void StoreShift(const std::vector<float>& avg1, const std::vector<float>& avg2) {
        StoreOccurrence(2, start, stop);
        Shifts[2].Running = 1;
        Sensors[1].Enabled = Sensors[2].Enabled = 1;
        for (size_t i = 0; i < avg1.size(); ++i) {
            if (std::isnan(avg1[i])) continue;
            const float avg[] = {avg1[i], avg2[i]};
            for (int n = 1; n <= 2; ++n) {
                Sensors[n].MinuteAvg = avg[n - 1] < 0 ? 0 : avg[n - 1];
                Sensors[n].SampleCount = avg[n - 1] < 0 ? 0 : 12;
            }
            clock.Set(start + static_cast<double>(i + 1) * kMinute + 5.0 / 86400);
            Shift_StoreData();
        }
        Shifts[2].Running = 0;
    }

    // 15:00-15:09 at 2, the program stopped 15:10-15:14, 15:15-15:29 at 4, no reading at
    // 15:30, 15:31-15:34 at 1; sensor 2 reads 10 whenever the program runs.
    void StoreShiftWithGaps() {
        const float gap = std::nanf("");
        std::vector<float> s1, s2;
        const auto add = [&](int count, float v1, float v2) {
            for (int i = 0; i < count; ++i) {
                s1.push_back(v1);
                s2.push_back(v2);
            }
        };
        add(10, 2, 10);
        add(5, gap, gap);
        add(15, 4, 10);
        add(1, -1, 10);
        add(4, 1, 10);
        StoreShift(s1, s2);
    }

    std::vector<std::vector<std::string>> ExportedCsv() {
        const std::string path = folder.path() + "/standard.csv";
        EXPECT_TRUE(ui::ExportCsv(path, Frm().Records(), "ppb"));
        std::vector<std::vector<std::string>> rows;
        for (const std::string& line : SplitLines(FileText(path)))
            rows.push_back(Fields(line));
        return rows;
    }

    // The last line of each sensor's block.
    std::string StandardRow(int sensor) { return Rows().at(4 + 10 * static_cast<size_t>(sensor - 1) + 9); }
};

TEST_F(ReportStandardTest, FiguresComeFromTheStoredMinutesWithGapsCountingZero) {
    const ScopedTimeZone utc("UTC");
    StoreShiftWithGaps();
    window.Open(start, 2);
    ASSERT_EQ(Frm().Records().size(), 3u);

    // Sensor 1: (10 x 2 + 15 x 4 + 4 x 1) / 480 = 0.175; the best window is 15:15-15:29
    // (mean 4), over at 15:30. Sensor 2: 30 minutes of 10 = 0.625; the ten minutes before
    // the gap fill no window, so the first at 10 is again 15:15-15:29. Sensor 3 has no
    // minutes at all.
    const std::vector<std::vector<std::string>> csv = ExportedCsv();
    ASSERT_EQ(csv.size(), 4u);
    const std::vector<std::string>& header = csv[0];
    const size_t twa = Column(header, "8-hour TWA (sum of minute averages / 480)");
    const size_t stel = Column(header, "Highest 15-min STEL (rolling mean of minute averages)");
    const size_t end = Column(header, "15-min STEL end");
    ASSERT_LT(end, header.size());
    EXPECT_EQ(stel, twa + 1);
    EXPECT_EQ(end, twa + 2);
    // The new columns follow the running figures and keep the limit columns last.
    EXPECT_EQ(header[twa - 1], "Stel_4_Time");
    EXPECT_EQ(header[header.size() - 2], "Reached");

    struct Expected {
        int sensor;
        float twa, stel;
        const char* end;
        const char* line;
    };
    const std::string t = kTen;
    const Expected expected[] = {
        {1, 0.175f, 4.0f, "2004-03-05T15:30:00+00:00", "8-hour TWA = 0.18ppb, 15-min STEL = 4.00ppb at 15:30Hrs"},
        {2, 0.625f, 10.0f, "2004-03-05T15:30:00+00:00", "8-hour TWA = 0.63ppb, 15-min STEL = 10.00ppb at 15:30Hrs"},
    };
    for (const Expected& e : expected) {
        const std::vector<std::string>& row = csv.at(static_cast<size_t>(e.sensor));
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(row[3], std::to_string(e.sensor));
        EXPECT_FLOAT_EQ(std::strtof(row[twa].c_str(), nullptr), e.twa) << row[twa];
        EXPECT_FLOAT_EQ(std::strtof(row[stel].c_str(), nullptr), e.stel) << row[stel];
        EXPECT_EQ(row[end], e.end);
        EXPECT_EQ(StandardRow(e.sensor), t + e.line);
    }
    // A sensor without minutes in a file that has them: nothing, not a zero.
    EXPECT_EQ(csv[3][3], "3");
    EXPECT_EQ(std::vector<std::string>(csv[3].begin() + static_cast<long>(twa),
                                       csv[3].begin() + static_cast<long>(end) + 1),
              (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(StandardRow(3), t + "8-hour TWA, 15-min STEL: no minute history");

    // The printed pages carry the same lines.
    const std::string pdf = folder.path() + "/standard.pdf";
    ASSERT_TRUE(ui::ExportPdf(pdf, Frm().Model().Lines()));
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("8-hour TWA = 0.18ppb, 15-min STEL = 4.00ppb at 15:30Hrs"), std::string::npos)
        << text;
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

TEST_F(ReportStandardTest, AFileWrittenBeforeTheMinuteHistoryGivesEmptyCells) {
    StoreShiftWithGaps();
    {
        RawDb db(MonthFile("2004_03"), kStorePassword);
        ASSERT_EQ(db.Exec("DROP TABLE Minute_Utc"), SQLITE_OK);
    }
    window.Open(start, 2);
    ASSERT_EQ(Frm().Records().size(), 3u);
    const std::vector<std::vector<std::string>> csv = ExportedCsv();
    ASSERT_EQ(csv.size(), 4u);
    const size_t twa = Column(csv[0], "8-hour TWA (sum of minute averages / 480)");
    ASSERT_LT(twa + 2, csv[0].size());
    for (int sensor = 1; sensor <= 3; ++sensor) {
        const std::vector<std::string>& row = csv[static_cast<size_t>(sensor)];
        ASSERT_EQ(row.size(), csv[0].size());
        EXPECT_EQ(row[twa] + row[twa + 1] + row[twa + 2], "") << sensor;
        // The running figures are still there.
        EXPECT_NE(row[twa - 2], "") << sensor;
        EXPECT_EQ(StandardRow(sensor), std::string(kTen) + "8-hour TWA, 15-min STEL: no minute history");
    }
    EXPECT_EQ(reporter.texts, std::vector<std::string>{});
}

// Damage inside a file that still opens: whether it is in the records or in the minutes,
// the report says the file is damaged instead of showing what could still be read.
TEST_F(ReportStandardTest, ADamagedFileSaysSoInsteadOfPartialFigures) {
    for (const char* table : {"Store_Data", kMinuteTable}) {
        SCOPED_TRACE(table);
        std::filesystem::remove(MonthFile("2004_03"));
        StoreShiftWithGaps();
        ASSERT_TRUE(DamageTable(MonthFile("2004_03"), table));
        reporter.texts.clear();
        window.Open(start, 2);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"VelmoraII - Shift Report", "XYZ Corporation", "",
                                                    "Store file damaged"}));
        EXPECT_TRUE(Frm().Records().empty());
        EXPECT_TRUE(reporter.Contains("UpdateReport, Line: 0, Error: 3343-"));
    }
}

// A minute stored just after the occurrence (the next shift's) does not join it.
TEST_F(ReportStandardTest, OnlyTheOccurrencesOwnMinutesCount) {
    std::vector<float> s1(20, 3.0f), s2(20, 6.0f);
    StoreShift(s1, s2);
    // The same sensors' minutes one minute past the stop, as a following shift stores them.
    Shifts[3].Running = 1;
    Shifts[3].StartTime = stop;
    Shifts[3].StopTime = stop + 8.0 / 24;
    CheckTableStoreData(3);
    Sensors[1].MinuteAvg = Sensors[2].MinuteAvg = 1000;
    Sensors[1].SampleCount = Sensors[2].SampleCount = 12;
    clock.Set(stop + 2 * kMinute + 5.0 / 86400);
    Shift_StoreData();
    Shifts[3].Running = 0;

    window.Open(start, 2);
    ASSERT_EQ(Frm().Records().size(), 3u);
    const ReportRecord& r1 = Frm().Records()[0];
    ASSERT_TRUE(r1.standard.has_value());
    EXPECT_DOUBLE_EQ(r1.standard->twa, 20 * 3.0 / 480);
    EXPECT_DOUBLE_EQ(r1.standard->stel, 3.0);
    EXPECT_DOUBLE_EQ(r1.standard->stelEnd, start + 15 * kMinute);
    ASSERT_TRUE(Frm().Records()[1].standard.has_value());
    EXPECT_DOUBLE_EQ(Frm().Records()[1].standard->twa, 20 * 6.0 / 480);
    EXPECT_FALSE(Frm().Records()[2].standard.has_value());
}

// Every sensor's block of ten lines stays on one page, also when its lines wrap.
TEST(ReportPages, ASensorsBlockIsNeverSplitAcrossPages) {
    const struct {
        const char* what;
        std::string units;
    } cases[] = {
        {"one line each", "ppm"},
        {"lines that wrap",
         " parts per million by volume of the sampled air at the detector head, corrected"},
    };
    for (const auto& c : cases) {
        const ProgramStateReset state;
        GeneralSetup.Units = c.units;
        GeneralSetup.DecimalPlaces = 2;
        SetPlaces();
        ReportQuery query;
        query.status = ReportStatus::Records;
        for (int16_t n = 1; n <= 30; ++n) {
            ReportRecord& r = query.records.emplace_back();
            r.shift = 1;
            r.start = MakeDate(2004, 3, 5, 7, 0, 0);
            r.stop = MakeDate(2004, 3, 5, 15, 0, 0);
            r.sensorNo = n;
            r.sensorName = "S" + std::to_string(n);
            r.maxTime = r.minTime = r.start + 0.01;
            r.stelTime = {r.start + 0.02, r.start + 0.03, r.start + 0.04, r.start + 0.05};
            if (n % 2) r.standard = StandardFigures{0.5, 1.5, r.start + 0.06};
        }
        const std::vector<ReportLine> lines = ReportLines("XYZ Corporation", query);
        ASSERT_EQ(lines.size(), 4u + 10u * 30u);

        QTemporaryDir dir;
        const std::string pdf = dir.filePath("pages.pdf").toStdString();
        ASSERT_TRUE(ui::ExportPdf(pdf, lines)) << c.what;
        const std::vector<std::string> pages = [&] {
            std::vector<std::string> out(1);
            for (char ch : PdfText(pdf)) {
                if (ch == '\f')
                    out.emplace_back();
                else
                    out.back() += ch;
            }
            if (out.back().empty()) out.pop_back(); // after the last form feed
            return out;
        }();
        ASSERT_GE(pages.size(), 2u) << c.what;
        size_t sensors = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            size_t starts = 0, minima = 0, ends = 0;
            for (std::string l : SplitLines(pages[p])) {
                l.erase(0, l.find_first_not_of(' '));
                starts += l.rfind("Sensor", 0) == 0;
                minima += l.rfind("Minimum = ", 0) == 0;
                ends += l.rfind("8-hour TWA", 0) == 0;
            }
            EXPECT_EQ(minima, starts) << c.what << ", page " << p + 1;
            EXPECT_EQ(ends, starts) << c.what << ", page " << p + 1;
            sensors += starts;
        }
        EXPECT_EQ(sensors, 30u) << c.what;
    }
}

} // namespace
} // namespace velmora::test
