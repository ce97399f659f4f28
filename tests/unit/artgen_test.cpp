// The built-in art is read by code that trusts its layout: the frame pieces
// are copied from fixed places, the font by the character map, the caption is
// laid over the frame, and the loaders read the files as the platform does.
// These tests check the pictures against those readers, not against
// themselves.
#include "tools/artgen/art.h"

#include "display/skin_rules.h"

#include <gtest/gtest.h>

#include <set>

using namespace folvane::artgen;

namespace {

struct Region {
    int x, y, w, h;
};

bool uniform(const Image& img, Region r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (img.at(x, y) != img.at(r.x, r.y)) return false;
    return true;
}

bool same(const Image& a, Region ra, const Image& b, Region rb) {
    for (int y = 0; y < ra.h; ++y)
        for (int x = 0; x < ra.w; ++x)
            if (a.at(ra.x + x, ra.y + y) != b.at(rb.x + x, rb.y + y)) return false;
    return true;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

} // namespace

TEST(ArtFont, EveryMappedCellHoldsItsGlyphAndOnlyBlanksAreBlank) {
    const Image font = makeFont();
    ASSERT_GE(font.width, 155);
    ASSERT_GE(font.height, 18);
    const std::vector<FontCell> cells = fontCells();
    ASSERT_EQ(cells.size(), folvane::TextFontMap.size());
    std::set<std::vector<uint32_t>> seen;
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto& want = folvane::TextFontMap[i];
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int(want.code));
        // The generator lays the cells out where the display looks them up.
        EXPECT_EQ(cells[i].code, want.code);
        EXPECT_EQ(cells[i].x, want.x);
        EXPECT_EQ(cells[i].y, want.y);
        Region cell{want.x, want.y, folvane::FONT_CELL_WIDTH, folvane::FONT_CELL_HEIGHT};
        bool blank = want.code == 0x20 || want.code == 0x00 || want.code == 0x09;
        EXPECT_EQ(uniform(font, cell), blank);
        if (!blank) {
            std::vector<uint32_t> pixels;
            for (int y = cell.y; y < cell.y + cell.h; ++y)
                for (int x = cell.x; x < cell.x + cell.w; ++x) pixels.push_back(font.at(x, y));
            EXPECT_TRUE(seen.insert(pixels).second) << "two codes share one glyph";
        }
    }
}

TEST(ArtFont, SpaceCellMatchesTheRolledUpBand) {
    // The strip's text band is cleared with space cells and the text drawn
    // over it in whole cells, so the band of the frame must be the font's
    // background or the cells show as boxes.
    const Image font = makeFont(), frame = makeFrame();
    const uint32_t space = font.at(150, 0);
    struct Case {
        int line;
        Region band;
    } kCases[] = {
        {__LINE__, {72 + 5, 42 + 4, 20, 6}},  // left end, from x = 5
        {__LINE__, {72, 57 + 4, 25, 6}},      // filler, all across
        {__LINE__, {99, 42 + 4, 50 - 30, 6}}, // active right end, up to W - 30
        {__LINE__, {99, 57 + 4, 50 - 30, 6}}, // inactive right end
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(uniform(frame, c.band));
        EXPECT_EQ(frame.at(c.band.x, c.band.y), space);
    }
}

