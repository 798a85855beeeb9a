// The shift report of a 1024-sensor site on a month-end store file (31 days x 4 shifts x
// 1024 records): UpdateReport, which reads the day's 1024 records and builds the grid's
// 9,220 rows, and the same report written as a PDF.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "bench/month_file.h"
#include "db/config_db.h"
#include "db/store.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "ui/report/report_export.h"
#include "ui/report/report_model.h"
#include "ui/report/report_window.h"

namespace velmora {
namespace {

constexpr int kSensors = 1024;
constexpr int kDays = 31;

class ReportSite {
  public:
    ReportSite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) app_ = std::make_unique<QApplication>(argc_, argv_);
        folder_ = bench::NewBenchProgramFolder("velmora_report_bench");
        CheckTableGeneralInformation();
        GeneralSetup.ClientName = "XYZ Corporation";
        GeneralSetup.Units = "ppm";
        GeneralSetup.DecimalPlaces = 2;
        SetPlaces();
        bench::MakeStoreMonth(2004, 1, kDays, kSensors);
        window_.Open(MakeDate(2004, 1, kDays), 1);
    }
    ~ReportSite() {
        window_.Unload();
        bench::RemoveBenchProgramFolder(folder_);
    }
    ui::FrmReport& Frm() { return *window_.Loaded(); }
    const std::string& folder() const { return folder_; }

  private:
    int argc_ = 1;
    char name_[10] = "velmora";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
    std::string folder_;
    ui::ReportWindow window_;
};

ReportSite& Site() {
    static ReportSite site;
    return site;
}

void BM_ReportBuild(benchmark::State& state) {
    ui::FrmReport& f = Site().Frm();
    for (auto _ : state)
        f.UpdateReport();
    if (f.Model().rowCount() != 4 + 9 * kSensors)
        state.SkipWithError("the report has the wrong number of rows");
    state.counters["rows"] = f.Model().rowCount();
}
BENCHMARK(BM_ReportBuild)->Arg(kSensors)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReportPdf(benchmark::State& state) {
    ui::FrmReport& f = Site().Frm();
    const std::string pdf = Site().folder() + "/report.pdf";
    for (auto _ : state) {
        if (!ui::ExportPdf(pdf, f.Model().Lines())) state.SkipWithError("the PDF was not written");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
}
BENCHMARK(BM_ReportPdf)->Arg(kSensors)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace velmora
