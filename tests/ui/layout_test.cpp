#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <map>
#include <string>
#include <vector>

#include "tests/ui/layout_tables.h"
#include "ui/twips.h"

namespace velmora::ui {
namespace {

// What is wrong with a table, one line per fault.
std::vector<std::string> LayoutFaults(std::span<const ControlSpec> table) {
    std::vector<std::string> faults;
    if (table.empty() || table[0].kind != ControlKind::Form || table[0].parent != nullptr) {
        faults.push_back("the first row is not the form");
        return faults;
    }
    std::map<std::string, const ControlSpec*> byName;
    for (const ControlSpec& c : table) {
        if (!byName.emplace(c.name, &c).second) faults.push_back(std::string("name twice: ") + c.name);
    }
    const std::string form = table[0].name;
    const auto parentOf = [&](const ControlSpec& c) -> const ControlSpec* {
        const std::string p = c.parent ? c.parent : form;
        auto it = byName.find(p);
        return it == byName.end() ? nullptr : it->second;
    };
    for (size_t i = 1; i < table.size(); ++i) {
        const ControlSpec& c = table[i];
        if (c.kind == ControlKind::Form) faults.push_back(std::string("a second form: ") + c.name);
        const ControlSpec* p = parentOf(c);
        if (!p) {
            faults.push_back(std::string("parent not in the table: ") + c.name);
            continue;
        }
        if (p > &c) faults.push_back(std::string("parent comes after: ") + c.name);
        if (c.kind == ControlKind::Page) {
            if (p->kind != ControlKind::Tabs) faults.push_back(std::string("page outside tabs: ") + c.name);
            continue;
        }
        if (c.width <= 0 || c.height <= 0) faults.push_back(std::string("empty rectangle: ") + c.name);
        // A page's controls lie inside the tab control's page area, which has its size.
        const ControlSpec* box = p->kind == ControlKind::Page ? parentOf(*p) : p;
        if (box &&
            (c.left < 0 || c.top < 0 || c.left + c.width > box->width || c.top + c.height > box->height))
            faults.push_back(std::string("outside its parent: ") + c.name);
    }
    for (size_t i = 1; i < table.size(); ++i) {
        for (size_t j = i + 1; j < table.size(); ++j) {
            const ControlSpec& a = table[i];
            const ControlSpec& b = table[j];
            if (parentOf(a) != parentOf(b) || a.kind == ControlKind::Page || b.kind == ControlKind::Page)
                continue;
            if ((a.flags | b.flags) & kMayOverlap) continue;
            const QRect ra(a.left, a.top, a.width, a.height), rb(b.left, b.top, b.width, b.height);
            if (ra.intersects(rb)) faults.push_back(std::string("overlap: ") + a.name + " and " + b.name);
        }
    }
    return faults;
}

TEST(Layouts, EveryWindowTableIsSound) {
    for (const test::NamedLayout& layout : test::AllLayouts()) {
        EXPECT_EQ(LayoutFaults(layout.table), std::vector<std::string>{}) << layout.form;
    }
}

TEST(Layouts, TheWalkCatchesEachKindOfFault) {
    using K = ControlKind;
    const ControlSpec bad[] = {
        {"frmBad", K::Form, nullptr, 0, 0, 1000, 1000},
        {"fraOne", K::Frame, nullptr, 0, 0, 600, 600},
        {"cmdOut", K::Button, "fraOne", 500, 0, 200, 100}, // sticks out of its frame
        {"cmdA", K::Button, nullptr, 700, 0, 200, 200},
        {"cmdB", K::Button, nullptr, 800, 100, 100, 100}, // overlaps cmdA
        {"cmdA", K::Button, nullptr, 700, 700, 100, 100}, // name twice (and overlaps nothing)
        {"lblOrphan", K::Label, "fraNone", 0, 0, 10, 10}, // parent missing
        {"cmdShared", K::Button, nullptr, 700, 300, 100, 100, "", {}, kMayOverlap},
        {"cmdShared2", K::Button, nullptr, 700, 300, 100, 100},
    };
    EXPECT_EQ(LayoutFaults(bad),
              (std::vector<std::string>{"name twice: cmdA", "outside its parent: cmdOut",
                                        "parent not in the table: lblOrphan", "overlap: cmdA and cmdB"}));
}

// The room a control of `kind` needs around its caption's text, in pixels, as the style
// draws it: a button's margin and frame, a check box's indicator, a panel's bevel. A
// label draws its text edge to edge.
QSize CaptionPadding(ControlKind kind, const QWidget& w) {
    const QStyle* style = w.style();
    switch (kind) {
    case ControlKind::Button: {
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w);
        return {style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &w) + 2 * frame, 2 * frame};
    }
    case ControlKind::Check:
        return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &w) +
                    style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &w),
                0};
    case ControlKind::Panel:
        return {4, 2}; // Panel3D draws its caption inside 2 pixels left and right, 1 above and below
    default:
        return {0, 0};
    }
}

