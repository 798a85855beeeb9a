#include "engine/ui_seam.h"

namespace velmora {

namespace {
class HeadlessUi final : public UiSeam {
  public:
    MsgAnswer MessageBox(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) override {
        // A box offering OK and Cancel is answered OK.
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes
                                                                                  : MsgAnswer::OK;
    }
    void SetBusy(bool) override {}
    void RequestClose() override {}
};
} // namespace

template <> UiSeam& Seam<UiSeam>::Default() {
    static HeadlessUi ui;
    return ui;
}

} // namespace velmora
