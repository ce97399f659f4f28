// The viewer frame's own mouse handling: zones, buttons, moving, resizing.
#pragma once

#include <windows.h>

#include "display/frame_zones.h"

namespace folvane {

// What the current left-button press started; NONE between presses.
enum class MouseMode { NONE = 0, MOVING, SHADE_BUTTON, CLOSE_BUTTON, RESIZING, CONTENT_PRESS };

extern MouseMode mouseMode;

FrameZone hitTest(int x, int y);
void onLeftButtonDown(int x, int y);
void onMouseMove(int x, int y, WPARAM keyState);
void onLeftButtonUp(int x, int y);
void toggleWindowshade();
void onSetCursor(); // the cursor of the zone under the pointer
void freeSkinCursors(); // at a skin reload and at quit

} // namespace folvane
