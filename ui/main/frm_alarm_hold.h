// frmShelve and frmOutOfService: the reason (and for a shelving how long) an operator
// holds a sensor's alarms for. Opened over the main window without waiting for them: the
// scan cycle goes on while the operator types, and OK hands the answer to `done`.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/layout.h"

class QLineEdit;
class QSpinBox;

namespace velmora::ui {

class FrmAlarmHold final : public QDialog {
  public:
    enum class Kind { Shelve, OutOfService };
    // `done` gets the reason and the minutes (0 for out of service) once OK is pressed
    // with a reason; it returns whether the hold was set (the window then closes).
    using Done = std::function<bool(const std::string& reason, int minutes)>;

    FrmAlarmHold(Kind kind, int16_t sensor, QWidget* owner, Done done);

    // Opens the window for `sensor` over `owner` and returns at once.
    static FrmAlarmHold* Open(Kind kind, int16_t sensor, QWidget* owner, Done done);

    QLineEdit* Reason() const { return reason_; }
    QSpinBox* Hours() const { return hours_; }
    QSpinBox* Minutes() const { return minutes_; }

  private:
    void OnOk();

    Kind kind_;
    Done done_;
    BuiltLayout controls_;
    QLineEdit* reason_ = nullptr;
    QSpinBox* hours_ = nullptr;
    QSpinBox* minutes_ = nullptr;
};

} // namespace velmora::ui