TEST(ArtFrame, EveryPieceTheDisplayCopiesIsDrawn) {
    const Image frame = makeFrame();
    ASSERT_GE(frame.width, 280);
    ASSERT_GE(frame.height, 186);
    const uint32_t unused = frame.at(frame.width - 1, frame.height - 1);
    struct Case {
        int line;
        Region r;
    } kCases[] = {
        {__LINE__, {127, 0, 25, 20}},  {__LINE__, {0, 0, 25, 20}},   {__LINE__, {153, 0, 25, 20}}, // title, active
        {__LINE__, {26, 0, 100, 20}},  {__LINE__, {127, 21, 25, 20}}, {__LINE__, {0, 21, 25, 20}},
        {__LINE__, {153, 21, 25, 20}}, {__LINE__, {26, 21, 100, 20}},                              // title, inactive
        {__LINE__, {0, 42, 12, 29}},   {__LINE__, {31, 42, 20, 29}},                               // borders
        {__LINE__, {179, 0, 25, 4}},   {__LINE__, {179, 26, 25, 12}},                              // bottom strips
        {__LINE__, {0, 72, 12, 4}},    {__LINE__, {251, 72, 25, 4}}, {__LINE__, {0, 98, 12, 12}},
        {__LINE__, {251, 98, 25, 12}},                                                             // bottom corners
        {__LINE__, {72, 42, 25, 14}},  {__LINE__, {72, 57, 25, 14}}, {__LINE__, {99, 42, 50, 14}},
        {__LINE__, {99, 57, 50, 14}},                                                              // rolled-up strip
        {__LINE__, {62, 42, 9, 9}},    {__LINE__, {150, 42, 9, 9}},  {__LINE__, {52, 42, 9, 9}},   // pressed buttons
        {__LINE__, {158, 3, 20, 9}},   {__LINE__, {129, 45, 20, 9}},                               // released buttons
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_LE(c.r.x + c.r.w, 276);
        EXPECT_LE(c.r.y + c.r.h, 110);
        EXPECT_FALSE(uniform(frame, c.r));
        int unpainted = 0;
        for (int y = c.r.y; y < c.r.y + c.r.h; ++y)
            for (int x = c.r.x; x < c.r.x + c.r.w; ++x) unpainted += frame.at(x, y) == unused;
        EXPECT_EQ(unpainted, 0);
    }
}

TEST(ArtFrame, PressedButtonsDifferFromReleasedAndLooksDiffer) {
    const Image frame = makeFrame();
    struct Case {
        int line;
        Region a, b;
    } kCases[] = {
        {__LINE__, {62, 42, 9, 9}, {158, 3, 9, 9}},      // windowshade button, normal shape
        {__LINE__, {52, 42, 9, 9}, {167, 3, 9, 9}},      // close button, normal shape
        {__LINE__, {150, 42, 9, 9}, {129, 45, 9, 9}},    // windowshade button, rolled up
        {__LINE__, {52, 42, 9, 9}, {138, 45, 9, 9}},     // close button, rolled up
        {__LINE__, {0, 0, 25, 20}, {0, 21, 25, 20}},     // active and inactive title pieces
        {__LINE__, {127, 0, 25, 20}, {127, 21, 25, 20}},
        {__LINE__, {153, 0, 25, 20}, {153, 21, 25, 20}},
        {__LINE__, {99, 42, 50, 14}, {99, 57, 50, 14}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(same(frame, c.a, frame, c.b));
    }
}

TEST(ArtCaption, JoinsTheTitleFillersAtAnyPlace) {
    // The caption lands at W / 2 - 50 over a row of fillers, so its outer
    // columns and its bottom rows must be the filler's.
    const Image cap = makeCaption(), frame = makeFrame();
    ASSERT_EQ(cap.width, 100);
    ASSERT_EQ(cap.height, 41);
    EXPECT_TRUE(uniform(cap, {0, 20, 100, 1})) << "separator row";
    EXPECT_FALSE(same(cap, {0, 0, 100, 20}, cap, {0, 21, 100, 20}));
    for (int row : {0, 21}) {
        SCOPED_TRACE(row);
        for (int x : {0, 1, 98, 99}) EXPECT_TRUE(same(cap, {x, row, 1, 20}, frame, {127 + 12, row, 1, 20})) << "column " << x;
        for (int y = 14; y < 20; ++y)
            for (int x = 0; x < 100; ++x) ASSERT_EQ(cap.at(x, row + y), frame.at(127, row + y)) << x << "," << y;
    }
}

TEST(ArtBmp, RowsAreStoredBottomUpAndPadded) {
    Image img(3, 2);
    img.set(0, 0, 0x010203);
    img.set(2, 0, 0x0A0B0C);
    img.set(0, 1, 0x112233);
    const std::vector<uint8_t> b = encodeBmp24(img);
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 10), 54u);
    EXPECT_EQ(le32(b, 18), 3u);
    EXPECT_EQ(le32(b, 22), 2u);
    EXPECT_EQ(le16(b, 28), 24u);
    // First stored row is the bottom one: (0,1) then padding to 12 bytes.
    EXPECT_EQ(b[54], 0x33);
    EXPECT_EQ(b[55], 0x22);
    EXPECT_EQ(b[56], 0x11);
    EXPECT_EQ(b[63], 0);
    EXPECT_EQ(b[66], 0x03); // top row, blue first
    EXPECT_EQ(b[72], 0x0C);
    EXPECT_EQ(b[74], 0x0A);
}

