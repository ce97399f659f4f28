#include "display/viewer_window_state_win.h"

namespace folvane {

ViewerWindowState* viewerWindowState(HWND viewerWindow) {
    if (!viewerWindow) return nullptr;
    return reinterpret_cast<ViewerWindowState*>(GetWindowLongPtrA(viewerWindow, GWLP_USERDATA));
}

} // namespace folvane
