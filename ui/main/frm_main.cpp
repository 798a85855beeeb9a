#include "ui/main/frm_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <string_view>
#include <vector>

#include "app/acknowledge.h"
#include "app/password.h"
#include "app/scan_cycle.h"
#include "engine/alarms.h"
#include "engine/display.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "engine/ui_seam.h"
#include "runtime/clock.h"
#include "runtime/convert.h"
#include "runtime/errors.h"
#include "ui/layout.h"
#include "ui/main/alarm_view.h"
#include "ui/main/details_grid.h"
#include "ui/main/frm_alarm_hold.h"
#include "ui/main/frm_main_layout.h"
#include "ui/panel3d.h"
#include "ui/support_info.h"
#include "ui/twips.h"
#include "ui/wincolour.h"
#include "views/sensor_frame.h"

namespace velmora::ui {

namespace {

constexpr const char* kDesignCaption = kFrmMainLayout[0].caption;
constexpr int kOuterWidthTwips = 7680;
constexpr int kOuterHeightTwips = 6090;
constexpr const char* kShiftPanelNames[4] = {"pnlShift_0", "pnlShift_1", "pnlShift_2", "pnlShift_3"};

// The window's own surface: mouse movement over it (not over a control) counts as
// operator activity for the password time-out.
class MainSurface final : public QWidget {
  public:
    MainSurface(std::function<void()> onMove, QWidget* parent) : QWidget(parent), onMove_(std::move(onMove)) {
        setMouseTracking(true);
    }

  protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        if (childAt(event->position().toPoint()) == nullptr) onMove_();
        QWidget::mouseMoveEvent(event);
    }

  private:
    std::function<void()> onMove_;
};

} // namespace

int32_t ShiftPanelColour(const ShiftPanel& panel) {
    return panel.Running ? kColourGreen : kColourRed;
}

FrmMain::FrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(kDesignCaption));
    // A minimise button, no maximise button; the size is fixed (see KeepSize).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    BuildControls();
    BuildMenus();
    // A sensor's own alarm actions on its line's context menu, the same items as the menu's.
    lstSensor_->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char* item : {"mnuOptionsAcknowledge", "mnuOptionsShelve", "mnuOptionsUnshelve",
                             "mnuOptionsOutOfService", "mnuOptionsBackInService"})
        lstSensor_->addAction(menus_.Action(item));
    RenderDisplay();
    resize(TargetSize());
}

FrmMain::~FrmMain() = default;

QSize FrmMain::OuterSize() {
    return TwipsSize(kOuterWidthTwips, kOuterHeightTwips);
}

QFont FrmMain::BodyFont() {
    // The classic 8-point face was narrower than today's default sans; a semi-condensed
    // width keeps the texts inside the widths the layout gives them.
    QFont body(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), 8);
    body.setBold(false);
    body.setItalic(false);
    body.setStretch(QFont::SemiCondensed);
    return body;
}

