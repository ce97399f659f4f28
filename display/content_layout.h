// Where the content goes inside the frame: the content area, the fitted image
// rectangle, the lines of the text block, and the bitmap-font cells of the
// rolled-up strip's text. The Win32 renderer asks these and then fills,
// blits, stretches or draws text at the places they give.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "display/frame_layout.h"
#include "core/geometry.h"

namespace folvane {

// The content area in window coordinates: inside the frame, or the whole
// window in full screen. A negative W or H counts as 0.
Rect contentArea(int32_t W, int32_t H, bool fullScreen);

// How an IW x IH image is placed in the area under "fit image" and "keep ratio".
struct ImageFit {
    bool drawn;         // false: the area keeps its background fill
    int32_t drawWidth;  // the size the image is scaled to
    int32_t drawHeight;
    Rect dest;          // centred; an odd draw size loses its last column or row
    bool reduced;       // drawWidth < IW or drawHeight < IH
};

// fitMode 1 with keepRatio 0 stretches to the area. Otherwise an image larger
// than the area, or any image when fitMode is 1, is scaled to the largest size
// that fits with its proportions; a smaller one keeps its size. Only the
// value 1 counts as on: a hand-edited 2 acts as 0. Nothing is drawn for an
// image without a positive size (except when stretching) or for an empty area.
ImageFit fitImage(const Rect& area, int32_t imageWidth, int32_t imageHeight, int32_t fitMode, int32_t keepRatio);

// The copy that draws a fitted image: BitBlt at its own size, StretchBlt, or
// the image decoder's own resampling, which the NT family uses for reductions
// (the 9x family's StretchBlt handles those itself).
enum class ImageCopy { NONE, BLIT, STRETCH, RESAMPLE };
ImageCopy imageCopyFor(const ImageFit& fit, int32_t imageWidth, int32_t imageHeight, bool win9xFamily);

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

} // namespace folvane
