#include "display/content_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "display/skin_rules.h"

using namespace folvane;

TEST(ContentArea, InsideTheFrameOrTheWholeWindow) {
    struct Case {
        int line;
        int32_t W, H;
        bool fullScreen;
        Rect want;
    } kCases[] = {
        {__LINE__, 275, 116, false, {12, 20, 255, 100}}, // 243 x 80
        {__LINE__, 150, 116, false, {12, 20, 130, 100}},
        {__LINE__, 275, 116, true, {0, 0, 275, 116}},
        {__LINE__, 1024, 768, true, {0, 0, 1024, 768}},
        {__LINE__, -7, -7, false, {12, 20, -20, -16}}, // a negative size counts as 0
        {__LINE__, -7, -7, true, {0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(contentArea(c.W, c.H, c.fullScreen), c.want);
    }
}

TEST(FitImage, SizesAndPlaces) {
    const Rect area = contentArea(275, 116, false); // 243 x 80 at (12, 20)
    struct Case {
        int line;
        Rect area;
        int32_t IW, IH, fit, keep;
        bool drawn;
        int32_t DW, DH;
        Rect dest;
        bool reduced;
    } kCases[] = {
        // Own size, centred: 12 + 121 - 50 and 20 + 40 - 25.
        {__LINE__, area, 100, 50, 0, 0, true, 100, 50, {83, 35, 183, 85}, false},
        {__LINE__, area, 100, 50, 0, 1, true, 100, 50, {83, 35, 183, 85}, false}, // keep ratio plays no part
        // Wider than the area: rx = 0.5 > ry = 0, so the width limits; 243 loses a column.
        {__LINE__, area, 486, 80, 0, 0, true, 243, 40, {12, 40, 254, 80}, true},
        // Taller: ry = 0.8 > rx < 0, so the height limits.
        {__LINE__, area, 100, 400, 0, 0, true, 20, 80, {123, 20, 143, 100}, true},
        // Odd sizes lose their last column and row: copied as 100 x 50.
        {__LINE__, area, 101, 51, 0, 0, true, 101, 51, {83, 35, 183, 85}, false},
        // Keep-aspect fit enlarges a small image until the height meets the area.
        {__LINE__, area, 50, 20, 1, 1, true, 200, 80, {33, 20, 233, 100}, false},
        // ... or the width: rx = -1.86 > ry = -3.
        {__LINE__, area, 85, 20, 1, 1, true, 243, 57, {12, 32, 254, 88}, false},
        // Stretch fills the area whatever the image, even one without a size.
        {__LINE__, area, 50, 20, 1, 0, true, 243, 80, {12, 20, 254, 100}, false},
        {__LINE__, area, 486, 80, 1, 0, true, 243, 80, {12, 20, 254, 100}, true},
        {__LINE__, area, 0, 0, 1, 0, true, 243, 80, {12, 20, 254, 100}, false},
        // Without a size and not stretching: nothing.
        {__LINE__, area, 0, 50, 0, 0, false, 0, 0, {}, false},
        {__LINE__, area, 50, -1, 1, 1, false, 0, 0, {}, false},
        // A hand-edited "fit image" 2 is not 1: the small image keeps its size.
        {__LINE__, area, 50, 20, 2, 0, true, 50, 20, {108, 50, 158, 70}, false},
        // An exact fit is neither reduced nor scaled.
        {__LINE__, area, 243, 80, 1, 1, true, 243, 80, {12, 20, 254, 100}, false},
        // Full screen: origin (0, 0).
        {__LINE__, contentArea(1024, 768, true), 2048, 768, 0, 0, true, 1024, 384, {0, 192, 1024, 576}, true},
        // Sizes whose products pass 32 bits.
        {__LINE__, area, 2000000000, 1000000000, 0, 0, true, 160, 80, {53, 20, 213, 100}, true},
        {__LINE__, contentArea(INT32_MAX, INT32_MAX, true), INT32_MAX, 3, 1, 1, true, INT32_MAX, 3,
         {0, INT32_MAX / 2 - 1, INT32_MAX - 1, INT32_MAX / 2 + 1}, false},
        // An area without room draws nothing.
        {__LINE__, contentArea(20, 116, false), 10, 10, 0, 0, false, 0, 0, {}, false},
        {__LINE__, contentArea(275, 36, false), 10, 10, 1, 0, false, 0, 0, {}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const ImageFit got = fitImage(c.area, c.IW, c.IH, c.fit, c.keep);
        EXPECT_EQ(got.drawn, c.drawn);
        if (!c.drawn) continue;
        EXPECT_EQ(got.drawWidth, c.DW);
        EXPECT_EQ(got.drawHeight, c.DH);
        EXPECT_EQ(got.dest, c.dest);
        EXPECT_EQ(got.reduced, c.reduced);
    }
}

TEST(FitImage, KeepAspectNeverLeavesTheArea) {
    // Across shapes on both sides of the area's own, the scaled image meets
    // one side of the area and stays inside the other.
    const Rect area = contentArea(275, 116, false);
    for (int32_t IW : {1, 3, 81, 242, 243, 244, 500, 7919})
        for (int32_t IH : {1, 2, 79, 80, 81, 333, 6007}) {
            SCOPED_TRACE(testing::Message() << IW << " x " << IH);
            const ImageFit f = fitImage(area, IW, IH, 1, 1);
            ASSERT_TRUE(f.drawn);
            EXPECT_LE(f.drawWidth, 243);
            EXPECT_LE(f.drawHeight, 80);
            EXPECT_TRUE(f.drawWidth == 243 || f.drawHeight == 80);
            EXPECT_GE(f.dest.left, area.left);
            EXPECT_LE(f.dest.right, area.right);
            EXPECT_GE(f.dest.top, area.top);
            EXPECT_LE(f.dest.bottom, area.bottom);
        }
}

TEST(FitImage, CopyPath) {
    const Rect area = contentArea(275, 116, false);
    struct Case {
        int line;
        int32_t IW, IH, fit, keep;
        bool win9x;
        ImageCopy want;
    } kCases[] = {
        {__LINE__, 100, 50, 0, 0, false, ImageCopy::BLIT},     // own size
        {__LINE__, 101, 51, 0, 0, false, ImageCopy::BLIT},     // own size, one column and row short
        {__LINE__, 50, 20, 1, 1, false, ImageCopy::STRETCH},   // enlarged on every platform
        {__LINE__, 50, 20, 1, 1, true, ImageCopy::STRETCH},
        {__LINE__, 486, 80, 0, 0, false, ImageCopy::RESAMPLE}, // reduced on the NT family
        {__LINE__, 486, 80, 0, 0, true, ImageCopy::STRETCH},   // ... and on 95/98/ME
        {__LINE__, 486, 80, 1, 0, false, ImageCopy::RESAMPLE}, // stretched narrower
        {__LINE__, 100, 50, 1, 0, false, ImageCopy::STRETCH},  // stretched wider and taller
        {__LINE__, 243, 80, 1, 1, false, ImageCopy::BLIT},     // exact fit
        {__LINE__, 0, 0, 0, 0, false, ImageCopy::NONE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(imageCopyFor(fitImage(area, c.IW, c.IH, c.fit, c.keep), c.IW, c.IH, c.win9x), c.want);
    }
}

TEST(TextBlock, FirstLineTop) {
    struct Case {
        int line;
        int32_t H;
        bool fullScreen;
        int32_t alignVer, lineHeight, lineCount;
        int64_t want;
    } kCases[] = {
        {__LINE__, 116, false, TEXT_ALIGN_TOP, 16, 3, 20},
        {__LINE__, 116, false, TEXT_ALIGN_MIDDLE, 16, 3, 36},   // 80 / 2 - 48 / 2 + 20
        {__LINE__, 116, false, TEXT_ALIGN_BOTTOM, 16, 3, 52},   // 116 - 48 - 16
        {__LINE__, 768, true, TEXT_ALIGN_TOP, 16, 3, 0},
        {__LINE__, 768, true, TEXT_ALIGN_MIDDLE, 16, 3, 360},
        {__LINE__, 768, true, TEXT_ALIGN_BOTTOM, 16, 3, 720},
        {__LINE__, 116, false, TEXT_ALIGN_MIDDLE, 15, 7, 8},    // half of 105 truncates to 52
        {__LINE__, 117, false, TEXT_ALIGN_MIDDLE, 16, 3, 36},   // half of 81 truncates to 40
        {__LINE__, 116, false, TEXT_ALIGN_MIDDLE, 3, 1, 59},    // 40 - 1 + 20: the halves apart, not 77 / 2
        {__LINE__, 116, false, TEXT_ALIGN_MIDDLE, 67, 3, -40},  // taller than the area: starts above it
        {__LINE__, 1, true, TEXT_ALIGN_MIDDLE, 4, 1, -2},       // 0 - 2: each half truncated on its own, not -3 / 2
        {__LINE__, 1, false, TEXT_ALIGN_MIDDLE, 1, 0, 3},       // (1 - 36) / 2 is -17, not -18
        {__LINE__, 116, false, 5, 16, 3, 20},                   // unknown values: top
        {__LINE__, 116, true, -4, 16, 3, 0},
        {__LINE__, 116, false, 12, 16, 3, 20},                  // not a sum of flags either
        {__LINE__, 116, false, TEXT_ALIGN_BOTTOM, INT32_MAX, INT32_MAX,
         100 - int64_t{INT32_MAX} * INT32_MAX},                 // no 32-bit overflow
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(textBlockTop(c.H, c.fullScreen, c.alignVer, c.lineHeight, c.lineCount), c.want);
    }
}

TEST(TextBlock, LineRectangles) {
    const Rect area = contentArea(275, 116, false);
    struct Case {
        int line;
        int64_t blockTop;
        int32_t index, lineHeight;
        Rect want;
    } kCases[] = {
        {__LINE__, 20, 0, 16, {12, 20, 255, 36}},
        {__LINE__, 20, 2, 16, {12, 52, 255, 68}},
        {__LINE__, -40, 1, 67, {12, 27, 255, 94}},
        {__LINE__, 20, 0, 0, {12, 20, 255, 20}},
        {__LINE__, INT64_C(-5000000000), 0, 16, {12, INT32_MIN, 255, INT32_MIN}}, // far above: saturates
        {__LINE__, 20, INT32_MAX, INT32_MAX, {12, INT32_MAX, 255, INT32_MAX}},    // far below
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(textLineRect(area, c.blockTop, c.index, c.lineHeight), c.want);
    }
}

TEST(TextBlock, VisibleLinesAreThoseThatMeetTheArea) {
    // Checked against the rectangles themselves, line by line.
    const Rect areas[] = {contentArea(275, 116, false), contentArea(300, 800, true), {12, 20, 255, 20}};
    for (const Rect& area : areas)
        for (int64_t blockTop : {-1000, -81, -80, -79, -1, 0, 5, 20, 36, 99, 100, 101, 1000})
            for (int32_t lineHeight : {1, 7, 16, 80, 81})
                for (int32_t lineCount : {0, 1, 3, 12, 200}) {
                    SCOPED_TRACE(testing::Message() << "area " << area.top << ".." << area.bottom << " top " << blockTop
                                                    << " h " << lineHeight << " n " << lineCount);
                    std::vector<int32_t> want;
                    for (int32_t i = 0; i < lineCount; ++i) {
                        const Rect r = textLineRect(area, blockTop, i, lineHeight);
                        if (r.top < area.bottom && r.bottom > area.top && area.bottom > area.top) want.push_back(i);
                    }
                    const LineRange got = visibleTextLines(area, blockTop, lineHeight, lineCount);
                    if (want.empty()) {
                        EXPECT_EQ(got.begin, got.end);
                    } else {
                        EXPECT_EQ(got, (LineRange{want.front(), want.back() + 1}));
                        EXPECT_EQ(want.size(), static_cast<size_t>(want.back() - want.front() + 1));
                    }
                }
    EXPECT_EQ(visibleTextLines(contentArea(275, 116, false), 20, 0, 5), (LineRange{0, 0}));
    EXPECT_EQ(visibleTextLines(contentArea(275, 116, false), 20, -16, 5), (LineRange{0, 0}));
    // A huge text shows only the five lines in the window, whose first starts
    // exactly at the area's top.
    EXPECT_EQ(visibleTextLines(contentArea(275, 116, false), textBlockTop(116, false, TEXT_ALIGN_MIDDLE, 16, INT32_MAX),
                               16, INT32_MAX),
              (LineRange{1073741821, 1073741826}));
}

namespace {

constexpr Point SPACE{150, 0};
constexpr Point MARK{50, 6};

struct ShadeParts {
    std::vector<int32_t> bandX;
    std::vector<Blit> text;
    std::vector<int32_t> markX;
};

// Splits the copies into the band, the text and the marks, checking the
// parts that do not vary: the cell size, the row and what the band and the
// marks copy.
ShadeParts splitShade(const std::vector<Blit>& blits, int32_t W, size_t markCount) {
    ShadeParts parts;
    size_t i = 0;
    for (; i < blits.size(); ++i) {
        parts.bandX.push_back(blits[i].dstX);
        EXPECT_EQ((Point{blits[i].srcX, blits[i].srcY}), SPACE);
        if (blits[i].dstX == W - 35) break;
    }
    ++i;
    EXPECT_LE(i + markCount, blits.size());
    for (; i + markCount < blits.size(); ++i) parts.text.push_back(blits[i]);
    for (; i < blits.size(); ++i) {
        parts.markX.push_back(blits[i].dstX);
        EXPECT_EQ((Point{blits[i].srcX, blits[i].srcY}), MARK);
    }
    for (const Blit& b : blits) {
        EXPECT_EQ(b.w, 5);
        EXPECT_EQ(b.h, 6);
        EXPECT_EQ(b.dstY, 4);
    }
    return parts;
}

std::string longText() {
    std::string s;
    for (char c = 'A'; c <= 'Z'; ++c) s += c;
    return s + "0123456789"; // 36 bytes: 180 pixels
}

} // namespace

TEST(TitleText, TheNameOnAPlateCentredInTheTitleBar) {
    // " WINAMP FOLVANE ": 16 cells, 80 pixels, centred on 275 / 2 = 137.
    const std::vector<Blit> want = {
        {150, 0, 5, 6, 97, 7},  {110, 0, 5, 6, 102, 7}, {40, 0, 5, 6, 107, 7},  {65, 0, 5, 6, 112, 7},
        {0, 0, 5, 6, 117, 7},   {60, 0, 5, 6, 122, 7},  {75, 0, 5, 6, 127, 7},  {150, 0, 5, 6, 132, 7},
        {25, 0, 5, 6, 137, 7},  {70, 0, 5, 6, 142, 7},  {55, 0, 5, 6, 147, 7},  {105, 0, 5, 6, 152, 7},
        {0, 0, 5, 6, 157, 7},   {65, 0, 5, 6, 162, 7},  {20, 0, 5, 6, 167, 7},  {150, 0, 5, 6, 172, 7},
    };
    EXPECT_EQ(titleTextBlits("WINAMP FOLVANE", 275), want);

    struct Case {
        int line;
        std::string name;
        int32_t W;
        int32_t firstX;
        size_t cells;
    } kCases[] = {
        {__LINE__, "WINAMP FOLVANE", 150, 35, 16}, // the narrowest window: 75 - 40
        {__LINE__, "WINAMP FOLVANE", 1000, 460, 16},
        {__LINE__, "", 275, 132, 2},                // the plate alone
        {__LINE__, "folvane", 275, 115, 9},         // bytes without a cell: spaces; 137 - 45 / 2
        // Wider than the bar between its corners: cut at both, 25 to 125.
        {__LINE__, std::string(30, 'A'), 150, 25, 20},
        {__LINE__, "WINAMP FOLVANE", 0, 0, 0},
        {__LINE__, "WINAMP FOLVANE", -50, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const std::vector<Blit> blits = titleTextBlits(c.name, c.W);
        ASSERT_EQ(blits.size(), c.cells);
        for (size_t k = 0; k < blits.size(); ++k) {
            EXPECT_EQ(blits[k].dstX, c.firstX + 5 * static_cast<int32_t>(k));
            EXPECT_EQ(blits[k].dstY, TITLE_TEXT_Y);
            EXPECT_GE(blits[k].dstX, 25);
            EXPECT_LE(blits[k].dstX + 5, c.W - 25);
        }
        if (c.name == "folvane") {
            for (const Blit& b : blits) EXPECT_EQ(b.srcX, 150); // all spaces
        }
    }
}

TEST(ShadeText, CaptionCellsCentredInTheStrip) {
    const std::vector<Blit> blits = shadeTextBlits("WINAMP FOLVANE", 275, 1);
    const ShadeParts parts = splitShade(blits, 275, 0);

    std::vector<int32_t> wantBand;
    for (int32_t x = 5; x <= 235; x += 5) wantBand.push_back(x);
    wantBand.push_back(240);
    EXPECT_EQ(parts.bandX, wantBand);

    // (245 - 75) / 2 + 5 = 90.
    const std::vector<Blit> wantText = {
        {110, 0, 5, 6, 90, 4}, {40, 0, 5, 6, 95, 4},  {65, 0, 5, 6, 100, 4}, {0, 0, 5, 6, 105, 4},
        {60, 0, 5, 6, 110, 4}, {75, 0, 5, 6, 115, 4}, {150, 0, 5, 6, 120, 4}, {25, 0, 5, 6, 125, 4},
        {70, 0, 5, 6, 130, 4}, {55, 0, 5, 6, 135, 4}, {105, 0, 5, 6, 140, 4}, {0, 0, 5, 6, 145, 4},
        {65, 0, 5, 6, 150, 4}, {20, 0, 5, 6, 155, 4},
    };
    EXPECT_EQ(parts.text, wantText);
    EXPECT_TRUE(parts.markX.empty());
}

TEST(ShadeText, AlignmentAndTruncation) {
    struct Case {
        int line;
        std::string text;
        int32_t W, alignment;
        int32_t firstIndex, firstX, shown; // the first byte drawn, where, and how many
        std::vector<int32_t> markX;
    } kCases[] = {
        {__LINE__, "WINAMP FOLVANE", 150, 1, 0, 27, 14, {}}, // (120 - 75) / 2 + 5
        {__LINE__, "WINAMP FOLVANE", 275, 0, 0, 5, 14, {}},
        {__LINE__, "WINAMP FOLVANE", 275, 2, 0, 175, 14, {}}, // ends at W - 35
        {__LINE__, "WINAMP FOLVANE", 275, 7, 0, 5, 14, {}},   // unknown alignments act as 0
        {__LINE__, "WINAMP FOLVANE", 275, -1, 0, 5, 14, {}},
        {__LINE__, "", 275, 1, 0, 0, 0, {}},
        // 23 cells fill the band of a 150 window exactly; a 24th is one too many.
        {__LINE__, longText().substr(0, 23), 150, 0, 0, 5, 23, {}},
        {__LINE__, longText().substr(0, 24), 150, 0, 0, 5, 23, {115}},
        {__LINE__, longText().substr(0, 24), 150, 2, 1, 5, 23, {5}},
        // 36 bytes in 150: the left end, the right end, or the middle shows.
        {__LINE__, longText(), 150, 0, 0, 5, 23, {115}},
        {__LINE__, longText(), 150, 2, 13, 5, 23, {5}},      // starts at 120 - 180 = -60
        {__LINE__, longText(), 150, 1, 7, 8, 22, {115, 5}},  // starts at -65 / 2 + 5 = -27, toward zero
        {__LINE__, longText(), 152, 1, 7, 9, 22, {117, 5}},  // -63 / 2 + 5 = -26; rounding down gives -27
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const ShadeParts parts = splitShade(shadeTextBlits(c.text, c.W, c.alignment), c.W, c.markX.size());
        EXPECT_EQ(parts.markX, c.markX);
        ASSERT_EQ(parts.text.size(), static_cast<size_t>(c.shown));
        for (int32_t k = 0; k < c.shown; ++k) {
            SCOPED_TRACE(k);
            const uint8_t byte = static_cast<uint8_t>(c.text[static_cast<size_t>(c.firstIndex + k)]);
            EXPECT_EQ((Point{parts.text[k].srcX, parts.text[k].srcY}), *findTextFontCell(byte));
            EXPECT_EQ(parts.text[k].dstX, c.firstX + 5 * k);
        }
    }
}

TEST(ShadeText, BytesWithoutACellDrawAsSpaces) {
    const std::string text = std::string("Hi, \xC4\xA8\xE9") + '\0' + "*";
    const ShadeParts parts = splitShade(shadeTextBlits(text, 275, 0), 275, 0);
    const Point want[] = {{35, 0}, SPACE, {135, 6}, SPACE, {0, 12}, MARK, SPACE, {140, 0}, {20, 12}};
    ASSERT_EQ(parts.text.size(), std::size(want));
    for (size_t k = 0; k < std::size(want); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ((Point{parts.text[k].srcX, parts.text[k].srcY}), want[k]);
        EXPECT_EQ(parts.text[k].dstX, static_cast<int32_t>(5 + 5 * k));
    }
}

TEST(ShadeText, DegenerateWidths) {
    // No band to speak of: the one cell at W - 35, and the mark over it.
    for (int32_t W : {0, -100, INT32_MIN}) {
        SCOPED_TRACE(W);
        const std::vector<Blit> blits = shadeTextBlits("AB", W, 0);
        ASSERT_EQ(blits.size(), 2u);
        EXPECT_EQ(blits[0], (Blit{150, 0, 5, 6, -35, 4}));
        EXPECT_EQ(blits[1], (Blit{50, 6, 5, 6, -35, 4}));
    }
    // A text far longer than the band costs only the cells that show: the
    // band, 22 cells at x = 8 ... 113 (the start, -2621377, is 3 past a
    // multiple of 5) and the two marks.
    const std::string huge(1 << 20, 'X');
    const std::vector<Blit> blits = shadeTextBlits(huge, 150, 1);
    ASSERT_EQ(blits.size(), 23u + 22u + 2u);
    EXPECT_EQ(blits[23].dstX, 8);
    EXPECT_EQ(blits[44].dstX, 113);
}
