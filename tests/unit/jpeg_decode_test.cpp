// The JPEG decoder on small files made here with the library's compressor:
// pixel layout and row order against the library's own RGB output, grey
// widening, both forms of CMYK, and files that are damaged, cut short or
// claim a size too large, which must be reported once and leak nothing.
#include "content/pictures/jpeg_decode.h"
#include "content/pictures/jpeg_dc_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <unistd.h>

#include "tests/unit/heap_peak.h"
#include "tests/unit/reference_jpeg.h"
#include "tools/imagewrite/image_write.h"

namespace folvane {
namespace {

struct Encoding {
    int components = 3; // 1 grey, 3 RGB, 4 CMYK, any other count no colour model
    J_COLOR_SPACE stored = JCS_UNKNOWN; // JCS_UNKNOWN: the library's default for the input
    bool adobeMarker = true;            // only changed when stored is set
    bool progressive = false;
    int quality = 95;
};

// rows: top-down, components bytes a pixel.
std::vector<uint8_t> encodeJpeg(int width, int height, const std::vector<uint8_t>& rows, const Encoding& e) {
    imagewrite::JpegOptions options;
    options.quality = e.quality;
    options.progressive = e.progressive;
    options.stored = e.stored == JCS_CMYK   ? imagewrite::JpegStored::Cmyk
                     : e.stored == JCS_YCCK ? imagewrite::JpegStored::Ycck
                                            : imagewrite::JpegStored::Default;
    options.adobeMarker = e.adobeMarker;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(imagewrite::encodeJpeg({width, height, e.components, rows.data()}, options, bytes, error)) << error;
    return bytes;
}

// The library's own decode, top-down, in the given output space.
std::vector<uint8_t> referenceDecode(const std::vector<uint8_t>& bytes, J_COLOR_SPACE space) {
    return testing_jpeg::referenceDecodeJpeg(bytes, space).samples;
}

size_t openFileCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class JpegDecodeTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/folvane-jpeg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir_ + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }

    // Decodes and collects what was reported.
    std::optional<PixelBuffer> decode(const std::string& path) {
        messages.clear();
        return decodeJpegPixels(path.c_str(), [this](const char* m) { messages.push_back(m); });
    }

    std::vector<std::string> messages;

private:
    std::string dir_;
};

std::vector<uint8_t> gradient(int width, int height, int components) {
    std::vector<uint8_t> rows(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                rows[(size_t(y) * width + x) * components + c] = uint8_t((x * 19 + y * 37 + c * 71) & 0xFF);
    return rows;
}

const uint8_t* pixelAt(const PixelBuffer& p, int x, int yFromTop) {
    return p.data.get() + (size_t(p.height - 1 - yFromTop) * p.width + x) * 4;
}

TEST_F(JpegDecodeTest, ColourRowsAreBottomUpBgrWithoutPadding) {
    struct Case {
        int line;
        int width;
        int height;
        bool progressive;
    } const kCases[] = {
        {__LINE__, 13, 7, false}, // odd width: rows of 52 bytes, no padding
        {__LINE__, 1, 1, false},
        {__LINE__, 40, 17, true}, // progressive: the library buffers the whole picture
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.width << " x " << c.height);
        Encoding e;
        e.progressive = c.progressive;
        std::vector<uint8_t> bytes = encodeJpeg(c.width, c.height, gradient(c.width, c.height, 3), e);
        std::vector<uint8_t> rgb = referenceDecode(bytes, JCS_RGB);
        std::optional<PixelBuffer> p = decode(write("colour.jpg", bytes));
        ASSERT_TRUE(p);
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(p->width, c.width);
        ASSERT_EQ(p->height, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* got = pixelAt(*p, x, y);
                const uint8_t* want = &rgb[(size_t(y) * c.width + x) * 3];
                ASSERT_EQ(got[0], want[2]) << "blue at " << x << "," << y;
                ASSERT_EQ(got[1], want[1]) << "green at " << x << "," << y;
                ASSERT_EQ(got[2], want[0]) << "red at " << x << "," << y;
            }
    }
}

