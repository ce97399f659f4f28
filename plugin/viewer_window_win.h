// The viewer window, as the rest of the shell sees it.
#pragma once

namespace folvane {

void createViewerWindow();
void destroyViewerWindow();
void setFullScreen(int on);

// The one way to change "visible": the setting, the window (SW_SHOWNOACTIVATE
// or SW_HIDE) and the host menu's check mark. While the host is minimised the
// window is left alone, unless evenWhenHostMinimized (Alt+B does not look).
void setViewerVisible(int visible, bool evenWhenHostMinimized = false);

// Draws the viewer anew: the frame in the active window's look, the content,
// and puts it on screen; first reloads the skin when asked.
void redrawViewer(bool reloadSkinFirst);

} // namespace folvane
