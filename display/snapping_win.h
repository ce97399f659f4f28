// Snapping while the viewer is dragged, and the viewer's movement with the
// host's windows that it is docked to.
#pragma once

#include <windows.h>

#include <vector>

#include "core/geometry.h"

namespace folvane {

// A link puts its own procedure on a host window and passes every message on
// to the procedure it replaced.
struct DockLink {
    HWND window = nullptr;
    Rect previous{};
    Rect current{};
    WNDPROC ours = nullptr; // while it is on the window
    bool moved = false;
};

// A host window in the player's drag, with the snap distance read at the
// press and the keys of the mouse move that moves it.
struct SideDrag {
    HWND window = nullptr;
    int snapDistance = 0;
    WPARAM keys = 0;
};

// The viewer's snapping and docking, from one drag to the next.
struct Docking {
    // The visible parentless top-level windows of the host's thread other
    // than the viewer, in Z order, and the work area of every monitor, for
    // snapping. A host window parked off screen is left out.
    std::vector<HWND> listed;
    std::vector<Rect> workAreas; // snapped to from inside
    DockLink xLink, yLink, followLink;
    bool hostDragActive = false;
    bool followActive = false;
    SideDrag sideDrag;
};

void buildSnapList(Docking& d);

int readSnapDistance(); // from the host's settings, at the start of a drag

// The top-left where a W x H viewer opens when no place is stored: beside the
// player's windows, on its main window's monitor.
POINT firstViewerPlace(int W, int H);
// Where the viewer at r goes so that its title bar is on a monitor's work
// area (its own top-left when it is), and the move of the viewer there, when
// the screens change.
POINT placeOnAScreen(const RECT& r);
void bringViewerOnScreen();
void moveWithSnap(const Docking& d, int x, int y, int snapDistance);

// Docked movement, from the host windows' replaced procedures, handed the
// viewer window's docking. The links' own procedures find it on the window.
void removeDockLinks(Docking& d); // quit, and the viewer window's end
void onHostLeftButtonDown(Docking& d, HWND hwnd);
void onHostCaptureChanged(Docking& d, HWND hwnd, WPARAM wParam, LPARAM lParam);
void onHostLeftButtonUp(Docking& d, HWND hwnd, WPARAM wParam, LPARAM lParam);
void onHostWindowPosChanging(Docking& d, HWND hwnd, const WINDOWPOS* wp);

// The player's drag of one of its other windows (the equalizer, the playlist
// editor): from a press in it until its capture changes, its moves snap to
// the viewer as the player snaps them to its own windows.
void onSideLeftButtonDown(Docking& d, HWND hwnd);
void onSideMouseMove(Docking& d, HWND hwnd, WPARAM keys);
void onSideDragEnd(Docking& d, HWND hwnd);
void snapDraggedHostWindow(Docking& d, HWND hwnd, WINDOWPOS* wp);

} // namespace folvane
