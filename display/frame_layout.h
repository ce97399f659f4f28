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
// fillers, left corner, right corner, caption (the built-in frame's art only:
// a skin's own caption names the playlist editor, so its place keeps the
// fillers and the viewer letters its name there), left and right border tiles, the upper and
// then the lower bottom strips, and the bottom corners upper-left, upper-right,
// lower-left, lower-right. Windowshade shape: left end, fillers, right end.
// A negative W or H counts as 0. The list is empty only if it cannot be
// allocated, which no window a back buffer can be made for comes near.
// The title bar's two buttons, pressed and released, as copies from the frame
// bitmap to y = 3 of the window. The mouse handling draws them, the art
// generator paints its frame bitmap where they are read from, and the tests
// check the pixels against them.
enum class ButtonImage { SHADE_PRESSED, SHADE_PRESSED_ROLLED_UP, CLOSE_PRESSED, RELEASED, RELEASED_ROLLED_UP };
struct ButtonArt {
    ButtonImage image;
    int32_t srcX;
    int32_t srcY;
    int32_t w;
    int32_t h;
    int32_t fromRight; // destination x = W - fromRight
};
constexpr int32_t BUTTON_Y = 3;
// The released images are the active-look pixels of the title bar's right
// corner, whatever the window's activation.
constexpr ButtonArt kButtonArt[] = {
    {ButtonImage::SHADE_PRESSED, 62, 42, 9, 9, 20},
    {ButtonImage::SHADE_PRESSED_ROLLED_UP, 150, 42, 9, 9, 20},
    {ButtonImage::CLOSE_PRESSED, 52, 42, 9, 9, 11},
    {ButtonImage::RELEASED, 158, 3, 20, 9, 20},
    {ButtonImage::RELEASED_ROLLED_UP, 129, 45, 20, 9, 20},
};
constexpr const ButtonArt& buttonArt(ButtonImage image) { return kButtonArt[static_cast<int>(image)]; }
static_assert(kButtonArt[static_cast<int>(ButtonImage::RELEASED_ROLLED_UP)].image == ButtonImage::RELEASED_ROLLED_UP);
// The copy of one button image into a window W wide.
constexpr Blit buttonBlit(ButtonImage image, int32_t W) {
    const ButtonArt& a = buttonArt(image);
    return {a.srcX, a.srcY, a.w, a.h, W - a.fromRight, BUTTON_Y};
}
// The pressed roll-up image for the present shape, and the released pair.
constexpr ButtonImage pressedShadeImage(bool windowshade) {
    return windowshade ? ButtonImage::SHADE_PRESSED_ROLLED_UP : ButtonImage::SHADE_PRESSED;
}
constexpr ButtonImage releasedImage(bool windowshade) {
    return windowshade ? ButtonImage::RELEASED_ROLLED_UP : ButtonImage::RELEASED;
}

std::vector<Blit> frameBlits(int32_t W, int32_t H, bool active, bool windowshade, bool usingBuiltInFrame) noexcept;

} // namespace folvane
