#include "ui/main/main_seams.h"

#include "ui/main/frm_main.h"

namespace velmora::ui {

void MainDisplay::Changed() {
    main_.RenderDisplay();
}

void MainDisplay::UpdateSensorFrame() {
    // The panels first, so the detail panel reads the selection the operator sees.
    main_.RenderDisplay();
    main_.UpdateSensorFrame();
}

MainWindowSeams::MainWindowSeams(FrmMain& main)
    : ui_(&main), display_(main), uiGuard_(Seam<UiSeam>::Install(&ui_)),
      displayGuard_(Seam<DisplaySeam>::Install(&display_)) {}

} // namespace velmora::ui
