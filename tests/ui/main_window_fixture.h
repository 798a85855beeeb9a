// A shown main window bound to the core's seams, fresh records, a fake clock and a
// reporter; helpers read what the widgets show.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QListWidget>
#include <QTest>
#include <memory>

#include "app/password.h"
#include "engine/display.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "ui/main/details_grid.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_seams.h"
#include "ui/panel3d.h"
#include "ui/wincolour.h"

namespace velmora::test {

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GeneralSetup.DecimalPlaces = 2;
        GeneralSetup.Units = "ppb";
        SetPlaces();
        frm = std::make_unique<ui::FrmMain>();
        seams = std::make_unique<ui::MainWindowSeams>(*frm);
        frm->SetMainForm();
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }
    void TearDown() override {
        EXPECT_EQ(ui::QtUi::Unscripted(), 0) << "a message box had no scripted answer";
        seams.reset();
        frm.reset();
    }

    // Sensors 1..max with the given names (an empty name leaves the slot empty).
    void MakeSensors(std::initializer_list<std::pair<int, const char*>> named, int max) {
        MaxSensorNumber = static_cast<int16_t>(max);
        RedimSensors();
        for (const auto& [n, name] : named) {
            Sensors[n].Name = name;
            Sensors[n].Enabled = 1;
        }
    }

    // Shift s configured from hh:mm to hh:mm, its panel shown running or not.
    void MakeShift(int16_t s, int startH, int stopH, bool running) {
        Shifts[s].Start = TimeSerial(startH, 0, 0);
        Shifts[s].Stop = TimeSerial(stopH, 0, 0);
        Shifts[s].Configured = 1;
        Shifts[s].Running = running ? 1 : 0;
        Display.pnlShift[s - 1].Visible = true;
        Display.pnlShift[s - 1].Running = running;
    }

    template <class W> W* Find(const char* name) {
        W* w = frm->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QListWidget* List() { return Find<QListWidget>("lstSensor"); }
    QGroupBox* Frame() { return Find<QGroupBox>("fraSensor"); }
    ui::Panel3D* Panel(const char* name) { return Find<ui::Panel3D>(name); }
    ui::Panel3D* ShiftPanel(int i) {
        return Find<ui::Panel3D>(QStringLiteral("pnlShift_%1").arg(i).toLatin1().constData());
    }
    QAction* Action(const char* name) { return Find<QAction>(name); }
    ui::DetailsModel& Grid() { return Find<ui::DetailsGrid>("spdDetails")->Model(); }

    // Column 2 of the detail grid as the view's model delivers it.
    std::string Value(int row) {
        auto& m = Grid();
        return m.data(m.index(row - 1, 1), Qt::DisplayRole).toString().toStdString();
    }
    QColor ValueColour(int row) {
        auto& m = Grid();
        return m.data(m.index(row - 1, 1), Qt::ForegroundRole).value<QColor>();
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (int i = 0; i < List()->count(); ++i)
            lines.push_back(List()->item(i)->text().toStdString());
        return lines;
    }

    ProgramStateReset state; // first made, last gone
    FakeClock clock{MakeDate(2004, 3, 5, 9, 0, 30)};
    RecordingReporter reporter;
    std::unique_ptr<ui::FrmMain> frm;
    std::unique_ptr<ui::MainWindowSeams> seams;
};

} // namespace velmora::test
