// frmPasswordSetup: the three level passwords, password protection on or off and the
// password time-out. Opened modally (level 3, or anyone while protection is off); Save
// applies the settings at once and keeps the window open. Working in the window counts
// as activity, so the level does not time out under the operator's hands.
#pragma once

#include <QDialog>
#include <string>

#include "ui/layout.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace velmora::ui {

class FrmPasswordSetup final : public QDialog {
    Q_OBJECT
  public:
    explicit FrmPasswordSetup(QWidget* owner = nullptr);

    // Opens the window modally over `owner` and returns when it has closed.
    static void Run(QWidget* owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Load();
    void OnSave();
    void OnClose();
    void ShowStoredPasswords();
    static void TakeTypedPassword(QLineEdit* box, std::string& stored);

    BuiltLayout controls_;
    QWidget* surface_ = nullptr;
    QLineEdit* Text1_ = nullptr;
    QLineEdit* Text2_ = nullptr;
    QLineEdit* Text3_ = nullptr;
    QCheckBox* Check1_ = nullptr;
    QCheckBox* Check2_ = nullptr;
    QComboBox* Combo1_ = nullptr;
};

} // namespace velmora::ui
