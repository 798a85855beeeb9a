// The report window against real store files: a temporary program folder with its
// configuration, records written by the store code, the one report window, message boxes
// answered from a script, and printers chosen by the test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPdfWriter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/config_db.h"
#include "db/store.h"
#include "engine/display.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"
#include "tests/fakes/fakes.h"
#include "tests/fakes/program_state.h"
#include "ui/qt_ui.h"
#include "ui/report/report_model.h"
#include "ui/report/report_print.h"
#include "ui/report/report_window.h"

namespace velmora::test {

namespace fs = std::filesystem;

// Printers as the test wants them: none, one that prints into a PDF file of the test's
// choosing (a stand-in for paper), or one that fails.
class FakePrinters final : public ui::PrinterSource {
  public:
    enum class Mode { None, Prints, Fails };
    FakePrinters() : guard_(Seam<ui::PrinterSource>::Install(this)) {}
    std::unique_ptr<QPrinter> DefaultPrinter() override {
        if (mode == Mode::None) return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(
            QString::fromStdString(mode == Mode::Prints ? paper : "/nonexistent/dir/x.pdf"));
        ++asked;
        return printer;
    }
    Mode mode = Mode::None;
    std::string paper; // where the "printed" pages land
    int asked = 0;

  private:
    Seam<ui::PrinterSource>::Guard guard_;
};

// The text of a PDF file as pdftotext reads it (pages separated by form feeds).
inline std::string PdfText(const std::string& path) {
    const std::string command = "pdftotext -layout '" + path + "' - 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

// The names in a folder, sorted (none when it cannot be read).
inline std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs `act` on the first modal dialog of class D once it is up (the dialog's exec is
// the caller's nested event loop).
template <class D> void WhenModal(std::function<void(D*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start();
}

class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CheckTableGeneralInformation();
        GeneralSetup.ClientName = "XYZ Corporation";
        GeneralSetup.Units = "ppb";
        GeneralSetup.DecimalPlaces = 2;
        SetPlaces();
        MaxSensorNumber = 3;
        RedimSensors();
        Sensors[1].Name = "CO Pump";
        Sensors[2].Name = "NH3 East";
        Sensors[3].Name = "Inlet";
        window.Hooks().endProgram = [this] { ++endRequests; };
    }
    void TearDown() override {
        window.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ui::QtUi::Unscripted(), 0) << "a message box had no scripted answer";
    }

    std::string StoreFolder() const { return folder.path() + "/Velmora"; }
    std::string MonthFile(const char* yyyy_mm) const { return StoreFolder() + "/Vl" + yyyy_mm + ".mdb"; }

    // Sensors 1..MaxSensorNumber of shift s, with figures that tell sensor and shift
    // apart, stored as the per-minute store writes them for the occurrence start..stop.
    static void StoreOccurrence(int16_t s, double start, double stop) {
        for (int16_t s2 = 1; s2 <= 4; ++s2)
            Shifts[s2].Running = 0;
        Shifts[s].Running = 1;
        Shifts[s].StartTime = start;
        Shifts[s].StopTime = stop;
        for (int n = 1; n <= MaxSensorNumber; ++n) {
            SensorRec& r = Sensors[n];
            const float base = static_cast<float>(n) + 0.1f * static_cast<float>(s);
            r.Min[s] = base;
            r.MinTime[s] = start + (n * 7) / 1440.0;
            r.Max[s] = base * 10;
            r.MaxTime[s] = start + (n * 11) / 1440.0;
            r.Av8Hr[s] = base * 2;
            for (int k = 1; k <= 4; ++k) {
                r.Stel[s][k] = base * static_cast<float>(8 - k);
                r.StelTime[s][k] = start + (60 * k + n) / 1440.0;
            }
        }
        CheckTableStoreData(s);
        Shift_StoreData();
        Shifts[s].Running = 0;
    }

    ui::FrmReport& Frm() {
        ui::FrmReport* f = window.Loaded();
        if (!f) throw std::runtime_error("the report window is not loaded");
        return *f;
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (const ReportLine& l : Frm().Model().Lines())
            rows.push_back(l.text);
        return rows;
    }
    template <class W> W* Find(const char* name) {
        W* w = Frm().findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    ProgramStateReset state; // first made, last gone: the folder's paths go with it
    TempProgramFolder folder;
    FakeClock clock{MakeDate(2004, 3, 5, 16, 0, 0)};
    RecordingReporter reporter;
    ui::QtUi qtUi;
    Seam<UiSeam>::Guard uiGuard = Seam<UiSeam>::Install(&qtUi);
    FakePrinters printers;
    ui::ReportWindow window;
    int endRequests = 0;
};

} // namespace velmora::test
