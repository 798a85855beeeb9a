#include <gtest/gtest.h>

#include <QRect>
#include <QSet>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "tests/ui/layout_tables.h"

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

} // namespace
} // namespace velmora::ui
