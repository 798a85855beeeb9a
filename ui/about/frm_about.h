// frmAbout: the program's name, icon, file details and version, and "OK".
#pragma once

#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <cstdint>
#include <string>

class QLabel;

namespace velmora::ui {

// A size in bytes as decimal kilobytes, every digit kept: 2500 -> "2.5 KB".
std::string KilobyteText(uintmax_t bytes);

// The lines of lblFileInfo for the program file: name, modification time, size, version.
// A date or size that cannot be read is reported under "frmAbout.Load" and left out.
QStringList AboutFileInfo(const std::string& programFile);

class FrmAbout : public QDialog {
    Q_OBJECT
  public:
    // `icon`: the main window's icon; `programFile`: the executable whose details it shows.
    FrmAbout(const QIcon& icon, const std::string& programFile, QWidget* parent = nullptr);

    // The executable of the running program.
    static std::string ProgramFile();

  private:
    void Load(const QIcon& icon, const std::string& programFile);

    QLabel* lblProjectName_ = nullptr;
    QLabel* imgIcon_ = nullptr;
    QLabel* lblFileDetails_ = nullptr;
    QLabel* lblFileInfo_ = nullptr;
};

} // namespace velmora::ui
