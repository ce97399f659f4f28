/*
 * Computes window positions from plain rectangles alone: snapping to nearby edges, a first place
 * by the player, a return to a visible area, and the reaction to a neighbour rolling up. For
 * snapping, snapOnto sends each target to snapToWindow or snapInside, which propose a position per
 * axis, and keepCloser picks the nearest across the targets. The caller applies the result, and no
 * state is kept between calls. Right and bottom edges are exclusive, so two windows whose edges
 * touch are at distance 0 and do not overlap.
 */
#include "display/snapping.h"

#include <algorithm>
#include <cstdlib>

#include "display/frame_layout.h"

namespace folvane {

namespace {

// The subtraction is done in 64 bits, since two far-apart coordinates could overflow 32, and the
// result is capped at NO_SNAP.
int32_t dist(int32_t a, int32_t b) {
    int64_t d = int64_t{a} - b;
    d = d < 0 ? -d : d;
    return d >= NO_SNAP ? NO_SNAP : static_cast<int32_t>(d);
}

// Takes a candidate when it is strictly closer than the best so far.
void consider(SnapAxis& best, int32_t distance, int32_t pos) {
    if (distance < best.distance) {
        best.distance = distance;
        best.pos = pos;
        best.found = true;
    }
}

struct Best {
    SnapAxis axis;
    size_t window = 0;
};

// On a tie the earlier target stays, so the order of the target list matters.
void keepCloser(Best& best, const SnapAxis& found, size_t window) {
    if (found.found && found.distance < best.axis.distance) best = {found, window};
}

} // namespace

bool rectsOverlap(const Rect& a, const Rect& b) {
    return b.left < a.right && b.right > a.left && b.top < a.bottom && b.bottom > a.top;
}

// Each axis is settled on its own from the unsnapped x and y. When two edges are equally near, the
// one considered first wins.
Snap snapToWindow(const Rect& R, int32_t x, int32_t y, int32_t W, int32_t H, bool first, int32_t snapX,
                  int32_t snapY) {
    Snap out;
    Rect V{x, y, x + W, y + H};
    // A gap of exactly the threshold is still within reach, as in the
    // player; a threshold of 0 does not widen at all.
    int32_t reachX = snapX > 0 ? snapX + 1 : 0, reachY = snapY > 0 ? snapY + 1 : 0;
    // With snapX 10 and R.right 100, the widened edge is 111: a window at x 110 still overlaps it,
    // one at 111 does not.
    Rect E{R.left - reachX, R.top - reachY, R.right + reachX, R.bottom + reachY};
    if (!rectsOverlap(E, V)) return out;

    SnapAxis vy;
    consider(vy, dist(V.bottom, R.top), R.top - H); // above
    // Lining up tops or bottoms makes sense only beside R, so one of V's sides must be within
    // snapX of R's opposite side; the first window is exempt. With snapX 0, reachX is 0 and no
    // distance passes this test.
    if (std::min(dist(V.right, R.left), dist(V.left, R.right)) < reachX || first) {
        consider(vy, dist(V.top, R.top), R.top);             // tops aligned
        consider(vy, dist(V.bottom, R.bottom), R.bottom - H); // bottoms aligned
    }
    consider(vy, dist(V.top, R.bottom), R.bottom); // below
    if (vy.found && vy.distance <= snapY) out.y = vy;

    SnapAxis vx;
    consider(vx, dist(V.right, R.left), R.left - W); // left of R
    if (std::min(dist(V.bottom, R.top), dist(V.top, R.bottom)) < reachY || first) {
        consider(vx, dist(V.left, R.left), R.left);            // left edges aligned
        consider(vx, dist(V.right, R.right), R.right - W);     // right edges aligned
    }
    consider(vx, dist(V.left, R.right), R.right); // right of R
    if (vx.found && vx.distance <= snapX) out.x = vx;
    return out;
}

Snap snapInside(const Rect& area, int32_t x, int32_t y, int32_t W, int32_t H, int32_t snapX, int32_t snapY) {
    Snap out;
    Rect V{x, y, x + W, y + H};
    // The area is not widened, so a window wholly outside gets no snap. One sticking out slightly
    // is pulled back, because distances are absolute: with area.right 1920, W 275 and x 1650, the
    // right edge is 5 over and x becomes 1645.
    if (!rectsOverlap(area, V)) return out;
    SnapAxis vy;
    consider(vy, dist(V.top, area.top), area.top);
    consider(vy, dist(V.bottom, area.bottom), area.bottom - H);
    if (vy.distance <= snapY) out.y = vy;
    SnapAxis vx;
    consider(vx, dist(V.left, area.left), area.left);
    consider(vx, dist(V.right, area.right), area.right - W);
    if (vx.distance <= snapX) out.x = vx;
    return out;
}

namespace {

Snap snapOnto(const SnapTarget& t, int32_t x, int32_t y, int32_t W, int32_t H, int32_t snapX, int32_t snapY) {
    if (t.kind == SnapTarget::AREA) return snapInside(t.rect, x, y, W, H, snapX, snapY);
    return snapToWindow(t.rect, x, y, W, H, t.kind == SnapTarget::FIRST_WINDOW, snapX, snapY);
}

} // namespace

Point snappedPosition(const std::vector<SnapTarget>& targets, int32_t x, int32_t y, int32_t W, int32_t H, int32_t s) {
    if (s == 0) return {x, y};
    Best bestX, bestY;
    for (size_t i = 0; i < targets.size(); ++i) {
        Snap r = snapOnto(targets[i], x, y, W, H, s, s);
        keepCloser(bestX, r.x, i);
        keepCloser(bestY, r.y, i);
    }
    // Snaps to two different targets: settle one axis, then the other from
    // the settled position.
    if (bestX.axis.found && bestY.axis.found && bestX.window != bestY.window) {
        bestX = {};
        bestY = {};
        // These hold the distance of the last target that snapped, in list order, not the nearest
        // one; they decide which axis is settled first.
        int32_t lastDX = NO_SNAP, lastDY = NO_SNAP;
        for (size_t i = 0; i < targets.size(); ++i) {
            // A threshold of 0 on the other axis leaves the target unwidened there, so a window
            // must really share rows with it to snap on x, and columns to snap on y below.
            Snap a = snapOnto(targets[i], x, y, W, H, s, 0);
            if (a.x.found) lastDX = a.x.distance;
            keepCloser(bestX, a.x, i);
            Snap b = snapOnto(targets[i], x, y, W, H, 0, s);
            if (b.y.found) lastDY = b.y.distance;
            keepCloser(bestY, b.y, i);
        }
        // The axis with the smaller distance is fixed and the other searched again from there. The
        // fixed axis gets threshold 1, not 0: a window now touching a target would not overlap it
        // unwidened, and its edges could not be aligned. On equal distances both results stand.
        if (lastDY > lastDX) {
            bestY = {};
            for (size_t i = 0; i < targets.size(); ++i)
                keepCloser(bestY, snapOnto(targets[i], bestX.axis.pos, y, W, H, 1, s).y, i);
        } else if (lastDY < lastDX) {
            bestX = {};
            for (size_t i = 0; i < targets.size(); ++i)
                keepCloser(bestX, snapOnto(targets[i], x, bestY.axis.pos, W, H, s, 1).x, i);
        }
    }
    return {bestX.axis.found ? bestX.axis.pos : x, bestY.axis.found ? bestY.axis.pos : y};
}

Point snappedPosition(const std::vector<Rect>& candidates, int32_t x, int32_t y, int32_t W, int32_t H, int32_t s) {
    std::vector<SnapTarget> targets;
    targets.reserve(candidates.size());
    // The list is still empty when the first rectangle is added, so that one alone becomes
    // FIRST_WINDOW.
    for (const Rect& r : candidates)
        targets.push_back({targets.empty() ? SnapTarget::FIRST_WINDOW : SnapTarget::WINDOW, r});
    return snappedPosition(targets, x, y, W, H, s);
}

// The viewer attracts the window on an axis only when it is strictly nearer than every other
// target that snaps there; on a tie the coordinate is left as given.
Point snapOntoViewer(const Rect& V, const std::vector<SnapTarget>& others, int32_t x, int32_t y, int32_t W, int32_t H,
                     int32_t s) {
    if (s == 0) return {x, y};
    Snap onViewer = snapToWindow(V, x, y, W, H, false, s, s);
    int32_t nearestX = NO_SNAP, nearestY = NO_SNAP;
    for (const SnapTarget& t : others) {
        Snap r = snapOnto(t, x, y, W, H, s, s);
        if (r.x.found) nearestX = std::min(nearestX, r.x.distance);
        if (r.y.found) nearestY = std::min(nearestY, r.y.distance);
    }
    Point p{x, y};
    if (onViewer.x.found && onViewer.x.distance < nearestX) p.x = onViewer.x.pos;
    if (onViewer.y.found && onViewer.y.distance < nearestY) p.y = onViewer.y.pos;
    return p;
}

Point firstPlace(const Rect& main, const std::vector<Rect>& playerWindows, const Rect& workArea, int32_t W, int32_t H) {
    auto fits = [&](int64_t x, int64_t y) {
        return x >= workArea.left && y >= workArea.top && x + W <= workArea.right && y + H <= workArea.bottom;
    };
    // Under every window that shares a column with the viewer there...
    int64_t below = main.bottom;
    // Any window in the column counts, even with a gap above it: with main.bottom 116 and another
    // window ending at 232, below becomes 232.
    for (const Rect& r : playerWindows)
        if (r.left < int64_t{main.left} + W && r.right > main.left) below = std::max<int64_t>(below, r.bottom);
    if (fits(main.left, below)) return {main.left, static_cast<int32_t>(below)};
    // ... else beside every window that shares a row with it.
    int64_t beside = main.right;
    for (const Rect& r : playerWindows)
        if (r.top < int64_t{main.top} + H && r.bottom > main.top) beside = std::max<int64_t>(beside, r.right);
    if (fits(beside, main.top)) return {static_cast<int32_t>(beside), main.top};
    // Neither place fits, so the spot below is pushed into the work area, even over other windows.
    // The inner max keeps the upper bound from dropping under the lower, which std::clamp
    // requires; a window larger than the area starts at its top-left.
    int64_t x = std::clamp<int64_t>(main.left, workArea.left, std::max<int64_t>(workArea.left, int64_t{workArea.right} - W));
    int64_t y = std::clamp<int64_t>(below, workArea.top, std::max<int64_t>(workArea.top, int64_t{workArea.bottom} - H));
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

// Only the title bar has to be reachable: if one pixel of it lies in some work area, the window
// stays where it is. It also stays when no area has a size.
Point placeOnAScreen(const Rect& V, int32_t titleHeight, const std::vector<Rect>& workAreas) {
    const int64_t left = V.left, top = V.top, right = V.right;
    const int64_t bottom = std::min<int64_t>(V.bottom, top + std::max<int32_t>(titleHeight, 1));
    // The gap between the title bar and an area on one axis: 0 when they overlap there.
    auto gap = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1) -> int64_t {
        // The added 1 tells touching from overlapping: a window starting at 1920 beside an area
        // ending there shares no pixel with it and gets gap 1.
        return a1 <= b0 ? b0 - a1 + 1 : b1 <= a0 ? a0 - b1 + 1 : 0;
    };
    const Rect* nearest = nullptr;
    double best = 0;
    for (const Rect& a : workAreas) {
        if (a.right <= a.left || a.bottom <= a.top) continue;
        int64_t gx = gap(left, right, a.left, a.right), gy = gap(top, bottom, a.top, a.bottom);
        if (gx == 0 && gy == 0) return {V.left, V.top};
        // Squared in floating point, because the squares of extreme gaps would not fit in 64 bits.
        double d = static_cast<double>(gx) * static_cast<double>(gx) + static_cast<double>(gy) * static_cast<double>(gy);
        if (!nearest || d < best) {
            nearest = &a;
            best = d;
        }
    }
    if (!nearest) return {V.left, V.top};
    const Rect& a = *nearest;
    // The whole window inside when it fits, else its top-left corner.
    int64_t x = std::clamp<int64_t>(left, a.left, std::max<int64_t>(a.left, int64_t{a.right} - V.width()));
    int64_t y = std::clamp<int64_t>(top, a.top, std::max<int64_t>(a.top, int64_t{a.bottom} - V.height()));
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

// Edges must meet exactly, but the ranges along them are inclusive, so meeting at a corner counts.
// For the Y axis a shared horizontal edge is enough; otherwise windows stacked above each other
// also need their left or right edges aligned.
bool touchTest(const Rect& R, const Rect& V, DockAxis axis) {
    bool aboveOrBelow = V.bottom == R.top || V.top == R.bottom;
    if (axis == DockAxis::Y) return aboveOrBelow && V.left <= R.right && V.right >= R.left;
    if (V.right == R.left || V.left == R.right) return V.top <= R.bottom && V.bottom >= R.top;
    return (V.right == R.right || V.left == R.left) && aboveOrBelow;
}

// O is the neighbour's rectangle before the change. Only a change into or out of the rolled-up
// height gets a reaction.
RollUpReaction rollUpReaction(const Rect& O, int32_t newTop, int32_t newHeight, bool sizeChanges, bool keepsPlace,
                              bool belowStays, const Rect& V) {
    RollUpReaction none;
    if (!sizeChanges || (newHeight != WINDOWSHADE_HEIGHT && O.height() != WINDOWSHADE_HEIGHT)) return none;
    if (keepsPlace) newTop = O.top;
    if (touchTest(O, V, DockAxis::Y)) {
        if (newTop == O.top) {
            // The top stays, so the bottom edge moves and only a V below is affected: growing from
            // 14 to 116 shifts it down by 102, rolling up shifts it by -102.
            int32_t dy = newHeight - O.height();
            if (V.top == O.bottom && dy != 0 && !belowStays) return {RollUpReaction::MOVE, dy};
            return none;
        }
        if (newTop + newHeight == O.bottom) {
            // The bottom stays, so a V above follows the top edge: rolling up from 116 to 14 moves
            // it down by 102.
            int32_t dy = (O.bottom - newHeight) - O.top;
            if (V.bottom == O.top && dy != 0) return {RollUpReaction::MOVE, dy};
            return none;
        }
    }
    // Reached when V does not touch O above or below, or when both of O's horizontal edges move.
    return {RollUpReaction::FOLLOW, 0};
}

} // namespace folvane