TEST(ArtCredits, SurvivesTheLoaderFlagsAndKeepsTheTextBandDark) {
    PalettedImage p;
    ASSERT_TRUE(toPaletted(makeCredits(), p));
    ASSERT_EQ(p.width, 287);
    ASSERT_EQ(p.height, 310);
    const std::vector<uint8_t> b = encodeBmp8(p);
    EXPECT_EQ(le16(b, 28), 8u);
    const uint32_t offset = le32(b, 10);
    ASSERT_EQ(b.size(), offset + 288u * 310);
    // LR_LOADTRANSPARENT turns the palette entry of the first stored pixel
    // (the bottom-left one) into the window colour: only the ring may use it.
    const uint8_t first = b[offset];
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            bool ring = x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1;
            ASSERT_EQ(p.indices[static_cast<size_t>(y * p.width + x)] == first, ring) << x << "," << y;
        }
    // LR_LOADMAP3DCOLORS swaps these greys for system colours.
    for (uint32_t c : p.palette) {
        EXPECT_NE(c, 0x808080u);
        EXPECT_NE(c, 0xC0C0C0u);
        EXPECT_NE(c, 0xDFDFDFu);
    }
    // White text is painted at y 5 and 25; the band under it stays dark.
    for (int y = 1; y < 45; ++y)
        for (int x = 1; x < p.width - 1; ++x) {
            uint32_t c = p.palette[p.indices[static_cast<size_t>(y * p.width + x)]];
            int luma = (299 * int(c >> 16 & 0xFF) + 587 * int(c >> 8 & 0xFF) + 114 * int(c & 0xFF)) / 1000;
            ASSERT_LT(luma, 48) << x << "," << y;
        }
}

TEST(ArtCursors, FilesCarryTheHotspotOnTheShapeAndTheMasksRoundTrip) {
    const std::vector<Cursor> all = makeCursors();
    ASSERT_EQ(all.size(), 6u);
    for (size_t i = 0; i < all.size(); ++i) {
        const Cursor& c = all[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.id, 205 + static_cast<int>(i));
        ASSERT_EQ(c.pixels.size(), 32u * 32);
        ASSERT_TRUE(c.hotX >= 0 && c.hotX < 32 && c.hotY >= 0 && c.hotY < 32);
        EXPECT_NE(c.pixels[static_cast<size_t>(c.hotY * 32 + c.hotX)], CursorPixel::Clear) << "hotspot off the shape";

        const std::vector<uint8_t> f = encodeCur(c);
        ASSERT_EQ(f.size(), 22u + 40 + 8 + 2 * 128);
        EXPECT_EQ(le16(f, 2), 2u); // cursor
        EXPECT_EQ(le16(f, 4), 1u);
        EXPECT_EQ(f[6], 32);
        EXPECT_EQ(f[7], 32);
        EXPECT_EQ(le16(f, 10), static_cast<uint32_t>(c.hotX));
        EXPECT_EQ(le16(f, 12), static_cast<uint32_t>(c.hotY));
        EXPECT_EQ(le32(f, 14), f.size() - 22);
        EXPECT_EQ(le32(f, 18), 22u);
        EXPECT_EQ(le32(f, 22 + 8), 64u); // XOR and AND masks stacked
        EXPECT_EQ(le16(f, 22 + 14), 1u);
        const size_t xorAt = 22 + 48, andAt = xorAt + 128;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                size_t byte = static_cast<size_t>((31 - y) * 4 + x / 8);
                bool xr = f[xorAt + byte] & (0x80 >> (x % 8)), an = f[andAt + byte] & (0x80 >> (x % 8));
                CursorPixel got = an ? (xr ? CursorPixel::Invert : CursorPixel::Clear) : (xr ? CursorPixel::White : CursorPixel::Black);
                ASSERT_EQ(got, c.pixels[static_cast<size_t>(y * 32 + x)]) << x << "," << y;
            }
    }
}