void FrmMain::BuildControls() {
    auto* surface = new MainSurface([this] { OnSurfaceMouseMove(); }, this);
    surface->setObjectName(QStringLiteral("frmMainSurface"));
    surface->setFont(BodyFont());
    setCentralWidget(surface);

    const BuiltLayout built = BuildLayout(surface, kFrmMainLayout, [](const ControlSpec& c, QWidget* parent) {
        return std::string_view(c.name) == "spdDetails" ? new DetailsGrid(parent) : nullptr;
    });
    fraMain_ = built.Get<QGroupBox>("fraMain");
    pnlVelmoraII_ = built.Get<Panel3D>("pnlVelmoraII");
    imgVelmoraII_ = built.Get<QLabel>("imgVelmoraII");
    imgVelmoraII_->setAlignment(Qt::AlignCenter);

    for (int i = 0; i < 4; ++i) {
        Panel3D* p = built.Get<Panel3D>(kShiftPanelNames[i]);
        connect(p, &Panel3D::clicked, this, [this, i] { OnShiftPanelClick(i); });
        pnlShift_[static_cast<size_t>(i)] = p;
    }

    lblSensor_ = built.Get<QLabel>("lblSensor");
    lstSensor_ = built.Get<QListWidget>("lstSensor");
    lstSensor_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSensor_->setSortingEnabled(false);
    lstSensor_->setUniformItemSizes(true);
    connect(lstSensor_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) OnSensorListClick();
    });

    // The click before it has selected the line: the trend opens on that sensor.
    connect(lstSensor_, &QListWidget::itemDoubleClicked, this, [this] {
        Step("frmMain.lstSensor.DblClick", [&] {
            if (hooks_.openTrend) hooks_.openTrend();
        });
    });

    cmdReports_ = built.Get<QPushButton>("cmdReports");
    connect(cmdReports_, &QPushButton::clicked, this, [this] { OnReports(); });

    fraSensor_ = built.Get<QGroupBox>("fraSensor");
    spdDetails_ = built.Get<DetailsGrid>("spdDetails");
    // The grid is drawn with its rows and columns: start-up fills it through the sensor
    // list before SetMainForm lays it out again.
    spdDetails_->Model().SetMaxRows(12);
    spdDetails_->Model().SetMaxCols(2);

    pnlScanTime_ = built.Get<Panel3D>("pnlScanTime");
    pnlBar_ = built.Get<Panel3D>("pnlBar");
    pnlDateTime_ = built.Get<Panel3D>("pnlDateTime");
    for (Panel3D* p : {pnlScanTime_, pnlBar_, pnlDateTime_})
        p->SetBevelOuter(Panel3D::Inset);
    // The operator must see that records are being lost: this covers the shift hours,
    // the least urgent field of the status bar, until a store succeeds again.
    pnlStoreAlarm_ = built.Get<Panel3D>("pnlStoreAlarm");
    pnlStoreAlarm_->SetBevelOuter(Panel3D::Inset);
    pnlStoreAlarm_->SetForeColor(kColourRed);

    tmrGeneral_ = new QTimer(this);
    tmrGeneral_->setObjectName(QStringLiteral("tmrGeneral"));
    tmrGeneral_->setInterval(1000);
    connect(tmrGeneral_, &QTimer::timeout, this, &FrmMain::tmrGeneral_Timer);
}

void FrmMain::BuildMenus() {
    menus_ = BuildWindowMenus(
        menuBar(), kFrmMainMenus,
        {.step = [](const char* procedure, const std::function<void()>& handler) { Step(procedure, handler); },
         .options = &hooks_,
         .help = &hooks_,
         .own = {
             {"mnuFileExit",
              [this](bool) {
                  if (hooks_.fileExit) {
                      hooks_.fileExit();
                  } else {
                      close();
                  }
              }},
             {"mnuOptionsAcknowledge", [](bool) { AcknowledgeAlarms(); }},
             {"mnuOptionsShelve", [this](bool) { OnHold(true, true); }},
             {"mnuOptionsUnshelve", [this](bool) { OnHold(true, false); }},
             {"mnuOptionsOutOfService", [this](bool) { OnHold(false, true); }},
             {"mnuOptionsBackInService", [this](bool) { OnHold(false, false); }},
             {"mnuOptionsTrend",
              [this](bool) {
                  if (hooks_.openTrend) hooks_.openTrend();
              }},
             // The desktop's viewer for the file; the program does not wait for it. The
             // item hides itself again whether or not a viewer opened: nothing would be
             // seen when the log or the viewer is missing, and the status log says why.
             {"mnuHelpViewStatusLog",
              [this](bool) {
                  menus_.Action("mnuHelpViewStatusLog")->setVisible(false);
                  const QString path = QString::fromStdString(StatusLogPath);
                  if (!QFileInfo::exists(path)) throw VbError(kErrFileNotFound);
                  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                      throw VbError(kErrFileNotFound, "No viewer for text files");
              }},
             // The item has already toggled its mark; switched off, it hides itself again.
             {"mnuHelpShowStatusMessages",
              [this](bool checked) {
                  if (!checked) menus_.Action("mnuHelpShowStatusMessages")->setVisible(false);
              }},
         }});
}

