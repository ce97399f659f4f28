// The WebP decoder on files that the tests write with libwebp's encoder:
// lossless pictures exactly, lossy ones near their flat colours, alpha
// composed over the background, a decode reduced to a covering size, the
// estimate of what a decode holds against what it really holds; and
// animations, cut or damaged files and hostile sizes, which are refused.
#include "content/pictures/webp_decode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "tests/unit/heap_peak.h"
#include "tests/unit/picture_test_support.h"

// The library's allocations, which the DLL's build of it makes through the
// decoder's counted allocator (Debian's library keeps the C library's).
extern "C" void* folvane_webp_malloc(size_t size);
extern "C" void folvane_webp_free(void* p);

namespace {

// What the library allocates in the next decode before it decodes, as its
// DLL build would ask the counted allocator: blocks in order, each either
// held to the end of the decode or freed before the next one is asked for.
struct LibraryBlock {
    size_t bytes;
    bool freedBeforeNext;
};
std::vector<LibraryBlock> scriptedBlocks;

} // namespace

// The decoder's call of the library comes here, natively: the scripted
// blocks are asked for as the library would, and a refusal ends the decode
// with the library's own status for it; the library decodes after.
extern "C" VP8StatusCode WebPDecode(const uint8_t* data, size_t dataSize, WebPDecoderConfig* config) {
    using Decode = VP8StatusCode (*)(const uint8_t*, size_t, WebPDecoderConfig*);
    static const auto library = reinterpret_cast<Decode>(dlsym(RTLD_NEXT, "WebPDecode"));
    std::vector<void*> held;
    bool refused = false;
    for (const LibraryBlock& b : scriptedBlocks) {
        void* p = folvane_webp_malloc(b.bytes);
        if (!p) {
            refused = true;
            break;
        }
        if (b.freedBeforeNext)
            folvane_webp_free(p);
        else
            held.push_back(p);
    }
    for (void* p : held) folvane_webp_free(p);
    if (refused) return VP8_STATUS_OUT_OF_MEMORY;
    return library(data, dataSize, config);
}

