// The size of a BMP file's picture from its headers, and whether the
// platform's reader would find what it needs there: what the native probe
// reports for a BMP, having no platform reader to ask, and what tells a skin
// bitmap too large for any skin before it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace folvane {

struct BmpSize {
    int32_t width;
    int32_t height;
};

constexpr uint32_t littleEndian(std::span<const uint8_t> p, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[at + size_t(i)];
    return v;
}

// head: the file's first bytes (54 are enough); fileSize: the whole file's.
// A negative height is a top-down picture of that many rows.
constexpr std::optional<BmpSize> bmpHeaderSize(std::span<const uint8_t> head, uint64_t fileSize) {
    if (head.size() < 26 || head[0] != 'B' || head[1] != 'M') return std::nullopt;
    const uint32_t dib = littleEndian(head, 14, 4), offset = littleEndian(head, 10, 4);
    int32_t width = 0, height = 0;
    uint32_t bits = 0;
    if (dib == 12) {
        width = static_cast<int32_t>(littleEndian(head, 18, 2));
        height = static_cast<int32_t>(littleEndian(head, 20, 2));
        bits = littleEndian(head, 24, 2);
    } else if (dib >= 40 && head.size() >= 54) {
        width = static_cast<int32_t>(littleEndian(head, 18, 4));
        height = static_cast<int32_t>(littleEndian(head, 22, 4));
        bits = littleEndian(head, 28, 2);
    } else {
        return std::nullopt;
    }
    // The most negative height has no positive counterpart.
    if (height == INT32_MIN) return std::nullopt;
    if (height < 0) height = -height;
    const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (width <= 0 || height <= 0 || !knownDepth || offset >= fileSize) return std::nullopt;
    return BmpSize{width, height};
}

} // namespace folvane
