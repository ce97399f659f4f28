// Where the content goes inside the frame: the content area, the fitted image
// rectangle, the lines of the text block, and the bitmap-font cells of the
// rolled-up strip's text. The Win32 renderer asks these and then fills,
// blits, stretches or draws text at the places they give.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "content/pictures/image_fitting.h"
#include "display/frame_layout.h"
#include "core/geometry.h"
#include "ground/settings.h"

namespace folvane {

// The content area in window coordinates: inside the frame, or the whole
// window in full screen. A negative W or H counts as 0.
Rect contentArea(int32_t W, int32_t H, bool fullScreen);

// What a picture is decoded for in a window of W x H: its content area and
// the settings that fit a picture into it. The viewer asks it at its size
// of the moment; the probe at the size the settings file stores.
DecodeTarget decodeTargetFor(int32_t W, int32_t H, bool fullScreen, const PluginSettings& s, bool win9xFamily,
                             uint32_t background);

// "text alignment ver"; any other value places the block at the top.
constexpr int32_t TEXT_ALIGN_TOP = 0;
constexpr int32_t TEXT_ALIGN_MIDDLE = 4;
constexpr int32_t TEXT_ALIGN_BOTTOM = 8;

// The top of the first of lineCount lines of lineHeight pixels in a window of
// height H. 64-bit: a long text's block may start far above the window.
int64_t textBlockTop(int32_t H, bool fullScreen, int32_t alignVer, int32_t lineHeight, int32_t lineCount);

// The rectangle line `index` is drawn in (DrawTextA, clipped to the area).
// Positions past the int32 range saturate; such a line is outside the area.
Rect textLineRect(const Rect& area, int64_t blockTop, int32_t index, int32_t lineHeight);

// The lines [begin, end) of a block that reach into the area; the others are
// clipped away whole, so drawing only these gives the same picture.
struct LineRange {
    int32_t begin;
    int32_t end;
    bool operator==(const LineRange&) const = default;
};
LineRange visibleTextLines(const Rect& area, int64_t blockTop, int32_t lineHeight, int32_t lineCount);

// The strip's text, in the bitmap font at y = 4: alignment 0 from the left,
// 1 centred, 2 to the right; any other value acts as 0. The copies from the
// font bitmap, in order: the band cleared with spaces, the text's cells (a
// byte without a cell gets the space), then the truncation marks when the
// text is wider than the band. Empty only if the list cannot be allocated.
constexpr int32_t SHADE_TEXT_Y = 4;
std::vector<Blit> shadeTextBlits(std::string_view text, int32_t W, int32_t alignment) noexcept;

// The viewer's name in the title bar of a skin's frame, lettered in the
// bitmap font at y = 7: a plate of cells, a space before and after the name
// (a byte without a cell gets the space), centred on W / 2; the cells that
// would reach into the title bar's corners are left out.
constexpr int32_t TITLE_TEXT_Y = 7;
std::vector<Blit> titleTextBlits(std::string_view name, int32_t W) noexcept;

} // namespace folvane
