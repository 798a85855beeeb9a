/*
 * Builds the monitor window around a LiveTagTable and a TagListModel that reads it, then polls
 * once a second. Filter text and "All tags" go straight to the model, and the autoloader box
 * writes through the model into the table. Each Refresh moves the model onto whatever table live_
 * now holds, shows or hides the problem banner, and resyncs the autoloader box from the table. The
 * model is built from live_.Get() in the initializer list, so live_ must stay declared before
 * model_.
 */
#include "hostsim/pvwatch/monitor_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "hostsim/pvwatch/tag_model.h"
#include "tag_table.h"

namespace hostsim {

MonitorWindow::MonitorWindow(std::unique_ptr<TagTable> table, const std::string& store, QWidget* parent)
    : QMainWindow(parent), live_(store, std::chrono::steady_clock::duration::zero(), std::move(table)),
      model_(new TagListModel(live_.Get(), this)), problem_(new QLabel), view_(new QTableView),
      filter_(new QLineEdit), all_(new QCheckBox(tr("All tags"))),
      autoloader_(new QCheckBox(tr("Autoloader running"))), timer_(new QTimer(this)) {
    setWindowTitle(tr("Tag monitor"));

    filter_->setPlaceholderText(tr("Filter: tag number or name"));
    filter_->setClearButtonEnabled(true);
    auto* bar = new QHBoxLayout;
    bar->addWidget(filter_, 1);
    bar->addWidget(all_);
    bar->addStretch();
    bar->addWidget(autoloader_);

    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Any key starts an edit so a reading can simply be typed; the model's flags still limit
    // editing to the values of input tags.
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setSectionResizeMode(TagListModel::NameColumn, QHeaderView::Stretch);
    view_->setToolTip(tr("Type a reading into the value of an input tag (1..1024) to set it"));

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(bar);
    layout->addWidget(problem_);
    layout->addWidget(view_);
    setCentralWidget(central);
    problem_->setObjectName("lblProblem");
    problem_->setWordWrap(true);
    problem_->hide();
    statusBar()->addWidget(new QLabel(tr("Tag table in %1").arg(QString::fromStdString(store))));
    resize(520, 480);

    connect(filter_, &QLineEdit::textChanged, model_, &TagListModel::SetFilterText);
    connect(all_, &QCheckBox::toggled, model_, &TagListModel::SetShowAll);
    connect(autoloader_, &QCheckBox::toggled, this, [this](bool on) { model_->SetAutoloaderRunning(on); });
    connect(timer_, &QTimer::timeout, this, &MonitorWindow::Refresh);
    // The first Refresh runs at once so the window never shows a second of stale state before the
    // timer's first tick.
    Refresh();
    timer_->start(1000);
}

MonitorWindow::~MonitorWindow() {
    // model_ is a child of this window, but QObject deletes children only after live_ (and the
    // table it owns) is destroyed, so the model must go here first.
    delete model_; // before the table it reads
}

void MonitorWindow::Refresh() {
    // A new table put in place (tessctl reset) is shown from now on; a damaged one is
    // reported until it is reset; when the host's folder is gone the monitor ends with it.
    TagTable* table = live_.Get();
    // With no table and no host folder there is nothing left to watch: exit status 1.
    if (!table && live_.FolderGone()) {
        std::fprintf(stderr, "pvwatch: %s; ending\n", live_.Problem().c_str());
        timer_->stop();
        QCoreApplication::exit(1);
        return;
    }
    // SetTable resets the model, which closes an open edit and drops the selection, so it runs
    // only when the table pointer actually changed.
    if (table != model_->Table()) model_->SetTable(table);
    problem_->setText(table ? QString()
                            : tr("The tag table cannot be used: %1 (tessctl reset writes a new one)")
                                  .arg(QString::fromStdString(live_.Problem())));
    problem_->setVisible(!table);
    model_->Refresh();
    // Without the blocker, setChecked would fire toggled and write the displayed state back into
    // the table.
    const QSignalBlocker quiet(autoloader_);
    autoloader_->setEnabled(table != nullptr);
    autoloader_->setChecked(model_->AutoloaderRunning());
}

} // namespace hostsim
