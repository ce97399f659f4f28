// The slide show's hold: after a step by hand the timer's steps wait a
// while, and while the Jump dialog is open they wait until it closes. The
// hold's end is a tick count (GetTickCount's), which wraps every 49.7 days.
#pragma once

#include <cstdint>

namespace folvane {

constexpr uint32_t SLIDE_HOLD_MS = 2000;     // after a step by hand
constexpr uint32_t HOLD_FOREVER = 0xFFFFFFFF; // until the hold is ended by hand

// The end of a hold of ms from now; never HOLD_FOREVER, which a tick count
// reaches once a wrap.
constexpr uint32_t slideHoldEnd(uint32_t now, uint32_t ms) {
    const uint32_t end = now + ms;
    return end == HOLD_FOREVER ? end - 1 : end;
}

// Whether the hold until `until` still holds at `now`: by the difference of
// the two, so that the wrap neither ends a hold nor makes one last another
// 49.7 days. No hold reaches further ahead than SLIDE_HOLD_MS; an end left
// behind holds again only in those 2 s before it, once a wrap.
constexpr bool slideShowHeld(uint32_t now, uint32_t until) {
    return until == HOLD_FOREVER || uint32_t(until - now) <= SLIDE_HOLD_MS;
}

} // namespace folvane