void FrmMain::OnHold(bool shelving, bool start) {
    const int16_t sensor = GetCurrentSensor();
    if (sensor < 1) {
        Ui().MessageBoxThen("Select the sensor in the list first.", shelving ? "Shelve Alarms" : "Out of Service",
                            MsgButtons::OK, MsgIcon::Information, nullptr);
        return;
    }
    if (!start) {
        if (shelving) {
            UnshelveSensorAlarms(sensor);
        } else {
            ReturnSensorToService(sensor);
        }
        return;
    }
    // The level is checked before the window asks anything, and again when it is used.
    if (!CheckPasswordLevel(shelving ? 2 : 3, false)) return;
    FrmAlarmHold::Open(shelving ? FrmAlarmHold::Kind::Shelve : FrmAlarmHold::Kind::OutOfService, sensor, this,
                       [shelving, sensor](const std::string& reason, int minutes) {
                           return shelving ? ShelveSensorAlarms(sensor, minutes, reason)
                                           : TakeSensorOutOfService(sensor, reason);
                       });
}

void FrmMain::ShowHiddenHelpItems() {
    menus_.SetVisible(kMenuRevealed, true);
}

QAction* FrmMain::MenuAction(const char* name) const {
    return menus_.Action(name);
}

void FrmMain::SetLogo(const QPixmap& picture) {
    imgVelmoraII_->setPixmap(picture.isNull() ? picture
                                              : picture.scaled(imgVelmoraII_->size(), Qt::KeepAspectRatio,
                                                               Qt::SmoothTransformation));
}

void FrmMain::SetMainForm() {
    constexpr const char* tag = "SetMainForm";
    DetailsModel& m = spdDetails_->Model();
    Step(tag, [&] { m.SetMaxRows(12); });
    Step(tag, [&] { m.SetMaxCols(2); });
    Step(tag, [&] { spdDetails_->SetColWidth(0, 0); });
    Step(tag, [&] { spdDetails_->SetColWidth(1, 10.7); });
    Step(tag, [&] { spdDetails_->SetColWidth(2, 25); });
    Step(tag, [&] { spdDetails_->SetHeaderRowHeight(14.1); });
    Step(tag, [&] { m.SetDataBold(false); });
    static constexpr const char* items[] = {
        "Current Value",  "Shift Min Value", "Shift Max Value", "",
        "Minute Average", "8 Hr Average",    "Current STEL",    "",
        "STEL Max 1",     "STEL Max 2",      "STEL Max 3",      "STEL Max 4"};
    Step(tag, [&] { m.SetText(0, 1, QStringLiteral("Item")); });
    Step(tag, [&] { m.SetText(0, 2, QStringLiteral("Value")); });
    for (int row = 1; row <= 12; ++row) {
        Step(tag, [&] { m.SetText(row, 1, QString::fromLatin1(items[row - 1])); });
    }
}

void FrmMain::ResetSensorList() {
    constexpr const char* tag = "ResetSensorList";
    int position = 0;
    Step(tag, [&] { position = lstSensor_->count() > 0 ? lstSensor_->currentRow() + 1 : 0; });
    {
        // Rebuilding is not a selection by the operator; the selection made below is.
        const QSignalBlocker quiet(lstSensor_);
        Step(tag, [&] { lstSensor_->clear(); });
        for (long n = 1; n <= MaxSensorNumber; ++n) {
            Step(tag, [&] {
                lstSensor_->addItem(QString::number(n) + QStringLiteral("/ ") +
                                    QString::fromStdString(Sensors[n].Name));
            });
        }
    }
    Step(tag, [&] {
        const int count = lstSensor_->count();
        if (count == 0) return;
        lstSensor_->setCurrentRow(position >= 1 && position <= count ? position - 1 : 0);
    });
}

