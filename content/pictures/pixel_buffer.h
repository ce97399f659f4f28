// Pixel arrays as they pass between the decoders and GDI: 4 bytes a pixel in
// the order blue, green, red and an ignored byte, rows bottom-up (the first
// row in memory is the bottom of the picture) and without padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace folvane {

// The largest array made: a picture of 8192 x 16384 pixels. Anything bigger
// would leave a 32-bit process little room for the copy GDI makes of it.
constexpr uint64_t MAX_PIXEL_BYTES = uint64_t{512} << 20;

// The size in bytes of a width x height array, or 0 when a side is not
// positive or the array would be larger than MAX_PIXEL_BYTES.
constexpr size_t pixelArrayBytes(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > int64_t{MAX_PIXEL_BYTES} || height > int64_t{MAX_PIXEL_BYTES})
        return 0;
    uint64_t bytes = uint64_t(width) * uint64_t(height) * 4; // each at most 2^29: no overflow
    return bytes > MAX_PIXEL_BYTES ? 0 : size_t(bytes);
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

struct PixelBuffer {
    std::unique_ptr<uint8_t, FreeDeleter> data; // malloc'ed: not zero-filled, as every byte is written
    int32_t width = 0;
    int32_t height = 0;
    size_t rowBytes() const { return size_t(width) * 4; }
};

// None when the size is refused or memory is short.
inline std::optional<PixelBuffer> allocatePixelBuffer(int32_t width, int32_t height) {
    size_t bytes = pixelArrayBytes(width, height);
    if (bytes == 0)
        return std::nullopt;
    PixelBuffer buffer;
    buffer.data.reset(static_cast<uint8_t*>(std::malloc(bytes)));
    if (!buffer.data)
        return std::nullopt;
    buffer.width = width;
    buffer.height = height;
    return buffer;
}

// A picture decoded at a fraction of its own size, and that size.
struct ScaledPixels {
    PixelBuffer pixels;    // the decoded copy, its own width and height
    int32_t fullWidth = 0; // the picture's own size, which the fitting works with
    int32_t fullHeight = 0;
    std::string colour;    // what the colour stage did ("" where none ran), as the probe says it
};

// The size a decoded copy must reach in each direction, asked once the
// picture's own size is known; {0, 0} (or less) takes the smallest scale.
struct CoverSize {
    int32_t width;
    int32_t height;
};

} // namespace folvane
