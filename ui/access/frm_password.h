// frmPassword: the operator types a level's password to raise (or lower) the password
// level. The challenge line shown in the window lets the support desk give out a one-off
// level-3 code (support/service_code.h). Opened modally; the scan cycle keeps ticking.
#pragma once

#include <QDialog>
#include <functional>

#include "ui/layout.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::ui {

struct PasswordWindowHooks {
    std::function<void()> revealHiddenHelp; // the level-3 password typed at level 3
    std::function<void()> help;             // Help: the help file
};

class FrmPassword final : public QDialog {
    Q_OBJECT
  public:
    explicit FrmPassword(QWidget* owner = nullptr, PasswordWindowHooks hooks = {});

    // Opens the window modally over `owner` and returns when it has closed.
    static void Run(QWidget* owner, PasswordWindowHooks hooks);

    // The challenge line shown ("dd/mm/yyyy hh:mm:ss #nnnn").
    QString Challenge() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Load();
    void OnOk();
    void OnCancel();
    void OnClose();

    PasswordWindowHooks hooks_;
    BuiltLayout controls_;
    QAction* mnuHelpHelp_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLineEdit* Text1_ = nullptr;
    std::string challenge_;
};

} // namespace velmora::ui
