// PNG files to pixels with libpng: every colour type and depth (palettes,
// grey, 16-bit samples scaled to 8, transparency by alpha or by a tRNS
// chunk), interlaced or not, composed over a background; at the picture's
// own size, or reduced as the request asks: row by row, or an interlaced
// one pass by pass.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "content/pictures/picture_decode.h"

namespace folvane {

// What one decode may hold at its peak: the pixel array (the whole picture,
// or with a reduction one row of it and the reduced array), and everything
// the library allocates (rows, zlib's window, chunks), counted by our
// allocator and refused past what the arrays leave. An interlaced picture
// reduced holds a row and a sum for each pixel drawn, never itself whole.
constexpr uint64_t PNG_DECODE_BUDGET = DECODE_BUDGET;

// None, reported, when the file is damaged, cut short, not a PNG, or needs
// more than `budget` bytes to decode.
std::optional<DecodedPicture> decodePngPicture(std::span<const uint8_t> file, const DecodeRequest& request,
                                               const DecodeErrorReport& report, uint64_t budget = PNG_DECODE_BUDGET);

// The same read from an open file, from its current place, in pieces as the
// library asks for them: with a reduction, the decode holds one row of the
// picture at its own size and the reduced array, never the file or the
// whole picture.
std::optional<DecodedPicture> decodePngFile(std::FILE* file, const DecodeRequest& request,
                                            const DecodeErrorReport& report, uint64_t budget = PNG_DECODE_BUDGET);

} // namespace folvane
