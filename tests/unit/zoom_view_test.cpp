#include "display/zoom_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace folvane;

namespace {

// The default viewer's area, 243 x 80 at (12, 20), and a 1200 x 800 scan
// fitted into it at a tenth of its size (120 x 80, centred at x 73).
constexpr Rect AREA{12, 20, 255, 100};
constexpr ZoomFrame SCAN{AREA, 1200, 800, 120, 80, false};

ZoomView zoomedBy(int steps, Point at = {133, 60}, const ZoomFrame& f = SCAN) { return zoomAround({}, f, steps, at); }

// Where the picture's point at fractions (u, v) lies on screen.
double screenX(const ZoomLayout& l, double u) { return l.left + u * l.width; }
double screenY(const ZoomLayout& l, double v) { return l.top + v * l.height; }

} // namespace

TEST(ZoomLimits, FromTheFittedSizeToFourTimesTheOwn) {
    struct Case {
        int line;
        ZoomFrame frame;
        double fitted, largest;
        bool canZoomIn;
    } kCases[] = {
        {__LINE__, SCAN, 0.1, 4.0, true},
        // A small picture drawn at its own size.
        {__LINE__, {AREA, 40, 30, 40, 30, false}, 1.0, 4.0, true},
        // Enlarged to fit past four times its size already: nothing to zoom.
        {__LINE__, {AREA, 10, 10, 80, 80, false}, 8.0, 8.0, false},
        // Stretched wide and flat (y at 0.8 of x's scale): x reaches 4.
        {__LINE__, {AREA, 100, 100, 243, 80, true}, 2.43, 4.0, true},
        // Stretched so that y grows faster than x: y reaches 4 first.
        {__LINE__, {AREA, 400, 100, 243, 80, true}, 0.6075, 4.0 / ((80 / 100.0) / (243 / 400.0)), true},
        // Nothing to zoom: no area, no picture size.
        {__LINE__, {{12, 20, 12, 100}, 1200, 800, 120, 80, false}, 0, 0, false},
        {__LINE__, {AREA, 0, 800, 120, 80, false}, 0, 0, false},
        {__LINE__, {AREA, 1200, 800, 0, 0, false}, 0, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_NEAR(fittedScale(c.frame), c.fitted, 1e-9);
        EXPECT_NEAR(largestScale(c.frame), c.largest, 1e-9);
        EXPECT_EQ(canZoomIn({}, c.frame), c.canZoomIn);
        // Zooming in where it cannot leaves the picture fitted.
        if (!c.canZoomIn) {
            EXPECT_FALSE(zoomAround({}, c.frame, 1, {133, 60}).zoomed());
        }
    }
}

TEST(ZoomSteps, OneAQuarterEachAndStopAtTheLimits) {
    struct Case {
        int line;
        int steps;     // from the fitted view
        double scale;  // 0: fitted
    } kCases[] = {
        {__LINE__, 1, 0.125},
        {__LINE__, 2, 0.15625},
        {__LINE__, 10, 0.1 * std::pow(1.25, 10)},
        {__LINE__, 16, 0.1 * std::pow(1.25, 16)}, // 3.55: still short of 4
        {__LINE__, 17, 4.0},                      // 4.44 stops at 4
        {__LINE__, 500, 4.0},                     // a wild wheel
        {__LINE__, -1, 0},                        // out from fitted: fitted
        {__LINE__, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        ZoomView v = zoomedBy(c.steps);
        EXPECT_NEAR(v.scale, c.scale, 1e-9);
        EXPECT_EQ(v.zoomed(), c.scale > 0);
    }
    // In and out again by the same steps comes back to fitted, not to a
    // scale a hair above it.
    ZoomView v = zoomedBy(3);
    for (int i = 0; i < 3; ++i) v = zoomAround(v, SCAN, -1, {40, 30});
    EXPECT_FALSE(v.zoomed());
    // At the largest scale a further step in changes nothing, and one out
    // is a step below it.
    ZoomView top = zoomedBy(40);
    EXPECT_FALSE(canZoomIn(top, SCAN));
    EXPECT_DOUBLE_EQ(zoomAround(top, SCAN, 1, {133, 60}).scale, 4.0);
    EXPECT_DOUBLE_EQ(zoomAround(top, SCAN, -1, {133, 60}).scale, 4.0 / 1.25);
}

TEST(ZoomAround, ThePointUnderThePointerStays) {
    struct Case {
        int line;
        Point at;
        int first, then; // steps of two zooms in a row
    } kCases[] = {
        {__LINE__, {133, 60}, 5, 3},  // the area's centre
        {__LINE__, {80, 30}, 8, 4},   // top left of the picture
        {__LINE__, {170, 80}, 8, -1}, // towards the bottom right, in and then out a step
        {__LINE__, {100, 50}, 12, 5},
        {__LINE__, {133, 21}, 12, 5}, // just inside the area's top
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        ZoomView v = zoomedBy(c.first, c.at);
        ZoomLayout before = zoomLayout(v, SCAN);
        ASSERT_TRUE(before.zoomed);
        // Wider than the area from the first zoom on: both axes are free,
        // though at the top left the bounds hold the first zoom back. The
        // point is the one under the pointer in the fitted picture.
        ASSERT_GT(before.width, AREA.width());
        const double u = (c.at.x - 73) / 120.0;
        const double w = (c.at.y - 20) / 80.0;
        ZoomLayout after = zoomLayout(zoomAround(v, SCAN, c.then, c.at), SCAN);
        EXPECT_NEAR(screenX(after, u), c.at.x, 1.0);
        EXPECT_NEAR(screenY(after, w), c.at.y, 1.0);
        EXPECT_NE(after.width, before.width);
    }
}

TEST(ZoomAround, FromTheFittedPictureAndAgainstTheBounds) {
    // From fitted, around the picture's top-left corner: that corner stays
    // on the area's top, but while the picture is narrower than the area it
    // is centred across.
    ZoomLayout l = zoomLayout(zoomedBy(1, {73, 20}), SCAN);
    EXPECT_EQ(l, (ZoomLayout{true, 150, 100, 12 + 121 - 75, 20}));
    // Around a point right of the fitted picture, near the area's right
    // edge: across, the picture's right edge may not come inside the area,
    // so it stops there; down, the point stays under the pointer.
    ZoomLayout r = zoomLayout(zoomedBy(17, {254, 99}), SCAN);
    EXPECT_EQ(r.left + r.width, AREA.right);
    EXPECT_NEAR(screenY(r, (99 - 20) / 80.0), 99, 1.0);
    // A pointer beside the fitted picture (over the background) still zooms.
    EXPECT_TRUE(zoomedBy(2, {20, 60}).zoomed());
}

// A portrait scan, 795 x 1200, fitted at a fifteenth into 53 x 80 at x 107:
// wheel notch after notch, it grows taller than the area at once, wider only
// at the seventh.
constexpr ZoomFrame PORTRAIT{AREA, 795, 1200, 53, 80, false};

TEST(ZoomAround, NotchAfterNotchKeepsThePointOnceWiderThanTheArea) {
    struct Case {
        int line;
        Point at;
    } kCases[] = {
        {__LINE__, {112, 44}},  // near the scan's left edge: its first letter
        {__LINE__, {155, 95}},  // near its bottom right
        {__LINE__, {133, 60}},  // the area's centre
        {__LINE__, {30, 60}},   // over the background left of it
        {__LINE__, {250, 22}},  // over the background right of it, near the top
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        // The point under the pointer at the first notch.
        const double u = (c.at.x - 107) / 53.0, v = (c.at.y - 20) / 80.0;
        ZoomView view;
        bool wide = false;
        for (int notch = 1; notch <= 12; ++notch) {
            SCOPED_TRACE(notch);
            view = zoomAround(view, PORTRAIT, 1, c.at);
            const ZoomLayout l = zoomLayout(view, PORTRAIT);
            ASSERT_TRUE(l.zoomed);
            ASSERT_GT(l.height, AREA.height());
            // Where the point at the first notch belongs: under the pointer,
            // unless that would leave background inside the area.
            const double left = std::clamp(c.at.x - u * l.width, double(AREA.right - l.width), double(AREA.left));
            const double top = std::clamp(c.at.y - v * l.height, double(AREA.bottom - l.height), double(AREA.top));
            EXPECT_NEAR(l.top, top, 1.0);
            if (l.width <= AREA.width()) {
                EXPECT_FALSE(wide);
                EXPECT_EQ(l.left, 12 + 121 - l.width / 2); // centred
            } else {
                wide = true;
                EXPECT_NEAR(l.left, left, 1.0);
            }
        }
        EXPECT_TRUE(wide);
    }
    // Where the bounds leave room, the point at the first notch is under the
    // pointer itself at the eighth: a point 0.4 across, 0.3 down.
    ZoomView view;
    for (int notch = 1; notch <= 8; ++notch) view = zoomAround(view, PORTRAIT, 1, {128, 44});
    const ZoomLayout l = zoomLayout(view, PORTRAIT);
    ASSERT_GT(l.width, AREA.width());
    EXPECT_NEAR(screenX(l, 21 / 53.0), 128, 1.0);
    EXPECT_NEAR(screenY(l, 0.3), 44, 1.0);
}

TEST(ZoomAround, ANewPlaceOrAPanTakesThePointShownThere) {
    ZoomView centred;
    for (int i = 0; i < 4; ++i) centred = zoomAround(centred, PORTRAIT, 1, {112, 44}); // still centred across
    const ZoomLayout c = zoomLayout(centred, PORTRAIT);
    ASSERT_LT(c.width, AREA.width());
    // What is under the pointer now, at the same place after a pan and at
    // another place, is what the notches after keep there once wide.
    struct Case {
        int line;
        ZoomView view;
        Point at;
    } kCases[] = {
        {__LINE__, panBy(centred, PORTRAIT, 0, -10), {112, 44}},
        {__LINE__, centred, {113, 44}},
        {__LINE__, centred, {150, 70}},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.line);
        const ZoomLayout before = zoomLayout(k.view, PORTRAIT);
        const double u = (k.at.x - before.left) / double(before.width);
        const double v = (k.at.y - before.top) / double(before.height);
        ZoomView view = k.view;
        for (int i = 0; i < 4; ++i) view = zoomAround(view, PORTRAIT, 1, k.at);
        const ZoomLayout l = zoomLayout(view, PORTRAIT);
        ASSERT_GT(l.width, AREA.width());
        EXPECT_NEAR(screenX(l, u), k.at.x, 1.0);
        EXPECT_NEAR(screenY(l, v), k.at.y, 1.0);
    }
    // Another area (the viewer resized) forgets the point: what shows there counts.
    const ZoomFrame taller{{12, 20, 255, 140}, 795, 1200, 79, 120, false};
    const ZoomView moved = clampView(centred, taller);
    EXPECT_FALSE(moved.anchored);
    EXPECT_TRUE(clampView(centred, PORTRAIT).anchored);
}

TEST(ZoomPan, MovesWithTheDragWithinTheBounds) {
    const ZoomView v = zoomedBy(17); // 4800 x 3200 around the centre
    const ZoomLayout l = zoomLayout(v, SCAN);
    ASSERT_EQ(l.width, 4800);
    struct Case {
        int line;
        int32_t dx, dy;
        int32_t left, top;
    } kCases[] = {
        {__LINE__, 10, 5, l.left + 10, l.top + 5},
        {__LINE__, -37, -1, l.left - 37, l.top - 1},
        {__LINE__, 100000, 0, AREA.left, l.top},            // the picture's left edge at the area's
        {__LINE__, -100000, 0, AREA.right - 4800, l.top},   // its right edge at the area's
        {__LINE__, 0, 100000, l.left, AREA.top},
        {__LINE__, 0, -100000, l.left, AREA.bottom - 3200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        ZoomLayout p = zoomLayout(panBy(v, SCAN, c.dx, c.dy), SCAN);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.width, 4800);
    }
    // Narrower than the area across: a pan moves it only up and down.
    ZoomView narrow = zoomedBy(1);
    ZoomLayout n0 = zoomLayout(narrow, SCAN), n1 = zoomLayout(panBy(narrow, SCAN, 30, -7), SCAN);
    EXPECT_EQ(n1.left, n0.left);
    EXPECT_EQ(n1.top, n0.top - 7);
    // A fitted view has nothing to pan.
    EXPECT_FALSE(panBy({}, SCAN, 30, 30).zoomed());
}

TEST(ZoomClamp, TheAreaChangesUnderTheView) {
    ZoomView v = panBy(zoomedBy(12), SCAN, -200, -30); // 0.1 * 1.25^12 = 1.455
    // Full screen: the picture fits at 1.0667 there, below the zoom: kept,
    // with the same point at the centre.
    const ZoomFrame full{{0, 0, 1280, 1024}, 1200, 800, 1280, 853, false};
    ZoomView f = clampView(v, full);
    EXPECT_DOUBLE_EQ(f.scale, v.scale);
    EXPECT_NEAR(f.centreX, v.centreX, 1e-9);
    EXPECT_NEAR(f.centreY, v.centreY, 1e-9);
    // A zoom below what fits the new area is the fitted view there.
    EXPECT_FALSE(clampView(zoomedBy(2), full).zoomed());
    // A centre off the picture (a hand-made view) is brought to the bounds.
    ZoomView wild = v;
    wild.centreX = -3;
    ZoomLayout l = zoomLayout(wild, SCAN);
    EXPECT_EQ(l.left, AREA.left);
}

TEST(ZoomHoldSize, TheZoomedSizeWithinTheOwnAndTheBudget) {
    struct Case {
        int line;
        int32_t zw, zh, iw, ih;
        HoldSize want;
    } kCases[] = {
        {__LINE__, 600, 400, 1200, 800, {600, 400}},       // smaller than its own
        {__LINE__, 4800, 3200, 1200, 800, {1200, 800}},    // past it: held at its own, drawn enlarged
        {__LINE__, 6000, 4000, 6000, 4000, {6000, 4000}},  // 24 MP: 91.5 MiB, within
        // 48 MP would be 183 MiB: held halved, at what a JPEG gives at 1/2.
        {__LINE__, 8000, 6000, 8000, 6000, {4000, 3000}},
        {__LINE__, 3000, 2250, 8000, 6000, {3000, 2250}},  // below the halving: as asked
        {__LINE__, 7000, 3000, 8000, 6000, {4000, 3000}},
        {__LINE__, 8001, 6001, 8001, 6001, {4001, 3001}},  // halves round up, as the decoder's
        {__LINE__, 16384, 16384, 16384, 16384, {4096, 4096}}, // 1 GiB: a quarter
        {__LINE__, 0, 400, 1200, 800, {0, 0}},
        {__LINE__, 600, 400, 1200, -1, {0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        HoldSize h = zoomHoldSize(c.zw, c.zh, c.iw, c.ih);
        EXPECT_EQ(h, c.want);
        EXPECT_LE(uint64_t(h.width) * uint64_t(h.height) * 4, ZOOM_HOLD_BYTES);
    }
}

TEST(ZoomBlit, TheVisiblePartOfTheHeldCopy) {
    const ZoomLayout big{true, 4800, 3200, -2000, -1000};
    struct Case {
        int line;
        ZoomLayout layout;
        int32_t sw, sh;
        ZoomBlit want;
    } kCases[] = {
        // Held at the zoomed size: the area's own part, one to one.
        {__LINE__, big, 4800, 3200, {2012, 1020, 243, 80, 12, 20, 243, 80}},
        // Held at a quarter (its own size, enlarged 4x): whole source pixels,
        // whose destination starts on the area's left and reaches past its
        // right by the last pixel's remainder.
        {__LINE__, big, 1200, 800, {503, 255, 61, 20, 12, 20, 244, 80}},
        // Held at a third: edges of the source fall between screen pixels.
        {__LINE__, big, 1600, 1067, {670, 340, 82, 27, 10, 20, 246, 81}},
        // Narrower than the area across: the whole width, where it lies.
        {__LINE__, {true, 150, 100, 58, 0}, 150, 100, {0, 20, 150, 80, 58, 20, 150, 80}},
        // Wholly outside the area: nothing.
        {__LINE__, {true, 100, 100, 300, 20}, 100, 100, {}},
        {__LINE__, {}, 100, 100, {}},
        {__LINE__, big, 0, 100, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        ZoomBlit b = zoomBlit(c.layout, AREA, c.sw, c.sh);
        EXPECT_EQ(b, c.want);
        if (b.dstW == 0) continue;
        // What is drawn covers what shows of the picture.
        EXPECT_LE(b.dstX, std::max(AREA.left, c.layout.left));
        EXPECT_GE(b.dstX + b.dstW, std::min(AREA.right, c.layout.left + c.layout.width));
        EXPECT_LE(b.dstY, std::max(AREA.top, c.layout.top));
        EXPECT_GE(b.dstY + b.dstH, std::min(AREA.bottom, c.layout.top + c.layout.height));
    }
}
