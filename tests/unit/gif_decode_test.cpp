// The GIF decoder on files that the tests write with giflib's encoder: the
// colours of a global or local table, a transparent index, an image placed
// inside a larger canvas, interlaced rows, the first frame of an animation;
// and files that are cut short, hold no image or claim too large a canvas.
#include "content/pictures/gif_decode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "tests/unit/heap_peak.h"
#include "tests/unit/picture_test_support.h"

namespace folvane {
namespace {

struct Frame {
    int left = 0, top = 0, width = 4, height = 3;
    bool interlace = false;
    bool localColours = false; // a table of its own instead of the global one
    int transparent = -1;
    int seed = 0;              // picks the frame's indices
};

struct GifSource {
    int width = 4, height = 3;
    std::vector<Frame> frames = {Frame{}};
};

constexpr int COLOURS = 8;
GifColorType globalColour(int i) { return {uint8_t(i * 30), uint8_t(200 - i * 20), uint8_t(i * 11 + 3)}; }
GifColorType localColour(int i) { return {uint8_t(255 - i * 9), uint8_t(i * 25), uint8_t(100)}; }
int indexAt(const Frame& f, int x, int y) { return (x * 3 + y * 5 + f.seed) % COLOURS; }

std::vector<uint8_t> encodeGif(const GifSource& s) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out,
                                [](GifFileType* g, const GifByteType* data, int n) {
                                    auto* v = static_cast<std::vector<uint8_t>*>(g->UserData);
                                    v->insert(v->end(), data, data + n);
                                    return n;
                                },
                                &error);
    EXPECT_NE(gif, nullptr);
    if (gif == nullptr) return out;
    std::vector<GifColorType> global, local;
    for (int i = 0; i < COLOURS; ++i) {
        global.push_back(globalColour(i));
        local.push_back(localColour(i));
    }
    ColorMapObject* globalMap = GifMakeMapObject(COLOURS, global.data());
    ColorMapObject* localMap = GifMakeMapObject(COLOURS, local.data());
    EGifSetGifVersion(gif, true);
    EXPECT_EQ(EGifPutScreenDesc(gif, s.width, s.height, 3, 0, globalMap), GIF_OK);
    for (const Frame& f : s.frames) {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = f.transparent < 0 ? NO_TRANSPARENT_COLOR : f.transparent;
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext), GIF_OK);
        EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace,
                                   f.localColours ? localMap : nullptr),
                  GIF_OK);
        // The encoder takes the rows in the order they are stored: pass by
        // pass when interlaced.
        std::vector<int> order;
        if (f.interlace) {
            for (int r = 0; r < f.height; r += 8) order.push_back(r);
            for (int r = 4; r < f.height; r += 8) order.push_back(r);
            for (int r = 2; r < f.height; r += 4) order.push_back(r);
            for (int r = 1; r < f.height; r += 2) order.push_back(r);
        } else {
            for (int r = 0; r < f.height; ++r) order.push_back(r);
        }
        for (int y : order) {
            std::vector<GifPixelType> line;
            for (int x = 0; x < f.width; ++x) line.push_back(GifPixelType(indexAt(f, x, y)));
            EXPECT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(globalMap);
    GifFreeMapObject(localMap);
    return out;
}

constexpr uint32_t BACKGROUND = 0x00102030;