namespace folvane {
namespace {

constexpr uint32_t BACKGROUND = 0x00C08040; // blue 0xC0, green 0x80, red 0x40

// Four flat quadrants, each with its own colour and alpha, top-down BGRA.
struct Quadrant {
    uint8_t b, g, r, a;
};
constexpr Quadrant kQuadrants[4] = {
    {200, 30, 10, 255}, // top left
    {20, 220, 40, 255}, // top right
    {60, 90, 230, 128}, // bottom left
    {250, 250, 5, 0},   // bottom right
};

const Quadrant& quadrantAt(int x, int y, int width, int height) {
    return kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

std::vector<uint8_t> bgraPicture(int width, int height, bool alpha) {
    std::vector<uint8_t> px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Quadrant& q = quadrantAt(x, y, width, height);
            // A little texture, so that the lossless coder has prefix codes to build.
            px.insert(px.end(), {uint8_t(q.b ^ (x & 3)), q.g, q.r, alpha ? q.a : uint8_t(255)});
        }
    return px;
}

std::vector<uint8_t> encodeWebp(int width, int height, bool lossless, bool alpha) {
    const std::vector<uint8_t> px = bgraPicture(width, height, alpha);
    uint8_t* out = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessBGRA(px.data(), width, height, width * 4, &out)
                                 : WebPEncodeBGRA(px.data(), width, height, width * 4, 90, &out);
    EXPECT_GT(size, 0u);
    std::vector<uint8_t> file(out, out + size);
    WebPFree(out);
    return file;
}

double composed(uint8_t colour, uint8_t alpha, uint8_t under) {
    return colour * (alpha / 255.0) + under * (1 - alpha / 255.0);
}

TEST(WebpDecodeTest, LossyAndLosslessWithAndWithoutAlpha) {
    struct Case {
        int line;
        bool lossless;
        bool alpha;
        int coverWidth, coverHeight;
        double tolerance; // of each colour byte
    };
    const Case kCases[] = {
        // Lossless: the texture survives, so a pixel is off by at most the blend's rounding.
        {__LINE__, true, false, 0, 0, 0.51},
        {__LINE__, true, true, 0, 0, 0.51},
        // Lossy: near each flat colour, the texture and chroma sampling aside.
        {__LINE__, false, false, 0, 0, 16},
        // Lossy with an alpha plane, which is itself stored without loss.
        {__LINE__, false, true, 0, 0, 16},
        // Reduced while decoding, lossless and lossy.
        {__LINE__, true, true, 16, 16, 24},
        {__LINE__, false, false, 20, 9, 24},
        // The cover asked for once the size is known (-1: a third of each side).
        {__LINE__, false, true, -1, -1, 24},
    };
    const int width = 64, height = 48;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> file = encodeWebp(width, height, c.lossless, c.alpha);
        Reports reports;
        DecodeRequest request{BACKGROUND, c.coverWidth, c.coverHeight};
        PictureSize asked{0, 0};
        if (c.coverWidth < 0)
            request.coverFor = [&](int32_t w, int32_t h) {
                asked = {w, h};
                return PictureSize{w / 3, h / 3};
            };
        const std::optional<DecodedPicture> picture = decodeWebpPicture(file, request, reports.fn());
        ASSERT_TRUE(picture) << reports.last;
        EXPECT_EQ(reports.count, 0);
        EXPECT_EQ(picture->fullWidth, width);
        EXPECT_EQ(picture->fullHeight, height);
        if (c.coverWidth < 0) {
            EXPECT_EQ(asked.width, width);
            EXPECT_EQ(asked.height, height);
        }
        const PictureSize out = c.coverWidth < 0 ? coveringSize(width, height, width / 3, height / 3)
                                                 : coveringSize(width, height, c.coverWidth, c.coverHeight);
        ASSERT_EQ(picture->pixels.width, out.width);
        ASSERT_EQ(picture->pixels.height, out.height);
        const uint8_t under[3] = {0xC0, 0x80, 0x40};
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // Lossy coding and scaling blur the borders; only the inner part
                // of each quadrant has one colour to compare with.
                const int fx = x * width / out.width, fy = y * height / out.height;
                const bool nearBorder = std::abs(fx - width / 2) < 6 || std::abs(fy - height / 2) < 6 ||
                                        fx < 2 || fy < 2 || fx >= width - 2 || fy >= height - 2;
                if (!c.lossless || out.width != width) {
                    if (nearBorder) continue;
                }
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                const Quadrant& q = quadrantAt(fx, fy, width, height);
                const uint8_t a = c.alpha ? q.a : 255;
                const uint8_t b = c.lossless && out.width == width ? uint8_t(q.b ^ (x & 3)) : q.b;
                const uint8_t* p = picture->pixels.data.get() + (size_t(out.height - 1 - y) * size_t(out.width) + size_t(x)) * 4;
                EXPECT_NEAR(p[0], composed(b, a, under[0]), c.tolerance);
                EXPECT_NEAR(p[1], composed(q.g, a, under[1]), c.tolerance);
                EXPECT_NEAR(p[2], composed(q.r, a, under[2]), c.tolerance);
                EXPECT_EQ(p[3], 255);
            }
    }
}

// The estimate covers what a decode holds, for a lossless picture with the
// transforms' images (a quarter of its bytes at the most) on top.
TEST(WebpDecodeTest, EstimateCoversWhatADecodeHolds) {
    struct Case {
        int line;
        bool lossless;
        bool alpha;
        int coverWidth, coverHeight;
    };
    const Case kCases[] = {
        {__LINE__, true, true, 0, 0},
        {__LINE__, false, false, 0, 0},
        // Lossy with alpha: the alpha plane and its own lossless decode.
        {__LINE__, false, true, 0, 0},
        // Scaling: the scaler's rows, and for lossless the whole picture still.
        {__LINE__, true, false, 100, 60},
        {__LINE__, false, true, 100, 60},
    };
    const int width = 600, height = 400;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> file = encodeWebp(width, height, c.lossless, c.alpha);
        const PictureSize out = coveringSize(width, height, c.coverWidth, c.coverHeight);
        const uint64_t estimate = webpDecodeBytes(width, height, c.lossless, c.alpha, uint32_t(out.width),
                                                  uint32_t(out.height));
        Reports reports;
        testing_heap::HeapPeak heap;
        const std::optional<DecodedPicture> picture =
            decodeWebpPicture(file, {0, c.coverWidth, c.coverHeight}, reports.fn());
        ASSERT_TRUE(picture) << reports.last;
        const uint64_t transforms = c.lossless ? uint64_t(width) * height : 0;
        EXPECT_LE(heap.peak(), estimate + transforms);
    }
}

std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le24(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16)}; }

// A VP8X header alone: flags, then the canvas size less one in 24 bits each.
std::vector<uint8_t> vp8xFile(uint8_t flags, uint32_t width, uint32_t height, const std::string& more = "") {
    const std::string vp8x = "VP8X" + le32(10) + std::string(1, char(flags)) + std::string(3, '\0') +
                             le24(width - 1) + le24(height - 1);
    const std::string body = "WEBP" + vp8x + more;
    const std::string riff = "RIFF" + le32(uint32_t(body.size())) + body;
    return {riff.begin(), riff.end()};
}

