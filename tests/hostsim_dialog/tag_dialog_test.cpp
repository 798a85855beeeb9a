// The tag dialog of the real pvlink.so, shown inside this process over a window of its
// own, as the program's setup window would ask for it. A script run by a timer while the
// dialog is open picks, filters or cancels; the caller's own timer keeps ticking behind
// the dialog and writes a live value the dialog has to show.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <thread>

#include "host/pvlink_library.h"
#include "tests/hostsim/host_site.h"

namespace velmora::test {
namespace {

// The columns as the dialog shows them.
constexpr int kNumber = 0, kName = 2, kValue = 3;

class TagDialog : public ::testing::Test {
  protected:
    TagDialog() {
        caller.setObjectName("frmCaller");
        caller.resize(300, 200);
        caller.show();
        // The program's one-second timer, faster: it counts and writes a live value.
        QObject::connect(&tick, &QTimer::timeout, [this] {
            ++ticks;
            lib.SetTagOutputValue(4, static_cast<float>(ticks), 0, 0); // tag 2005
        });
        tick.start(20);
    }

    // Opens the dialog through the library; `script` runs once the dialog is up and the
    // caller's timer has ticked behind it a few times. A dialog still open after a while
    // (left open by the script, or the caller's timer stopped behind it) fails the test
    // and is closed, so nothing hangs.
    int32_t Show(intptr_t owner, int32_t kind, int32_t current, const char* title,
                 const std::function<void(QDialog&)>& script) {
        scripted = false;
        int ticksAtOpen = -1;
        QElapsedTimer open;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "dlgTagNumber") return;
            if (ticksAtOpen < 0) {
                ticksAtOpen = ticks;
                open.start();
            }
            if (!scripted && ticks - ticksAtOpen >= 3) {
                scripted = true;
                script(*dialog);
            } else if (open.elapsed() > 20000) {
                ADD_FAILURE() << (scripted ? "the script left the dialog open"
                                           : "the caller's timer stopped while the dialog was open");
                dialog->reject();
            }
        });
        driver.start(10);
        const int32_t result = lib.DisplayTagNumberDlg(owner, kind, current, title);
        EXPECT_TRUE(scripted) << "the dialog did not open";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        return result;
    }

    intptr_t Owner() const { return static_cast<intptr_t>(caller.winId()); }

    static QTableView& List(QDialog& d) { return *d.findChild<QTableView*>("lstTags"); }
    static QLineEdit& Filter(QDialog& d) { return *d.findChild<QLineEdit*>("txtFilter"); }
    static QString Cell(QDialog& d, int row, int column) {
        return List(d).model()->index(row, column).data().toString();
    }
    static int SelectedNumber(QDialog& d) {
        const QModelIndexList rows = List(d).selectionModel()->selectedRows(kNumber);
        return rows.isEmpty() ? 0 : rows.first().data().toInt();
    }
    // Waits inside the dialog's own event loop (the caller's timer and the dialog's refresh
    // go on meanwhile).
    static bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 10000) return false;
            QTest::qWait(10);
        }
        return true;
    }

    HostSite site;
    PvLink lib{site.Library()};
    QWidget caller;
    QTimer tick;
    int ticks = 0;
    bool scripted = false;
};

// Over the caller's window, titled as asked, on the current tag; a row clicked and OK
// give that row's number within the kind.
TEST_F(TagDialog, OkGivesTheChosenNumberWithinTheKind) {
    ASSERT_EQ(site.Tessctl({"name", "7", "Boiler CO"}).status, 0);
    const int32_t chosen = Show(Owner(), 0, 5, "Value Tag", [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Value Tag");
        EXPECT_EQ(d.parentWidget(), &caller);
        EXPECT_EQ(d.windowModality(), Qt::WindowModal);
        EXPECT_EQ(List(d).model()->rowCount(), 1024);
        EXPECT_EQ(SelectedNumber(d), 5);
        EXPECT_EQ(Cell(d, 6, kName), "Boiler CO");

        QTableView& list = List(d);
        const QModelIndex row7 = list.model()->index(6, kName);
        list.scrollTo(row7);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(row7).center());
        EXPECT_EQ(SelectedNumber(d), 7);
        QTest::mouseClick(d.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    EXPECT_EQ(chosen, 7);
}

// Esc, Cancel and the close box leave the number as it was, even one the dialog does not
// list (no tag chosen yet, or out of range).
TEST_F(TagDialog, CancellingKeepsTheCurrentNumber) {
    struct Way {
        const char* name;
        std::function<void(QDialog&)> cancel;
    };
    const Way ways[] = {
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Cancel",
         [](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton); }},
        {"close box", [](QDialog& d) { d.close(); }},
    };
    for (const Way& way : ways) {
        for (const int32_t current : {17, 0, 5000}) {
            SCOPED_TRACE(std::string(way.name) + " from " + std::to_string(current));
            const int32_t result = Show(Owner(), 1, current, "Demo Tag", [&](QDialog& d) {
                List(d).selectRow(2); // a choice made, then abandoned
                way.cancel(d);
            });
            EXPECT_EQ(result, current);
        }
    }
}

