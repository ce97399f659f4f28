/*
 * Scales a 4-byte pixel array by copying one whole source pixel into each destination pixel, with
 * no blending. The PixelBuffer overload turns away an unusable source and allocates the result,
 * then passes the bare arrays to the pointer overload, which checks nothing itself.
 */
#include "content/pixel_resize.h"

#include <cstring>

namespace folvane {

namespace {

int32_t sourceIndex(int32_t i, double ratio, int32_t limit) {
    int32_t s = static_cast<int32_t>(i * ratio);
    // Cannot happen for i below the destination size, but a read past the
    // row must be impossible whatever the rounding.
    return s < limit ? s : limit - 1;
}

} // namespace

void resizePixels(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst, int32_t dstWidth,
                  int32_t dstHeight) {
    // Going from 5 columns to 2 gives a ratio of 2.5, so columns 0 and 1 come from 0 and 2.
    const double widthRatio = static_cast<double>(srcWidth) / dstWidth;
    const double heightRatio = static_cast<double>(srcHeight) / dstHeight;
    const size_t srcRowBytes = size_t(srcWidth) * 4;
    // Both sides count rows alike, so a bottom-up array stays bottom-up.
    for (int32_t j = 0; j < dstHeight; ++j) {
        const uint8_t* srcRow = src + size_t(sourceIndex(j, heightRatio, srcHeight)) * srcRowBytes;
        uint8_t* out = dst + size_t(j) * size_t(dstWidth) * 4;
        for (int32_t i = 0; i < dstWidth; ++i, out += 4)
            std::memcpy(out, srcRow + size_t(sourceIndex(i, widthRatio, srcWidth)) * 4, 4);
    }
}

std::optional<PixelBuffer> resizePixels(const PixelBuffer& src, int32_t width, int32_t height) {
    if (!src.data || pixelArrayBytes(src.width, src.height) == 0)
        return std::nullopt;
    std::optional<PixelBuffer> dst = allocatePixelBuffer(width, height);
    if (!dst)
        return std::nullopt;
    resizePixels(src.data.get(), src.width, src.height, dst->data.get(), width, height);
    return dst;
}

} // namespace folvane
