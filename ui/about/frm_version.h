// frmVersion: the program's version history, one line of the version file per list
// entry, and "Close". The file is created with the first release's two lines when it is
// missing and only read otherwise, so lines added by hand are shown as written.
#pragma once

#include <QDialog>
#include <QIcon>
#include <string>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace velmora::ui {

// The two lines of a new version file, stamped with `now` (a date value), each ended by
// CR LF.
std::string NewVersionFileText(double now);

class FrmVersion : public QDialog {
    Q_OBJECT
  public:
    // `icon`: the main window's icon; `versionFile`: normally VersionFilePath.
    FrmVersion(const QIcon& icon, const std::string& versionFile, QWidget* parent = nullptr);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Load(const QIcon& icon, const std::string& versionFile);
    void PlaceControls();

    QGroupBox* fraVersion_ = nullptr;
    QListWidget* lstVersion_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

} // namespace velmora::ui