TEST(WebpDecodeTest, RefusedOnceWithoutACrash) {
    const std::vector<uint8_t> lossy = encodeWebp(64, 48, false, true);
    const std::vector<uint8_t> lossless = encodeWebp(64, 48, true, true);
    std::vector<uint8_t> scrambled = lossless;
    for (size_t i = 40; i < scrambled.size(); ++i) scrambled[i] = uint8_t(scrambled[i] * 31 + 7);
    constexpr uint8_t ANIMATION = 0x02;
    const std::string anim = "ANIM" + le32(6) + std::string(6, '\0');
    struct Case {
        int line;
        std::vector<uint8_t> file;
        uint64_t budget;
    };
    const Case kCases[] = {
        {__LINE__, {}, WEBP_DECODE_BUDGET},
        {__LINE__, std::vector<uint8_t>(lossy.begin(), lossy.begin() + 12), WEBP_DECODE_BUDGET},
        // Cut in the frame header, half-way, and one byte short.
        {__LINE__, std::vector<uint8_t>(lossy.begin(), lossy.begin() + 30), WEBP_DECODE_BUDGET},
        {__LINE__, std::vector<uint8_t>(lossy.begin(), lossy.begin() + ptrdiff_t(lossy.size() / 2)), WEBP_DECODE_BUDGET},
        {__LINE__, std::vector<uint8_t>(lossless.begin(), lossless.end() - 1), WEBP_DECODE_BUDGET},
        // The prefix codes and pixels of a lossless file made nonsense.
        {__LINE__, scrambled, WEBP_DECODE_BUDGET},
        // An animation, whose frames this decoder does not read.
        {__LINE__, vp8xFile(ANIMATION, 64, 48, anim), WEBP_DECODE_BUDGET},
        // A header that claims the largest canvas and holds no picture.
        {__LINE__, vp8xFile(0, 1 << 24, 1 << 24), WEBP_DECODE_BUDGET},
        // A real picture over a budget too small for it.
        {__LINE__, lossless, 64 * 48 * 4},
        {__LINE__, std::vector<uint8_t>(100, 'R'), WEBP_DECODE_BUDGET},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        expectRefusedOnce([&](DecodeErrorReport report) { return decodeWebpPicture(c.file, {}, report, c.budget); });
    }
}

// The library's allocations are held to what the budget leaves besides the
// array, counting what it already holds: two blocks that each fit, held at
// once, do not.
TEST(WebpDecodeTest, TheLibrarysAllocationsTogetherStayWithinTheBudget) {
    const int width = 16, height = 16;
    const std::vector<uint8_t> file = encodeWebp(width, height, true, false);
    constexpr uint64_t BUDGET = uint64_t{4} << 20; // above the estimate of so small a picture
    // What the library may hold: the budget less the array of 16 x 16.
    const size_t share = size_t(BUDGET) - size_t(width) * height * 4;
    const size_t most = share * 6 / 10;
    struct Case {
        int line;
        std::vector<LibraryBlock> blocks;
        bool decodes;
    } const kCases[] = {
        {__LINE__, {{most, false}}, true},
        {__LINE__, {{most, false}, {most, false}}, false}, // together over the share
        {__LINE__, {{most, true}, {most, false}}, true},   // the first given back before the second
        {__LINE__, {{most / 2, false}, {most / 2, false}, {most / 2, false}}, true},
        {__LINE__, {{most / 2, false}, {most / 2, false}, {most / 2, false}, {most / 2, false}}, false},
        {__LINE__, {{share + 1, false}}, false},
        {__LINE__, {{share, false}}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        scriptedBlocks = c.blocks;
        Reports reports;
        const std::optional<DecodedPicture> picture =
            decodeWebpPicture(file, DecodeRequest{BACKGROUND, 0, 0}, reports.fn(), BUDGET);
        scriptedBlocks.clear();
        if (c.decodes) {
            ASSERT_TRUE(picture) << reports.last;
            EXPECT_EQ(reports.count, 0);
            EXPECT_EQ(picture->pixels.width, width);
        } else {
            EXPECT_FALSE(picture);
            EXPECT_EQ(reports.count, 1);
            EXPECT_EQ(reports.last, "Image too large to be decoded: it needs more than the limit of 4 MB\n");
        }
    }
}

} // namespace
} // namespace folvane
