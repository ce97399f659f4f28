#include "display/frame_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace folvane;

namespace {

// Which pixel of the frame bitmap ends up at each window pixel once the copies
// are done in order; none where nothing was copied.
struct Painted {
    int32_t width, height;
    std::vector<std::optional<std::pair<int32_t, int32_t>>> source;

    Painted(int32_t w, int32_t h, const std::vector<Blit>& blits)
        : width(w), height(h), source(static_cast<size_t>(w) * h) {
        for (const Blit& b : blits)
            for (int32_t dy = 0; dy < b.h; ++dy)
                for (int32_t dx = 0; dx < b.w; ++dx) {
                    const int32_t x = b.dstX + dx, y = b.dstY + dy;
                    if (x >= 0 && y >= 0 && x < w && y < h)
                        source[static_cast<size_t>(y) * w + x] = std::pair{b.srcX + dx, b.srcY + dy};
                }
    }
    std::optional<std::pair<int32_t, int32_t>> at(int32_t x, int32_t y) const {
        return source[static_cast<size_t>(y) * width + x];
    }
};

int32_t mod(int32_t a, int32_t b) { return a % b; }

// The frame as it should look, pixel by pixel, written from the piece table
// rather than from the tiling loops.
std::optional<std::pair<int32_t, int32_t>> expectedNormal(int32_t W, int32_t H, int32_t x, int32_t y, bool active,
                                                          bool caption) {
    const int32_t row = active ? 0 : 21;
    if (y < 20) {
        if (x < 25) return std::pair{x, row + y};
        if (x >= W - 25) return std::pair{153 + x - (W - 25), row + y};
        const int32_t captionX = W / 2 - 50;
        if (caption && x >= captionX && x < captionX + 100) return std::pair{26 + x - captionX, row + y};
        return std::pair{127 + mod(x - 25, 25), row + y};
    }
    if (y < H - 16) {
        if (x < 12) return std::pair{x, 42 + mod(y - 20, 29)};
        if (x >= W - 20) return std::pair{31 + x - (W - 20), 42 + mod(y - 20, 29)};
        return std::nullopt; // the content area
    }
    const bool upper = y < H - 12;
    const int32_t pieceY = upper ? y - (H - 16) : y - (H - 12);
    if (x < 12) return std::pair{x, (upper ? 72 : 98) + pieceY};
    if (x >= W - 20) return std::pair{256 + x - (W - 20), (upper ? 72 : 98) + pieceY};
    return std::pair{179 + mod(x - 12, 25), (upper ? 0 : 26) + pieceY};
}

std::optional<std::pair<int32_t, int32_t>> expectedShade(int32_t W, int32_t x, int32_t y, bool active) {
    if (x < 25) return std::pair{72 + x, 42 + y};
    if (x >= W - 50) return std::pair{99 + x - (W - 50), (active ? 42 : 57) + y};
    return std::pair{72 + mod(x - 25, 25), 57 + y};
}

} // namespace

TEST(FrameBlits, NarrowestWindowInDrawingOrder) {
    const std::vector<Blit> want = {
        // title fillers at 25..100: the last one runs under the right corner's place
        {127, 0, 25, 20, 25, 0}, {127, 0, 25, 20, 50, 0}, {127, 0, 25, 20, 75, 0}, {127, 0, 25, 20, 100, 0},
        {0, 0, 25, 20, 0, 0},     // left corner
        {153, 0, 25, 20, 125, 0}, // right corner
        {26, 0, 100, 20, 25, 0},  // caption at 150 / 2 - 50
        {0, 42, 12, 29, 0, 20}, {0, 42, 12, 29, 0, 49}, {0, 42, 12, 29, 0, 78}, {0, 42, 12, 29, 0, 107},
        {31, 42, 20, 29, 130, 20}, {31, 42, 20, 29, 130, 49}, {31, 42, 20, 29, 130, 78}, {31, 42, 20, 29, 130, 107},
        {179, 0, 25, 4, 12, 100}, {179, 0, 25, 4, 37, 100}, {179, 0, 25, 4, 62, 100}, {179, 0, 25, 4, 87, 100},
        {179, 0, 25, 4, 112, 100},
        {179, 26, 25, 12, 12, 104}, {179, 26, 25, 12, 37, 104}, {179, 26, 25, 12, 62, 104},
        {179, 26, 25, 12, 87, 104}, {179, 26, 25, 12, 112, 104},
        {0, 72, 12, 4, 0, 100},    // upper-left
        {256, 72, 20, 4, 130, 100}, // upper-right, over the last strip from x = 130
        {0, 98, 12, 12, 0, 104},   // lower-left
        {256, 98, 20, 12, 130, 104}, // lower-right with the grip
    };
    EXPECT_EQ(frameBlits(150, 116, true, false, true), want);
}

