// The viewer window's own state, kept as a control keeps its own: one record,
// made with the window (WM_NCCREATE), hung on it (GWLP_USERDATA) and freed
// with it. The window hands it to its handlers; what is called from outside
// the window (a redraw asked by a page, the host's windows' docking) finds it
// on the viewer window.
#pragma once

#include <windows.h>

#include "display/draw_win.h"
#include "display/frame_mouse_win.h"
#include "display/snapping_win.h"
#include "ground/shell_state_win.h"

namespace folvane {

struct ViewerWindowState {
    ViewerContext* context;   // the record the window was made with, which it writes as it says
    FrameMouse mouse;         // the frame's mouse (frame_mouse_win.cpp)
    PictureZoom zoom;         // the zoomed view of the picture (draw_win.cpp)
    int wheelRest;            // the viewer window: the parts of a fine wheel's notch that have not zoomed yet
    Docking docking;          // snapping and docked movement (snapping_win.cpp)
    bool graphicErrorPending; // the viewer window: the box for a back buffer not made is posted, not yet closed
};

// The record on the viewer window; null before it is made and once it is gone.
ViewerWindowState* viewerWindowState(HWND viewerWindow);
inline ViewerWindowState* viewerWindowState() { return viewerWindowState(viewer().window); }

} // namespace folvane
