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
    : QMainWindow(parent), table_(std::move(table)), store_(store), model_(new TagListModel(*table_, this)),
      view_(new QTableView), filter_(new QLineEdit), all_(new QCheckBox(tr("All tags"))),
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
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setSectionResizeMode(TagListModel::NameColumn, QHeaderView::Stretch);
    view_->setToolTip(tr("Type a reading into the value of an input tag (1..1024) to set it"));

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(bar);
    layout->addWidget(view_);
    setCentralWidget(central);
    statusBar()->addWidget(new QLabel(tr("Tag table in %1").arg(QString::fromStdString(store_))));
    resize(520, 480);

    connect(filter_, &QLineEdit::textChanged, model_, &TagListModel::SetFilterText);
    connect(all_, &QCheckBox::toggled, model_, &TagListModel::SetShowAll);
    connect(autoloader_, &QCheckBox::toggled, this, [this](bool on) { model_->SetAutoloaderRunning(on); });
    connect(timer_, &QTimer::timeout, this, &MonitorWindow::Refresh);
    Refresh();
    timer_->start(1000);
}

MonitorWindow::~MonitorWindow() {
    delete model_; // before the table it reads
}

void MonitorWindow::Refresh() {
    if (!table_->IsFileOf(store_)) {
        // A new table was put in place (tessctl reset), or the host's folder is gone: show
        // the table that is there now, or end with the host.
        std::string error;
        auto now = TagTable::Open(store_, error);
        if (!now) {
            std::fprintf(stderr, "pvwatch: %s; ending\n", error.c_str());
            timer_->stop();
            QCoreApplication::exit(1);
            return;
        }
        model_->SetTable(*now);
        table_ = std::move(now);
    }
    model_->Refresh();
    const QSignalBlocker quiet(autoloader_);
    autoloader_->setChecked(model_->AutoloaderRunning());
}

} // namespace hostsim
