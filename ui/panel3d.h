// A flat panel with a one-pixel 3-D bevel, a centred caption, an optional back colour and
// a clicked() signal: the shift panels, the logo panel and the status-bar fields.
//
// Screen readers and black-box tests see a panel under its caption: a panel that reacts
// to clicks as a button whose checked (pressed) state tells whether it is the selected
// one (pressed in), any other panel as static text.
#pragma once

#include <QWidget>
#include <cstdint>

namespace velmora::ui {

class Panel3D : public QWidget {
    Q_OBJECT
  public:
    enum Bevel : int16_t { None = 0, Inset = 1, Raised = 2 };

    explicit Panel3D(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // Windows colour values; without a back colour the panel uses the button face.
    bool HasBackColor() const { return hasBackColor_; }
    int32_t BackColor() const { return backColor_; }
    void SetBackColor(int32_t colour);
    void ClearBackColor();

    int32_t ForeColor() const { return foreColor_; }
    void SetForeColor(int32_t colour);

    int16_t BevelOuter() const { return bevel_; }
    void SetBevelOuter(int16_t bevel);

    void SetBold(bool bold);

    // Whether anything listens to clicked(): such a panel is offered as a button.
    bool IsClickable() const;
    // What a click does, for the accessibility interface's press action.
    void Click() { emit clicked(); }

    QSize sizeHint() const override;

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString caption_;
    bool hasBackColor_ = false;
    int32_t backColor_ = 0;
    int32_t foreColor_ = 0; // black
    int16_t bevel_ = Raised;
    bool pressed_ = false;
};

} // namespace velmora::ui
