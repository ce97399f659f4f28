// Snapping while the viewer is dragged, and the viewer's movement with the
// host's windows that it is docked to.
#pragma once

#include <windows.h>

#include <vector>

namespace folvane {

// The desktop's window first (when there is one), then the visible parentless
// top-level windows of the host's thread other than the viewer, in Z order.
// A host window parked off screen is left out.
void buildSnapList();
const std::vector<HWND>& snapList();

int readSnapDistance(); // from the host's settings, at the start of a drag
void moveWithSnap(int x, int y, int snapDistance);

// Docked movement, from the host windows' replaced procedures.
void resetDocking(); // init: no links, no flags
void removeDockLinks(); // quit
void onHostLeftButtonDown(HWND hwnd);
void onHostCaptureChanged(HWND hwnd, WPARAM wParam, LPARAM lParam);
void onHostLeftButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam);
void onHostWindowPosChanging(HWND hwnd, const WINDOWPOS* wp);

} // namespace folvane
