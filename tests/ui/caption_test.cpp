// A caption changed while the program runs reaches screen readers too: what the accessible
// interface reads is what the control shows, for every kind of control that has a caption.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

#include "ui/layout.h"
#include "ui/panel3d.h"

namespace velmora::ui {
namespace {

QString Spoken(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

TEST(Captions, TheSpokenNameFollowsEveryCaptionChange) {
    QWidget form;
    // As BuildLayout makes them: named by their design caption, or unnamed.
    const ControlSpec table[] = {
        {"frm", ControlKind::Form, nullptr, 0, 0, 6000, 3000},
        {"cmdClose", ControlKind::Button, nullptr, 0, 0, 900, 330, "&Close"},
        {"lblDate", ControlKind::Label, nullptr, 0, 400, 3000, 330},
        {"lblTitle", ControlKind::Label, nullptr, 0, 800, 3000, 330, "Report"},
        {"fraSensor", ControlKind::Frame, nullptr, 0, 1200, 3000, 900, "Sensor"},
        {"pnlBar", ControlKind::Panel, nullptr, 3100, 0, 2000, 330, "Ready"},
        {"pnlScan", ControlKind::Panel, nullptr, 3100, 400, 2000, 330},
    };
    const BuiltLayout built = BuildLayout(&form, table);
    for (const char* name : {"cmdClose", "lblDate", "lblTitle", "fraSensor", "pnlBar", "pnlScan"}) {
        SCOPED_TRACE(name);
        QWidget* w = built.Widget(QString::fromLatin1(name));
        for (const QString& caption : {QStringLiteral("E&xit"), QStringLiteral("Mar 05, 2004"), QString()}) {
            SetCaption(w, caption);
            EXPECT_EQ(Spoken(w), QString(caption).remove(QLatin1Char('&')));
        }
    }

    // A caption shortened to fit is spoken whole.
    QWidget* bar = built.Widget(QStringLiteral("pnlBar"));
    SetCaption(bar, QStringLiteral("H2S above 20.00 p…"), QStringLiteral("H2S above 20.00 ppm"));
    EXPECT_EQ(static_cast<Panel3D*>(bar)->Caption(), QStringLiteral("H2S above 20.00 p…"));
    EXPECT_EQ(Spoken(bar), QStringLiteral("H2S above 20.00 ppm"));
}

} // namespace
} // namespace velmora::ui
