#include "display/skin_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

using namespace folvane;

TEST(SkinColour, ExactReadingCountsPlacesFromTheLastCharacter) {
    struct Case {
        int line;
        const char* text;
        uint32_t want;
    } kCases[] = {
        {__LINE__, "#00FF00", rgb(0, 255, 0)},     // the default Normal
        {__LINE__, "#0000C8", rgb(0, 0, 200)},     // the default SelectedBG
        {__LINE__, "#FFFFFF", rgb(255, 255, 255)}, // the default Current
        {__LINE__, "#0", 0},                       // the default NormalBG
        {__LINE__, "#123456", rgb(0x12, 0x34, 0x56)},
        {__LINE__, "#0000c8", rgb(0, 0, 200)},     // lower case counts the same
        {__LINE__, "#abcdef", rgb(0xAB, 0xCD, 0xEF)},
        {__LINE__, "00FF00", rgb(0, 255, 0)},      // the "#" adds nothing anyway
        {__LINE__, "#00FF00 ;", rgb(255, 0, 0)},   // two trailing characters shift the digits two places
        {__LINE__, "#12G456", rgb(0x12, 0x04, 0x56)}, // a non-digit inside still takes its place
        {__LINE__, "123456789", rgb(0x45, 0x67, 0x89)}, // the ninth place wraps and leaves the colour alone
        {__LINE__, "#FFFFFFFF", rgb(255, 255, 255)},
        {__LINE__, "FF", rgb(0, 0, 255)},          // short texts fill from blue upward
        {__LINE__, "", 0},
        {__LINE__, "\xC4\xE4#", 0},                // 8-bit letters are no digits
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseSkinColour(std::string_view(c.text)), c.want);

        char buffer[16];
        std::strncpy(buffer, c.text, sizeof buffer - 1);
        buffer[sizeof buffer - 1] = '\0';
        EXPECT_EQ(parseSkinColour(buffer), c.want);
    }
}

TEST(SkinColour, InPlaceReadingUpperCasesTheBuffer) {
    char buffer[] = "ab12cz;";
    // 0xAB12C00 once the Z and the semicolon have taken their places.
    EXPECT_EQ(parseSkinColour(buffer), rgb(0xB1, 0x2C, 0x00));
    EXPECT_STREQ(buffer, "AB12CZ;");
    EXPECT_EQ(parseSkinColour(static_cast<char*>(nullptr)), 0u);
}

TEST(SkinColour, RoundingToTheFiveSixFiveGrid) {
    struct Case {
        int line;
        uint32_t value;
        uint32_t want;
    } kCases[] = {
        {__LINE__, 0x123456, rgb(16, 52, 88)},   // against (18, 52, 86) exact
        {__LINE__, 0x00FF00, rgb(0, 255, 0)},    // green's top step clamps to 255
        {__LINE__, 0xFFFFFF, rgb(255, 255, 255)},
        {__LINE__, 0x000000, 0},
        {__LINE__, 0x030103, 0},                 // just below half a step rounds down
        {__LINE__, 0x040204, rgb(8, 4, 8)},      // half a step rounds up
        {__LINE__, 0xFBFDFB, rgb(248, 252, 248)}, // the last steps below the clamp
        {__LINE__, 0xFCFEFC, rgb(255, 255, 255)}, // rounding up past 255 clamps
        {__LINE__, 0x7FFFFFFF, rgb(255, 255, 255)}, // a saturated strtol: red only clamps
        {__LINE__, 0x01000000, rgb(255, 0, 0)},  // bits above the colour make red too large
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(quantizeTo565(c.value), c.want);
    }
}

