// Snapping while the viewer is dragged, and the viewer's movement with the
// host's windows that it is docked to.
#pragma once

#include <windows.h>

#include <vector>

namespace folvane {

// The visible parentless top-level windows of the host's thread other than
// the viewer, in Z order, and the work area of every monitor for snapping.
// A host window parked off screen is left out.
void buildSnapList();
const std::vector<HWND>& snapList();

int readSnapDistance(); // from the host's settings, at the start of a drag

// The top-left where a W x H viewer opens when no place is stored: beside the
// player's windows, on its main window's monitor.
POINT firstViewerPlace(int W, int H);
// Where the viewer at r goes so that its title bar is on a monitor's work
// area (its own top-left when it is), and the move of the viewer there, when
// the screens change.
POINT placeOnAScreen(const RECT& r);
void bringViewerOnScreen();
void moveWithSnap(int x, int y, int snapDistance);

// Docked movement, from the host windows' replaced procedures.
void resetDocking(); // init: no links, no flags
void removeDockLinks(); // quit
void onHostLeftButtonDown(HWND hwnd);
void onHostCaptureChanged(HWND hwnd, WPARAM wParam, LPARAM lParam);
void onHostLeftButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam);
void onHostWindowPosChanging(HWND hwnd, const WINDOWPOS* wp);

// The player's drag of one of its other windows (the equalizer, the playlist
// editor): from a press in it until its capture changes, its moves snap to
// the viewer as the player snaps them to its own windows.
void onSideLeftButtonDown(HWND hwnd);
void onSideMouseMove(HWND hwnd, WPARAM keys);
void onSideDragEnd(HWND hwnd);
void snapDraggedHostWindow(HWND hwnd, WINDOWPOS* wp);

} // namespace folvane
