#include "display/frame_zones.h"

#include <algorithm>
#include <cstdlib>

namespace folvane {

FrameZone hitTestZone(int32_t x, int32_t y, int32_t W, int32_t H, bool windowshade, bool easymove) {
    bool titleRows = y >= 0 && y <= 15;
    if (windowshade) {
        if (titleRows && x >= 0 && x < W - 29) return ZONE_MOVE;
        if (titleRows && x >= W - 20 && x < W - 11) return ZONE_SHADE_BUTTON;
        if (titleRows && x >= W - 11 && x <= W) return ZONE_CLOSE_BUTTON;
        if (x >= W - 29 && x < W - 20 && y >= 0 && y <= H) return ZONE_RESIZE;
        return ZONE_NONE;
    }
    if (titleRows && x >= 0 && x < W - 20) return ZONE_MOVE;
    if (titleRows && x >= W - 20 && x < W - 11) return ZONE_SHADE_BUTTON;
    if (titleRows && x >= W - 11 && x <= W) return ZONE_CLOSE_BUTTON;
    if (x >= W - 20 && x <= W && y > H - 20 && y <= H) return ZONE_RESIZE;
    if (x >= 12 && x < W - 20 && y > 20 && y < H - 16) return ZONE_CONTENT;
    return easymove ? ZONE_MOVE : ZONE_NONE;
}

namespace {

// Steps of `step` for a travel of d: the first is taken after
// RESIZE_STEP_TRAVEL pixels, each next one a step's travel later.
int64_t steppedTravel(int64_t d, int64_t step) {
    int64_t steps = (std::abs(d) + step - RESIZE_STEP_TRAVEL) / step;
    return (d < 0 ? -steps : steps) * step;
}

} // namespace

Size2 resizedFrame(int32_t startW, int32_t startH, int32_t dx, int32_t dy, bool windowshade) {
    int64_t w = int64_t{startW} + steppedTravel(dx, 25);
    int64_t h = int64_t{startH} + steppedTravel(dy, 29);
    w = std::clamp<int64_t>(w, 150, INT32_MAX);
    h = std::clamp<int64_t>(h, 116, INT32_MAX);
    return {static_cast<int32_t>(w), windowshade ? 14 : static_cast<int32_t>(h)};
}

} // namespace folvane
