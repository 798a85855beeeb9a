// Every window's layout table, for the test that walks them all. A new window adds its
// table here.
#pragma once

#include <span>
#include <vector>

#include "ui/layout.h"

namespace velmora::ui::test {

struct NamedLayout {
    const char* form;
    std::span<const ControlSpec> table;
};

inline std::vector<NamedLayout> AllLayouts() {
    return {};
}

} // namespace velmora::ui::test
