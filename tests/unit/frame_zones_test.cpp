#include "display/frame_zones.h"

#include <gtest/gtest.h>

using namespace folvane;

TEST(FrameZones, NormalShape) {
    struct Case {
        int line;
        int32_t x, y;
        bool easymove;
        int want;
    } kCases[] = {
        {__LINE__, 0, 0, true, ZONE_MOVE},
        {__LINE__, 254, 15, true, ZONE_MOVE},        // W - 21: still the title bar
        {__LINE__, 255, 3, true, ZONE_SHADE_BUTTON}, // W - 20
        {__LINE__, 263, 3, true, ZONE_SHADE_BUTTON},
        {__LINE__, 264, 3, true, ZONE_CLOSE_BUTTON}, // W - 11
        {__LINE__, 274, 15, true, ZONE_CLOSE_BUTTON}, // the last column and title row
        // Past the window's last column or row: outside, in no zone.
        {__LINE__, 275, 7, true, ZONE_NONE},
        {__LINE__, 275, 110, true, ZONE_NONE},
        {__LINE__, 270, 116, true, ZONE_NONE},
        {__LINE__, -1, 7, true, ZONE_NONE},
        {__LINE__, 100, -1, true, ZONE_NONE},
        {__LINE__, 260, 100, true, ZONE_RESIZE},     // H - 16: inside the grip rows
        {__LINE__, 255, 115, true, ZONE_RESIZE},
        {__LINE__, 274, 115, true, ZONE_RESIZE},
        {__LINE__, 260, 96, true, ZONE_MOVE},         // H - 20 is not part of the grip
        {__LINE__, 12, 21, true, ZONE_CONTENT},
        {__LINE__, 254, 99, true, ZONE_CONTENT},
        {__LINE__, 12, 20, true, ZONE_MOVE},          // the content starts below y = 20
        {__LINE__, 5, 50, true, ZONE_MOVE},           // left border with "easymove"
        {__LINE__, 5, 50, false, ZONE_NONE},
        {__LINE__, 100, 17, false, ZONE_NONE},        // title bar's lowest rows
        {__LINE__, 100, 17, true, ZONE_MOVE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(hitTestZone(c.x, c.y, 275, 116, false, c.easymove), c.want);
    }
}

TEST(FrameZones, WindowshadeShapeIgnoresEasymove) {
    struct Case {
        int line;
        int32_t x, y;
        int want;
    } kCases[] = {
        {__LINE__, 0, 0, ZONE_MOVE},
        {__LINE__, 245, 5, ZONE_MOVE}, // W - 30 is still the title; W - 29 to W - 21 resize
        {__LINE__, 246, 5, ZONE_RESIZE},
        {__LINE__, 254, 13, ZONE_RESIZE},
        {__LINE__, 254, 14, ZONE_NONE}, // below the 14-pixel strip
        {__LINE__, 274, 13, ZONE_CLOSE_BUTTON},
        {__LINE__, 275, 5, ZONE_NONE},
        {__LINE__, 244, 5, ZONE_MOVE},
        {__LINE__, 255, 5, ZONE_SHADE_BUTTON},
        {__LINE__, 270, 5, ZONE_CLOSE_BUTTON},
        {__LINE__, 100, 16, ZONE_NONE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(hitTestZone(c.x, c.y, 275, 14, true, true), c.want);
    }
}

TEST(FrameZones, ResizeInStepsWithAFloor) {
    struct Case {
        int line;
        int32_t dx, dy;
        bool shade;
        int32_t w, h;
    } kCases[] = {
        // A step is taken after 2 pixels of travel, either way; 1 is not enough.
        {__LINE__, 1, 1, false, 275, 116},
        {__LINE__, 2, 2, false, 300, 145},
        {__LINE__, -1, -1, false, 275, 116},
        {__LINE__, -2, -2, false, 250, 116}, // the height is at its floor already
        // The next one a whole step's travel after the first.
        {__LINE__, 26, 30, false, 300, 145},
        {__LINE__, 27, 31, false, 325, 174},
        {__LINE__, 60, 70, false, 350, 203},
        {__LINE__, -200, -100, false, 150, 116}, // floored at the least size
        {__LINE__, 50, 300, true, 325, 14},      // rolled up: width only
        {__LINE__, INT32_MAX, INT32_MAX, false, INT32_MAX, INT32_MAX},
        {__LINE__, INT32_MIN, INT32_MIN, false, 150, 116},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        Size2 s = resizedFrame(275, 116, c.dx, c.dy, c.shade);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
    }
}

TEST(FrameZones, MousePointsAreSigned) {
    struct Case {
        int line;
        uint32_t lParam;
        Point want;
    } kCases[] = {
        {__LINE__, 0x00070064, {100, 7}},
        {__LINE__, 0xFFFDFFFB, {-5, -3}},     // left of and above the window, under the capture
        {__LINE__, 0x0010FFFF, {-1, 16}},
        {__LINE__, 0x80007FFF, {32767, -32768}}, // the ends of the range
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(mousePoint(c.lParam), c.want);
    }
}
