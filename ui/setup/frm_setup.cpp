/*
 * Builds the modal setup window: a menu bar, a fixed-size surface laid out from kFrmSetupLayout,
 * six tab objects created in the order of the layout's pages, and the handlers that tie them
 * together. Each tab loads and saves itself; this class keeps a baseline per tab, the text of its
 * line edits, combo boxes and check boxes, taken after loading, after a save that was not refused
 * and after a record list changes row. Closing passes through done, which compares each enabled
 * tab with its baseline and asks about unsaved edits before Form_Unload refreshes the main window
 * and the shift run control. LoadSetupForm checks password level 2, then runs the window to its
 * end.
 */
#include "ui/setup/frm_setup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/password.h"
#include "engine/records.h"
#include "engine/runcontrol.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"
#include "ui/main/frm_main.h"
#include "ui/setup/central_tab.h"
#include "ui/setup/frm_setup_layout.h"
#include "ui/setup/general_tab.h"
#include "ui/setup/limits_tab.h"
#include "ui/setup/sensor_tab.h"
#include "ui/setup/shift_tab.h"
#include "ui/setup/support_tab.h"

namespace velmora::ui {

namespace {
// The support tab is index 0 because it is the first tab pushed in the constructor.
constexpr int kSupportTab = 0; // where the window opens

// In the keyboard tab order, or reachable by mouse only.
void SetTabStop(QWidget* w, bool in) {
    // StrongFocus takes focus by Tab and by click; ClickFocus keeps the widget out of the Tab key
    // chain while a click still focuses it.
    w->setFocusPolicy(in ? Qt::StrongFocus : Qt::ClickFocus);
}
} // namespace

FrmSetup::FrmSetup(FrmMain* main, QWidget* parent) : QDialog(parent), main_(main) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("VelmoraII Setup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto* bar = new QMenuBar(this);
    bar->setNativeMenuBar(false);
    BuildMenus(bar);
    auto* surface = new QWidget(this);
    surface->setObjectName(QStringLiteral("frmSetupSurface"));
    surface->setFixedSize(FormClientSize(kFrmSetupLayout));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setMenuBar(bar);
    box->addWidget(surface);
    // The dialog takes the size of the menu bar plus the fixed surface and cannot be resized.
    box->setSizeConstraint(QLayout::SetFixedSize);

    // The tabs look up their controls in built_, so it must exist before any tab is made.
    built_ = BuildLayout(surface, kFrmSetupLayout);
    tabSetup_ = built_.Get<QTabWidget>("tabSetup");
    // In the order of the layout's pages.
    SetupWindow& self = *this;
    tabs_.push_back(std::make_unique<SupportTab>(built_, self));
    tabs_.push_back(std::make_unique<GeneralTab>(built_, self));
    tabs_.push_back(std::make_unique<SensorTab>(built_, self));
    tabs_.push_back(std::make_unique<ShiftTab>(built_, self));
    tabs_.push_back(std::make_unique<LimitsTab>(built_, self));
    tabs_.push_back(std::make_unique<CentralTab>(built_, self));
    // One baseline list per tab, sized before any TakeBaseline indexes into it.
    baseline_.resize(tabs_.size());

    // The tab stops are reset first; the index check follows because currentChanged passes -1 when
    // no tab is current. A tab that loads when shown is given a new baseline right after, so the
    // reload does not count as an edit.
    connect(tabSetup_, &QTabWidget::currentChanged, this, [this](int shown) {
        Step("frmSetup_tabSetup_click", [&] { SetSetupTabStops(); });
        if (shown < 0 || static_cast<size_t>(shown) >= tabs_.size()) return;
        if (tabs_[static_cast<size_t>(shown)]->LoadWhenShown()) {
            tabs_[static_cast<size_t>(shown)]->Load();
            TakeBaseline(shown);
        }
    });
    // What a tab holds once saved, or once it shows another sensor's record, is what
    // closing the window compares with (these run after the tabs' own handlers).
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const SetupTab* tab = tabs_[i].get();
        const int index = static_cast<int>(i);
        connect(tab->SaveButton(), &QPushButton::clicked, this, [this, tab, index] {
            // A refused save keeps the old baseline, so closing still asks about those edits.
            if (tab->SaveRefused()) return;
            TakeBaseline(index);
        });
        // Only tabs with a record list return one; the others give nullptr and get no row handler.
        if (QListWidget* list = tab->RecordList())
            connect(list, &QListWidget::currentRowChanged, this, [this, index] { TakeBaseline(index); });
    }
    // close() on the visible dialog goes through reject to done, where unsaved edits are settled.
    connect(built_.Get<QPushButton>("cmdClose"), &QPushButton::clicked, this,
            [this] { Step("frmSetup_cmdClose", [&] { close(); }); });

