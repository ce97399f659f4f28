// Snapping of the viewer's edges onto the host's windows and the desktop while
// it is dragged, and the edge contacts that dock it to a host window. Pure
// geometry on plain rectangles: the Win32 side lists the windows, reads their
// rectangles and moves.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry.h"

namespace folvane {

// Stands for "no candidate" as a distance.
constexpr int32_t NO_SNAP = 10000;

// True when the rectangles share interior points; touching edges do not count.
bool rectsOverlap(const Rect& a, const Rect& b);

struct SnapAxis {
    bool found = false;
    int32_t pos = 0;
    int32_t distance = NO_SNAP;
};
struct Snap {
    SnapAxis x;
    SnapAxis y;
};

// The snap of a W x H viewer proposed at (x, y) onto one window's rectangle R:
// an edge snaps when it is at most the axis' threshold away (0: exact only).
// `first` (the list's first entry, the desktop) always considers aligning
// edges; otherwise an axis aligns edges only when the viewer is beside or
// above/below R on the other axis.
Snap snapToWindow(const Rect& R, int32_t x, int32_t y, int32_t W, int32_t H, bool first, int32_t snapX,
                  int32_t snapY);

// The snap of a W x H viewer proposed at (x, y) onto an area that it snaps to
// from inside, a monitor's work area: its edges onto the area's own edges, at
// most the axis' threshold away, when the viewer overlaps the area.
Snap snapInside(const Rect& area, int32_t x, int32_t y, int32_t W, int32_t H, int32_t snapX, int32_t snapY);

// What the viewer snaps to: a window (the first one listed, as the desktop's
// window used to be, always considers aligning edges), or an area from inside.
struct SnapTarget {
    enum Kind { WINDOW, FIRST_WINDOW, AREA } kind;
    Rect rect;
};

// Where a W x H viewer proposed at (x, y) goes with snap distance s, against
// the targets in list order: on equal distances the earlier one wins. s = 0
// gives (x, y).
Point snappedPosition(const std::vector<SnapTarget>& targets, int32_t x, int32_t y, int32_t W, int32_t H, int32_t s);
// The same against windows alone, entry 0 first.
Point snappedPosition(const std::vector<Rect>& candidates, int32_t x, int32_t y, int32_t W, int32_t H, int32_t s);

// Where a W x H host window that the player drags to (x, y) goes with the
// viewer V near: onto the viewer's edges at most s away, as the player snaps
// its windows to each other, on each axis where none of the player's own
// targets (its other windows, the screens' edges) is as near.
Point snapOntoViewer(const Rect& V, const std::vector<SnapTarget>& others, int32_t x, int32_t y, int32_t W, int32_t H,
                     int32_t s);

// Where a W x H viewer opens the first time, with no place stored: docked
// under the lowest of the player's windows in its column, flush with the main
// window's left edge; when that does not fit in the work area of the main
// window's monitor, beside the rightmost of the player's windows in the main
// window's row; when neither fits, the first of them moved into the work area.
Point firstPlace(const Rect& main, const std::vector<Rect>& playerWindows, const Rect& workArea, int32_t W, int32_t H);

// Where the viewer V goes when its title bar (its top titleHeight rows) is on
// none of the monitors' work areas, where the user could never take hold of
// it: into the work area nearest to the title bar, as far as it has to move;
// its own top-left when the title bar is on one of them, or there is none.
Point placeOnAScreen(const Rect& V, int32_t titleHeight, const std::vector<Rect>& workAreas);

enum class DockAxis { X, Y };

// Whether the viewer V touches R on the axis: on 'Y' it sits on R's top or
// hangs under its bottom sharing some width; on 'X' it stands against R's side
// sharing some height, or is directly above or below R flush with its left or
// right edge line. Exact: a gap of one pixel is no touch.
bool touchTest(const Rect& R, const Rect& V, DockAxis axis);

// What a host window's size change means for the viewer, when the window
// (old rectangle O) rolls up to or down from its 14-pixel strip.
struct RollUpReaction {
    enum Kind {
        NOTHING,     // not a roll-up, or the viewer is not concerned
        MOVE,        // move the viewer by dy (never 0)
        FOLLOW,      // link the viewer to the window it touches instead
    } kind = NOTHING;
    int32_t dy = 0;
    bool operator==(const RollUpReaction&) const = default;
};
// newTop and newHeight are the window's place after the change; keepsPlace
// is set when the change does not move the window (its top stays);
// belowStays when another of the player's windows hangs under it that the
// player leaves in place (it moves only those under its main window): the
// viewer hanging there stays beside it.
RollUpReaction rollUpReaction(const Rect& O, int32_t newTop, int32_t newHeight, bool sizeChanges, bool keepsPlace,
                              bool belowStays, const Rect& V);

} // namespace folvane