TEST(FrameBlits, CaptionArtOnTheBuiltInFrameOnly) {
    struct Case {
        int line;
        int32_t W;
        bool builtIn;
        std::optional<int32_t> captionX;
    } kCases[] = {
        {__LINE__, 150, true, 25},
        {__LINE__, 275, true, 87},  // an odd width rounds its half down
        {__LINE__, 276, true, 88},
        {__LINE__, 300, true, 100},
        // A skin's caption names the playlist editor: never copied.
        {__LINE__, 150, false, std::nullopt},
        {__LINE__, 300, false, std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        for (bool active : {true, false}) {
            std::optional<int32_t> got;
            int captions = 0;
            for (const Blit& b : frameBlits(c.W, 116, active, false, c.builtIn))
                if (b.srcX == 26 && b.w == 100) {
                    got = b.dstX;
                    ++captions;
                    EXPECT_EQ(b.srcY, active ? 0 : 21);
                    EXPECT_EQ(b.dstY, 0);
                    EXPECT_EQ(b.h, 20);
                }
            EXPECT_LE(captions, 1);
            EXPECT_EQ(got, c.captionX);
        }
    }
}

TEST(FrameBlits, InactiveLookChangesOnlyTheTitleBar) {
    for (int32_t W : {150, 275, 400}) {
        SCOPED_TRACE(W);
        std::vector<Blit> active = frameBlits(W, 174, true, false, false);
        const std::vector<Blit> inactive = frameBlits(W, 174, false, false, false);
        for (Blit& b : active)
            if (b.dstY == 0) b.srcY = 21;
        EXPECT_EQ(active, inactive);
    }
}

TEST(FrameBlits, EveryFramePixelComesFromItsPiece) {
    struct Case {
        int line;
        int32_t W, H;
    } kCases[] = {
        {__LINE__, 150, 116}, // the floor
        {__LINE__, 175, 145},
        {__LINE__, 275, 116}, // the default, odd width
        {__LINE__, 276, 117}, // off the grid: tiles end at other phases
        {__LINE__, 301, 174},
        {__LINE__, 1000, 500},
    };
    for (const Case& c : kCases) {
        for (bool active : {true, false})
            for (bool caption : {true, false}) {
                SCOPED_TRACE(testing::Message() << "line " << c.line << " active " << active << " caption " << caption);
                const Painted p(c.W, c.H, frameBlits(c.W, c.H, active, false, caption));
                int wrong = 0;
                for (int32_t y = 0; y < c.H && wrong < 5; ++y)
                    for (int32_t x = 0; x < c.W && wrong < 5; ++x)
                        if (p.at(x, y) != expectedNormal(c.W, c.H, x, y, active, caption)) {
                            ++wrong;
                            ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
                        }
            }
    }
}

TEST(FrameBlits, WindowshadeStrip) {
    const std::vector<Blit> want = {
        {72, 42, 25, 14, 0, 0},
        {72, 57, 25, 14, 25, 0}, {72, 57, 25, 14, 50, 0}, {72, 57, 25, 14, 75, 0},
        {99, 57, 50, 14, 100, 0}, // inactive right end with the buttons
    };
    EXPECT_EQ(frameBlits(150, 14, false, true, false), want);
    // The frame's origin plays no part in the strip.
    EXPECT_EQ(frameBlits(150, 116, false, true, true), want);

    for (int32_t W : {150, 175, 275, 276, 1000})
        for (bool active : {true, false}) {
            SCOPED_TRACE(testing::Message() << "W " << W << " active " << active);
            const Painted p(W, 14, frameBlits(W, 14, active, true, false));
            int wrong = 0;
            for (int32_t y = 0; y < 14 && wrong < 5; ++y)
                for (int32_t x = 0; x < W && wrong < 5; ++x)
                    if (p.at(x, y) != expectedShade(W, x, y, active)) {
                        ++wrong;
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
                    }
        }
}

TEST(FrameBlits, DegenerateSizes) {
    struct Case {
        int line;
        int32_t W, H;
        bool windowshade;
        size_t count;
    } kCases[] = {
        {__LINE__, 0, 0, false, 7},           // no tiles: the corners and the caption alone
        {__LINE__, -500, -500, false, 7},     // a negative size counts as 0
        {__LINE__, 0, 0, true, 2},
        {__LINE__, INT32_MIN, INT32_MIN, true, 2},
        {__LINE__, 32, 20, false, 7},         // every tile starts past its limit
        {__LINE__, 33, 20, false, 9},         // one bottom strip of each kind: 12 is below 13
        {__LINE__, 50, 20, false, 9},         // one bottom strip of each kind: 12 is below 25
        {__LINE__, 75, 14, true, 2},          // one filler place, but 25 is not below 25
        {__LINE__, 76, 14, true, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(frameBlits(c.W, c.H, true, c.windowshade, true).size(), c.count);
    }
    EXPECT_EQ(frameBlits(-1, -1, true, false, true), frameBlits(0, 0, true, false, true));
}

TEST(FrameBlits, WideWindowTilesToTheEnd) {
    // Far beyond any screen, still exact: the last filler starts below W - 25.
    const int32_t W = 1000000;
    const std::vector<Blit> blits = frameBlits(W, 116, true, false, false);
    int32_t lastFiller = -1, fillers = 0;
    for (const Blit& b : blits)
        if (b.srcX == 127) lastFiller = b.dstX, ++fillers;
    EXPECT_EQ(lastFiller, W - 50);
    EXPECT_EQ(fillers, (W - 50) / 25);
}