TEST_F(JpegDecodeTest, TopOfThePictureIsTheLastRowInMemory) {
    // Top half red, bottom half blue.
    const int w = 16, h = 16;
    std::vector<uint8_t> rows(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &rows[(size_t(y) * w + x) * 3];
            px[0] = y < h / 2 ? 255 : 0;
            px[2] = y < h / 2 ? 0 : 255;
        }
    std::optional<PixelBuffer> p = decode(write("halves.jpg", encodeJpeg(w, h, rows, Encoding{})));
    ASSERT_TRUE(p);
    const uint8_t* first = p->data.get();                            // bottom row
    const uint8_t* last = p->data.get() + size_t(h - 1) * w * 4;     // top row
    EXPECT_GT(first[0], 200); // blue
    EXPECT_LT(first[2], 60);
    EXPECT_LT(last[0], 60);
    EXPECT_GT(last[2], 200); // red
}

TEST_F(JpegDecodeTest, GreyPixelsAreWidenedToThreeEqualBytes) {
    const int w = 13, h = 5;
    Encoding e;
    e.components = 1;
    std::vector<uint8_t> bytes = encodeJpeg(w, h, gradient(w, h, 1), e);
    std::vector<uint8_t> grey = referenceDecode(bytes, JCS_GRAYSCALE);
    std::optional<PixelBuffer> p = decode(write("grey.jpg", bytes));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->width, w);
    ASSERT_EQ(p->height, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) { // the first pixel of each row included
            const uint8_t* got = pixelAt(*p, x, y);
            uint8_t want = grey[size_t(y) * w + x];
            ASSERT_EQ(got[0], want) << x << "," << y;
            ASSERT_EQ(got[1], want) << x << "," << y;
            ASSERT_EQ(got[2], want) << x << "," << y;
            ASSERT_EQ(got[3], 255) << x << "," << y;
        }
}

TEST_F(JpegDecodeTest, CmykAndYcckAreShownAsRgbInBothInkForms) {
    struct Ink {
        uint8_t c, m, y, k;
        uint8_t r, g, b;
    } const kStripes[] = {
        {255, 0, 0, 0, 0, 255, 255},     // cyan
        {0, 255, 255, 0, 255, 0, 0},     // magenta + yellow: red
        {0, 0, 0, 128, 127, 127, 127},   // half black
        {0, 0, 0, 0, 255, 255, 255},     // paper
        {0, 128, 0, 64, 191, 95, 191},   // a mix
    };
    struct Case {
        int line;
        J_COLOR_SPACE stored;
        bool adobe; // Adobe files hold the inks inverted
    } const kCases[] = {
        {__LINE__, JCS_CMYK, true},
        {__LINE__, JCS_YCCK, true},
        {__LINE__, JCS_CMYK, false},
    };
    const int stripe = 16, n = int(std::size(kStripes)), w = stripe * n, h = 16;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        std::vector<uint8_t> rows(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Ink& ink = kStripes[x / stripe];
                uint8_t* px = &rows[(size_t(y) * w + x) * 4];
                const uint8_t v[4] = {ink.c, ink.m, ink.y, ink.k};
                for (int i = 0; i < 4; ++i)
                    px[i] = c.adobe ? uint8_t(255 - v[i]) : v[i];
            }
        Encoding e;
        e.components = 4;
        e.stored = c.stored;
        e.adobeMarker = c.adobe;
        e.quality = 100;
        std::optional<PixelBuffer> p = decode(write("cmyk.jpg", encodeJpeg(w, h, rows, e)));
        ASSERT_TRUE(p);
        EXPECT_TRUE(messages.empty());
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "stripe " << i);
            const uint8_t* got = pixelAt(*p, i * stripe + stripe / 2, h / 2);
            EXPECT_NEAR(got[0], kStripes[i].b, 6);
            EXPECT_NEAR(got[1], kStripes[i].g, 6);
            EXPECT_NEAR(got[2], kStripes[i].r, 6);
        }
    }
}

// Offset of the first byte after the marker FF code, or npos.
size_t findMarker(const std::vector<uint8_t>& bytes, uint8_t code) {
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == code)
            return i + 2;
    return std::string::npos;
}

std::vector<uint8_t> smallColourJpeg() { return encodeJpeg(24, 16, gradient(24, 16, 3), Encoding{}); }