    // Runs last, once every tab exists and every handler is connected.
    Form_Load();
}

FrmSetup::~FrmSetup() = default;

void FrmSetup::BuildMenus(QMenuBar* bar) {
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuFileExit"));
    connect(exit, &QAction::triggered, this, [this] { Step("frmSetup.mnuFileExit", [&] { close(); }); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* helpHelp = help->addAction(QStringLiteral("&Help"));
    helpHelp->setObjectName(QStringLiteral("mnuHelpHelp"));
    helpHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // The same help as the main window's.
    connect(helpHelp, &QAction::triggered, this, [this] {
        Step("frmSetup.mnuHelpHelp.Click", [&] {
            if (main_ && main_->Hooks().help) main_->Hooks().help();
        });
    });
}

void FrmSetup::Form_Load() {
    constexpr const char* tag = "frmSetup_Form_Load";
    Step(tag, [&] {
        if (main_) setWindowIcon(main_->windowIcon());
        adjustSize();
        if (const QScreen* screen = QApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            // Centred across and a third of the way down: a screen 1080 high and a window 600 high
            // give y = 160.
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 3);
        }
    });
    // Disabled tabs are skipped by AnyEdited and SettleEdits, so nothing typed there ever prompts.
    if (ReportOnlyMode) {
        // Only the report is at hand: no sensors, no shifts, no scanning settings.
        for (size_t i = 0; i < tabs_.size(); ++i) {
            if (!tabs_[i]->KeepForReportOnly())
                Step(tag, [&] { tabSetup_->setTabEnabled(static_cast<int>(i), false); });
        }
    }
    // Every tab is loaded, disabled ones included, and baselines are taken only after all loads.
    for (const auto& tab : tabs_)
        tab->Load();
    for (size_t i = 0; i < tabs_.size(); ++i)
        TakeBaseline(static_cast<int>(i));
}

// Each entry is "objectName=value": a combo box gives its index rather than its text, a check box
// 1 or 0, such as "chkCentralEnabled=1". Labels, buttons and list widgets are not compared. A page
// that does not exist gives an empty list.
QStringList FrmSetup::TabValues(int tab) const {
    QStringList values;
    const QWidget* page = tabSetup_->widget(tab);
    if (!page) return values;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        if (const auto* box = qobject_cast<const QLineEdit*>(w)) {
            values << box->objectName() + QLatin1Char('=') + box->text();
        } else if (const auto* list = qobject_cast<const QComboBox*>(w)) {
            values << list->objectName() + QLatin1Char('=') + QString::number(list->currentIndex());
        } else if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
            values << check->objectName() + QLatin1Char('=') +
                          (check->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
        }
    }
    return values;
}

void FrmSetup::TakeBaseline(int tab) {
    baseline_[static_cast<size_t>(tab)] = TabValues(tab);
}

bool FrmSetup::Edited(int tab) const {
    return TabValues(tab) != baseline_[static_cast<size_t>(tab)];
}

bool FrmSetup::AnyEdited() const {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const int tab = static_cast<int>(i);
        // A disabled tab never counts as edited.
        if (tabSetup_->isTabEnabled(tab) && Edited(tab)) return true;
    }
    return false;
}

