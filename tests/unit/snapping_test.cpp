#include "display/snapping.h"

#include <gtest/gtest.h>

#include <vector>

using namespace folvane;

namespace {

constexpr int32_t W = 275, H = 116, S = 10;
constexpr Rect kDesktop{0, 0, 1024, 768};
constexpr Rect kHost{100, 100, 375, 216};

} // namespace

TEST(Snapping, MovesAgainstTheDesktopAndAHostWindow) {
    struct Case {
        int line;
        std::vector<Rect> list;
        int32_t x, y, s;
        Point want;
    } kCases[] = {
        // The left edge onto the host window's right edge; no y within reach.
        {__LINE__, {kDesktop, kHost}, 380, 150, S, {375, 150}},
        // Beside the window the tops align; the equal bottom distance does not replace it.
        {__LINE__, {kDesktop, kHost}, 380, 95, S, {375, 100}},
        // The desktop, as the first entry, aligns left edges.
        {__LINE__, {kDesktop, kHost}, 4, 300, S, {0, 300}},
        // Without snapping the viewer follows the cursor exactly.
        {__LINE__, {kDesktop, kHost}, 380, 95, 0, {380, 95}},
        // A gap of at most the snap distance snaps, 10 included; 11 does not.
        {__LINE__, {kDesktop, kHost}, 384, 150, S, {375, 150}},
        {__LINE__, {kDesktop, kHost}, 385, 150, S, {375, 150}},
        {__LINE__, {kDesktop, kHost}, 386, 150, S, {386, 150}},
        {__LINE__, {kDesktop, kHost}, 100, 226, S, {100, 216}},  // 10 under the window
        {__LINE__, {kDesktop, kHost}, 100, 227, S, {100, 227}},
        {__LINE__, {kDesktop, kHost}, 100, 100 - H - 10, S, {100, 100 - H}}, // 10 above it
        // At exactly 10 beside the window its top aligns too.
        {__LINE__, {kDesktop, kHost}, 385, 97, S, {375, 100}},
        {__LINE__, {kHost}, 375 + 15, 150, 15, {375, 150}},
        // Hanging under the window: y onto its bottom, x aligned with its left edge.
        {__LINE__, {kDesktop, kHost}, 97, 220, S, {100, 216}},
        // The first entry aligns edges even where a later one would not: over
        // the window, neither beside nor above it.
        {__LINE__, {kDesktop, kHost}, 104, 150, S, {104, 150}},
        {__LINE__, {kHost}, 104, 150, S, {100, 150}},
        {__LINE__, {kDesktop}, 1024 - W + 6, 768 - H - 3, S, {1024 - W, 768 - H}},
        // x from one window, y from another: the two axes are settled in turn
        // (the closer y first, then x from the settled y).
        {__LINE__, {kDesktop, {0, 0, 275, 116}, {275, 198, 550, 314}}, 279, 80, S, {275, 82}},
        // ... and with equal distances on both axes.
        {__LINE__, {kDesktop, {0, 0, 275, 116}, {275, 200, 550, 316}}, 279, 80, S, {275, 84}},
        // Nothing listed: no snap.
        {__LINE__, {}, 3, 3, S, {3, 3}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        Point p = snappedPosition(c.list, c.x, c.y, W, H, c.s);
        EXPECT_EQ(p, c.want);
        // Snapping a snapped position again changes nothing.
        EXPECT_EQ(snappedPosition(c.list, p.x, p.y, W, H, c.s), p);
    }
}

TEST(Snapping, WorkAreasFromInside) {
    using T = SnapTarget;
    constexpr Rect kArea{0, 0, 1280, 1000}, kRight{1280, 0, 2560, 1024};
    struct Case {
        int line;
        std::vector<SnapTarget> targets;
        int32_t x, y;
        Point want;
    } kCases[] = {
        // The left, right and bottom edges at most the snap distance away.
        {__LINE__, {{T::AREA, kArea}}, 4, 300, {0, 300}},
        {__LINE__, {{T::AREA, kArea}}, 1280 - W - 10, 300, {1280 - W, 300}},
        {__LINE__, {{T::AREA, kArea}}, 1280 - W + 10, 300, {1280 - W, 300}}, // a little past it
        {__LINE__, {{T::AREA, kArea}}, 300, 1000 - H - 3, {300, 1000 - H}},
        {__LINE__, {{T::AREA, kArea}}, 300, 1000 - H - 11, {300, 1000 - H - 11}},
        {__LINE__, {{T::AREA, kArea}}, 1280 - W - 2, 1000 - H + 5, {1280 - W, 1000 - H}}, // the corner
        // Outside an area nothing snaps to it, where a window would take it.
        {__LINE__, {{T::AREA, kArea}}, 300, -H - 3, {300, -H - 3}},
        {__LINE__, {{T::WINDOW, kArea}}, 300, -H - 3, {300, -H}},
        // Two monitors side by side: each from inside; across the seam, neither.
        {__LINE__, {{T::AREA, kArea}, {T::AREA, kRight}}, 1280 - W + 4, 500, {1280 - W, 500}},
        {__LINE__, {{T::AREA, kArea}, {T::AREA, kRight}}, 1283, 500, {1280, 500}},
        {__LINE__, {{T::AREA, kArea}, {T::AREA, kRight}}, 1200, 500, {1200, 500}},
        // A window nearer than the area's edge wins; on equal distances the earlier target.
        {__LINE__, {{T::AREA, kArea}, {T::WINDOW, {0, 500, 275, 616}}}, 6, 619, {0, 616}},
        {__LINE__, {{T::AREA, kArea}, {T::WINDOW, {287, 0, 600, 1000}}}, 6, 300, {0, 300}},
        {__LINE__, {{T::WINDOW, {287, 0, 600, 1000}}, {T::AREA, kArea}}, 6, 300, {12, 300}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        Point p = snappedPosition(c.targets, c.x, c.y, W, H, S);
        EXPECT_EQ(p, c.want);
        EXPECT_EQ(snappedPosition(c.targets, p.x, p.y, W, H, S), p);
    }
}

TEST(Snapping, AHostWindowOntoTheViewer) {
    using T = SnapTarget;
    constexpr Rect kViewer{300, 100, 575, 216};
    const std::vector<SnapTarget> kScreen = {{T::AREA, {0, 0, 1280, 1024}}};
    struct Case {
        int line;
        std::vector<SnapTarget> others;
        int32_t x, y, s;
        Point want;
    } kCases[] = {
        // Beside the viewer at most s away: onto its edge, the tops aligned.
        {__LINE__, kScreen, 578, 103, S, {575, 100}},
        {__LINE__, kScreen, 585, 100, S, {575, 100}},
        {__LINE__, kScreen, 586, 100, S, {586, 100}},
        // Under it and above it.
        {__LINE__, kScreen, 304, 225, S, {300, 216}},
        {__LINE__, kScreen, 300, 100 - H - 9, S, {300, 100 - H}},
        {__LINE__, kScreen, 578, 103, 0, {578, 103}}, // no snapping
        // Hanging under the player's main window already (its own snap): the
        // viewer 5 away on x does not pull it off.
        {__LINE__, {{T::WINDOW, {580, 0, 855, 116}}}, 580, 116, S, {580, 116}},
        // The player's snap on one axis stays, the viewer's on the other is taken.
        {__LINE__, {{T::WINDOW, {600, 300, 875, 416}}}, 578, 184, S, {575, 184}},
        // A screen's edge as near as the viewer: the player's own.
        {__LINE__, {{T::AREA, {0, 0, 1280, 1024}}}, 1280 - W - 4, 100, S, {1280 - W - 4, 100}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(snapOntoViewer(kViewer, c.others, c.x, c.y, W, H, c.s), c.want);
    }
}

TEST(Snapping, FirstPlaceBesideThePlayer) {
    constexpr Rect kScreen{0, 0, 1280, 1024};
    constexpr Rect kMain{0, 0, 275, 116}, kEq{0, 116, 275, 232}, kPe{0, 232, 275, 348}, kLibrary{275, 0, 550, 348};
    struct Case {
        int line;
        Rect main;
        std::vector<Rect> windows;
        Rect area;
        Point want;
    } kCases[] = {
        // Under the lowest window of the column; the library beside it is not in the column.
        {__LINE__, kMain, {kMain, kEq, kPe, kLibrary}, kScreen, {0, 348}},
        {__LINE__, kMain, {kMain}, kScreen, {0, 116}},
        {__LINE__, {100, 700, 375, 816}, {{100, 700, 375, 816}}, kScreen, {100, 816}},
        // A window only partly in the column counts; one just past it does not.
        {__LINE__, kMain, {kMain, {274, 100, 549, 500}}, kScreen, {0, 500}},
        {__LINE__, kMain, {kMain, {275, 100, 550, 500}}, kScreen, {0, 116}},
        // No room below: beside the rightmost window of the main window's row.
        {__LINE__, {100, 900, 375, 1016}, {{100, 900, 375, 1016}}, kScreen, {375, 900}},
        {__LINE__, kMain, {kMain, kEq, {0, 232, 275, 1000}, kLibrary}, kScreen, {550, 0}},
        // The work area ends above a taskbar: the room below is measured to it.
        {__LINE__, {0, 800, 275, 916}, {{0, 800, 275, 916}}, {0, 0, 1280, 1000}, {275, 800}},
        // The main window on a second monitor: its work area.
        {__LINE__, {1280, 0, 1555, 116}, {{1280, 0, 1555, 116}}, {1280, 0, 2560, 1024}, {1280, 116}},
        // Room nowhere: the place under it, moved into the work area.
        {__LINE__, {1100, 950, 1375, 1066}, {{1100, 950, 1375, 1066}}, kScreen, {1280 - W, 1024 - H}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(firstPlace(c.main, c.windows, c.area, W, H), c.want);
    }
}

TEST(Snapping, OneWindowPerAxisAndThresholds) {
    // Zero on an axis: no widening, the other axis aligns only for the first
    // entry, and the axis changes only on an exact match.
    Snap exactY = snapToWindow(kHost, 380, 100, W, H, false, S, 0);
    EXPECT_TRUE(exactY.y.found);
    EXPECT_EQ(exactY.y.pos, 100);
    EXPECT_EQ(exactY.x.pos, 375);
    EXPECT_FALSE(snapToWindow(kHost, 380, 101, W, H, false, S, 0).y.found);
    // Under a zero y threshold a viewer hanging exactly under the window does
    // not even overlap the unwidened rectangle.
    EXPECT_FALSE(snapToWindow(kHost, 104, 216, W, H, true, S, 0).x.found);
    Snap noAlign = snapToWindow(kHost, 104, 150, W, H, false, S, 0);
    EXPECT_FALSE(noAlign.x.found);
    Snap firstAligns = snapToWindow(kHost, 104, 150, W, H, true, S, 0);
    EXPECT_TRUE(firstAligns.x.found);
    EXPECT_EQ(firstAligns.x.pos, 100);
    EXPECT_EQ(firstAligns.x.distance, 4);
}

TEST(Snapping, RectsOverlapOnlyWithSharedInterior) {
    struct Case {
        int line;
        Rect b;
        bool want;
    } kCases[] = {
        {__LINE__, {10, 10, 20, 20}, true},   // inside
        {__LINE__, {100, 0, 200, 100}, false}, // touches the right edge
        {__LINE__, {0, 100, 100, 200}, false}, // touches the bottom edge
        {__LINE__, {99, 99, 200, 200}, true},  // one pixel shared
        {__LINE__, {-50, -50, 0, 0}, false},   // a corner only
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(rectsOverlap({0, 0, 100, 100}, c.b), c.want);
        EXPECT_EQ(rectsOverlap(c.b, {0, 0, 100, 100}), c.want);
    }
}

TEST(Docking, TouchTestIsExact) {
    constexpr Rect R{0, 0, 275, 116};
    struct Case {
        int line;
        Rect V;
        bool x, y;
    } kCases[] = {
        {__LINE__, {275, 0, 550, 116}, true, false},    // docked on the right
        {__LINE__, {276, 0, 551, 116}, false, false},   // one pixel away
        {__LINE__, {-275, 50, 0, 166}, true, false},    // on the left, sharing some height
        {__LINE__, {275, 116, 550, 232}, true, true},   // corner to corner counts on both
        {__LINE__, {0, 116, 275, 232}, true, true},     // hanging under, flush with both edge lines
        {__LINE__, {100, 116, 375, 232}, false, true},  // under, but no edge line shared
        {__LINE__, {50, 116, 275, 232}, true, true},    // under, flush with the right edge line
        {__LINE__, {0, -116, 275, 0}, true, true},      // sitting on top
        {__LINE__, {0, 117, 275, 233}, false, false},   // a gap of one pixel below
        {__LINE__, {276, 116, 551, 232}, false, false}, // diagonal with a gap
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(touchTest(R, c.V, DockAxis::X), c.x);
        EXPECT_EQ(touchTest(R, c.V, DockAxis::Y), c.y);
    }
}

TEST(Docking, RollUpOfAHostWindow) {
    using K = RollUpReaction;
    constexpr Rect kMain{0, 0, 275, 116}, kRolled{0, 0, 275, 14};
    struct Case {
        int line;
        Rect O;
        int32_t newTop, newHeight;
        bool sizeChanges, keepsPlace;
        Rect V;
        RollUpReaction want;
        bool belowStays = false; // another of the player's windows hangs under it and stays
    } kCases[] = {
        // Hanging under the main window: up by 102 when it rolls up, down again after.
        {__LINE__, kMain, 0, 14, true, false, {0, 116, 275, 232}, {K::MOVE, -102}},
        {__LINE__, kRolled, 0, 116, true, false, {0, 14, 275, 130}, {K::MOVE, 102}},
        // The same with SWP_NOMOVE: the top stays where it is.
        {__LINE__, kMain, 0, 14, true, true, {0, 116, 275, 232}, {K::MOVE, -102}},
        {__LINE__, {300, 200, 575, 316}, 0, 14, true, true, {300, 316, 575, 432}, {K::MOVE, -102}},
        {__LINE__, {300, 200, 575, 214}, 0, 116, true, true, {300, 214, 575, 330}, {K::MOVE, 102}},
        // Beside another of the player's windows under it, that stays in place:
        // the viewer stays too, rolling up and down.
        {__LINE__, kMain, 0, 14, true, false, {275, 116, 550, 232}, {}, true},
        {__LINE__, kRolled, 0, 116, true, true, {0, 14, 275, 130}, {}, true},
        // One that stays does not hold a viewer sitting on a window that keeps its bottom.
        {__LINE__, {0, 100, 275, 216}, 202, 14, true, false, {0, -16, 275, 100}, {K::MOVE, 102}, true},
        // A window that keeps its bottom moves a viewer sitting on it.
        {__LINE__, {0, 100, 275, 216}, 202, 14, true, false, {0, -16, 275, 100}, {K::MOVE, 102}},
        // Sitting on a window that keeps its top: nothing to do.
        {__LINE__, {0, 100, 275, 216}, 100, 14, true, false, {0, -16, 275, 100}, {}},
        // Not a roll-up: no size change, or neither height is the strip's.
        {__LINE__, kMain, 0, 14, false, false, {0, 116, 275, 232}, {}},
        {__LINE__, kMain, 0, 200, true, false, {0, 116, 275, 232}, {}},
        // The viewer does not touch the window: it follows the one it touches.
        {__LINE__, kMain, 0, 14, true, false, {0, 232, 275, 348}, {K::FOLLOW, 0}},
        // Touching, but the window moves as a whole: follow as well.
        {__LINE__, kMain, 50, 14, true, false, {0, 116, 275, 232}, {K::FOLLOW, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(rollUpReaction(c.O, c.newTop, c.newHeight, c.sizeChanges, c.keepsPlace, c.belowStays, c.V), c.want);
    }
}

TEST(Placing, APlaceOnNoScreenIsBroughtIntoTheNearestWorkArea) {
    constexpr Rect kLeft{0, 0, 1280, 994}, kRight{1280, 0, 2560, 1024};
    constexpr int32_t T = 20; // the title bar's height
    struct Case {
        int line;
        Rect V;
        std::vector<Rect> areas;
        Point want;
    } kCases[] = {
        // On a screen, wholly or with its title bar alone: left where it is.
        {__LINE__, {600, 300, 875, 416}, {kLeft, kRight}, {600, 300}},
        {__LINE__, {1200, 980, 1475, 1096}, {kLeft, kRight}, {1200, 980}},
        // Its title bar partly on the work area, the rest off it.
        {__LINE__, {-200, -10, 75, 106}, {kLeft}, {-200, -10}},
        // The title bar above the screen, the window reaching into it: down to its top.
        {__LINE__, {100, -50, 375, 66}, {kLeft}, {100, 0}},
        // Under the left screen's taskbar, beside the right one: up onto the left
        // one, as far as needed.
        {__LINE__, {300, 1000, 575, 1116}, {kLeft, kRight}, {300, 994 - 116}},
        // Right of the right screen: onto it, against its right edge.
        {__LINE__, {3000, 500, 3275, 616}, {kLeft, kRight}, {2560 - 275, 500}},
        // The second screen unplugged: back onto the first.
        {__LINE__, {1500, 500, 1775, 616}, {kLeft}, {1280 - 275, 500}},
        // The far ends of the stored range.
        {__LINE__, {INT32_MIN, INT32_MAX - 116, INT32_MIN + 275, INT32_MAX}, {kLeft, kRight}, {0, 994 - 116}},
        {__LINE__, {INT32_MAX - 275, INT32_MIN, INT32_MAX, INT32_MIN + 116}, {kLeft, kRight}, {2560 - 275, 0}},
        // Larger than the area: its top-left corner in it.
        {__LINE__, {-5000, 100, -3000, 1300}, {kLeft}, {0, 0}},
        // One pixel off the edge is off it: the title bar must reach into the area.
        {__LINE__, {1280, 100, 1555, 216}, {kLeft}, {1280 - 275, 100}},
        {__LINE__, {100, -20, 375, 96}, {kLeft}, {100, 0}},
        // No monitor known: nothing to go by.
        {__LINE__, {-9000, -9000, -8725, -8884}, {}, {-9000, -9000}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(placeOnAScreen(c.V, T, c.areas), c.want);
    }
}
