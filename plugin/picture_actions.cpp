/*
 * Turns a decoded picture into a packed 24-bit DIB in memory, and supplies the file extension and
 * the Explorer arguments for a picture. A caller gets the size from packedDibBytes and passes a
 * buffer of at least that size to writePackedDib, which computes the size again before it writes.
 * Nothing here keeps state between calls.
 */
#include "plugin/picture_actions.h"

#include <cstring>

namespace folvane {

namespace {

constexpr size_t DIB_HEADER_BYTES = 40;

// Writes the low byte first whatever the processor's byte order, and moves the caller's pointer
// on, so consecutive calls lay out the header.
void putLe16(uint8_t*& p, uint32_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
}

void putLe32(uint8_t*& p, uint32_t v) {
    putLe16(p, v & 0xFFFF);
    putLe16(p, v >> 16);
}

// Rounds a row up to a multiple of four bytes, as a DIB needs: width 5 gives 15 + 3 = 18, masked
// down to 16.
uint64_t rowBytes24(int32_t width) { return (uint64_t(width) * 3 + 3) & ~uint64_t{3}; }

} // namespace

size_t packedDibBytes(int32_t width, int32_t height) {
    // A picture the decoders could not hold is never asked for; the bound
    // also keeps every product below in 32 bits.
    if (pixelArrayBytes(width, height) == 0) return 0;
    return static_cast<size_t>(DIB_HEADER_BYTES + rowBytes24(width) * uint64_t(height));
}

bool writePackedDib(const PixelBuffer& pixels, uint8_t* out, size_t outBytes) {
    const size_t need = packedDibBytes(pixels.width, pixels.height);
    if (need == 0 || outBytes < need || !pixels.data) return false;
    const size_t stride = static_cast<size_t>(rowBytes24(pixels.width));
    uint8_t* p = out;
    putLe32(p, DIB_HEADER_BYTES);
    putLe32(p, static_cast<uint32_t>(pixels.width));
    putLe32(p, static_cast<uint32_t>(pixels.height)); // positive: bottom-up, as the pixels are
    putLe16(p, 1);                                    // planes
    putLe16(p, 24);                                   // bits a pixel
    putLe32(p, 0);                                    // BI_RGB
    putLe32(p, static_cast<uint32_t>(stride * size_t(pixels.height)));
    putLe32(p, 0); // no resolution is known
    putLe32(p, 0);
    putLe32(p, 0); // no colour table
    putLe32(p, 0);
    const uint8_t* src = pixels.data.get();
    for (int32_t y = 0; y < pixels.height; ++y) {
        uint8_t* row = out + DIB_HEADER_BYTES + size_t(y) * stride;
        const uint8_t* from = src + size_t(y) * pixels.rowBytes();
        for (int32_t x = 0; x < pixels.width; ++x) {
            // The fourth source byte of each pixel is dropped.
            row[3 * x] = from[4 * x];
            row[3 * x + 1] = from[4 * x + 1];
            row[3 * x + 2] = from[4 * x + 2];
        }
        // Clears the padding, one byte at width 5, so that no old buffer contents remain in the
        // result.
        std::memset(row + 3 * size_t(pixels.width), 0, stride - 3 * size_t(pixels.width));
    }
    return true;
}

const char16_t* temporaryPictureExtension(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bmp:
        return u".bmp";
    case PictureFormat::Jpeg:
        return u".jpg";
    case PictureFormat::Png:
        return u".png";
    case PictureFormat::Gif:
        return u".gif";
    case PictureFormat::Webp:
        return u".webp";
    case PictureFormat::Unknown:
        break;
    }
    return nullptr;
}

// A quote in the path would end the quoted argument early, and a final backslash could be read as
// escaping the closing quote.
std::optional<std::u16string> explorerSelectParameters(const std::u16string& path) {
    if (path.empty() || path.back() == u'\\') return std::nullopt;
    for (char16_t c : path)
        if (c == u'"' || c < 0x20 || c == 0x7F) return std::nullopt;
    return u"/select,\"" + path + u"\"";
}

} // namespace folvane