int16_t FrmMain::GetCurrentSensor() {
    int16_t n = 0;
    Step("GetCurrentSensor", [&] {
        n = CInt(lstSensor_->currentRow() + 1);
        // A list not yet rebuilt after the records shrank may still select a sensor that
        // is gone: nothing is selected until it is.
        if (n > MaxSensorNumber) n = 0;
    });
    return n;
}

int16_t FrmMain::GetCurrentShift() {
    int16_t shift = 0;
    Step("GetCurrentShift", [&] {
        for (int16_t s = 1; s <= 4; ++s) {
            if (Shifts[s].Configured == 1 && Display.pnlShift[s - 1].Selected) {
                shift = s;
                return;
            }
        }
    });
    return shift;
}

void FrmMain::UpdateSensorFrame() {
    constexpr const char* tag = "UpdateSensorFrame";
    const int16_t n = GetCurrentSensor();
    const int16_t s = GetCurrentShift();
    const SensorFrameTexts t =
        BuildSensorFrame(n, s, [](int i) { return ShiftPanelColour(Display.pnlShift[i]); });

    Step(tag, [&] { fraSensor_->setVisible(t.frameVisible); });
    if (t.frameCaption) {
        Step(tag, [&] {
            // A held sensor is still measured: its frame says its alarms are held, and for how long.
            const AlarmState state = SensorAlarmState(n);
            QString caption = QString::fromStdString(*t.frameCaption);
            if (state == AlarmState::Shelved || state == AlarmState::OutOfService)
                caption += QStringLiteral(" \u2014 ") + QString::fromStdString(SensorAlarmNote(n));
            SetCaption(fraSensor_, caption);
        });
    }
    DetailsModel& m = spdDetails_->Model();
    if (t.valueColour) Step(tag, [&] { m.SetBlockForeColor(2, 1, 2, m.MaxRows(), *t.valueColour); });
    for (int row = 1; row <= 12; ++row) {
        const auto& text = t.values[static_cast<size_t>(row)];
        if (text) Step(tag, [&] { m.SetText(row, 2, QString::fromStdString(*text)); });
    }
    if (t.barCaption) Step(tag, [&] { SetCaption(pnlBar_, QString::fromStdString(*t.barCaption)); });
    if (t.barColour) Step(tag, [&] { pnlBar_->SetForeColor(*t.barColour); });
    Step(tag, [&] { ShowAlarmStates(*lstSensor_, m, n, s); });
    Step(tag, [&] { ShowStatusAlarms(); });
    Step(tag, [&] {
        if (hooks_.selectionShown) hooks_.selectionShown();
    });
}

namespace {
// One text in `width` pixels. An alarm ("ALARM: 3/ H2S Digester STEL 12.40 ppm ≥ 10.00")
// keeps its sensor's number and, from its end, as much as fits: the limit first, then the
// value and the figure; the sensor's name goes first. Any other text loses its middle.
QString ShortenKeepingEnds(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const qsizetype slash = text.indexOf(QStringLiteral("/ "));
    if (slash > 0 && slash <= 12) {
        const QString head = text.left(slash + 2);
        const int rest = width - metrics.horizontalAdvance(head);
        if (rest > 2 * metrics.horizontalAdvance(QChar(0x2026)))
            return head + metrics.elidedText(text.mid(slash + 2), Qt::ElideLeft, rest);
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}
} // namespace

QString FitStatusTexts(const QString& whole, const QStringList& texts, const QFontMetrics& metrics, int width) {
    if (texts.isEmpty() || metrics.horizontalAdvance(whole) <= width) return whole;
    // Each text keeps its start (which sensor) and its end (the limit it reached, or since
    // when records are not stored): cut at the end, an alarm would never show the limit.
    // Short of room, only the first alarm says "ALARM: ", the others begin with their
    // sensor's number.
    QStringList named = texts;
    bool first = true;
    for (QString& text : named) {
        if (!text.startsWith(QStringLiteral("ALARM: "))) continue;
        if (!first) text.remove(0, 7);
        first = false;
    }
    // The room is shared out shortest text first: one that fits its share keeps all of it
    // and leaves the rest to the longer ones.
    const QString separator = QStringLiteral("; ");
    const auto count = static_cast<int>(named.size());
    int room = std::max(0, width - metrics.horizontalAdvance(separator) * (count - 1));
    std::vector<int> order(static_cast<size_t>(count));
    std::vector<int> share(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return metrics.horizontalAdvance(named[a]) < metrics.horizontalAdvance(named[b]);
    });
    for (int k = 0; k < count; ++k) {
        const int i = order[static_cast<size_t>(k)];
        const int take = std::min(metrics.horizontalAdvance(named[i]), room / (count - k));
        share[static_cast<size_t>(i)] = take;
        room -= take;
    }
    QStringList shortened;
    for (int i = 0; i < count; ++i)
        shortened << ShortenKeepingEnds(named[i], metrics, share[static_cast<size_t>(i)]);
    return shortened.join(separator);
}

