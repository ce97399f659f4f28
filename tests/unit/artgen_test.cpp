// The built-in art is read by code that trusts its layout: the frame pieces
// are copied from fixed places, the font by the character map, the caption is
// laid over the frame, and the loaders read the files as the platform does.
// These tests check the pictures against those readers, not against
// themselves.
#include "tools/artgen/art.h"

#include "display/content_layout.h"
#include "display/frame_layout.h"
#include "display/skin_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// A picture as the display composes it: the copies, in order, onto black.
Image compose(const Image& from, const std::vector<folvane::Blit>& blits, int w, int h) {
    Image out(w, h);
    for (const folvane::Blit& b : blits) out.blit(from, b.srcX, b.srcY, b.w, b.h, b.dstX, b.dstY);
    return out;
}

// The frame bitmap as the plug-in holds it: the host's frame with our caption
// laid over its caption regions.
Image loadedFrame() {
    Image frame = makeFrame();
    frame.blit(makeCaption(), 26, 0);
    return frame;
}

bool overlap(Region a, Region b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

Region source(const folvane::ButtonArt& a) { return {a.srcX, a.srcY, a.w, a.h}; }

// Lettering laid over a background: where `lettered` departs from `plain`,
// the commonest colour is the lettering's ground and every other colour there
// is ink.
struct Lettering {
    Region box;  // where the two pictures differ
    Region ink;  // the inked pixels' bounds
    uint32_t ground = 0;
    int inked = 0;
    int stroke = 0; // the commonest length of a horizontal run of ink
};

Lettering measureLettering(const Image& lettered, const Image& plain) {
    int x0 = lettered.width, y0 = lettered.height, x1 = -1, y1 = -1;
    for (int y = 0; y < lettered.height; ++y)
        for (int x = 0; x < lettered.width; ++x)
            if (lettered.at(x, y) != plain.at(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    Lettering l;
    if (x1 < 0) return l;
    l.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    std::map<uint32_t, int> colours;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ++colours[lettered.at(x, y)];
    l.ground = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int ix0 = x1, iy0 = y1, ix1 = x0 - 1, iy1 = y0 - 1;
    std::map<int, int> runs;
    for (int y = y0; y <= y1; ++y) {
        int run = 0;
        for (int x = x0; x <= x1 + 1; ++x) {
            if (x <= x1 && lettered.at(x, y) != l.ground) {
                ++run, ++l.inked;
                ix0 = std::min(ix0, x), ix1 = std::max(ix1, x), iy0 = std::min(iy0, y), iy1 = std::max(iy1, y);
            } else if (run > 0) {
                ++runs[run];
                run = 0;
            }
        }
    }
    if (l.inked > 0) {
        l.ink = {ix0, iy0, ix1 - ix0 + 1, iy1 - iy0 + 1};
        l.stroke = std::max_element(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    }
    return l;
}

// Rows 0 to 19 of one look of the caption, and the title bar's filler of the
// same look stretched under it.
struct CaptionAndFiller {
    Image caption, filler;
};
CaptionAndFiller captionOverFiller(int row) {
    const Image cap = makeCaption(), frame = makeFrame();
    CaptionAndFiller out{cap.crop(0, row, 100, 20), Image(100, 20)};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) out.filler.set(x, y, frame.at(127 + x % 25, row + y));
    return out;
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
        {__LINE__, {0, 72, 12, 4}},    {__LINE__, {256, 72, 20, 4}}, {__LINE__, {0, 98, 12, 12}},
        {__LINE__, {256, 98, 20, 12}},                                                             // bottom corners
        {__LINE__, {72, 42, 25, 14}},  {__LINE__, {72, 57, 25, 14}}, {__LINE__, {99, 42, 50, 14}},
        {__LINE__, {99, 57, 50, 14}},                                                              // rolled-up strip
    };
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    for (const folvane::ButtonArt& a : folvane::kButtonArt) cases.push_back({__LINE__, source(a)}); // button images
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " at " << c.r.x << "," << c.r.y);
        EXPECT_LE(c.r.x + c.r.w, 276);
        EXPECT_LE(c.r.y + c.r.h, 110);
        EXPECT_FALSE(uniform(frame, c.r));
        int unpainted = 0;
        for (int y = c.r.y; y < c.r.y + c.r.h; ++y)
            for (int x = c.r.x; x < c.r.x + c.r.w; ++x) unpainted += frame.at(x, y) == unused;
        EXPECT_EQ(unpainted, 0);
    }
}

