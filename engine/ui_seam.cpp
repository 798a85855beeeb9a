#include "engine/ui_seam.h"

namespace velmora {

namespace {
class HeadlessUi final : public UiSeam {
  public:
    MsgAnswer MessageBox(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) override {
        return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::OK;
    }
    void SetBusy(bool) override {}
    void RequestClose() override {}
};
HeadlessUi g_headless;
UiSeam* g_ui = nullptr;
} // namespace

void SetUi(UiSeam* ui) {
    g_ui = ui;
}
UiSeam& Ui() {
    return g_ui ? *g_ui : g_headless;
}

} // namespace velmora
