// From the viewer's fit settings to the pixels an image needs: the size a
// decoded copy must reach (so that nothing beyond the size shown is ever
// decoded) and how the kept fitted copy is made from whatever copy is held.
// The geometry itself is fitImage's, from the picture's own size.
#pragma once

#include <cstdint>
#include <optional>

#include "content/pictures/pixel_buffer.h"
#include "core/geometry.h"

namespace folvane {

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

// What a decode is for: the content area and the settings that fit an image
// into it, taken when the decode starts.
struct DecodeTarget {
    Rect area;
    int32_t fitImage;
    int32_t keepRatio;
    int32_t smoothResize; // 0: the nearest pixel
    bool win9xFamily;
    uint32_t background = 0; // COLORREF under a picture's transparent pixels
    // "exif orientation": 0 shows the stored pixels; any other value turns a
    // picture upright by its EXIF orientation first (exif_orientation.h).
    int32_t exifOrientation = 1;
    // A zoomed view: the size the picture is to be held at (0 x 0: fitted).
    // Its pixels are drawn as they are held, part by part, so no fitted copy
    // is made for it, and a held copy of another size is to be decoded anew.
    int32_t zoomWidth = 0;
    int32_t zoomHeight = 0;
    // "colour management": 0 draws the stored numbers; any other value
    // turns a picture that carries a profile into sRGB (colour_stage.h).
    int32_t colourManagement = 1;
    bool zoomed() const { return zoomWidth > 0 && zoomHeight > 0; }
    bool operator==(const DecodeTarget&) const = default;
};

// For a zoomed target, the draw size is the size held, at the area's origin
// (where it shows is the zoomed view's).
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

// A zoomed target's decode: the pixels a decoder gave, reduced to the size
// held when they are larger (a JPEG's scaled decode covers it, no more).
// None when memory is short for the reduction.
std::optional<ScaledPixels> reduceForZoom(ScaledPixels&& decoded, const DecodeTarget& target);

} // namespace folvane
