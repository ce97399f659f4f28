#include "ground/slide_hold.h"

#include <gtest/gtest.h>

using namespace folvane;

TEST(SlideHold, HoldsUntilItsEndAcrossTheTickCountsWrap) {
    struct Case {
        int line;
        uint32_t setAt, ms, now;
        bool held;
    } kCases[] = {
        {__LINE__, 1000, SLIDE_HOLD_MS, 1000, true},
        {__LINE__, 1000, SLIDE_HOLD_MS, 3000, true},  // its last millisecond
        {__LINE__, 1000, SLIDE_HOLD_MS, 3001, false},
        {__LINE__, 1000, SLIDE_HOLD_MS, 999999, false},
        // Set just before the wrap, ending after it: held on both sides.
        {__LINE__, 0xFFFFFC00, SLIDE_HOLD_MS, 0xFFFFFFF0, true},
        {__LINE__, 0xFFFFFC00, SLIDE_HOLD_MS, 5, true},
        {__LINE__, 0xFFFFFC00, SLIDE_HOLD_MS, 0x3D0, true},
        {__LINE__, 0xFFFFFC00, SLIDE_HOLD_MS, 0x3D1, false},
        // Ending just before the wrap: once the count has wrapped it no
        // longer holds (a plain comparison held for 49.7 days).
        {__LINE__, 0xFFFFF000, SLIDE_HOLD_MS, 0xFFFFF7D0, true},
        {__LINE__, 0xFFFFF000, SLIDE_HOLD_MS, 0xFFFFF7D1, false},
        {__LINE__, 0xFFFFF000, SLIDE_HOLD_MS, 5, false},
        {__LINE__, 0xFFFFF000, SLIDE_HOLD_MS, 0x7FFFFFFF, false},
        // An end 24.8 days behind is not taken for one ahead.
        {__LINE__, 1000, SLIDE_HOLD_MS, 3000 + 0x80000001u, false},
        // Ended now (the Jump dialog closing): the next tick steps, even the
        // one after a tick count of all ones, which is no hold for ever.
        {__LINE__, 5000, 0, 5000, true},
        {__LINE__, 5000, 0, 5001, false},
        {__LINE__, 0xFFFFFFFF, 0, 0, false},
        {__LINE__, 0xFFFFFFFF, 0, 1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const uint32_t until = slideHoldEnd(c.setAt, c.ms);
        EXPECT_NE(until, HOLD_FOREVER);
        EXPECT_EQ(slideShowHeld(c.now, until), c.held);
    }
    // Held for ever, at every tick count.
    for (uint32_t now : {0u, 1u, 3000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu})
        EXPECT_TRUE(slideShowHeld(now, HOLD_FOREVER)) << now;
}
