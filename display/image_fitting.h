// From the viewer's fit settings to the pixels an image needs: the size a
// decoded copy must reach (so that nothing beyond the size shown is ever
// decoded) and how the kept fitted copy is made from whatever copy is held.
// The geometry itself is fitImage's, from the picture's own size.
#pragma once

#include <cstdint>
#include <optional>

#include "content/pixel_buffer.h"
#include "display/content_layout.h"

namespace folvane {

// What a decode is for: the content area and the settings that fit an image
// into it, taken when the decode starts.
struct DecodeTarget {
    Rect area;
    int32_t fitImage;
    int32_t keepRatio;
    int32_t smoothResize; // 0: the nearest pixel
    bool win9xFamily;
    uint32_t background = 0; // COLORREF under a picture's transparent pixels
    bool operator==(const DecodeTarget&) const = default;
};

ImageFit fitFor(const DecodeTarget& target, int32_t imageWidth, int32_t imageHeight);

// The least size a decoded copy must have so that the fitted copy is made
// from it without enlarging: the draw size, or the picture's own size
// where the draw size is larger. {0, 0} when nothing is drawn.
CoverSize coverFor(const DecodeTarget& target, int32_t imageWidth, int32_t imageHeight);

enum class FittedKind {
    NONE,    // nothing to draw
    OWN,     // the picture at its own size, whose top-left part is copied
    STRETCH, // enlarged (or reduced on the 9x family) by the platform's stretch
    COPY,    // the held copy is already the size drawn
    NEAREST, // reduced by the nearest pixel
    AVERAGE, // reduced by area averaging
};

struct FittedPlan {
    FittedKind kind;
    int32_t width; // the fitted copy's size
    int32_t height;
    // The held copy falls short of the size drawn and is enlarged for now:
    // a sharper one is to be decoded.
    bool provisional;
    bool operator==(const FittedPlan&) const = default;
};

// What a decoder without a scaled decode (the platform's BMP reader, or any
// that gives the whole picture) hands the viewer: the picture reduced once
// to the size drawn when it is larger, else as it is. The reduction is the
// one the fitted copy would make, so that copy is then a plain copy. None
// when memory is short for the reduction.
std::optional<ScaledPixels> reduceForTarget(PixelBuffer&& full, const DecodeTarget& target);

// How the fitted copy of an imageWidth x imageHeight picture is made from a
// held copy of heldWidth x heldHeight (the same size, or a reduced one).
FittedPlan planFittedCopy(const DecodeTarget& target, int32_t imageWidth, int32_t imageHeight, int32_t heldWidth,
                          int32_t heldHeight);

} // namespace folvane
