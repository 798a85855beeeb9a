// frmReport: the stored records of one shift of one day. Three things decide what is
// shown: ReportDate (also shown in lblDate), the selected shift panel (green, pressed in)
// and the store folder in lblPath. The window only reads store files.
//
// The window is owned by ReportWindow (report_window.h), which loads it on first use and
// unloads it when it closes; the window never deletes itself while one of its own
// handlers is running (a file dialog or message box may be waiting inside it).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "db/report_query.h"
#include "ui/report/frm_calendar.h"
#include "ui/report/frm_verify.h"
#include "ui/layout.h"
#include "ui/menu_items.h"
#include "ui/report/report_print.h"

class QLabel;
class QPushButton;
class QTableView;

namespace velmora::ui {

class Panel3D;
class ReportModel;

// What the menus lead to in windows that live elsewhere (an empty hook does nothing),
// and what the window needs from the program. The Options hooks open their windows over
// this one; the Help items are the program's one set (the main window's).
struct ReportWindowHooks : OptionsMenuHooks {
    const HelpMenuHooks* helpMenu = nullptr; // nullptr: the Help items do nothing
    std::function<void()> endProgram;        // closing in report-only mode ends the program
    std::function<QIcon()> icon;             // the main window's icon
};

class FrmReport final : public QMainWindow {
    Q_OBJECT
  public:
    // Loads the window: placement, caption, the "Exit" caption in report-only mode, shift 1
    // selected, lblPath := ReportPath and the four heading rows. `close` is CloseFrmReport.
    FrmReport(const ReportWindowHooks& hooks, std::function<void()> close);
    ~FrmReport() override;

    double ReportDate() const { return reportDate_; }
    void SetReportDate(double date) { reportDate_ = date; }

    // The program's store folder, shift `shift` (0: none) selected, the report rebuilt, shown.
    void SetReport(int16_t shift);
    // Rebuilds the report from ReportDate, the selected panel and lblPath; saves ReportPath.
    void UpdateReport();
    // The shown report to the default printer, else to a PDF (see report_print.h).
    PrintOutcome PrintReport(const char* tag = "PrintReport");
    // The date shown in lblDate, read back from its text.
    double GetReportDate();
    // 1 + the first green panel, 0 when none.
    int16_t SelectedShift() const;
    // Selects panel `index` (0..3) and rebuilds the report, as a click on it does.
    void ClickShiftPanel(int index);

    // Handlers of the buttons and menu items, callable as the user would trigger them.
    void SetDateClicked(); // cmdDate: the calendar on the shown day
    void SetPathClicked(); // cmdPath: the open-file dialog
    void ExportClicked();  // File > Export: PDF or CSV to a file the user picks
    // File > Verify Records (level 2): the verify tool on the folder in lblPath, in its
    // own window; while a check runs, asking again shows that one.
    void VerifyClicked();
    // cmdPrint and File > Print: PrintReport, and a word to the user when no printer took it.
    void PrintClicked(const char* tag);

    ReportModel& Model() const { return *model_; }
    const std::vector<ReportRecord>& Records() const { return records_; }
    QString PathText() const;
    QString DateText() const;
    FrmCalendar* Calendar() const { return calendar_; }
    FrmVerify* Verify() const { return verify_; }

    // Caption and menu state from the password level (Display).
    void RenderPassword();
    void SetLogo(const QPixmap& picture);

    // Unloading: child dialogs are dismissed and the window hidden; it is deleted now, or
    // when the handler that is running returns.
    void Unload();
    bool Unloaded() const { return unloaded_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    friend class ReportSurface;
    class Handling;
    template <class F> void Handle(const char* tag, F&& step);
    void BuildControls();
    void BuildMenus();
    void Relayout();
    void SelectPanel(int index);
    void ShowLines(std::vector<ReportLine> lines);

    ReportWindowHooks hooks_;
    std::function<void()> close_;
    double reportDate_ = 0;
    std::vector<ReportRecord> records_;
    int busy_ = 0;
    bool unloaded_ = false;
    bool deleteWhenIdle_ = false;

    QWidget* fraReport_ = nullptr;
    Panel3D* pnlVelmoraII_ = nullptr;
    QLabel* imgVelmoraII_ = nullptr;
    std::array<Panel3D*, 4> pnlShift_{};
    QLabel* lblDate_ = nullptr;
    QPushButton* cmdDate_ = nullptr;
    QLabel* lblPath_ = nullptr;
    QPushButton* cmdPath_ = nullptr;
    Panel3D* pnlReport_ = nullptr;
    QTableView* spdReport_ = nullptr;
    ReportModel* model_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    BuiltMenus menus_;
    QPointer<FrmCalendar> calendar_;
    QPointer<FrmVerify> verify_;
};

} // namespace velmora::ui
