#include "display/frame_zones.h"

#include <algorithm>
#include <cstdlib>

#include "display/frame_layout.h"
#include "ground/settings.h"

namespace folvane {

namespace {

// The title bar's zones take its upper 16 rows; in the strip the 9 columns
// left of the roll-up button are its resize grip.
constexpr int32_t TITLE_ZONE_ROWS = 16;
constexpr int32_t SHADE_GRIP_FROM_RIGHT = 29;
constexpr int32_t RESIZE_GRIP_ROWS = 20;

// Steps of `step` for a travel of d: the first is taken after
// RESIZE_STEP_TRAVEL pixels, each next one a step's travel later.
int64_t steppedTravel(int64_t d, int64_t step) {
    int64_t steps = (std::abs(d) + step - RESIZE_STEP_TRAVEL) / step;
    return (d < 0 ? -steps : steps) * step;
}

} // namespace

FrameZone hitTestZone(int32_t x, int32_t y, int32_t W, int32_t H, bool windowshade, bool easymove) {
    if (x < 0 || y < 0 || x >= W || y >= H) return ZONE_NONE;
    const int32_t shadeButton = W - buttonArt(ButtonImage::SHADE_PRESSED).fromRight;
    const int32_t closeButton = W - buttonArt(ButtonImage::CLOSE_PRESSED).fromRight;
    bool titleRows = y < TITLE_ZONE_ROWS;
    if (windowshade) {
        if (titleRows && x < W - SHADE_GRIP_FROM_RIGHT) return ZONE_MOVE;
        if (titleRows && x >= shadeButton && x < closeButton) return ZONE_SHADE_BUTTON;
        if (titleRows && x >= closeButton) return ZONE_CLOSE_BUTTON;
        if (x >= W - SHADE_GRIP_FROM_RIGHT && x < shadeButton) return ZONE_RESIZE;
        return ZONE_NONE;
    }
    if (titleRows && x < shadeButton) return ZONE_MOVE;
    if (titleRows && x < closeButton) return ZONE_SHADE_BUTTON;
    if (titleRows) return ZONE_CLOSE_BUTTON;
    if (x >= W - RIGHT_BORDER_WIDTH && y > H - RESIZE_GRIP_ROWS) return ZONE_RESIZE;
    if (x >= LEFT_BORDER_WIDTH && x < W - RIGHT_BORDER_WIDTH && y > TITLE_BAR_HEIGHT && y < H - BOTTOM_BORDER_HEIGHT)
        return ZONE_CONTENT;
    return easymove ? ZONE_MOVE : ZONE_NONE;
}

Size2 resizedFrame(int32_t startW, int32_t startH, int32_t dx, int32_t dy, bool windowshade) {
    int64_t w = int64_t{startW} + steppedTravel(dx, WIDTH_STEP);
    int64_t h = int64_t{startH} + steppedTravel(dy, HEIGHT_STEP);
    w = std::clamp<int64_t>(w, MIN_WIDTH, INT32_MAX);
    h = std::clamp<int64_t>(h, MIN_HEIGHT, INT32_MAX);
    return {static_cast<int32_t>(w), windowshade ? WINDOWSHADE_HEIGHT : static_cast<int32_t>(h)};
}

} // namespace folvane
