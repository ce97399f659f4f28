// GIF files in memory to pixels with giflib: the first image of the file
// (of an animation, its first frame) on the file's canvas, its transparent
// colour and the canvas around it showing the background; at the canvas's
// own size, or reduced row by row as the request asks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "content/pictures/picture_decode.h"

namespace folvane {

// The pixel array (the canvas, or with a reduction one row of it and the
// reduced array) and one row of colour indices (an interlaced image's
// rows, when reduced); what giflib allocates besides (its state, two colour
// tables) is small and of fixed size.
constexpr uint64_t GIF_DECODE_BUDGET = DECODE_BUDGET;

// None, reported, when the file is damaged, cut short before the end of its
// first image, not a GIF, holds no image, or needs more than `budget` bytes.
std::optional<DecodedPicture> decodeGifPicture(std::span<const uint8_t> file, const DecodeRequest& request,
                                               const DecodeErrorReport& report, uint64_t budget = GIF_DECODE_BUDGET);

} // namespace folvane
