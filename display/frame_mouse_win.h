// The viewer frame's own mouse handling: zones, buttons, moving, resizing.
#pragma once

#include <windows.h>

#include "display/frame_zones.h"

namespace folvane {

// What the current left-button press started; NONE between presses.
enum class MouseMode { NONE = 0, MOVING, SHADE_BUTTON, CLOSE_BUTTON, RESIZING, CONTENT_PRESS };

// One press of the left button on the frame, from the press to the release.
struct FrameMouse {
    MouseMode mode;
    POINT grab; // the pointer at the press (for a move: its offset in the window)
    int startWidth, startHeight;
    int snapDistance; // for one drag
    // A press in the content area on a zoomed picture: whether it has
    // dragged (grab is then the pointer at the last pan).
    bool panning;
};

struct ViewerWindowState; // display/viewer_window_state_win.h

// The handlers of the viewer window's mouse messages, handed its record.
FrameZone hitTest(int x, int y);
void onLeftButtonDown(ViewerWindowState& w, int x, int y);
void onMouseMove(ViewerWindowState& w, int x, int y, WPARAM keyState);
void onLeftButtonUp(ViewerWindowState& w, int x, int y);
// The mouse was taken away mid-press (another window's capture, a system
// mode): the press ends without its action, its button drawn released.
void onCaptureLost(ViewerWindowState& w);
void toggleWindowshade(ViewerWindowState& w);
void onSetCursor(ViewerWindowState& w); // the cursor of the zone under the pointer
void freeSkinCursors(); // at a skin reload and at quit

} // namespace folvane
