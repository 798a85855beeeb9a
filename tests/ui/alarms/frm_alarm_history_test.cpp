// The alarm history window on a generated year of alarm log: its filters, Export CSV and
// Export PDF of what it shows, Print without a printer, and every control reached through
// the accessibility interface under its caption.
#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "engine/alarms.h"
#include "runtime/clock.h"
#include "runtime/utc_offset.h"
#include "tests/ui/about/accessible.h"
#include "tests/ui/report/report_fixture.h"
#include "ui/alarms/frm_alarm_history.h"

namespace velmora::test {
namespace {

constexpr int kSensors = 16;
constexpr int64_t kYear = 1767225600; // 2026-01-01 00:00:00 UTC; the tests run under TZ=UTC

// The text with every run of spaces and line breaks as one space: the PDF's reader lays
// words out by position, and a line wider than the page wraps.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\f') c = ' ';
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    }
    return out;
}

std::string Stamp(int64_t utc) {
    return IsoStampWithOffset(LocalDateAt(utc), 0);
}

std::string LogLine(int64_t utc, int sensor, const char* figure, const char* state, const char* event,
                    const std::string& level = "-", const std::string& user = "-", const std::string& reason = "-",
                    const std::string& until = "-") {
    return Stamp(utc) + "\t" + std::to_string(sensor) + "\tGas " + std::to_string(sensor) + "\t-\t" + figure +
           "\t12.5\t10\t" + state + "\t" + event + "\t" + level + "\t" + user + "\t" + reason + "\t" + until + "\n";
}

// A year of a small site: every sensor in alarm once a day, acknowledged and back to
// normal; January in the older 8-field form. One shelving with a reason a spreadsheet
// must not split, one user name a spreadsheet would run as a formula, one damaged line.
std::string YearOfLog() {
    std::string log;
    for (int d = 0; d < 365; ++d) {
        const int64_t day = kYear + d * 86400LL;
        for (int n = 1; n <= kSensors; ++n) {
            const int64_t t = day + 8 * 3600 + n * 60;
            if (d < 31) {
                const std::string old = "\t" + std::to_string(n) + "\tGas " + std::to_string(n) + "\t-\tCeiling\t12.5\t10\t";
                log += Stamp(t) + old + "ALARM\n";
                log += Stamp(t + 3600) + old + "ACKNOWLEDGED (Level 1)\n";
                continue;
            }
            log += LogLine(t, n, "Ceiling", "ALARM", "Limit reached");
            log += LogLine(t + 30, n, "Ceiling", "ALARM ACKNOWLEDGED", "Acknowledged", "1", n == 7 ? "=cmd" : "op");
            log += LogLine(t + 3600, n, "Ceiling", "NORMAL", "Below limit");
        }
        if (d == 68) { // 2026-03-10
            log += LogLine(day + 12 * 3600, 5, "STEL", "SHELVED", "Shelved", "2", "lead", "calibration, \"bay 3\"",
                           Stamp(day + 16 * 3600));
            log += "2026-03-10T12:00:01+00:00\t5\tGas 5\n";
            log += LogLine(day + 16 * 3600, 5, "STEL", "NORMAL", "Shelving ended");
        }
    }
    return log;
}

QAccessibleInterface* FindLabelled(QAccessibleInterface* root, QAccessible::Role role, const QString& label) {
    if (!root) return nullptr;
    if (root->role() == role)
        for (const auto& [other, relation] : root->relations(QAccessible::Label))
            if (other->text(QAccessible::Name) == label) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = FindLabelled(root->child(i), role, label)) return found;
    return nullptr;
}

class AlarmHistoryWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ofstream(AlarmLogPath(), std::ios::binary) << YearOfLog();
        window.Open();
        ASSERT_NE(window.Loaded(), nullptr);
    }
    void TearDown() override { EXPECT_EQ(ui::QtUi::Unscripted(), 0) << "a message box had no scripted answer"; }

    ui::FrmAlarmHistory& Frm() { return *window.Loaded(); }
    template <class W> W* Find(const char* name) { return Frm().findChild<W*>(QString::fromLatin1(name)); }
    void ChooseSensor(int sensor) {
        QComboBox* c = Find<QComboBox>("cboSensor");
        c->setCurrentIndex(c->findData(sensor));
        emit c->activated(c->currentIndex());
    }
    void SaveAs(const std::string& path) {
        WhenModal<QFileDialog>([path](QFileDialog* d) {
            d->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(d)->accept();
        });
    }

    ProgramStateReset state;
    TempProgramFolder folder;
    FakeClock clock{MakeDate(2027, 1, 5, 12, 0, 0)};
    RecordingReporter reporter;
    ui::QtUi qtUi;
    Seam<UiSeam>::Guard uiGuard = Seam<UiSeam>::Install(&qtUi);
    FakePrinters printers;
    ui::AlarmHistoryWindow window;
};

