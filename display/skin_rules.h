// The rules of the skin files that need no platform: the colour texts of
// Pledit.txt and the character map of the bitmap font (Text.bmp). The Win32
// skin loader reads the files and asks these functions what they mean.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/geometry.h"

namespace folvane {

// Colours are COLORREF values, 0x00BBGGRR.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16; }

// Larger than any real skin's: a skin bitmap or Pledit.txt beyond these is
// refused as a missing one is, and the built-in look stands in.
constexpr int32_t MAX_SKIN_BITMAP_SIDE = 2048;
constexpr uint64_t MAX_SKIN_TEXT_BYTES = 256 * 1024;

// Whether a skin bitmap whose file starts with head (54 bytes are enough)
// and holds fileSize bytes is one to load.
bool skinBitmapFits(std::span<const uint8_t> head, uint64_t fileSize);

// The colour keys of section "Text" of Pledit.txt, in the order they are read,
// with the texts used when a key is missing.
struct SkinColourKey {
    const char* key;
    const char* defaultText;
};
inline constexpr const char* SKIN_TEXT_SECTION = "Text";
inline constexpr std::array<SkinColourKey, 4> SKIN_COLOUR_KEYS = {{
    {"Normal", "#00FF00"},
    {"Current", "#FFFFFF"},
    {"NormalBG", "#0"},
    {"SelectedBG", "#0000C8"},
}};
// The reader's buffer holds 10 characters, so at most 9 are read.
constexpr int SKIN_COLOUR_TEXT_CHARS = 9;

// The exact conversion of "#RRGGBB", as the playlist editor reads it: every
// character, counted from the last, takes one hexadecimal place, and one that
// is not a hex digit adds nothing. So trailing junk shifts the digits and a
// missing "#" changes nothing. Places beyond the eighth wrap like the 32-bit
// original; they never reach the 24 bits that make the colour.
// This overload upper-cases `text` in place first (the ASCII letters only:
// nothing else can become a hex digit); a null text gives 0.
uint32_t parseSkinColour(char* text);
// The same value, leaving the text alone.
uint32_t parseSkinColour(std::string_view text);

// Rounds 0xRRGGBB to the nearest 5-6-5 step (red and blue to 8, green to 4,
// the top step clamped to 255), giving a COLORREF. Bits above the 24 of the
// colour only push red to its clamp.
uint32_t quantizeTo565(uint32_t value);

// The number the rounded path reads from a colour text: the first character
// (the "#") dropped, "0x" put in front, then strtol base 16 with its 32-bit
// long. It stops at the first non-hex character, so "#00FF00 ;" is 0x00FF00,
// and "00FF00" loses its first digit (0x0FF00). An empty text gives 0.
uint32_t skinColourNumber(std::string_view text);

// A skin colour text as the display shows it: exact at 32 bits per pixel,
// rounded at any other depth.
uint32_t skinColour(std::string_view text, int32_t bitsPerPixel);

// The active colour of one key: the user's own colour (never rounded) when
// "use skin color" is off, else the skin's.
uint32_t activeColour(std::string_view skinText, int32_t bitsPerPixel, bool useSkinColor, uint32_t userColour);

// Text.bmp: cells of 5 x 6 pixels.
constexpr int32_t FONT_CELL_WIDTH = 5;
constexpr int32_t FONT_CELL_HEIGHT = 6;

struct TextFontEntry {
    uint8_t code;
    int16_t x;
    int16_t y;
};

// The character map, in lookup order: row 0 left to right, then rows 6 and 12.
inline constexpr std::array<TextFontEntry, 67> TextFontMap = {{
    // row 0: A to Z, then " @ NUL TAB space
    {'A', 0, 0}, {'B', 5, 0}, {'C', 10, 0}, {'D', 15, 0}, {'E', 20, 0}, {'F', 25, 0}, {'G', 30, 0},
    {'H', 35, 0}, {'I', 40, 0}, {'J', 45, 0}, {'K', 50, 0}, {'L', 55, 0}, {'M', 60, 0}, {'N', 65, 0},
    {'O', 70, 0}, {'P', 75, 0}, {'Q', 80, 0}, {'R', 85, 0}, {'S', 90, 0}, {'T', 95, 0}, {'U', 100, 0},
    {'V', 105, 0}, {'W', 110, 0}, {'X', 115, 0}, {'Y', 120, 0}, {'Z', 125, 0},
    {0x22, 130, 0}, {0x40, 135, 0}, {0x00, 140, 0}, {0x09, 145, 0}, {0x20, 150, 0},
    // row 6: 0 to 9, the truncation mark, then the punctuation
    {'0', 0, 6}, {'1', 5, 6}, {'2', 10, 6}, {'3', 15, 6}, {'4', 20, 6}, {'5', 25, 6}, {'6', 30, 6},
    {'7', 35, 6}, {'8', 40, 6}, {'9', 45, 6}, {0xA8, 50, 6},
    {'.', 55, 6}, {':', 60, 6}, {'(', 65, 6}, {')', 70, 6}, {'-', 75, 6}, {'\'', 80, 6}, {'!', 85, 6},
    {'_', 90, 6}, {'+', 95, 6}, {'\\', 100, 6}, {'/', 105, 6}, {'[', 110, 6}, {']', 115, 6},
    {'^', 120, 6}, {'&', 125, 6}, {'%', 130, 6}, {',', 135, 6}, {'=', 140, 6}, {'$', 145, 6},
    {'#', 150, 6},
    // row 12: Windows-1252 A, O, U with diaeresis, ? and *
    {0xC4, 0, 12}, {0xD6, 5, 12}, {0xDC, 10, 12}, {'?', 15, 12}, {'*', 20, 12},
}};

constexpr uint8_t FONT_SPACE_CODE = 0x20;
constexpr uint8_t FONT_TRUNCATION_MARK_CODE = 0xA8;

// The top-left corner of the first cell mapped to `code`; none for a byte the
// font has no cell for (lower-case letters among them).
constexpr std::optional<Point> findTextFontCell(uint8_t code) {
    for (const TextFontEntry& e : TextFontMap)
        if (e.code == code) return Point{e.x, e.y};
    return std::nullopt;
}

} // namespace folvane