void FrmMain::ShowStatusAlarms() {
    // The alarms counted by state, then the gas alarms (they matter most), then the store's.
    const QString counts = QString::fromStdString(AlarmCountsText(CountAlarms()));
    const QString gas = QString::fromStdString(AlarmStatusText());
    QStringList texts = gas.isEmpty() ? QStringList() : gas.split(QStringLiteral("; "));
    if (!Display.StoreAlarm.empty()) texts << QString::fromStdString(Display.StoreAlarm);
    QString rest = gas;
    if (!rest.isEmpty() && !Display.StoreAlarm.empty()) rest += QStringLiteral("  ");
    rest += QString::fromStdString(Display.StoreAlarm);
    // The central copy falling behind matters least: the records themselves are stored.
    const QString central = QString::fromStdString(Display.CentralAlarm);
    if (!central.isEmpty()) {
        texts << central;
        if (!rest.isEmpty()) rest += QStringLiteral("  ");
        rest += central;
    }
    QString alarm = counts;
    if (!alarm.isEmpty() && !rest.isEmpty()) alarm += QStringLiteral("; ");
    alarm += rest;
    // Inside the panel's bevel and margins. The counts come first, whole when they fit, and
    // records not being stored is never crowded out; the sensors' alarms take what room is
    // left (each sensor's line in the list says its own state, the tooltip says it all).
    const QFontMetrics metrics = pnlStoreAlarm_->fontMetrics();
    const int width = pnlStoreAlarm_->width() - 6;
    QString shown;
    if (counts.isEmpty()) {
        shown = FitStatusTexts(rest, texts, metrics, width);
    } else {
        const QString store = QString::fromStdString(Display.StoreAlarm);
        // Too long for the bar: the brief words, rather than a count cut out of the middle.
        const QString brief = QString::fromStdString(AlarmCountsText(CountAlarms(), true));
        QStringList first{metrics.horizontalAdvance(counts) > width ? brief : counts};
        if (!store.isEmpty()) first << store;
        if (!central.isEmpty()) first << central;
        const QString primary = first.join(QStringLiteral("; "));
        const QString head = primary + (gas.isEmpty() ? QString() : QStringLiteral("; "));
        const int room = width - metrics.horizontalAdvance(head);
        if (metrics.horizontalAdvance(primary) > width) {
            shown = FitStatusTexts(primary, first, metrics, width);
        } else if (gas.isEmpty() || room < metrics.horizontalAdvance(QStringLiteral("ALARM: 12/ \u2026 \u2265 0.00"))) {
            shown = primary;
        } else {
            const QStringList alarms = gas.split(QStringLiteral("; "));
            shown = head + FitStatusTexts(gas, alarms, metrics, room);
        }
    }
    SetCaption(pnlStoreAlarm_, shown, alarm);
    pnlStoreAlarm_->setToolTip(alarm);
    pnlStoreAlarm_->setHidden(alarm.isEmpty());
    if (!alarm.isEmpty()) pnlStoreAlarm_->raise();
}

