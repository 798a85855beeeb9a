// The help procedure hands the document to the desktop's viewer and goes on at once; a
// missing document or viewer is one line in the status log and a box on screen.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <vector>

#include "engine/paths.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "tests/support/scratch.h"
#include "ui/about/frm_about.h"
#include "ui/about/frm_version.h"
#include "ui/access/frm_password_setup.h"
#include "ui/help.h"
#include "ui/pictures.h"
#include "ui/report/frm_calendar.h"
#include "ui/setup/frm_time.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class Help : public ::testing::Test {
  protected:
    ProgramStateReset state;
    RecordingReporter reporter;
    ScratchDir program;
    ScratchDir bin;

    void SetUp() override {
        SetProgramFolder(program.path());
        fs::create_directory(program / "help");
        WriteFile(program / "help/index.html", "<html></html>");
    }

    // An xdg-open that records the document it was given only once `release` exists, so
    // it is still running when a caller that waited for it would still be waiting.
    void InstallSlowOpener() {
        const std::string opener = bin / "xdg-open";
        WriteFile(opener, "#!/bin/sh\n"
                          "while [ ! -e '" +
                              (bin / "release") +
                              "' ]; do sleep 0.05; done\n"
                              "printf '%s' \"$1\" > '" +
                              (bin / "opened") + "'\n");
        fs::permissions(opener, fs::perms::owner_all);
    }
};

TEST_F(Help, StartsTheViewerWithTheDocumentAndDoesNotWaitForIt) {
    InstallSlowOpener();
    ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
    ui::OpenHelp();
    // Back here while the viewer is still blocked: the call did not wait for it.
    EXPECT_FALSE(fs::exists(bin / "opened"));
    WriteFile(bin / "release", "");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fs::exists(bin / "opened") && !ReadFile(bin / "opened").empty(); }, 10000));
    EXPECT_EQ(ReadFile(bin / "opened"), program / "help/index.html");
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(Help, AMissingDocumentOrViewerIsOneLogLineAndABox) {
    const struct {
        const char* what;
        bool document;
        bool viewer;
        const char* reported;
    } cases[] = {
        {"no document", false, true, "Help file not found: "},
        {"no viewer", true, false, "No viewer could be started for "},
    };
    for (const auto& c : cases) {
        reporter.texts.clear();
        ScriptedUi ui;
        fs::remove_all(bin / "xdg-open");
        if (c.viewer) InstallSlowOpener();
        if (c.document)
            WriteFile(program / "help/index.html", "<html></html>");
        else
            fs::remove(program / "help/index.html");
        ScopedEnv path("PATH", bin.path()); // nothing else to find an xdg-open in
        ui::OpenHelp();
        ASSERT_EQ(reporter.texts.size(), 1u) << c.what;
        EXPECT_EQ(reporter.texts[0].rfind("frmMain.mnuHelpHelp.Click, Line: 0, Error: 53-", 0), 0u) << c.what;
        EXPECT_TRUE(reporter.Contains(c.reported)) << c.what;
        // The operator who pressed F1 is told, with the same reason.
        ASSERT_EQ(ui.shown.size(), 1u) << c.what;
        EXPECT_EQ(ui.shown[0].text.rfind("The help could not be opened.\r\n\r\n", 0), 0u) << c.what;
        EXPECT_NE(ui.shown[0].text.find(c.reported + (program / "help/index.html")), std::string::npos) << c.what;
        WriteFile(bin / "release", "");
    }
}

// A viewer that only records what it was asked to show.
class RecordingViewer final : public ui::HelpViewer {
  public:
    bool Open(const QString& document) override {
        opened << document;
        return true;
    }
    QStringList opened;
};

TEST_F(Help, F1OpensItFromTheWindowsWithoutAHelpMenu) {
    RecordingViewer viewer;
    const auto installed = Seam<ui::HelpViewer>::Install(&viewer);
    ui::FrmAbout about(ui::BuiltInIcon(), program / "VelmoraII");
    ui::FrmVersion version(ui::BuiltInIcon(), program / "VelmoraII.ver");
    ui::FrmCalendar calendar(nullptr, [](double) {});
    ui::FrmTime time;
    ui::FrmPasswordSetup passwordSetup;
    const std::vector<QDialog*> windows = {&about, &version, &calendar, &time, &passwordSetup};
    for (QDialog* window : windows) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F1);
        window->hide();
    }
    const QString document = QString::fromStdString(program / "help/index.html");
    EXPECT_EQ(viewer.opened, QStringList(static_cast<qsizetype>(windows.size()), document));
}

} // namespace
} // namespace velmora::test