// Every caption a table fixes that does not fit its control in the window's font, one
// line each: "form.control: 'caption' needs W x H, has W x H".
std::vector<std::string> CaptionsThatDoNotFit(const test::NamedLayout& layout) {
    std::vector<std::string> faults;
    QWidget surface;
    surface.setFont(layout.font ? layout.font() : QApplication::font());
    const BuiltLayout built =
        BuildLayout(&surface, layout.table, [](const ControlSpec&, QWidget* parent) { return new QWidget(parent); });
    const auto fault = [&](const ControlSpec& c, QSize needs, QSize has) {
        faults.push_back(std::string(layout.form) + "." + c.name + ": '" + c.caption + "' needs " +
                         std::to_string(needs.width()) + " x " + std::to_string(needs.height()) + ", has " +
                         std::to_string(has.width()) + " x " + std::to_string(has.height()));
    };
    for (const ControlSpec& c : layout.table.subspan(1)) {
        QWidget* w = built.Widget(QString::fromLatin1(c.name));
        if (!w || !*c.caption) continue;
        const QString caption = QString::fromUtf8(c.caption);
        switch (c.kind) {
        case ControlKind::Label:
        case ControlKind::Button:
        case ControlKind::Check:
        case ControlKind::Panel: {
            // The caption's own lines, accelerator marks not drawn.
            const QSize needs = QFontMetrics(w->font()).size(Qt::TextShowMnemonic, caption) +
                                CaptionPadding(c.kind, *w);
            if (needs.width() > w->width() || needs.height() > w->height()) fault(c, needs, w->size());
            break;
        }
        case ControlKind::Frame: {
            // A group box knows the room its title takes, its frame and indent included.
            const QSize needs(static_cast<QGroupBox*>(w)->minimumSizeHint().width(),
                              QFontMetrics(w->font()).height());
            if (needs.width() > w->width()) fault(c, needs, w->size());
            break;
        }
        case ControlKind::Tabs: {
            // Every tab's text shows without the bar's scroll buttons: the bar's own size
            // is all its tabs side by side, each as wide as its text asks.
            const QSize needs = static_cast<QTabWidget*>(w)->tabBar()->sizeHint();
            if (needs.width() > w->width()) fault(c, needs, w->size());
            break;
        }
        default: // text boxes, lists and drop-downs carry their caption as a name only
            break;
        }
    }
    return faults;
}

TEST(Layouts, EveryFixedCaptionFitsItsControlInTheWindowsFont) {
    for (const test::NamedLayout& layout : test::AllLayouts()) {
        EXPECT_EQ(CaptionsThatDoNotFit(layout), std::vector<std::string>{}) << layout.form;
    }
}

TEST(Layouts, TheCaptionWalkCountsWhatEachKindDrawsAroundItsText) {
    using K = ControlKind;
    const QFont font(QStringLiteral("DejaVu Sans"), 8);
    const QFontMetrics fm(font);
    // Every control is just as wide as its text: a label fits, every kind that draws a
    // margin, frame, indicator or bevel around the text does not.
    const int bare = TwipsOf(fm.horizontalAdvance(QStringLiteral("Ten letter")) + 1);
    const int roomy = bare + TwipsOf(40);
    const int line = TwipsOf(fm.height() + 6);
    const ControlSpec tight[] = {
        {"frmTight", K::Form, nullptr, 0, 0, 20000, 20000},
        {"lblBare", K::Label, nullptr, 0, 0, bare, line, "Ten letter"},
        {"cmdBare", K::Button, nullptr, 0, 1000, bare, line, "Ten letter"},
        {"chkBare", K::Check, nullptr, 0, 2000, bare, line, "Ten letter"},
        {"fraBare", K::Frame, nullptr, 0, 3000, bare, 3 * line, "Ten letter"},
        {"pnlBare", K::Panel, nullptr, 0, 5000, bare, line, "Ten letter"},
        {"cmdRoomy", K::Button, nullptr, 0, 6000, roomy, line, "&Ten letter"},
        {"lblTwoLines", K::Label, nullptr, 0, 7000, roomy, line, "Ten\nletter"},
        {"txtNamed", K::TextBox, nullptr, 0, 8000, 150, line, "Ten letter"}, // a name, not shown
    };
    QFont before = QApplication::font();
    QApplication::setFont(font);
    const std::vector<std::string> faults = CaptionsThatDoNotFit({"frmTight", tight, nullptr});
    QApplication::setFont(before);
    std::vector<std::string> names;
    for (const std::string& f : faults)
        names.push_back(f.substr(0, f.find(':')));
    EXPECT_EQ(names, (std::vector<std::string>{"frmTight.cmdBare", "frmTight.chkBare", "frmTight.fraBare",
                                               "frmTight.pnlBare", "frmTight.lblTwoLines"}));
}

} // namespace
} // namespace velmora::ui
