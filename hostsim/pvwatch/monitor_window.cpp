#include "hostsim/pvwatch/monitor_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "hostsim/pvwatch/tag_model.h"

namespace hostsim {

MonitorWindow::MonitorWindow(TagTable& table, const QString& where, QWidget* parent)
    : QMainWindow(parent), model_(new TagListModel(table, this)), view_(new QTableView),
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
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setSectionResizeMode(TagListModel::NameColumn, QHeaderView::Stretch);
    view_->setToolTip(tr("Type a reading into the value of an input tag (1..1024) to set it"));

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(bar);
    layout->addWidget(view_);
    setCentralWidget(central);
    statusBar()->addWidget(new QLabel(tr("Tag table in %1").arg(where)));
    resize(520, 480);

    connect(filter_, &QLineEdit::textChanged, model_, &TagListModel::SetFilterText);
    connect(all_, &QCheckBox::toggled, model_, &TagListModel::SetShowAll);
    connect(autoloader_, &QCheckBox::toggled, this, [this](bool on) { model_->SetAutoloaderRunning(on); });
    connect(timer_, &QTimer::timeout, this, &MonitorWindow::Refresh);
    Refresh();
    timer_->start(1000);
}

void MonitorWindow::Refresh() {
    model_->Refresh();
    const QSignalBlocker quiet(autoloader_);
    autoloader_->setChecked(model_->AutoloaderRunning());
}

} // namespace hostsim
