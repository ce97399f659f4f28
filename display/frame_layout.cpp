#include "display/frame_layout.h"

#include <algorithm>

namespace folvane {

namespace {

constexpr int32_t ACTIVE_ROW = 0;
constexpr int32_t INACTIVE_ROW = 21;
constexpr int32_t SHADE_ACTIVE_ROW = 42;
constexpr int32_t SHADE_INACTIVE_ROW = 57;
// The bottom bar's right part ends at x = 276 in the frame bitmap; only its
// last columns, under the right border, carry no button of the playlist
// editor's (the grip and the frame's edge): the rest of the bottom border is
// the bar's plain filler.
constexpr int32_t BOTTOM_RIGHT_END = 276;
constexpr int32_t BOTTOM_RIGHT_CORNER = RIGHT_BORDER_WIDTH;

// Tiles of one piece at first, first + step, ... while below limit. Positions
// are 64-bit so that a limit near the top of the int32 range cannot overflow;
// every emitted position is below the limit and so fits 32 bits.
int64_t tileCount(int64_t first, int64_t step, int64_t limit) {
    return limit > first ? (limit - first + step - 1) / step : 0;
}

void tileAcross(std::vector<Blit>& out, Blit piece, int64_t limit) {
    for (int64_t x = piece.dstX; x < limit; x += piece.w) {
        piece.dstX = static_cast<int32_t>(x);
        out.push_back(piece);
    }
}

void tileDown(std::vector<Blit>& out, Blit piece, int64_t limit) {
    for (int64_t y = piece.dstY; y < limit; y += piece.h) {
        piece.dstY = static_cast<int32_t>(y);
        out.push_back(piece);
    }
}

void windowshadeBlits(std::vector<Blit>& out, int32_t W, bool active) {
    out.reserve(static_cast<size_t>(2 + tileCount(25, 25, int64_t{W} - 50)));
    out.push_back({72, 42, 25, 14, 0, 0});
    tileAcross(out, {72, 57, 25, 14, 25, 0}, int64_t{W} - 50);
    out.push_back({99, active ? SHADE_ACTIVE_ROW : SHADE_INACTIVE_ROW, 50, 14, W - 50, 0});
}

void normalBlits(std::vector<Blit>& out, int32_t W, int32_t H, bool active, bool drawCaption) {
    const int32_t row = active ? ACTIVE_ROW : INACTIVE_ROW;
    const int64_t bottomEnd = int64_t{W} - BOTTOM_RIGHT_CORNER;
    const int64_t acrossTiles = tileCount(25, 25, int64_t{W} - 25) + 2 * tileCount(12, 25, bottomEnd);
    const int64_t downTiles = 2 * tileCount(20, 29, H);
    out.reserve(static_cast<size_t>(acrossTiles + downTiles + 3 + 4));

    tileAcross(out, {127, row, 25, 20, 25, 0}, int64_t{W} - 25);
    out.push_back({0, row, 25, 20, 0, 0});
    out.push_back({153, row, 25, 20, W - 25, 0});
    if (drawCaption) out.push_back({26, row, 100, 20, W / 2 - 50, 0});
    tileDown(out, {0, 42, 12, 29, 0, 20}, H);
    tileDown(out, {31, 42, 20, 29, W - 20, 20}, H);
    tileAcross(out, {179, 0, 25, 4, 12, H - 16}, bottomEnd);
    tileAcross(out, {179, 26, 25, 12, 12, H - 12}, bottomEnd);
    constexpr int32_t cornerX = BOTTOM_RIGHT_END - BOTTOM_RIGHT_CORNER;
    out.push_back({0, 72, 12, 4, 0, H - 16});
    out.push_back({cornerX, 72, BOTTOM_RIGHT_CORNER, 4, W - BOTTOM_RIGHT_CORNER, H - 16});
    out.push_back({0, 98, 12, 12, 0, H - 12});
    out.push_back({cornerX, 98, BOTTOM_RIGHT_CORNER, 12, W - BOTTOM_RIGHT_CORNER, H - 12});
}

} // namespace

std::vector<Blit> frameBlits(int32_t W, int32_t H, bool active, bool windowshade, bool usingBuiltInFrame) noexcept {
    W = std::max<int32_t>(W, 0);
    H = std::max<int32_t>(H, 0);
    std::vector<Blit> out;
    try {
        if (windowshade)
            windowshadeBlits(out, W, active);
        else
            normalBlits(out, W, H, active, usingBuiltInFrame);
    } catch (...) {
        // Only the reservation can throw (every push fits in it): a window
        // far beyond any real one, drawn as nothing.
        return {};
    }
    return out;
}

} // namespace folvane