TEST_F(JpegDecodeTest, RejectedFilesAreReportedOnceAndLeakNothing) {
    struct Case {
        int line;
        const char* why;
        std::vector<uint8_t> (*make)();
        const char* message;
    } const kCases[] = {
        {__LINE__, "text named .jpg",
         [] {
             const char text[] = "not a picture";
             return std::vector<uint8_t>(text, text + sizeof text - 1);
         },
         "Not a JPEG file: starts with 0x6e 0x6f\n"},
        {__LINE__, "empty file", [] { return std::vector<uint8_t>(); }, "Empty input file\n"},
        {__LINE__, "12-bit samples claimed",
         [] {
             std::vector<uint8_t> b = smallColourJpeg();
             b[findMarker(b, 0xC0) + 2] = 12; // after the segment length
             return b;
         },
         "Unsupported JPEG data precision 12\n"},
        {__LINE__, "cut before the first scan",
         [] {
             std::vector<uint8_t> b = smallColourJpeg();
             b.resize(findMarker(b, 0xDA) - 2);
             return b;
         },
         "Invalid JPEG file structure: missing SOS marker\n"},
        {__LINE__, "a second frame header after the picture: fails once the pixels exist",
         [] {
             std::vector<uint8_t> b = smallColourJpeg();
             size_t sof = findMarker(b, 0xC0) - 2;
             size_t length = size_t(b[sof + 2]) << 8 | b[sof + 3];
             std::vector<uint8_t> segment(b.begin() + long(sof), b.begin() + long(sof + 2 + length));
             b.insert(b.end() - 2, segment.begin(), segment.end()); // before the final EOI
             return b;
         },
         "Invalid JPEG file structure: two SOF markers\n"},
        {__LINE__, "60000 x 60000 claimed",
         [] {
             std::vector<uint8_t> b = smallColourJpeg();
             size_t sof = findMarker(b, 0xC0);
             const uint8_t size[4] = {0xEA, 0x60, 0xEA, 0x60}; // height, width
             std::memcpy(&b[sof + 3], size, 4);
             return b;
         },
         "Image too large to be shown\n"},
        {__LINE__, "two components, no colour model",
         [] {
             Encoding e;
             e.components = 2;
             return encodeJpeg(8, 8, gradient(8, 8, 2), e);
         },
         "Unsupported color conversion request\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
        std::string path = write("bad.jpg", c.make());
        size_t filesBefore = openFileCount();
        std::optional<PixelBuffer> p = decode(path);
        EXPECT_FALSE(p);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
        EXPECT_EQ(openFileCount(), filesBefore); // the file was closed
    }
}

TEST_F(JpegDecodeTest, AFileCutInItsScanStillShowsWhatArrived) {
    const int w = 64, h = 64;
    std::vector<uint8_t> bytes = encodeJpeg(w, h, gradient(w, h, 3), Encoding{});
    std::optional<PixelBuffer> full = decode(write("full.jpg", bytes));
    ASSERT_TRUE(full);
    bytes.resize(findMarker(bytes, 0xDA) + (bytes.size() - findMarker(bytes, 0xDA)) / 2);
    // The library warns and fills the rest; that is no rejection.
    std::optional<PixelBuffer> cut = decode(write("cut.jpg", bytes));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(cut->height, h);
    const uint8_t* topFull = full->data.get() + size_t(h - 1) * w * 4;
    const uint8_t* topCut = cut->data.get() + size_t(h - 1) * w * 4;
    for (int x = 0; x < w; ++x)
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(topCut[x * 4 + i], topFull[x * 4 + i]) << x;
}

TEST_F(JpegDecodeTest, AFileThatCannotBeOpenedIsNotReported) {
    size_t filesBefore = openFileCount();
    EXPECT_FALSE(decode("/nonexistent/folder/cover.jpg"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(openFileCount(), filesBefore);
}

// A small file made to claim another frame: another size, the first
// component's sampling factors (0x22: colour at half resolution, 0x11:
// full), and optionally a first scan of one component only, which makes a
// sequential file one of several scans. What follows the headers no longer
// fits them; the library meets that with warnings and fill, so the file
// decodes at the size it claims with the memory that size takes.
struct Claim {
    uint16_t width;
    uint16_t height;
    uint8_t firstSampling;
    bool oneComponentScan;
};

std::vector<uint8_t> claiming(std::vector<uint8_t> b, const Claim& c) {
    size_t sof = findMarker(b, 0xC0);
    if (sof == std::string::npos)
        sof = findMarker(b, 0xC2);
    const uint8_t size[4] = {uint8_t(c.height >> 8), uint8_t(c.height), uint8_t(c.width >> 8), uint8_t(c.width)};
    std::memcpy(&b[sof + 3], size, 4);
    b[sof + 9] = c.firstSampling; // after length, precision, size, count and the first id
    if (c.oneComponentScan) {
        const size_t sos = findMarker(b, 0xDA);
        const size_t length = size_t(b[sos]) << 8 | b[sos + 1];
        const uint8_t count = b[sos + 2];
        // Length, one component and its tables, then the spectral selection.
        std::vector<uint8_t> one = {0, 8, 1, b[sos + 3], b[sos + 4]};
        one.insert(one.end(), b.begin() + long(sos + 3 + 2 * count), b.begin() + long(sos + length));
        b.erase(b.begin() + long(sos), b.begin() + long(sos + length));
        b.insert(b.begin() + long(sos), one.begin(), one.end());
    }
    return b;
}

std::vector<JpegSampling> samplingOf(const Claim& c) {
    return {{c.firstSampling >> 4, c.firstSampling & 15}, {1, 1}, {1, 1}};
}

TEST_F(JpegDecodeTest, TheWholeDecodeStaysWithinItsBudget) {
    using testing_heap::HeapPeak;
    struct Case {
        int line;
        const char* why;
        bool progressive;
        Claim claim;
        bool decodes;
    } const kCases[] = {
        {__LINE__, "a camera's picture", false, {6000, 4000, 0x22, false}, true},
        // The most a normal scan takes: every coefficient kept, colour at full resolution.
        {__LINE__, "a 12-megapixel picture, progressive", true, {4000, 3000, 0x11, false}, true},
        {__LINE__, "a sequential picture in scans of one component each", false, {4000, 3000, 0x22, true}, true},
        // At its own size such a picture needs the array and every coefficient:
        // 240 MB. Drawn smaller, it is decoded at a scale that fits.
        {__LINE__, "a camera's picture, progressive, at its own size", true, {6000, 4000, 0x11, false}, false},
        // A few hundred bytes that would take 512 MB of pixels and 384 MB of coefficients.
        {__LINE__, "the largest picture, progressive", true, {8192, 16384, 0x22, false}, false},
        {__LINE__, "the same with colour at full resolution", true, {8192, 16384, 0x11, false}, false},
        // Not progressive, yet the library keeps the whole picture all the same.
        {__LINE__, "the largest picture in scans of one component each", false, {8192, 16384, 0x22, true}, false},
        {__LINE__, "a quarter of the largest, progressive at full resolution", true, {8192, 8192, 0x11, false}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
        Encoding e;
        e.progressive = c.progressive;
        std::vector<uint8_t> bytes = claiming(encodeJpeg(16, 16, gradient(16, 16, 3), e), c.claim);
        EXPECT_LT(bytes.size(), 1024u);
        const std::vector<JpegSampling> sampling = samplingOf(c.claim);
        const uint64_t estimate =
            jpegDecodeBytes(c.claim.width, c.claim.height, sampling, c.progressive || c.claim.oneComponentScan);
        EXPECT_EQ(estimate <= JPEG_DECODE_BUDGET, c.decodes) << estimate;
        std::string path = write("claim.jpg", bytes);

        HeapPeak heap;
        std::optional<PixelBuffer> p = decode(path);
        if (c.decodes) {
            ASSERT_TRUE(p);
            EXPECT_EQ(p->width, c.claim.width);
            EXPECT_EQ(p->height, c.claim.height);
            EXPECT_TRUE(messages.empty());
            EXPECT_LE(heap.peak(), JPEG_DECODE_BUDGET);
            EXPECT_GE(heap.peak(), estimate); // the estimate is what the decode needs at least
        } else {
            EXPECT_FALSE(p);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].rfind("Image too large to be decoded: it needs at least ", 0), 0u) << messages[0];
            EXPECT_LT(heap.peak(), size_t{1} << 20); // refused before the library sized anything by the picture
        }
    }
}

TEST_F(JpegDecodeTest, TheLibraryRefusesWhatTheEstimateLeavesOut) {
    // The estimate leaves out the library's own tables and the finer row
    // buffers; with a budget of exactly the estimate, they go over it, and
    // the library, held to what the pixels leave, refuses (it would keep its
    // coefficients in parts, which it can only do with a backing store).
    // That is said as the budget's refusals are, not in the library's words.
    const int w = 256, h = 256;
    Encoding e;
    e.progressive = true;
    std::string path = write("progressive.jpg", encodeJpeg(w, h, gradient(w, h, 3), e));
    const JpegSampling sampling[] = {{2, 2}, {1, 1}, {1, 1}};
    const uint64_t estimate = jpegDecodeBytes(w, h, sampling, true);
    struct Case {
        int line;
        uint64_t budget;
        const char* message; // nullptr: decodes
    } const kCases[] = {
        {__LINE__, estimate - 1, "Image too large to be decoded: it needs at least 1 MB, the limit is 0 MB\n"},
        {__LINE__, estimate, "Image too large to be decoded: it needs more than the limit of 0 MB\n"},
        {__LINE__, estimate + (1 << 20), nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": budget " << c.budget);
        messages.clear();
        std::optional<PixelBuffer> p =
            decodeJpegPixels(path.c_str(), [this](const char* m) { messages.push_back(m); }, c.budget);
        if (!c.message) {
            EXPECT_TRUE(p);
            EXPECT_TRUE(messages.empty());
            continue;
        }
        EXPECT_FALSE(p);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
    }
}

TEST(JpegDecodeBytes, RefusesFramesNoDecoderTakes) {
    const JpegSampling colour[] = {{2, 2}, {1, 1}, {1, 1}};
    const JpegSampling zero[] = {{0, 1}};
    const JpegSampling five[] = {{1, 5}};
    struct Case {
        int line;
        uint32_t width;
        uint32_t height;
        std::span<const JpegSampling> sampling;
    } const kCases[] = {
        {__LINE__, 0, 10, colour},
        {__LINE__, 10, 0, colour},
        {__LINE__, 65536, 1, colour}, // beyond a frame header's 16 bits
        {__LINE__, 1, 65536, colour},
        {__LINE__, 10, 10, {}},
        {__LINE__, 10, 10, zero},
        {__LINE__, 10, 10, five},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(jpegDecodeBytes(c.width, c.height, c.sampling, true), UINT64_MAX);
        EXPECT_EQ(jpegDecodeBytes(c.width, c.height, c.sampling, false), UINT64_MAX);
    }
    // The largest frame a header can state stays far from overflowing.
    const JpegSampling full[] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    EXPECT_GT(jpegDecodeBytes(65535, 65535, full, true), uint64_t{65535} * 65535 * 12);
}

TEST(PixelArrayBytes, RefusesEmptyOverflowingAndOversizedArrays) {
    struct Case {
        int line;
        int64_t width;
        int64_t height;
        size_t bytes;
    } const kCases[] = {
        {__LINE__, 1, 1, 4},
        {__LINE__, 6000, 4000, 96000000},
        {__LINE__, 8192, 16384, size_t{512} << 20}, // exactly the limit
        {__LINE__, 8192, 16385, 0},
        {__LINE__, 0, 10, 0},
        {__LINE__, 10, -1, 0},
        {__LINE__, 65535, 65535, 0},        // over 32 bits
        {__LINE__, 32768, 32768, 0},        // exactly 2^32: would wrap to 0
        {__LINE__, int64_t{1} << 40, 1, 0}, // a side beyond any product check
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.width << " x " << c.height);
        EXPECT_EQ(pixelArrayBytes(c.width, c.height), c.bytes);
    }
}

TEST(JpegScale, SmallestScaleThatStillCoversTheSizeShown) {
    struct Case {
        int line;
        int32_t width, height; // the picture's own size
        CoverSize cover;       // what the fitted copy needs
        JpegScale scale;
    } const kCases[] = {
        {__LINE__, 6000, 4000, {243, 162}, {1, 8}},   // the default viewer: 750 x 500 is plenty
        {__LINE__, 6000, 4000, {1280, 853}, {1, 4}},  // full screen: 750 is short, 1500 x 1000 covers
        {__LINE__, 6000, 4000, {1620, 1080}, {3, 8}}, // full screen at 1920 x 1080: 2250 x 1500, not 3000 x 2000
        {__LINE__, 6000, 4000, {2251, 1080}, {1, 2}}, // one pixel past 3/8
        {__LINE__, 6000, 4000, {3000, 2000}, {1, 2}}, // exactly half still covers
        {__LINE__, 6000, 4000, {3001, 2000}, {5, 8}}, // one pixel more: 3750 x 2500, not the whole picture
        {__LINE__, 6000, 4000, {3750, 2500}, {5, 8}},
        {__LINE__, 6000, 4000, {3751, 2500}, {1, 1}}, // 3/4 and 7/8 are never used
        {__LINE__, 6000, 4000, {750, 501}, {1, 4}},   // the height decides as well
        {__LINE__, 3000, 3000, {1080, 1080}, {3, 8}}, // a cover at full screen 1920 x 1080: 1125, not 1500
        {__LINE__, 3000, 3000, {1024, 1024}, {3, 8}}, // and at 1280 x 1024
        {__LINE__, 3000, 3000, {1125, 1125}, {3, 8}},
        {__LINE__, 3000, 3000, {1126, 1125}, {1, 2}},
        {__LINE__, 17, 17, {3, 3}, {1, 8}},           // 17 / 8 rounds up to 3, as the library does
        {__LINE__, 17, 17, {7, 7}, {3, 8}},           // 51 / 8 rounds up to 7
        {__LINE__, 17, 17, {8, 8}, {1, 2}},
        {__LINE__, 17, 17, {11, 11}, {5, 8}},         // 85 / 8 rounds up to 11
        {__LINE__, 16, 16, {3, 3}, {1, 4}},           // 16 / 8 is only 2
        {__LINE__, 100, 10, {50, 10}, {1, 1}},        // one side already at its own size
        {__LINE__, 800, 600, {0, 0}, {1, 8}},         // nothing to cover (an empty area)
        {__LINE__, 300, 200, {600, 400}, {1, 1}},     // enlarged: the full size, never more
        {__LINE__, 65535, 65535, {8192, 8192}, {1, 8}}, // 8191.9 rounds up to 8192
        {__LINE__, 65535, 65535, {8193, 8192}, {1, 4}},
        {__LINE__, 65535, 65535, {40960, 1}, {5, 8}},   // 327675 / 8 rounds up to 40960
        {__LINE__, 65535, 65535, {40961, 1}, {1, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        const JpegScale got = jpegScale(c.width, c.height, c.cover);
        EXPECT_EQ(got.num, c.scale.num);
        EXPECT_EQ(got.denom, c.scale.denom);
    }
}

// Over many sizes and covers: the result is never short of the cover
// (unless it is the whole picture), and never has more pixels than the
// smallest power of two that covers, which the library has fast code for.
TEST(JpegScale, NeverShortOfTheCoverAndNeverMorePixelsThanAPowerOfTwo) {
    for (int32_t side : {1, 7, 8, 9, 17, 63, 600, 1001, 3000, 6000}) {
        for (int32_t other : {1, 5, 600, 4000}) {
            for (int32_t cw = 0; cw <= side + 1; cw += std::max(1, side / 97)) {
                const CoverSize cover{cw, std::min(other, cw)};
                const JpegScale s = jpegScale(side, other, cover);
                const int64_t w = jpegScaledSide(side, s), h = jpegScaledSide(other, s);
                SCOPED_TRACE(testing::Message() << side << " x " << other << " for " << cover.width << " x "
                                                << cover.height << ": " << s.num << "/" << s.denom);
                if (!(s == JpegScale{1, 1})) {
                    EXPECT_GE(w, cover.width);
                    EXPECT_GE(h, cover.height);
                }
                int denom = 8;
                while (denom > 1 &&
                       ((side + denom - 1) / denom < cover.width || (other + denom - 1) / denom < cover.height))
                    denom /= 2;
                EXPECT_LE(w * h, int64_t{(side + denom - 1) / denom} * ((other + denom - 1) / denom));
            }
        }
    }
}

// The library's own decode at a scale, as RGB, top-down.
std::vector<uint8_t> referenceScaled(const std::vector<uint8_t>& bytes, JpegScale scale, int& width, int& height) {
    testing_jpeg::Decoded d =
        testing_jpeg::referenceDecodeJpeg(bytes, JCS_RGB, unsigned(scale.num), unsigned(scale.denom));
    width = d.width;
    height = d.height;
    return std::move(d.samples);
}

TEST_F(JpegDecodeTest, ScaledDecodeGivesTheLibrarysScaledPixelsAndTheFullSize) {
    struct Case {
        int line;
        int width, height;
        CoverSize cover;
        JpegScale scale;
        bool progressive;
    } const kCases[] = {
        {__LINE__, 64, 48, {10, 10}, {1, 4}, false}, // 16 x 12
        {__LINE__, 61, 45, {1, 1}, {1, 8}, false},   // odd sides round up: 8 x 6
        {__LINE__, 61, 45, {23, 1}, {3, 8}, false},  // 22.875 rounds up to 23: 23 x 17
        {__LINE__, 61, 45, {31, 1}, {1, 2}, false},  // 30.5 rounds up to 31, which covers
        {__LINE__, 61, 45, {32, 1}, {5, 8}, false},  // one more: 39 x 29
        {__LINE__, 61, 45, {40, 1}, {1, 1}, false},  // past 5/8: the full size
        // Progressive at 1/2 and 3/8: the reader of progressive files makes
        // it (held to the library's pixels within a tolerance by its own
        // tests), the library's decode gives the size; at 5/8 the library's
        // own path.
        {__LINE__, 40, 24, {20, 12}, {1, 2}, true},
        {__LINE__, 40, 24, {15, 9}, {3, 8}, true},
        {__LINE__, 40, 24, {25, 15}, {5, 8}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        Encoding e;
        e.progressive = c.progressive;
        std::vector<uint8_t> bytes = encodeJpeg(c.width, c.height, gradient(c.width, c.height, 3), e);
        int rw = 0, rh = 0;
        std::vector<uint8_t> rgb = referenceScaled(bytes, c.scale, rw, rh);
        const int blockSize = c.scale.num * 8 / c.scale.denom;
        if (c.progressive && blockSize <= 4) {
            JpegDcRequest request{JpegStoredColour::YCbCr, false, uint32_t(c.width), uint32_t(c.height), blockSize};
            std::optional<PixelBuffer> ours = decodeJpegDcScale(JpegBytes{nullptr, bytes}, request);
            ASSERT_TRUE(ours);
            ASSERT_EQ(ours->width, rw);
            for (int y = 0; y < rh; ++y)
                for (int x = 0; x < rw; ++x) {
                    const uint8_t* p = pixelAt(*ours, x, y);
                    uint8_t* want = &rgb[(size_t(y) * rw + x) * 3];
                    want[0] = p[2], want[1] = p[1], want[2] = p[0];
                }
        }
        std::vector<std::pair<int32_t, int32_t>> asked;
        messages.clear();
        std::optional<ScaledPixels> p = decodeJpegScaled(
            write("scaled.jpg", bytes).c_str(), [this](const char* m) { messages.push_back(m); },
            [&](int32_t w, int32_t h) {
                asked.push_back({w, h});
                return c.cover;
            });
        ASSERT_TRUE(p);
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(asked.size(), 1u); // asked once, with the picture's own size
        EXPECT_EQ(asked[0], std::make_pair(int32_t(c.width), int32_t(c.height)));
        EXPECT_EQ(p->fullWidth, c.width);
        EXPECT_EQ(p->fullHeight, c.height);
        ASSERT_EQ(p->pixels.width, rw);
        ASSERT_EQ(p->pixels.height, rh);
        EXPECT_EQ(rw, jpegScaledSide(c.width, c.scale));
        EXPECT_EQ(rh, jpegScaledSide(c.height, c.scale));
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x) {
                const uint8_t* got = pixelAt(p->pixels, x, y);
                const uint8_t* want = &rgb[(size_t(y) * rw + x) * 3];
                ASSERT_EQ(got[0], want[2]) << "blue at " << x << "," << y;
                ASSERT_EQ(got[1], want[1]) << "green at " << x << "," << y;
                ASSERT_EQ(got[2], want[0]) << "red at " << x << "," << y;
            }
    }
}

// A picture inside a song is decoded from memory: the same pixels and the
// same scales as from a file, and the same one report for a damaged one.
TEST_F(JpegDecodeTest, FromMemoryAsFromAFile) {
    std::vector<uint8_t> bytes = encodeJpeg(64, 48, gradient(64, 48, 3), Encoding{});
    std::string path = write("cover.jpg", bytes);
    CoverFor quarter = [](int32_t, int32_t) { return CoverSize{16, 12}; };
    struct Case {
        int line;
        const CoverFor* cover;
        int32_t wantW, wantH;
    } kCases[] = {
        {__LINE__, nullptr, 64, 48},
        {__LINE__, &quarter, 16, 12},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        CoverFor cover = c.cover ? *c.cover : CoverFor{};
        std::optional<ScaledPixels> fromFile = decodeJpegScaled(path.c_str(), {}, cover);
        std::optional<ScaledPixels> fromMemory = decodeJpegScaled(std::span<const uint8_t>(bytes), {}, cover);
        ASSERT_TRUE(fromFile && fromMemory);
        EXPECT_EQ(fromMemory->pixels.width, c.wantW);
        EXPECT_EQ(fromMemory->pixels.height, c.wantH);
        EXPECT_EQ(fromMemory->fullWidth, 64);
        EXPECT_EQ(fromMemory->fullHeight, 48);
        size_t n = size_t(c.wantW) * c.wantH * 4;
        EXPECT_EQ(std::memcmp(fromFile->pixels.data.get(), fromMemory->pixels.data.get(), n), 0);
    }
    for (size_t cut : {size_t{0}, size_t{2}, size_t{20}}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + cut);
        std::vector<std::string> reports;
        auto report = [&](const char* m) { reports.push_back(m); };
        EXPECT_FALSE(decodeJpegScaled(std::span<const uint8_t>(damaged), report, {}));
        EXPECT_EQ(reports.size(), 1u);
    }
}

} // namespace
} // namespace folvane