bool FrmSetup::SettleEdits() {
    constexpr const char* tag = "frmSetup_Form_QueryUnload";
    // The question is the user's close: the box runs its own event loop, so the scan goes
    // on while it waits. A close from inside a tick (the window below unloaded by a
    // shift's end) or from a second close while the box is up cannot ask; it keeps the
    // window and its edits.
    if (settling_ || TickScope::Active()) return !AnyEdited();
    // The Done guard clears settling_ on every return below, the early false returns included.
    settling_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{settling_};
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const int tab = static_cast<int>(i);
        if (!tabSetup_->isTabEnabled(tab) || !Edited(tab)) continue;
        // The mnemonic marker is removed for the question, so "&Sensors" reads "Sensors".
        const std::string name = tabSetup_->tabText(tab).remove(QLatin1Char('&')).toStdString();
        // Starts as Cancel, so if the box gives no answer the window stays open.
        MsgAnswer answer = MsgAnswer::Cancel;
        Step(tag, [&] {
            answer = Ui().MessageBox("Save the changes made on the " + name + " tab?",
                                     windowTitle().toStdString(), MsgButtons::YesNoCancel, MsgIcon::Question);
        });
        if (answer == MsgAnswer::Cancel) return false;
        // Clicking runs the tab's Save and then the baseline handler, so a save that went through
        // makes Edited false. A No leaves the tab as it is and moves on.
        if (answer == MsgAnswer::Yes) {
            Step(tag, [&] { tabs_[i]->SaveButton()->click(); });
            // A refused value has been explained by its own box; the window stays with it.
            if (Edited(tab)) return false;
        }
    }
    return true;
}

void FrmSetup::SelectTab(int index) {
    // setCurrentIndex on the index already shown emits no currentChanged, so the tab stops are set
    // here directly.
    if (tabSetup_->currentIndex() == index) {
        Step("frmSetup_tabSetup_click", [&] { SetSetupTabStops(); });
    } else {
        tabSetup_->setCurrentIndex(index);
    }
}

void FrmSetup::SetSetupTabStops() {
    constexpr const char* tag = "SstSetupTabStops";
    const int shown = tabSetup_->currentIndex();
    for (size_t i = 0; i < tabs_.size(); ++i) {
        Step(tag, [&] {
            // A tab's own controls are in the Tab key chain only while that tab is the shown one.
            for (QWidget* w : tabs_[i]->OwnTabStops())
                SetTabStop(w, shown == static_cast<int>(i));
        });
    }
}

void FrmSetup::ShowSensorsOnMainWindow() {
    constexpr const char* tag = "frmSetup.ShowSensors";
    // With no main window there is nothing to rebuild.
    if (!main_) return;
    Step(tag, [&] { main_->ResetSensorList(); });
    // Also with no sensor left, when the rebuild selects nothing and so refreshes nothing.
    Step(tag, [&] { main_->UpdateSensorFrame(); });
}

void FrmSetup::done(int result) {
    // unloaded_ makes the settling and Form_Unload run once; a later done goes straight to
    // QDialog::done. When SettleEdits says to stay, done returns without closing.
    if (!unloaded_) {
        if (!SettleEdits()) return;
        unloaded_ = true;
        Form_Unload();
    }
    QDialog::done(result);
}

void FrmSetup::Form_Unload() {
    constexpr const char* tag = "frmSetup_Form_Unload";
    // Changed sensors and shift times show on the main window at once.
    if (main_) {
        Step(tag, [&] { main_->ResetSensorList(); });
        Step(tag, [&] { main_->SetMainForm(); });
        Step(tag, [&] { main_->UpdateSensorFrame(); });
    }
    // Runs even with no main window.
    Step(tag, [] { Shift_CheckRun(); });
}

void LoadSetupForm(FrmMain& main, QWidget* owner) {
    Step("LoadSetupForm", [&] {
        if (!CheckPasswordLevel(2, false)) return;
        // The window lives on the stack: exec blocks until it closes, and it is destroyed when
        // this lambda returns. A password below level 2 opens nothing.
        FrmSetup frm(&main, owner ? owner : &main);
        frm.SelectTab(kSupportTab);
        frm.exec();
    });
}

} // namespace velmora::ui
