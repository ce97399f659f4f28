// The viewer frame's own mouse handling: zones, buttons, moving, resizing.
#pragma once

#include <windows.h>

namespace folvane {

extern int mouseMode; // 0 none, 1 moving, 2 windowshade button, 3 close button, 4 resizing, 5 content press

int hitTest(int x, int y);
void onLeftButtonDown(int x, int y);
void onMouseMove(int x, int y, WPARAM keyState);
void onLeftButtonUp(int x, int y);
void toggleWindowshade();

} // namespace folvane
