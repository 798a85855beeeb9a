// Message boxes never stop the scan cycle: a box asked for inside a tick is shown after
// the tick, from the event loop, and the main window's timer goes on scanning and
// storing while it waits for the user.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/shift_events.h"
#include "db/dao/dao.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/paths.h"
#include "support/paths.h"
#include "support/reporter.h"
#include "tests/fakes/fakes.h"
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A program folder of its own, so the store files and the status log stay out of the way.
class TickBoxTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "velmora-tickbox-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::create_directory(folder_ / "Velmora");
        SetProgramFolder(folder_.string());
        SetProgramPaths();
    }
    void TearDown() override {
        ShowErrorMessages = 0;
        ui::QtUi::SetScriptedOnly(true);
        frm->GeneralTimer()->stop();
        MainWindowTest::TearDown();
        SetProgramFolder("");
        SetProgramPaths();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The 8-hour average stored for sensor 1 in shift 1's occurrence; -1 without a record
    // or a store file (it is read from a Qt event handler, which must not throw).
    static float StoredAv8Hr() {
        float av = -1;
        try {
            Database db = DBEngine().Workspaces(0).OpenDatabase(GetStoreFile(Shifts[1].StartTime), false,
                                                                false, kStoreConnect);
            Recordset rs = db.OpenRecordset(GetRecordSetString(1), dbOpenDynaset);
            if (!rs.Eof()) av = static_cast<float>(rs.Fields("8_Hr_Av").Value().Number());
            rs.Close();
            db.Close();
        } catch (...) {
        }
        return av;
    }

    FakeTags tags;
    StoreShiftRestorer restorer;
    Seam<ShiftRestorer>::Guard restoring_ = Seam<ShiftRestorer>::Install(&restorer);

  private:
    fs::path folder_;
};

TEST_F(TickBoxTest, AnErrorBoxWaitsOutsideTheTickWhileLaterTicksScanAndStore) {
    // Sensor 1 reads input tag 1 in an all-day shift; the first scans fail.
    MakeSensors({{1, "CO Pump"}}, 1);
    Sensors[1].ValueTag = 1;
    Shifts[1].Start = TimeSerial(0, 0, 0);
    Shifts[1].Stop = TimeSerial(23, 59, 0);
    GeneralSetup.ScanRate = 1;
    tags.input[0] = 2.5f;
    tags.fail = true;

    // The program's own reporter, started with "/e", and a user who really has to answer.
    StatusLogReporter statusLog;
    const auto reporting = Seam<ErrorReporter>::Install(&statusLog);
    ShowErrorMessages = 1;
    ui::QtUi::SetScriptedOnly(false);

    // A fake second passes every 5 ms, and the timer ticks as often.
    QTimer seconds;
    QObject::connect(&seconds, &QTimer::timeout, [&] { clock.AdvanceSeconds(1); });
    seconds.start(5);
    frm->GeneralTimer()->setInterval(5);
    frm->GeneralTimer()->start();

    // While the box is up: the reads go on, then the minutes are stored; then No.
    bool boxSeen = false;
    bool answered = false;
    int readsWhenShown = 0;
    int readsWhileShown = 0;
    float storedWhileShown = -1;
    double shownAt = 0;
    QElapsedTimer patience;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || answered) return;
        if (!boxSeen) {
            boxSeen = true;
            tags.fail = false; // the host is back
            readsWhenShown = tags.getTagReadingCalls;
            shownAt = clock.Now();
            patience.start();
            EXPECT_EQ(box->windowTitle().toStdString(), "Velmoraii - Status Message");
            return;
        }
        // Three fake minutes, or give up after ten real seconds when the cycle has stopped.
        if ((clock.Now() - shownAt) * 1440 < 3 && patience.elapsed() < 10000) return;
        readsWhileShown = tags.getTagReadingCalls - readsWhenShown;
        storedWhileShown = StoredAv8Hr();
        answered = true;
        box->button(QMessageBox::No)->click();
    });
    user.start(20);

    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
    EXPECT_TRUE(boxSeen);
    EXPECT_GT(readsWhileShown, 60);    // about one a fake second
    EXPECT_GT(storedWhileShown, 0.0f); // the minutes after the box were calculated and stored
    // The failure was folded in the log rather than asked again: one box, and No keeps
    // the program running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seams->Ui().Waiting() == 0; }, 1000));
    EXPECT_TRUE(frm->isVisible());
}

// Boxes asked for inside a tick: the caller is answered at once with the box's "closed
// without a button" answer, the box is shown after the tick, and a box that is already
// waiting is not queued twice.
TEST_F(MainWindowTest, BoxesAskedForInsideATickAreShownAfterIt) {
    std::vector<MsgAnswer> answers;
    {
        const TickScope tick;
        EXPECT_EQ(Ui().MessageBox("sync", "T", MsgButtons::YesNo, MsgIcon::None), MsgAnswer::No);
        EXPECT_EQ(Ui().MessageBox("sync ok", "T", MsgButtons::OK, MsgIcon::None), MsgAnswer::OK);
        for (int i = 0; i < 3; ++i)
            Ui().MessageBoxThen("then", "T", MsgButtons::OKCancel, MsgIcon::None,
                                [&](MsgAnswer a) { answers.push_back(a); });
        Ui().RequestClose(); // posted too: the close checks run after the tick
        QApplication::processEvents(); // as a nested event loop inside a tick would
        EXPECT_TRUE(ui::QtUi::Shown().empty());
        EXPECT_TRUE(frm->isVisible());
        for (MsgAnswer a : {MsgAnswer::OK, MsgAnswer::OK, MsgAnswer::Cancel})
            ui::QtUi::SetNextAnswer(a);
    }
    frm->Hooks().mayClose = [] { return false; }; // the close checks refuse
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui::QtUi::Shown().size() == 3; }, 2000));
    EXPECT_EQ(ui::QtUi::Shown()[0].text, "sync");
    EXPECT_EQ(ui::QtUi::Shown()[2].text, "then");
    EXPECT_EQ(answers, std::vector<MsgAnswer>{MsgAnswer::Cancel});
    EXPECT_TRUE(frm->isVisible());
}

} // namespace
} // namespace velmora::test