TEST(ArtFrame, ActiveAndInactivePiecesDiffer) {
    const Image frame = makeFrame();
    struct Case {
        int line;
        Region a, b;
    } kCases[] = {
        {__LINE__, {0, 0, 25, 20}, {0, 21, 25, 20}},     // title pieces
        {__LINE__, {127, 0, 25, 20}, {127, 21, 25, 20}},
        {__LINE__, {153, 0, 25, 20}, {153, 21, 25, 20}},
        {__LINE__, {99, 42, 50, 14}, {99, 57, 50, 14}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(same(frame, c.a, frame, c.b));
    }
}

TEST(ArtButtons, PressedImagesDifferFromTheReleasedButtonsTheyCover) {
    using folvane::ButtonImage;
    const Image frame = makeFrame();
    struct Case {
        int line;
        ButtonImage pressed, released;
    } kCases[] = {
        {__LINE__, ButtonImage::SHADE_PRESSED, ButtonImage::RELEASED},
        {__LINE__, ButtonImage::SHADE_PRESSED_ROLLED_UP, ButtonImage::RELEASED_ROLLED_UP},
        {__LINE__, ButtonImage::CLOSE_PRESSED, ButtonImage::RELEASED},           // one image for both shapes
        {__LINE__, ButtonImage::CLOSE_PRESSED, ButtonImage::RELEASED_ROLLED_UP},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const folvane::ButtonArt &p = folvane::buttonArt(c.pressed), &r = folvane::buttonArt(c.released);
        ASSERT_EQ(p.image, c.pressed);
        ASSERT_EQ(r.image, c.released);
        // The pressed image lands on W - p.fromRight, inside the released pair.
        const int at = r.fromRight - p.fromRight;
        ASSERT_GE(at, 0);
        ASSERT_LE(at + p.w, r.w);
        ASSERT_EQ(p.h, r.h);
        EXPECT_FALSE(same(frame, source(p), frame, {r.srcX + at, r.srcY, p.w, p.h}));
    }
}

TEST(ArtButtons, ReleasedImagesAreTheActiveRightCornersButtons) {
    // A release draws this image whatever the activation: it must be what the
    // active title bar already shows there, or releasing leaves a patch.
    using folvane::ButtonImage;
    const Image frame = loadedFrame();
    struct Case {
        int line;
        ButtonImage image;
        bool windowshade;
        int W, H;
    } kCases[] = {
        {__LINE__, ButtonImage::RELEASED, false, 275, 116},
        {__LINE__, ButtonImage::RELEASED, false, 150, 116}, // the narrowest window
        {__LINE__, ButtonImage::RELEASED_ROLLED_UP, true, 275, folvane::WINDOWSHADE_HEIGHT},
        {__LINE__, ButtonImage::RELEASED_ROLLED_UP, true, 150, folvane::WINDOWSHADE_HEIGHT},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const Image window = compose(frame, folvane::frameBlits(c.W, c.H, true, c.windowshade, true), c.W, c.H);
        const folvane::Blit b = folvane::buttonBlit(c.image, c.W);
        EXPECT_TRUE(same(frame, {b.srcX, b.srcY, b.w, b.h}, window, {b.dstX, b.dstY, b.w, b.h}));
    }
}

TEST(ArtButtons, PressedImagesLieOutsideEveryPieceOfTheFrame) {
    // They are painted into the frame bitmap's free space; over a piece they
    // would show in every window.
    const folvane::ButtonImage pressed[] = {folvane::ButtonImage::SHADE_PRESSED, folvane::ButtonImage::SHADE_PRESSED_ROLLED_UP,
                                            folvane::ButtonImage::CLOSE_PRESSED};
    for (bool active : {true, false})
        for (bool windowshade : {false, true})
            for (const folvane::Blit& piece : folvane::frameBlits(275, windowshade ? 14 : 116, active, windowshade, true))
                for (folvane::ButtonImage image : pressed) {
                    const Region p = source(folvane::buttonArt(image));
                    EXPECT_FALSE(overlap(p, {piece.srcX, piece.srcY, piece.w, piece.h}))
                        << "pressed image at " << p.x << "," << p.y << " over the piece at " << piece.srcX << "," << piece.srcY;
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

TEST(ArtCaption, TheGrilleRunsThroughItButForTheLetters) {
    // A caption on a plate of its own looks stuck on: it may depart from the
    // title bar's rows only in the rows of its letters, close around them,
    // and with a ground that is one of the grille's own colours in those rows.
    constexpr int kMaxGap = 2; // of ground between the ridges and the letters
    struct Case {
        int line;
        int row;
    } kCases[] = {
        {__LINE__, 0},  // active
        {__LINE__, 21}, // inactive
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const CaptionAndFiller cf = captionOverFiller(c.row);
        for (int y = 0; y < 20; ++y) ASSERT_TRUE(uniform(cf.filler, {0, y, 100, 1})) << "filler row " << y;
        const Lettering l = measureLettering(cf.caption, cf.filler);
        ASSERT_GT(l.inked, 0);
        EXPECT_EQ(l.box.y, l.ink.y) << "a row above the letters leaves the grille";
        EXPECT_EQ(l.box.h, l.ink.h) << "a row below the letters leaves the grille";
        EXPECT_LE(l.ink.x - l.box.x, kMaxGap);
        EXPECT_LE((l.box.x + l.box.w) - (l.ink.x + l.ink.w), kMaxGap);
        std::set<uint32_t> grille;
        for (int y = l.box.y; y < l.box.y + l.box.h; ++y) grille.insert(cf.filler.at(0, y));
        EXPECT_TRUE(grille.count(l.ground)) << std::hex << "ground 0x" << l.ground;
    }
}

TEST(ArtCaption, LettersAreTheFramesLetteringInSizeAndWeight) {
    // The rolled-up strip shows the same words in the bitmap font: the caption
    // of the normal shape must not stand out from it by a taller, wider or
    // heavier hand (a drop shadow, doubled strokes).
    const Image font = makeFont();
    const int W = 275;
    const Image strip = compose(font, folvane::shadeTextBlits("WINAMP FOLVANE", W, 1), W, 14);
    const Image blank = compose(font, folvane::shadeTextBlits("", W, 1), W, 14);
    const Lettering want = measureLettering(strip, blank);
    ASSERT_EQ(want.ink.h, 5);
    ASSERT_EQ(want.stroke, 1);
    struct Case {
        int line;
        int row;
    } kCases[] = {
        {__LINE__, 0},  // active
        {__LINE__, 21}, // inactive
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const CaptionAndFiller cf = captionOverFiller(c.row);
        const Lettering got = measureLettering(cf.caption, cf.filler);
        EXPECT_EQ(got.ink.h, want.ink.h) << "height of the letters";
        EXPECT_EQ(got.ink.w, want.ink.w) << "width of the words";
        EXPECT_EQ(got.stroke, want.stroke) << "stroke width";
        EXPECT_EQ(got.inked, want.inked) << "inked pixels";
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

TEST(ArtIcon, TheFileHoldsEachSizeWithAlphaAndMaskAgreeingWithThePicture) {
    std::vector<Image> icons;
    for (int size : ICON_SIZES) icons.push_back(makeIcon(size));
    const std::vector<uint8_t> f = encodeIco(icons);
    ASSERT_GE(f.size(), 6u + 16 * icons.size());
    EXPECT_EQ(le16(f, 2), 1u); // icon
    ASSERT_EQ(le16(f, 4), icons.size());
    for (size_t i = 0; i < icons.size(); ++i) {
        const Image& im = icons[i];
        const int s = ICON_SIZES[i];
        SCOPED_TRACE(s);
        ASSERT_EQ(im.width, s);
        ASSERT_EQ(im.height, s);
        const size_t entry = 6 + 16 * i;
        EXPECT_EQ(f[entry], s);
        EXPECT_EQ(f[entry + 1], s);
        EXPECT_EQ(le16(f, entry + 6), 32u);
        const size_t at = le32(f, entry + 12), bytes = le32(f, entry + 8);
        ASSERT_LE(at + bytes, f.size());
        EXPECT_EQ(le32(f, at + 4), static_cast<uint32_t>(s));
        EXPECT_EQ(le32(f, at + 8), static_cast<uint32_t>(2 * s)); // colour image and mask stacked
        const size_t colours = at + 40, mask = colours + static_cast<size_t>(s * s * 4), stride = (s + 31) / 32 * 4;
        ASSERT_EQ(mask + stride * static_cast<size_t>(s), at + bytes);
        int clear = 0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const size_t row = static_cast<size_t>(s - 1 - y); // bottom row first
                const uint32_t bgra = le32(f, colours + (row * static_cast<size_t>(s) + static_cast<size_t>(x)) * 4);
                const bool masked = f[mask + row * stride + static_cast<size_t>(x / 8)] & (0x80 >> (x % 8));
                const uint32_t c = im.at(x, y);
                ASSERT_EQ(masked, c == ICON_CLEAR) << x << "," << y;
                ASSERT_EQ(bgra, c == ICON_CLEAR ? 0u : (0xFF000000u | c)) << x << "," << y;
                clear += c == ICON_CLEAR;
            }
        // Only the rounded corners are see-through; the picture fills the rest.
        EXPECT_TRUE(im.at(0, 0) == ICON_CLEAR && im.at(s - 1, s - 1) == ICON_CLEAR);
        EXPECT_LE(clear, 12);
        EXPECT_NE(im.at(s / 2, s / 2), im.at(s / 2, 2)) << "the middle is the picture, not the metal";
    }
}

TEST(ArtPlayer, EachWindowIsThePlayersSizeAndLeavesTheTitleDisplayToTheHost) {
    std::vector<Image> windows;
    for (int i = 0; i < PLAYER_WINDOW_COUNT; ++i) {
        SCOPED_TRACE(i);
        windows.push_back(makePlayerWindow(static_cast<PlayerWindow>(i)));
        const Image& w = windows.back();
        ASSERT_EQ(w.width, PLAYER_WIDTH);
        ASSERT_EQ(w.height, PLAYER_HEIGHT);
        std::set<uint32_t> colours(w.pixels.begin(), w.pixels.end());
        EXPECT_GT(colours.size(), 12u) << "a drawn window, not a plain panel";
        // An outlined edge all round, as the viewer's frame has, so that the
        // windows sit edge to edge.
        for (int x = 0; x < w.width; ++x) ASSERT_TRUE(w.at(x, 0) == w.at(0, 0) && w.at(x, w.height - 1) == w.at(0, 0)) << x;
        for (int y = 0; y < w.height; ++y) ASSERT_TRUE(w.at(0, y) == w.at(0, 0) && w.at(w.width - 1, y) == w.at(0, 0)) << y;
    }
    const PlayerArea t = PLAYER_TITLE_AREA;
    EXPECT_TRUE(uniform(windows[PLAYER_MAIN], {t.x, t.y, t.w, t.h})) << "the song's title is the host's to write";
    EXPECT_FALSE(windows[PLAYER_MAIN].pixels == windows[PLAYER_EQUALIZER].pixels);
    EXPECT_FALSE(windows[PLAYER_EQUALIZER].pixels == windows[PLAYER_PLAYLIST].pixels);
}

TEST(ArtWizard, ThePicturesSizeIsTheInstallerPagesAndItShowsTheIcon) {
    const Image p = makeWizardPicture();
    ASSERT_EQ(p.width, WIZARD_WIDTH);
    ASSERT_EQ(p.height, WIZARD_HEIGHT);
    EXPECT_EQ(std::count(p.pixels.begin(), p.pixels.end(), ICON_CLEAR), 0) << "the pages show no see-through pixel";
    // Somewhere in it, each of the icon's opaque pixels as a 4 x 4 block.
    const Image icon = makeIcon(32);
    bool found = false;
    for (int oy = 0; oy + 128 <= p.height && !found; ++oy)
        for (int ox = 0; ox + 128 <= p.width && !found; ++ox) {
            bool all = true;
            for (int y = 0; y < 32 && all; ++y)
                for (int x = 0; x < 32 && all; ++x)
                    if (icon.at(x, y) != ICON_CLEAR)
                        all = uniform(p, {ox + 4 * x, oy + 4 * y, 4, 4}) && p.at(ox + 4 * x, oy + 4 * y) == icon.at(x, y);
            found = all;
        }
    EXPECT_TRUE(found);
}
