// frmMain as the start-up sequence drives it, and its close bound to the shut-down
// decision: every way of closing the window, shown or not yet shown, asks the decision,
// and only an accepted close ends the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/password.h"
#include "app/startup.h"
#include "engine/display.h"
#include "engine/records.h"
#include "runtime/errors.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "ui/main/details_grid.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_seams.h"
#include "ui/main/main_window_ops.h"

namespace velmora::test {
namespace {

// A window as main() builds it, not shown yet: seams installed, the close decision bound
// to a recorder in place of the program's end.
class BoundMainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        frm = std::make_unique<ui::FrmMain>();
        frm->setAttribute(Qt::WA_QuitOnClose, false);
        seams = std::make_unique<ui::MainWindowSeams>(*frm);
        ui::BindShutDown(*frm, [this] { ++ends; });
    }
    void TearDown() override {
        EXPECT_EQ(ui::QtUi::Unscripted(), 0) << "a message box had no scripted answer";
        seams.reset();
        frm.reset();
    }
    void ShowAndWait() {
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }
    QAction* Exit() { return frm->findChild<QAction*>(QStringLiteral("mnuFileExit")); }
    std::vector<ui::QtUi::ShownBox>& Shown() { return ui::QtUi::Shown(); }

    ProgramStateReset state; // first made, last gone
    FakeClock clock{MakeDate(2004, 3, 5, 9, 0, 30)};
    FakeTags tags; // the host's autoloader runs
    RecordingReporter reporter;
    std::unique_ptr<ui::FrmMain> frm;
    std::unique_ptr<ui::MainWindowSeams> seams;
    int ends = 0;
};

using ShutDownBinding = BoundMainWindow;

TEST_F(ShutDownBinding, ACloseDuringStartUpBeforeTheWindowIsShownIsDecided) {
    // Settings that refuse: the start-up's close request must still reach the decision.
    GeneralSetup.PasswordEnabled = 1;
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    Ui().RequestClose();
    EXPECT_EQ(ends, 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].title, "Password Check - Level 2 Required");
    EXPECT_EQ(Shown()[0].icon, QMessageBox::Information);

    // Before the settings are loaded nothing refuses: the program ends.
    GeneralSetup.PasswordEnabled = 0;
    Ui().RequestClose();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(ShutDownBinding, AHiddenWindowAsksTheSameQuestionAsAShownOne) {
    ShowAndWait();
    frm->hide(); // as a report-only start-up leaves it
    GeneralSetup.ConfirmToClose = 1;

    ui::QtUi::SetNextAnswer(MsgAnswer::Cancel);
    Ui().RequestClose();
    EXPECT_EQ(ends, 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].title, "Exit Velmoraii");

    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    Ui().RequestClose();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(ShutDownBinding, FileExitChecksTheLevelThenClosesThroughTheDecision) {
    ShowAndWait();
    GeneralSetup.PasswordEnabled = 1;

    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    Exit()->trigger();
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(frm->isVisible());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].icon, QMessageBox::NoIcon); // File > Exit's own check, not the close's

    CurrentPasswordLevel = 2;
    Exit()->trigger();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(reporter.texts.empty());
}

TEST_F(ShutDownBinding, ARefusedCloseBoxLeavesTheWindowRunning) {
    ShowAndWait();
    GeneralSetup.PasswordEnabled = 1;
    ui::QtUi::SetNextAnswer(MsgAnswer::OK);
    frm->close(); // the window's close box
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(Shown().size(), 1u);
}

using StartUpOps = BoundMainWindow;

TEST_F(StartUpOps, PicturesThatAreNoPicturesAreRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bad = dir.filePath("velmoraii.jpg");
    QFile text(bad);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    text.close();
    const QString good = dir.filePath("logo.png");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(good));

    ui::FrmMainOps ops(*frm);
    auto* logo = frm->findChild<QLabel*>(QStringLiteral("imgVelmoraII"));
    ASSERT_NE(logo, nullptr);
    for (auto load : {&ui::FrmMainOps::SetLogoPicture, &ui::FrmMainOps::SetIcon}) {
        try {
            (ops.*load)(bad.toStdString());
            ADD_FAILURE() << "a text file was taken as a picture";
        } catch (const VbError& e) {
            EXPECT_EQ(e.Number(), 481);
            EXPECT_EQ(e.Description(), "Invalid picture");
        }
    }
    EXPECT_TRUE(logo->pixmap().isNull());
    EXPECT_TRUE(frm->windowIcon().isNull());

    ops.SetLogoPicture(good.toStdString());
    ops.SetIcon(good.toStdString());
    EXPECT_FALSE(logo->pixmap().isNull());
    EXPECT_FALSE(frm->windowIcon().isNull());
}

TEST_F(StartUpOps, TheDisplayStepsPlaceAndFillTheWindowInStartUpOrder) {
    MaxSensorNumber = 2;
    RedimSensors();
    Sensors[1].Name = "Inlet";
    Sensors[2].Name = "Outlet";
    ui::FrmMainOps ops(*frm);

    // The sensor list comes before SetMainForm: selecting its first line already fills
    // the detail grid, which must take it.
    ops.ResetSensorList();
    EXPECT_EQ(frm->GetCurrentSensor(), 1);
    EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();

    const QRect screen = frm->screen()->geometry();
    const auto at = MainWindowPosition(ops.ScreenSize(), ops.WindowSize());
    ops.Move(at.left, at.top);
    ops.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    ops.EnableTimer();
    ops.SetMainForm();

    // Centred across, a quarter of the free height from the top.
    const QRect outer = frm->frameGeometry();
    EXPECT_NEAR(outer.center().x(), screen.center().x(), 1);
    EXPECT_NEAR(outer.top() - screen.top(), (screen.height() - outer.height()) / 4, 1);
    EXPECT_TRUE(frm->GeneralTimer()->isActive());
    EXPECT_EQ(frm->findChild<ui::DetailsGrid*>(QStringLiteral("spdDetails"))->Model().Text(1, 1),
              "Current Value");
    EXPECT_TRUE(reporter.texts.empty());
}

} // namespace
} // namespace velmora::test