TEST(SkinColour, NumberReadForTheRoundedPath) {
    struct Case {
        int line;
        const char* text;
        uint32_t want;
    } kCases[] = {
        {__LINE__, "#00FF00", 0x00FF00},
        {__LINE__, "#0", 0},
        {__LINE__, "#00FF00 ;", 0x00FF00},   // strtol stops at the blank
        {__LINE__, "00FF00", 0x0FF00},       // the first digit is dropped in place of the "#"
        {__LINE__, "123456", 0x23456},
        {__LINE__, "#12ab", 0x12AB},
        {__LINE__, "#", 0},
        {__LINE__, "", 0},
        {__LINE__, "# 12", 0},               // "0x 12": only the "0" is read
        {__LINE__, "#-12", 0},               // no sign after the prefix
        {__LINE__, "#x12", 0},               // "0xx12"
        {__LINE__, "#7FFFFFFF", 0x7FFFFFFF},
        {__LINE__, "#80000000", 0x7FFFFFFF}, // a 32-bit long saturates
        {__LINE__, "#FFFFFFFFFFFFFFFFFFFF", 0x7FFFFFFF},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(skinColourNumber(c.text), c.want);
    }
}

TEST(SkinColour, DepthAndSwitchPickTheReading) {
    struct Case {
        int line;
        const char* text;
        int32_t bitsPerPixel;
        bool useSkinColor;
        uint32_t want;
    } kCases[] = {
        {__LINE__, "#123456", 32, true, rgb(18, 52, 86)},   // exact at 32 bits
        {__LINE__, "#123456", 16, true, rgb(16, 52, 88)},   // rounded at any other depth
        {__LINE__, "#123456", 24, true, rgb(16, 52, 88)},
        {__LINE__, "#123456", 8, true, rgb(16, 52, 88)},
        {__LINE__, "#00FF00 ;", 32, true, rgb(255, 0, 0)},  // the shift of the exact reading
        {__LINE__, "#00FF00 ;", 16, true, rgb(0, 255, 0)},  // strtol stops instead
        {__LINE__, "00FF00", 32, true, rgb(0, 255, 0)},
        {__LINE__, "00FF00", 16, true, rgb(0, 255, 0)},     // 0x0FF00: a leading zero lost, no change
        {__LINE__, "123456", 32, true, rgb(0x12, 0x34, 0x56)},
        {__LINE__, "123456", 16, true, rgb(0, 52, 88)},     // 0x23456: the red digit lost
        {__LINE__, "#123456", 16, false, 0x00345679},       // the user's colour, never rounded
        {__LINE__, "#123456", 32, false, 0x00345679},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(activeColour(c.text, c.bitsPerPixel, c.useSkinColor, 0x00345679), c.want);
        if (c.useSkinColor) {
            EXPECT_EQ(skinColour(c.text, c.bitsPerPixel), c.want);
        }
    }
}

TEST(SkinColour, KeysAndDefaultsInReadingOrder) {
    const std::pair<const char*, uint32_t> want[] = {
        {"Normal", rgb(0, 255, 0)},
        {"Current", rgb(255, 255, 255)},
        {"NormalBG", 0},
        {"SelectedBG", rgb(0, 0, 200)},
    };
    ASSERT_EQ(SKIN_COLOUR_KEYS.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(SKIN_COLOUR_KEYS[i].key, want[i].first);
        EXPECT_EQ(parseSkinColour(std::string_view(SKIN_COLOUR_KEYS[i].defaultText)), want[i].second);
        EXPECT_LE(std::strlen(SKIN_COLOUR_KEYS[i].defaultText), size_t{SKIN_COLOUR_TEXT_CHARS});
    }
}

TEST(TextFont, LookupsFindTheirCells) {
    struct Case {
        int line;
        int code;
        int32_t x, y;
    } kCases[] = {
        {__LINE__, 'A', 0, 0},
        {__LINE__, 'M', 60, 0},
        {__LINE__, 'Z', 125, 0},
        {__LINE__, '"', 130, 0},
        {__LINE__, '@', 135, 0},
        {__LINE__, 0x00, 140, 0},
        {__LINE__, '\t', 145, 0},
        {__LINE__, ' ', 150, 0},
        {__LINE__, '0', 0, 6},
        {__LINE__, '9', 45, 6},
        {__LINE__, 0xA8, 50, 6}, // the truncation mark
        {__LINE__, '.', 55, 6},
        {__LINE__, '#', 150, 6}, // the last of row 6
        {__LINE__, 0xC4, 0, 12},
        {__LINE__, 0xD6, 5, 12},
        {__LINE__, 0xDC, 10, 12},
        {__LINE__, '?', 15, 12},
        {__LINE__, '*', 20, 12},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const auto cell = findTextFontCell(static_cast<uint8_t>(c.code));
        ASSERT_TRUE(cell.has_value());
        EXPECT_EQ(*cell, (Point{c.x, c.y}));
    }
}