TEST(GifDecodeTest, FirstImageOnItsCanvas) {
    Frame inset{2, 1, 3, 2};
    Frame tall{0, 0, 5, 11, true};
    Frame local{0, 0, 4, 3, false, true};
    Frame clear{0, 0, 4, 3, false, false, 2};
    Frame second{0, 0, 4, 3, false, true, -1, 5};
    struct Case {
        int line;
        GifSource source;
    };
    const Case kCases[] = {
        // Row order and colour order from the global table.
        {__LINE__, {4, 3, {Frame{}}}},
        // An image inside a larger canvas: the rest of the canvas is the background.
        {__LINE__, {6, 4, {inset}}},
        // Interlaced rows, all four passes present.
        {__LINE__, {5, 11, {tall}}},
        {__LINE__, {4, 3, {local}}},
        // A transparent index shows the background.
        {__LINE__, {4, 3, {clear}}},
        // An animation: only its first frame, whatever follows.
        {__LINE__, {4, 3, {clear, second}}},
        // A canvas declared smaller than its image grows to hold it.
        {__LINE__, {2, 2, {inset}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const GifSource& s = c.source;
        const Frame& f = s.frames.front();
        const std::vector<uint8_t> file = encodeGif(s);
        Reports reports;
        const std::optional<DecodedPicture> picture = decodeGifPicture(file, {BACKGROUND}, reports.fn());
        ASSERT_TRUE(picture) << reports.last;
        EXPECT_EQ(reports.count, 0);
        const int width = std::max(s.width, f.left + f.width), height = std::max(s.height, f.top + f.height);
        ASSERT_EQ(picture->pixels.width, width);
        ASSERT_EQ(picture->pixels.height, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                const uint8_t* p =
                    picture->pixels.data.get() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
                const bool inside = x >= f.left && x < f.left + f.width && y >= f.top && y < f.top + f.height;
                const int index = inside ? indexAt(f, x - f.left, y - f.top) : -1;
                uint8_t expect[3] = {0x10, 0x20, 0x30}; // the background (COLORREF 0x00BBGGRR), blue first
                if (inside && index != f.transparent) {
                    const GifColorType c = f.localColours ? localColour(index) : globalColour(index);
                    expect[0] = c.Blue;
                    expect[1] = c.Green;
                    expect[2] = c.Red;
                }
                EXPECT_EQ(p[0], expect[0]);
                EXPECT_EQ(p[1], expect[1]);
                EXPECT_EQ(p[2], expect[2]);
                EXPECT_EQ(p[3], 255);
            }
    }
}

TEST(GifDecodeTest, DamagedAndOversizedFilesAreRefusedOnce) {
    const std::vector<uint8_t> good = encodeGif({40, 30, {Frame{0, 0, 40, 30}}});
    // The screen descriptor follows the six signature bytes.
    const auto withScreen = [&](int w, int h) {
        std::vector<uint8_t> b = good;
        b[6] = uint8_t(w);
        b[7] = uint8_t(w >> 8);
        b[8] = uint8_t(h);
        b[9] = uint8_t(h >> 8);
        return b;
    };
    // Signature, screen and global table, then straight to the trailer.
    std::vector<uint8_t> noImage(good.begin(), good.begin() + 13 + 3 * COLOURS);
    noImage.push_back(0x3B);
    struct Case {
        int line;
        std::vector<uint8_t> file;
        uint64_t budget;
    };
    const Case kCases[] = {
        {__LINE__, {}, GIF_DECODE_BUDGET},
        {__LINE__, {good.begin(), good.begin() + 6}, GIF_DECODE_BUDGET},
        // Cut inside the global table, in the image's data, and before its last data byte.
        {__LINE__, {good.begin(), good.begin() + 20}, GIF_DECODE_BUDGET},
        {__LINE__, {good.begin(), good.begin() + ptrdiff_t(good.size() / 2)}, GIF_DECODE_BUDGET},
        {__LINE__, {good.begin(), good.end() - 4}, GIF_DECODE_BUDGET},
        {__LINE__, noImage, GIF_DECODE_BUDGET},
        // A canvas of 65535 x 65535 from a file of a few hundred bytes.
        {__LINE__, withScreen(65535, 65535), GIF_DECODE_BUDGET},
        {__LINE__, withScreen(4000, 4000), 32 << 20},
        {__LINE__, std::vector<uint8_t>(64, 'G'), GIF_DECODE_BUDGET},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        expectRefusedOnce([&](DecodeErrorReport report) { return decodeGifPicture(c.file, {}, report, c.budget); });
    }
}

} // namespace
} // namespace folvane
