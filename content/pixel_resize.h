// Nearest-pixel resize of a bottom-up 32-bit pixel array, for drawing an
// image smaller than it is where StretchBlt would smear it.
#pragma once

#include <cstdint>
#include <optional>

#include "content/pixel_buffer.h"

namespace folvane {

// Destination pixel (i, j), rows counted from the bottom, is source pixel
// (i * srcWidth / dstWidth, j * srcHeight / dstHeight), the ratios taken once
// in double precision and the products cut toward zero. All sizes must be
// positive; dst holds dstWidth * dstHeight pixels.
void resizePixels(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth,
                  int32_t dstHeight);

// None when a size is not positive or too large, or memory is short.
std::optional<PixelBuffer> resizePixels(const PixelBuffer& src, int32_t width, int32_t height);

} // namespace folvane