TEST(TextFont, BytesWithoutACell) {
    for (int code : std::initializer_list<int>{'a', 'z', 'w', '~', ';', '<', '>', '`', '{', '|', 0x7F, 0x01, 0x0A, 0x0D, 0xA7, 0xE4, 0xFF}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(findTextFontCell(static_cast<uint8_t>(code)).has_value());
    }
}

TEST(TextFont, MapFollowsTheRowsInOrder) {
    // Rebuilt from the rows as the font bitmap lays them out.
    std::string row0;
    for (char c = 'A'; c <= 'Z'; ++c) row0 += c;
    row0 += std::string("\"@") + '\0' + "\t ";
    const std::string row6 = std::string("0123456789\xA8") + ".:()-'!_+\\/[]^&%,=$#";
    const std::string row12 = "\xC4\xD6\xDC?*";

    size_t i = 0;
    for (const auto& [row, y] : {std::pair{row0, 0}, std::pair{row6, 6}, std::pair{row12, 12}}) {
        for (size_t k = 0; k < row.size(); ++k, ++i) {
            SCOPED_TRACE(i);
            ASSERT_LT(i, TextFontMap.size());
            EXPECT_EQ(TextFontMap[i].code, static_cast<uint8_t>(row[k]));
            EXPECT_EQ(TextFontMap[i].x, static_cast<int16_t>(5 * k));
            EXPECT_EQ(TextFontMap[i].y, y);
        }
    }
    EXPECT_EQ(i, TextFontMap.size());
}

TEST(TextFont, CellsAreDistinctAndInsideTheBitmap) {
    std::set<std::pair<int, int>> cells;
    std::set<int> codes;
    for (const TextFontEntry& e : TextFontMap) {
        SCOPED_TRACE(e.code);
        EXPECT_TRUE(cells.insert({e.x, e.y}).second);
        EXPECT_TRUE(codes.insert(e.code).second);
        EXPECT_GE(e.x, 0);
        EXPECT_LE(e.x + FONT_CELL_WIDTH, 155);
        EXPECT_LE(e.y + FONT_CELL_HEIGHT, 18);
    }
}

TEST(SkinBitmapFits, NoBitmapLargerThanAnySkinsIsLoaded) {
    // A BMP's headers: 14 bytes of file header, a 40-byte info header.
    auto header = [](int32_t width, int32_t height, uint16_t bits) {
        std::vector<uint8_t> h(54, 0);
        h[0] = 'B', h[1] = 'M';
        auto put = [&h](size_t at, uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) h[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, static_cast<uint32_t>(width), 4);
        put(22, static_cast<uint32_t>(height), 4);
        put(26, 1, 2);
        put(28, bits, 2);
        return h;
    };
    struct Case {
        int line;
        int32_t width, height;
        uint16_t bits;
        bool fits;
    } const kCases[] = {
        {__LINE__, 275, 186, 24, true},   // the playlist editor's bitmap
        {__LINE__, 2048, 2048, 24, true},
        {__LINE__, 2049, 186, 24, false},
        {__LINE__, 275, -2049, 24, false}, // top-down counts by its rows
        {__LINE__, 16000, 16000, 1, false}, // 32 MB on disk, a gigabyte once read
        {__LINE__, 275, 186, 7, false},    // no such depth
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<uint8_t> h = header(c.width, c.height, c.bits);
        EXPECT_EQ(skinBitmapFits(h, 100000), c.fits);
    }
    EXPECT_FALSE(skinBitmapFits(std::vector<uint8_t>(54, 0), 100000)); // not a BMP
}
