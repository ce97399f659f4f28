// The viewer window, as the rest of the shell sees it.
#pragma once

#include <cstdint>

#include "ground/shell_state_win.h"

namespace folvane {

// The window keeps the record it is made with and is its writer of the
// window, the full-screen state, the slide show's hold and of its place
// (rectangle, size, visibility).
void createViewerWindow(ViewerContext& v);
void destroyViewerWindow();

// (Re)starts the slide-show timer at "slidetime" x 100 ms.
void setSlideTimer();
// No slide-show step before the tick count until.
void holdSlideShowUntil(uint32_t until);

// The one way to change "visible": the setting, the window (SW_SHOWNOACTIVATE
// or SW_HIDE) and the host menu's check mark. While the host is minimised the
// window is left alone, unless evenWhenHostMinimized (Alt+B does not look).
void setViewerVisible(int visible, bool evenWhenHostMinimized = false);

// Draws the viewer anew: the frame in the active window's look, the content,
// and puts it on screen; first reloads the skin when asked.
void redrawViewer(bool reloadSkinFirst);

} // namespace folvane
