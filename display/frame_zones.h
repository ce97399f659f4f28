// Where a point of the viewer's frame falls: the zones of its own
// hit-testing, and the button images drawn for the pressed states.
#pragma once

#include <cstdint>

#include "core/geometry.h"

namespace folvane {

// A mouse message's client point, from its lParam: both halves are signed,
// since under the capture the pointer can be left of or above the window.
constexpr Point mousePoint(uint32_t lParam) {
    return {static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>(lParam >> 16)};
}

enum FrameZone { ZONE_NONE = 0, ZONE_MOVE, ZONE_SHADE_BUTTON, ZONE_CLOSE_BUTTON, ZONE_RESIZE, ZONE_CONTENT };

// The zone of a point of a W x H window; a point outside it is in none.
FrameZone hitTestZone(int32_t x, int32_t y, int32_t W, int32_t H, bool windowshade, bool easymove);

// The resize rule: steps of 25 x 29 from the start size, floored at 150 x 116;
// 14 high in the rolled-up shape. As the player's playlist editor does, a
// step is taken once the cursor has travelled RESIZE_STEP_TRAVEL pixels
// towards it, not only after a whole step's travel.
constexpr int32_t RESIZE_STEP_TRAVEL = 2;
struct Size2 {
    int32_t width;
    int32_t height;
};
Size2 resizedFrame(int32_t startW, int32_t startH, int32_t dx, int32_t dy, bool windowshade);

} // namespace folvane