void FrmMain::RenderDisplay() {
    int shown = 0;
    for (int i = 0; i < 4; ++i)
        shown += Display.pnlShift[i].Visible ? 1 : 0;
    // With no shift configured every panel is hidden and keeps the place it had.
    int place = 0;
    for (int i = 0; i < 4; ++i) {
        const ShiftPanel& d = Display.pnlShift[i];
        Panel3D* p = pnlShift_[static_cast<size_t>(i)];
        p->SetBackColor(ShiftPanelColour(d));
        p->SetBevelOuter(d.Selected ? Panel3D::Inset : Panel3D::Raised);
        if (d.Visible) {
            const ShiftPanelRow& row = kShiftPanelRows[shown - 1];
            p->setGeometry(TwipsRect(row.left[place++], kShiftPanelTop, row.width, kShiftPanelHeight));
        }
        p->setHidden(!d.Visible);
    }
    SetCaption(pnlScanTime_, QString::fromStdString(Display.pnlScanTime));
    SetCaption(pnlDateTime_, QString::fromStdString(Display.pnlDateTime));
    ShowStatusAlarms();
    setWindowTitle(QString::fromStdString(Display.MainCaption.empty() ? std::string(kDesignCaption)
                                                                      : Display.MainCaption));
    menus_.SetVisible(kMenuPasswordSetup, Display.PasswordSetupMenuVisible);
}

void FrmMain::OnSensorListClick() {
    Step("frMain.lstSensor", [&] { UpdateSensorFrame(); });
}

void FrmMain::OnShiftPanelClick(int index) {
    constexpr const char* tag = "frmMain.pnlShift";
    for (int k = 0; k < 4; ++k) {
        Step(tag, [&] { Display.pnlShift[k].Selected = k == index; });
    }
    Display.ShiftChosen = true;
    Step(tag, [&] { RenderDisplay(); });
    Step(tag, [&] { UpdateSensorFrame(); });
}

void FrmMain::OnReports() {
    constexpr const char* tag = "frmMain.cmdReports";
    Step(tag, [&] { Ui().SetBusy(true); });
    int16_t s = 0;
    Step(tag, [&] { s = GetCurrentShift(); });
    double reportDate = 0;
    Step(tag, [&] { reportDate = Now(); });
    Step(tag, [&] {
        if (hooks_.openReport) hooks_.openReport(reportDate, s);
    });
    Step(tag, [&] { Ui().SetBusy(false); });
}

void FrmMain::OnSurfaceMouseMove() {
    Step("frmMain.MouseMove", [&] { LastActivityTime = Now(); });
}

void FrmMain::tmrGeneral_Timer() {
    TmrGeneral_Tick();
    Step("frmMain.Blink", [&] { BlinkUnacknowledged(*lstSensor_, ++blinkPhase_ % 2 == 0); });
}

void FrmMain::closeEvent(QCloseEvent* event) {
    if (hooks_.mayClose && !hooks_.mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

QSize FrmMain::TargetSize() const {
    const QSize outer = OuterSize();
    QSize frame(0, 0);
    if (testAttribute(Qt::WA_WState_Created)) frame = frameGeometry().size() - geometry().size();
    const QSize client = outer - frame;
    // A desktop with a very tall title bar must not push the status bar out of the window.
    const QSize controls = FormClientSize(kFrmMainLayout);
    const QSize needed(controls.width(), menuBar()->sizeHint().height() + controls.height());
    return client.expandedTo(needed);
}

void FrmMain::KeepSize() {
    if (keepingSize_ || isMinimized()) return;
    keepingSize_ = true;
    Step("frmMain.Resize", [&] {
        const QSize target = TargetSize();
        if (minimumSize() != target || maximumSize() != target) setFixedSize(target);
        if (size() != target) resize(target);
    });
    keepingSize_ = false;
}

void FrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    KeepSize();
}

void FrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    KeepSize();
}

} // namespace velmora::ui