TEST_F(AlarmHistoryWindowTest, AYearFiltersAndExportsWhatItShows) {
    const size_t lines = 31 * kSensors * 2 + 334 * kSensors * 3 + 2;
    Frm().SetRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_EQ(Frm().Shown().size(), lines);
    EXPECT_EQ(Frm().LinesText().toStdString(),
              "17026 lines shown of 17026 in the log; 1 damaged line left out (the first, line 2818: 3 fields)");
    // Every sensor starts one alarm a day: 365 x 16 starts; none stands or chatters.
    EXPECT_EQ(Frm().FiguresText().toStdString().rfind("Alarms starting: 5840 (0.7 per hour, 16.0 per day)", 0), 0u)
        << Frm().FiguresText().toStdString();
    EXPECT_NE(Frm().FiguresText().indexOf(QStringLiteral("Standing longer than 24 hours: 0")), -1);

    // Sensor 5 in March, then the text of a reason, any case.
    Frm().SetRange(QDate(2026, 3, 1), QDate(2026, 3, 31));
    ChooseSensor(5);
    EXPECT_EQ(Frm().Shown().size(), 31u * 3 + 2);
    QLineEdit* text = Find<QLineEdit>("txtText");
    text->setText(QStringLiteral("BAY 3"));
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_EQ(Frm().Shown().size(), 1u);

    const std::string csv = folder.path() + "/shelved.csv";
    SaveAs(csv);
    QTest::mouseClick(Find<QPushButton>("cmdExportCsv"), Qt::LeftButton);
    EXPECT_EQ(FileText(csv),
              "Time,Sensor_No,Sensor_Name,Shift,Figure,Value,Limit,State,Event,Password_Level,User,Reason,"
              "Shelved_Until\r\n"
              "2026-03-10T12:00:00+00:00,5,Gas 5,,STEL,12.5,10,SHELVED,Shelved,2,lead,\"calibration, \"\"bay "
              "3\"\"\",2026-03-10T16:00:00+00:00\r\n");

    // Sensor 7's acknowledgements as PDF, newest first, the user name as written.
    text->clear();
    ChooseSensor(7);
    QComboBox* st = Find<QComboBox>("cboState");
    st->setCurrentIndex(st->findText(QStringLiteral("ALARM ACKNOWLEDGED")));
    emit st->activated(st->currentIndex());
    ASSERT_EQ(Frm().Shown().size(), 31u);
    const std::string pdf = folder.path() + "/seven.pdf";
    SaveAs(pdf);
    QTest::mouseClick(Find<QPushButton>("cmdExportPdf"), Qt::LeftButton);
    const std::string printed = Squeezed(PdfText(pdf));
    for (const char* want : {"VelmoraII - Alarm History", "Mar 01, 2026 to Mar 31, 2026: 31 lines",
                             "sensor 7/ Gas 7; state ALARM ACKNOWLEDGED", "Alarms starting: 31",
                             "2026-03-31 08:07:30 +00:00 7/ Gas 7 Ceiling 12.5 / 10 ALARM ACKNOWLEDGED Acknowledged by "
                             "level 1 =cmd 2026-03-30",
                             "VelmoraII Alarm History - Mar 01, 2026 to Mar 31, 2026: 31 lines - Page 1"})
        EXPECT_NE(printed.find(want), std::string::npos) << want << "\n" << printed.substr(0, 3000);
    EXPECT_LT(printed.find("2026-03-31 08:07:30"), printed.find("2026-03-30 08:07:30"));

    // No printer: the same pages go to a PDF in the reports folder, and the user is told.
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    const ui::PrintOutcome out = Frm().PrintClicked();
    EXPECT_FALSE(out.printed);
    EXPECT_EQ(fs::path(out.pdf).filename().string(), "Alarm History 2026-03-01 to 2026-03-31.pdf");
    EXPECT_NE(Squeezed(PdfText(out.pdf)).find("Acknowledged by level 1 =cmd"), std::string::npos);
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(AlarmHistoryWindowTest, EveryControlIsReachedThroughTheAccessibilityInterface) {
    ui::FrmAlarmHistory* frm = &Frm();
    Frm().SetRange(QDate(2026, 12, 31), QDate(2026, 12, 31));
    // A line logged while the window is open shows after Show, pressed as assistive
    // technology presses it. (Cells a screen reader met before the list changed are made
    // again only when the accessibility bridge runs, so the cells are read after this.)
    std::ofstream(AlarmLogPath(), std::ios::app) << LogLine(kYear + 364 * 86400LL + 20 * 3600, 3, "STEL",
                                                            "OUT OF SERVICE", "Out of service", "3", "tech",
                                                            "sensor replaced");
    QAccessibleInterface* list = FindAccessible(frm, QAccessible::Table, QStringLiteral("Alarm history"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_EQ(list->tableInterface()->rowCount(), kSensors * 3);
    ASSERT_TRUE(PressAccessible(frm, QStringLiteral("Show")));
    // A press through the interface clicks the button a moment later, as a user would see it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->tableInterface()->rowCount() == kSensors * 3 + 1; }, 3000));

    // The list is a table a screen reader walks cell by cell: the newest line first, with
    // who took the sensor out of service and why.
    EXPECT_EQ(list->tableInterface()->columnCount(), ui::AlarmHistoryModel::Count);
    const auto cell = [&](int row, int column) {
        QAccessibleInterface* c = list->tableInterface()->cellAt(row, column);
        return c ? c->text(QAccessible::Name).toStdString() : std::string("(no cell)");
    };
    EXPECT_EQ(cell(0, ui::AlarmHistoryModel::Time), "2026-12-31 20:00:00 +00:00");
    EXPECT_EQ(cell(0, ui::AlarmHistoryModel::State), "OUT OF SERVICE");
    EXPECT_EQ(cell(0, ui::AlarmHistoryModel::By), "Level 3, tech");
    EXPECT_EQ(cell(0, ui::AlarmHistoryModel::Reason), "sensor replaced");
    EXPECT_EQ(cell(1, ui::AlarmHistoryModel::Time), "2026-12-31 09:16:00 +00:00");
    EXPECT_EQ(cell(1, ui::AlarmHistoryModel::State), "NORMAL");

    for (const char* button : {"Show", "Export CSV", "Export PDF", "Print", "Close"})
        EXPECT_NE(FindAccessible(frm, QAccessible::Button, QString::fromLatin1(button)), nullptr) << button;
    // A drop-down list's own name is its item: a screen reader finds it by its label.
    for (const char* box : {"Sensor", "State"})
        EXPECT_NE(FindLabelled(QAccessible::queryAccessibleInterface(frm), QAccessible::ComboBox,
                               QString::fromLatin1(box)),
                  nullptr)
            << box;
    EXPECT_NE(FindAccessible(frm, QAccessible::EditableText, QStringLiteral("Text")), nullptr);
    QAccessibleInterface* figures = FindAccessible(frm, QAccessible::EditableText, QStringLiteral("Alarm performance"));
    ASSERT_NE(figures, nullptr);
    ASSERT_NE(figures->textInterface(), nullptr);
    EXPECT_EQ(figures->textInterface()->text(0, 30).toStdString(), "Alarms starting: 16 (0.7 per h");
    EXPECT_NE(FindAccessible(frm, QAccessible::SpinBox, QStringLiteral("From")), nullptr);
    EXPECT_NE(FindAccessible(frm, QAccessible::SpinBox, QStringLiteral("To")), nullptr);
    EXPECT_TRUE(reporter.texts.empty());

    // The window as drawn, for a look at it when asked for.
    if (const char* shot = std::getenv("VELMORA_SCREENSHOT")) Frm().grab().save(QString::fromLocal8Bit(shot));
}

} // namespace
} // namespace velmora::test
