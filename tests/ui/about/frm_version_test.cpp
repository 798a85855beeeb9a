// The version window: the version file is created with the first release's two lines
// only when it is missing; otherwise it is read as it is, lines added by hand included.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "runtime/oledate.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "tests/support/scratch.h"
#include "tests/ui/about/accessible.h"
#include "ui/about/frm_version.h"
#include "ui/pictures.h"
#include "ui/twips.h"

namespace velmora::test {
namespace {

// The fake clock is set to 14:07:09 on 5 March 2004, which the created first line shows as "14:07
// 05-Mar-04", seconds dropped. `dir` is declared before `file`, so the folder exists before its
// path is joined.
class VersionWindow : public ::testing::Test {
  protected:
    ProgramStateReset state;
    RecordingReporter reporter;
    FakeClock clock{MakeDate(2004, 3, 5, 14, 7, 9)};
    ScratchDir dir;
    std::string file = dir / "VelmoraII.ver";

    // Collects the list's item texts in display order, for comparison with the file's lines.
    static QStringList Entries(const ui::FrmVersion& window) {
        QStringList entries;
        const auto* list = window.findChild<QListWidget*>("lstVersion");
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        return entries;
    }
};

TEST_F(VersionWindow, FirstOpeningCreatesTheTwoLinesLaterOnesOnlyRead) {
    // The two lines written for a missing file, each ending in CR LF.
    const std::string created = "14:07  05-Mar-04\t\tVersion = 1.00\r\n\t1/     First Release\r\n";
    {
        // The file does not exist yet, so opening the window creates it.
        ui::FrmVersion window(ui::BuiltInIcon(), file);
        EXPECT_EQ(ReadFile(file), created);
        // The list shows each line without its line ending.
        EXPECT_EQ(Entries(window), (QStringList{"14:07  05-Mar-04\t\tVersion = 1.00", "\t1/     First Release"}));
        EXPECT_EQ(window.windowTitle(), "Version Upgrade Information");
    }

    // A line added by hand, by an editor that ends lines with LF alone.
    const std::string edited = created + "\t2/     Site notes: sensor 4 moved\n";
    // Replaces the created file with one whose last line ends in LF only.
    WriteFile(file, edited);
    // Thirty days later: if the file were written again, its first line's time would change, so
    // the byte-for-byte equality below shows it was only read.
    clock.AdvanceMinutes(60 * 24 * 30);
    ui::FrmVersion window(ui::BuiltInIcon(), file);
    EXPECT_EQ(ReadFile(file), edited);
    // The LF-only line still becomes its own entry, with no stray line ending kept.
    EXPECT_EQ(Entries(window), (QStringList{"14:07  05-Mar-04\t\tVersion = 1.00", "\t1/     First Release",
                                            "\t2/     Site notes: sensor 4 moved"}));
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(VersionWindow, AFileThatCannotBeWrittenIsReportedAndTheWindowStillOpens) {
    // A folder that does not exist, so the file can be neither created nor read.
    const std::string nowhere = dir / "no-such-folder/VelmoraII.ver";
    ui::FrmVersion window(ui::BuiltInIcon(), nowhere);
    EXPECT_TRUE(Entries(window).isEmpty());
    // Two reports, in the order the trailing comment gives, with the error numbers the next two
    // lines check.
    ASSERT_EQ(reporter.texts.size(), 2u); // not created, then not read
    EXPECT_TRUE(reporter.Contains("frmVersion.FormLoad, Line: 0, Error: 75-"));
    EXPECT_TRUE(reporter.Contains("frmVersion.FormLoad, Line: 0, Error: 53-"));
}

TEST_F(VersionWindow, ControlsFollowTheWindowsSize) {
    ui::FrmVersion window(ui::BuiltInIcon(), file);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // An outer size of 9000 x 7000 twips: the client area less the window frame.
    window.resize(ui::TwipsSize(9000 - 150, 7000 - 405));
    const auto* frame = window.findChild<QGroupBox*>("fraVersion");
    const auto* list = window.findChild<QListWidget*>("lstVersion");
    const auto* close = window.findChild<QPushButton*>("cmdClose");
    // Twips are converted to whole pixels, so one pixel of rounding either way is accepted.
    const auto near = [](int pixels, int twips) { return std::abs(pixels - ui::Twips(twips)) <= 1; };
    // Waits for the relayout, which follows the resize rather than happening inside it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(close->x(), 9000 - 1500); })) << close->x();
    // Each control keeps a fixed twip margin from the outer size: the frame 240 by 540 less, the
    // list 460 by 1500 less, the Close button 1500 in from the right and 1000 up from the bottom.
    EXPECT_TRUE(near(frame->width(), 9000 - 240) && near(frame->height(), 7000 - 540)) << frame->width();
    EXPECT_TRUE(near(list->width(), 9000 - 460) && near(list->height(), 7000 - 1500)) << list->width();
    EXPECT_TRUE(near(close->x(), 9000 - 1500) && near(close->y(), 7000 - 1000)) << close->x();
    EXPECT_TRUE(frame->rect().contains(close->geometry()));
}

TEST_F(VersionWindow, IsReadAndClosedThroughAccessibility) {
    ui::FrmVersion window(ui::BuiltInIcon(), file);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The list is named "Version history" for assistive technology.
    QAccessibleInterface* list = FindAccessible(&window, QAccessible::List, "Version history");
    ASSERT_TRUE(list);
    // The scratch folder is fresh, so the file has just been created with its two lines.
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "\t1/     First Release");
    ASSERT_TRUE(PressAccessible(&window, "Close"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
}

} // namespace
} // namespace velmora::test
