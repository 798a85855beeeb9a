// The About window: the program file's details, with the size in decimal kilobytes kept
// to the last digit, and a detail that cannot be read left out (and reported).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QTest>

#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "tests/support/scratch.h"
#include "tests/ui/about/accessible.h"
#include "ui/about/frm_about.h"
#include "ui/pictures.h"

namespace velmora::test {
namespace {

// Each case divides the byte count by 1000 and keeps every digit after the point except trailing
// zeros: 2050 gives "2.05 KB", not "2.050" or a rounded "2.1", and 1000 gives "1 KB" with no point
// at all.
TEST(KilobyteText, KeepsEveryDigitOfTheDivisionByAThousand) {
    const struct {
        uintmax_t bytes;
        const char* text;
    } cases[] = {
        {2500, "2.5 KB"},       {0, "0 KB"},          {999, "0.999 KB"}, {1000, "1 KB"},
        {2050, "2.05 KB"},      {1001, "1.001 KB"},   {1234567, "1234.567 KB"},
        {4294967296, "4294967.296 KB"}, // beyond 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::KilobyteText(c.bytes), c.text) << c.bytes;
}

// Every test gets a fresh program state, a reporter that collects each reported text, and its own
// scratch folder for the program file.
class AboutWindow : public ::testing::Test {
  protected:
    ProgramStateReset state;
    RecordingReporter reporter;
    ScratchDir dir;

    // Splits a label's text into its lines; the label is looked up by object name, so each test
    // names the exact label it reads.
    static QStringList Lines(const ui::FrmAbout& about, const char* label) {
        return about.findChild<QLabel*>(label)->text().split('\n');
    }
};

TEST_F(AboutWindow, ShowsTheProgramFilesDetails) {
    const std::string program = dir / "VelmoraII";
    // Exactly 2500 bytes, so the size line can be checked as "2.5 KB".
    WriteFile(program, std::string(2500, 'x'));
    ui::FrmAbout about(ui::BuiltInIcon(), program);

    // The title and project name read "Velmoraii" while the file is "VelmoraII", so neither is
    // taken from the file name.
    EXPECT_EQ(about.windowTitle(), "About Velmoraii");
    EXPECT_EQ(about.findChild<QLabel*>("lblProjectName")->text(), "Velmoraii");
    EXPECT_EQ(Lines(about, "lblFileDetails"),
              (QStringList{"File Name:", "File Date/Time:", "File Size:", "Version No:"}));
    const QStringList info = Lines(about, "lblFileInfo");
    ASSERT_EQ(info.size(), 4) << info.join('|').toStdString();
    EXPECT_EQ(info[0], "VelmoraII");
    // The date line must parse as day/month/year with seconds, and a file written moments ago must
    // be stamped within a minute of now.
    const QDateTime written = QDateTime::fromString(info[1], "dd/MM/yyyy HH:mm:ss");
    ASSERT_TRUE(written.isValid()) << info[1].toStdString();
    EXPECT_LE(std::abs(written.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(info[2], "2.5 KB");
    // The version line is "1.0" whatever the file holds.
    EXPECT_EQ(info[3], "1.0");
    EXPECT_FALSE(about.findChild<QLabel*>("imgIcon")->pixmap().isNull());
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(AboutWindow, LeavesOutWhatCannotBeReadAndReportsIt) {
    // With no file, the date and the size cannot be read, so only the name and version lines are
    // left.
    ui::FrmAbout about(ui::BuiltInIcon(), dir / "missing");
    EXPECT_EQ(Lines(about, "lblFileInfo"), (QStringList{"VelmoraII", "1.0"}));
    // One report for each detail that was left out.
    ASSERT_EQ(reporter.texts.size(), 2u);
    for (const std::string& text : reporter.texts)
        EXPECT_EQ(text.rfind("frmAbout.Load, Line: 0, Error: ", 0), 0u) << text;
}

TEST_F(AboutWindow, IsReadAndClosedThroughAccessibility) {
    const std::string program = dir / "VelmoraII";
    WriteFile(program, "x");
    ui::FrmAbout about(ui::BuiltInIcon(), program);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // Found by accessible role and name, as a screen reader sees them.
    EXPECT_TRUE(FindAccessible(&about, QAccessible::StaticText, "Velmoraii"));
    EXPECT_TRUE(FindAccessible(&about, QAccessible::Graphic, "Program icon"));
    // Pressing OK through its accessible action must close the window and accept it.
    ASSERT_TRUE(PressAccessible(&about, "OK"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !about.isVisible(); }));
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
} // namespace velmora::test