// Typing in the filter keeps the tags whose number or name holds the text; Enter takes
// the one found. Names and values are read from the host while the dialog is open, and
// every control can be found and read through the accessibility interface.
TEST_F(TagDialog, FilterFindsByNameOrNumberAndValuesStayLive) {
    ASSERT_EQ(site.Tessctl({"name", "2005", "Exhaust Fan Speed"}).status, 0);
    ASSERT_EQ(site.Tessctl({"name", "2100", "Fan room temperature"}).status, 0);
    const int32_t chosen = Show(0, 1, 0, "Output Tag", [&](QDialog& d) {
        EXPECT_EQ(d.parentWidget(), nullptr); // no owner: modal to the whole program
        EXPECT_EQ(SelectedNumber(d), 0);
        EXPECT_FALSE(d.findChild<QPushButton*>("cmdOK")->isEnabled());

        QTest::keyClicks(&Filter(d), "fan");
        EXPECT_EQ(List(d).model()->rowCount(), 2);
        QTest::keyClicks(&Filter(d), " s");
        ASSERT_EQ(List(d).model()->rowCount(), 1);
        EXPECT_EQ(Cell(d, 0, kNumber), "5");
        EXPECT_EQ(Cell(d, 0, kName), "Exhaust Fan Speed");
        // The caller writes its tick count to this tag: the list follows it.
        const int seen = Cell(d, 0, kValue).toInt();
        EXPECT_TRUE(WaitFor([&] { return Cell(d, 0, kValue).toInt() > seen; }))
            << Cell(d, 0, kValue).toStdString();

        Filter(d).clear();
        QTest::keyClicks(&Filter(d), "2100"); // the host's tag number
        ASSERT_EQ(List(d).model()->rowCount(), 1);
        EXPECT_EQ(Cell(d, 0, kNumber), "100");

        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&List(d));
        ASSERT_TRUE(table);
        EXPECT_EQ(table->role(), QAccessible::Table);
        EXPECT_EQ(table->text(QAccessible::Name), "Output tags");
        ASSERT_TRUE(table->tableInterface());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(0, kName);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->text(QAccessible::Name), "Fan room temperature");
        QAccessibleInterface* filter = QAccessible::queryAccessibleInterface(&Filter(d));
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->text(QAccessible::Name), "Filter");
        for (const char* control : {"lblFilter", "txtFilter", "lstTags", "cmdOK", "cmdCancel"})
            EXPECT_TRUE(d.findChild<QWidget*>(control)) << control;

        QTest::keyClick(&Filter(d), Qt::Key_Return);
    });
    EXPECT_EQ(chosen, 100);
}

// Asked from another thread than the application's, the library shows nothing and keeps
// the number; so does a kind that is neither input nor output.
TEST_F(TagDialog, NothingIsShownWhereNoDialogCanBe) {
    const intptr_t owner = Owner();
    int32_t fromThread = -1;
    std::thread([&] { fromThread = lib.DisplayTagNumberDlg(owner, 0, 12, "Tag"); }).join();
    EXPECT_EQ(fromThread, 12);
    EXPECT_EQ(lib.DisplayTagNumberDlg(Owner(), 2, 12, "Tag"), 12);
}

} // namespace
} // namespace velmora::test
