#include "display/skin_rules.h"

#include "content/pictures/bmp_header.h"

#include <cstdint>

namespace folvane {

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

uint32_t colourFromNumber(uint32_t v) { return rgb(v >> 16, v >> 8, v); }

} // namespace

uint32_t parseSkinColour(std::string_view text) {
    // Unsigned so that the places past the eighth wrap instead of overflowing;
    // the low 24 bits come out the same either way.
    uint32_t v = 0;
    uint32_t place = 1;
    for (size_t i = text.size(); i-- > 0;) {
        const int d = hexDigitValue(text[i]);
        if (d >= 0) v += static_cast<uint32_t>(d) * place;
        place *= 16;
    }
    return colourFromNumber(v);
}

uint32_t parseSkinColour(char* text) {
    if (text == nullptr) return 0;
    for (char* p = text; *p != '\0'; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return parseSkinColour(std::string_view(text));
}

uint32_t quantizeTo565(uint32_t value) {
    auto step = [](uint32_t channel, uint32_t half, uint32_t stepSize) {
        const uint32_t rounded = (channel + half) / stepSize * stepSize;
        return rounded >= 256 ? 255u : rounded;
    };
    const uint32_t r = step(value >> 16, 4, 8);
    const uint32_t g = step((value >> 8) & 0xFF, 2, 4);
    const uint32_t b = step(value & 0xFF, 4, 8);
    return r | g << 8 | b << 16;
}

uint32_t skinColourNumber(std::string_view text) {
    // strtol on "0x" + text[1..]: the prefix leaves no room for blanks or a
    // sign, and counts only when a hex digit follows it (else the "0" alone is
    // read). A 32-bit long saturates.
    uint64_t v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const int d = hexDigitValue(text[i]);
        if (d < 0) break;
        v = v * 16 + static_cast<uint64_t>(d);
        if (v > INT32_MAX) return INT32_MAX;
    }
    return static_cast<uint32_t>(v);
}

uint32_t skinColour(std::string_view text, int32_t bitsPerPixel) {
    return bitsPerPixel == 32 ? parseSkinColour(text) : quantizeTo565(skinColourNumber(text));
}

uint32_t activeColour(std::string_view skinText, int32_t bitsPerPixel, bool useSkinColor, uint32_t userColour) {
    return useSkinColor ? skinColour(skinText, bitsPerPixel) : userColour;
}

bool skinBitmapFits(std::span<const uint8_t> head, uint64_t fileSize) {
    const std::optional<BmpSize> size = bmpHeaderSize(head, fileSize);
    return size && size->width <= MAX_SKIN_BITMAP_SIDE && size->height <= MAX_SKIN_BITMAP_SIDE;
}

} // namespace folvane