namespace folvane {
namespace {

// A file of a few bytes a scan that makes the reader go over the picture
// once more at each of them: refused with the decoder's message, by the
// library (at the picture's own size and at 1/2) and by the DC reader (at
// 1/8) alike, and from a file as from memory. Each row says what stops it.
TEST_F(JpegDecodeTest, AScanStormIsRefusedWithTheDecodersMessage) {
    const std::string tooManyScans = "Progressive JPEG image has more than 500 scans\n";
    const std::string tooMuchWork =
        "JPEG image needs too much work to decode: its scans go over the picture too often\n";
    struct Case {
        int line;
        int width, height, scans;
        CoverSize cover; // {-1, -1}: the picture's own size (no cover asked)
        const std::string* message;
    } const kCases[] = {
        // One block: the work stays small; the count of scans refuses it.
        {__LINE__, 8, 8, 600, {-1, -1}, &tooManyScans},
        {__LINE__, 8, 8, 600, {1, 1}, &tooManyScans},
        // 4096 blocks: the 33rd scan over them is more than any encoder's
        // file asks for, long before the 500th.
        {__LINE__, 512, 512, 2000, {-1, -1}, &tooMuchWork},
        {__LINE__, 512, 512, 2000, {256, 256}, &tooMuchWork},
        // At 1/8 the DC reader passes over the AC scans' data, and counts them.
        {__LINE__, 512, 512, 2000, {64, 64}, &tooManyScans},
        // A storm short of both limits is a picture like any other.
        {__LINE__, 512, 512, 20, {-1, -1}, nullptr},
        {__LINE__, 512, 512, 499, {64, 64}, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        const std::vector<uint8_t> bytes = imagewrite::encodeScanStormJpeg(c.width, c.height, c.scans);
        ASSERT_FALSE(bytes.empty());
        const std::string path = write("storm.jpg", bytes);
        CoverFor cover = [&c](int32_t, int32_t) { return c.cover; };
        if (c.cover.width < 0) cover = nullptr;
        for (bool fromMemory : {false, true}) {
            SCOPED_TRACE(fromMemory ? "from memory" : "from the file");
            messages.clear();
            const auto report = [this](const char* m) { messages.push_back(m); };
            std::optional<ScaledPixels> p = fromMemory ? decodeJpegScaled(std::span<const uint8_t>(bytes), report, cover)
                                                       : decodeJpegScaled(path.c_str(), report, cover);
            if (!c.message) {
                ASSERT_TRUE(p);
                EXPECT_TRUE(messages.empty());
                EXPECT_EQ(p->fullWidth, c.width);
                // Flat mid-grey, whichever reader made it.
                EXPECT_EQ(p->pixels.data.get()[0], 128);
                continue;
            }
            EXPECT_FALSE(p);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], *c.message);
        }
    }
}

} // namespace
} // namespace folvane

namespace folvane {
namespace {

// The read system calls this process has made so far (Linux's count).
long readCalls() {
    std::FILE* io = std::fopen("/proc/self/io", "r");
    if (!io) return -1;
    char line[128];
    long calls = -1;
    while (std::fgets(line, sizeof line, io))
        if (std::sscanf(line, "syscr: %ld", &calls) == 1) break;
    std::fclose(io);
    return calls;
}

// A marker that claims a length past the end of a file of four bytes: the
// library passes over it through fake ends of image, and the file's end is
// read once, not once for each of them.
TEST_F(JpegDecodeTest, TheEndOfTheFileIsReadOnce) {
    const std::string path = write("short.jpg", {0xFF, 0xD8, 0xFF, 0xEE});
    const long before = readCalls();
    if (before < 0) GTEST_SKIP() << "no count of read calls here";
    EXPECT_FALSE(decode(path));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_LT(readCalls() - before, 50);
}

} // namespace
} // namespace folvane
