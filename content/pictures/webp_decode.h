// WebP files in memory to pixels with libwebp: lossy and lossless, with or
// without alpha, composed over a background. The library can scale while it
// decodes, so a picture shown smaller than it is comes out at a covering
// size and never passes through its full size in memory (for a lossy one).
// Animations are refused: their frames need the demuxing library.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "content/pictures/picture_decode.h"

namespace folvane {

// The one budget of every decode: a lossy picture scales while it decodes
// and needs a few rows of it; a lossless one is held whole in 4 bytes a
// pixel beside the array, which refuses one of more than some 28 megapixels.
constexpr uint64_t WEBP_DECODE_BUDGET = DECODE_BUDGET;

// What a decode of such a picture takes, the array (outWidth x outHeight)
// included, by the library's own buffers: a lossless picture at its full size
// in 4 bytes a pixel with its caches' rows, a lossy one's rows of
// macroblocks, and its alpha plane. For a lossless picture the sub-sampled
// images of its transforms, which only its data sizes, come on top: the
// library's allocations are held to the budget as it makes them.
uint64_t webpDecodeBytes(uint32_t width, uint32_t height, bool lossless, bool alpha, uint32_t outWidth,
                         uint32_t outHeight);

// None, reported, when the file is damaged, cut short, not a WebP, an
// animation, or needs more than `budget` bytes.
std::optional<DecodedPicture> decodeWebpPicture(std::span<const uint8_t> file, const DecodeRequest& request,
                                                const DecodeErrorReport& report,
                                                uint64_t budget = WEBP_DECODE_BUDGET);

} // namespace folvane
