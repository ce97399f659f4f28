// The viewer's frame as copies from the frame bitmap (the playlist editor's
// Pledit.bmp layout) into the window-sized back buffer. The Win32 side walks
// the list and does one SRCCOPY BitBlt per entry, in order: later pieces cover
// the ends of tiles that run past theirs.
//
// The caller settles everything that needs the system before asking: it draws
// no frame at all in full screen, turns "decide from the system" into active
// or inactive (GetActiveWindow), and passes active when the host's "hilite"
// is 0, since then the title bar always shows the active look.
#pragma once

#include <cstdint>
#include <vector>

namespace folvane {

// One copy of a w x h block from (srcX, srcY) to (dstX, dstY).
struct Blit {
    int32_t srcX;
    int32_t srcY;
    int32_t w;
    int32_t h;
    int32_t dstX;
    int32_t dstY;
    bool operator==(const Blit&) const = default;
};

// The frame around the content area in the normal shape.
constexpr int32_t TITLE_BAR_HEIGHT = 20;
constexpr int32_t LEFT_BORDER_WIDTH = 12;
constexpr int32_t RIGHT_BORDER_WIDTH = 20;
constexpr int32_t BOTTOM_BORDER_HEIGHT = 16;
// The rolled-up window is the title strip alone.
constexpr int32_t WINDOWSHADE_HEIGHT = 14;

// The copies that compose the frame of a W x H window. Normal shape: title
// fillers, left corner, right corner, caption (left out when hideTitle is set
// and the frame is the skin's own), left and right border tiles, the upper and
// then the lower bottom strips, and the bottom corners upper-left, upper-right,
// lower-left, lower-right. Windowshade shape: left end, fillers, right end.
// A negative W or H counts as 0. The list is empty only if it cannot be
// allocated, which no window a back buffer can be made for comes near.
std::vector<Blit> frameBlits(int32_t W, int32_t H, bool active, bool windowshade, bool hideTitle,
                             bool usingBuiltInFrame) noexcept;

} // namespace folvane
