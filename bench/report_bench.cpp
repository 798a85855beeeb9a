// The shift report of a 1024-sensor site on a month-end store file (31 days x 4 shifts x
// 1024 records, and the minute history of every sensor from an hour before the reported
// occurrence to an hour after it): UpdateReport, which reads the day's 1024 records with
// their minutes and builds the grid's 10,244 rows, and the same report written as a PDF.
// Every occurrence of the month carries its own seal, as the store leaves them, so the
// report's seal line is looked up in a chain of the month's length.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "bench/month_file.h"
#include "db/config_db.h"
#include "db/dao/dao.h"
#include "db/minute_history.h"
#include "db/seal.h"
#include "db/store.h"
#include "db/store_file.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/texts.h"
#include "runtime/oledate.h"
#include "tests/fakes/fakes.h"
#include "ui/report/report_export.h"
#include "ui/report/report_model.h"
#include "ui/report/report_window.h"
#include "views/report_lines.h"

namespace velmora {
namespace {

constexpr int kSensors = 1024;
constexpr int kDays = 31;

// Every sensor's minutes from `first` on, `count` of them, written by the program's own
// minute store (one open of the month file per minute, as the program does it).
void StoreMinutes(const std::string& file, double first, int count) {
    test::FakeClock clock;
    MaxSensorNumber = kSensors;
    RedimSensors();
    for (int n = 1; n <= kSensors; ++n) {
        Sensors[n].Enabled = 1;
        Sensors[n].SampleCount = 12;
    }
    const int64_t start = MinuteNumber(first);
    for (int64_t minute = start; minute < start + count; ++minute) {
        for (int n = 1; n <= kSensors; ++n)
            Sensors[n].MinuteAvg = 0.5f + static_cast<float>((minute + n) % 97) * 0.01f;
        clock.Set(MinuteDate(minute + 1) + 5.0 / 86400);
        Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
        StoreMinuteHistory("BM_Report", db);
        db.Close();
    }
}

// Seals each occurrence of the month in the order they ran, one seal each, as the store
// does at the last minute it writes them.
void SealOccurrences(const std::string& file) {
    Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
    for (int day = 1; day <= kDays; ++day)
        for (int16_t s = 1; s <= 4; ++s) {
            Shifts[s].StartTime = bench::MonthShiftStart(2004, 1, day, s);
            MinuteSeal seal;
            seal.Begin(db, {});
            seal.Finish(db, {s});
        }
    db.Close();
}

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
        const std::string file = bench::MakeStoreMonth(2004, 1, kDays, kSensors);
        SealOccurrences(file);
        // Shift 1 of the last day runs 00:00 to 06:00.
        StoreMinutes(file, bench::MonthShiftStart(2004, 1, kDays, 1) - 1.0 / 24, 8 * 60);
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
    // The heading, the records, an empty line and the occurrence's seal line.
    if (f.Model().rowCount() != 4 + static_cast<int>(kRecordLines) * kSensors + 2)
        state.SkipWithError("the report has the wrong number of rows");
    const std::string seal = f.Model().Lines().empty() ? std::string() : f.Model().Lines().back().text;
    if (seal.rfind(std::string(kSealLinePrefix) + "121 ", 0) != 0) state.SkipWithError("the report has no seal line");
    if (f.Records().empty() || !f.Records().back().standard)
        state.SkipWithError("the records have no standard figures");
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
