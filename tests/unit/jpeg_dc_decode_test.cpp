// The DC reader of progressive JPEG files at 1/8 against the library's own
// 1/8 decode of the same files, over the ways a progressive file is cut into
// scans (successive approximation or none, the DC of the components in one
// scan or in one each, restart markers), colour at full and at half
// resolution, grey and both forms of CMYK; the files it leaves to the
// library; and that the viewer's decode at 1/8 takes it.
#include "content/pictures/jpeg_dc_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <unistd.h>

#include "content/pictures/jpeg_decode.h"
#include "tests/unit/heap_peak.h"
#include "tests/unit/reference_jpeg.h"
#include "tools/imagewrite/image_write.h"

namespace folvane {
namespace {

// As a photograph is: colour shaded smoothly, different in each component,
// and fine detail in the brightness only. Colour stored at half resolution
// comes out at 1/8 as one value a 16 x 16 area here, where the library also
// uses its colour blocks' lowest frequencies: a photograph's colour barely
// changes within such an area.
std::vector<uint8_t> shaded(int width, int height, int components) {
    std::vector<uint8_t> rows(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                const double v = 128 + 80 * std::sin(x / (37.0 + 9 * c) + c) * std::cos(y / (41.0 - 7 * c)) +
                                 20 * std::sin((x + 2 * y) / 5.0);
                rows[(size_t(y) * width + x) * components + c] = uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
            }
    return rows;
}

struct Kind {
    int components = 3;
    imagewrite::JpegStored stored = imagewrite::JpegStored::Default;
    bool adobe = true;
    bool successive = true;
    bool interleavedDc = true;
    bool fullColour = false;
    unsigned restarts = 0;
};

std::vector<uint8_t> progressiveFile(int width, int height, const Kind& k) {
    imagewrite::JpegOptions options;
    options.quality = 85;
    options.progressive = true;
    options.stored = k.stored;
    options.adobeMarker = k.adobe;
    options.successiveApproximation = k.successive;
    options.interleavedDc = k.interleavedDc;
    options.fullColour = k.fullColour;
    options.restartInterval = k.restarts;
    const std::vector<uint8_t> rows = shaded(width, height, k.components);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(imagewrite::encodeJpeg({width, height, k.components, rows.data()}, options, bytes, error)) << error;
    return bytes;
}

struct Header {
    JpegDcRequest request;
    bool progressive;
};

Header headerOf(const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    Header h{};
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: h.request.colour = JpegStoredColour::Grey; break;
    case JCS_RGB: h.request.colour = JpegStoredColour::Rgb; break;
    case JCS_CMYK: h.request.colour = JpegStoredColour::Cmyk; break;
    case JCS_YCCK: h.request.colour = JpegStoredColour::Ycck; break;
    default: h.request.colour = JpegStoredColour::YCbCr; break;
    }
    h.request.invertedInks = cinfo.saw_Adobe_marker;
    h.request.width = cinfo.image_width;
    h.request.height = cinfo.image_height;
    h.progressive = cinfo.progressive_mode;
    jpeg_destroy_decompress(&cinfo);
    return h;
}

// The library's own decode at blockSize / 8, top-down, as blue, green, red:
// colour and grey through its RGB output, inks through its CMYK output and
// the plain rule of ink over white paper.
std::vector<uint8_t> libraryScaled(const std::vector<uint8_t>& bytes, int blockSize, int& width, int& height) {
    const JpegDcRequest header = headerOf(bytes).request;
    const bool inks = header.colour == JpegStoredColour::Cmyk || header.colour == JpegStoredColour::Ycck;
    const testing_jpeg::Decoded d =
        testing_jpeg::referenceDecodeJpeg(bytes, inks ? JCS_CMYK : JCS_RGB, unsigned(blockSize), 8);
    width = d.width;
    height = d.height;
    const int n = d.components;
    std::vector<uint8_t> bgr(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint8_t* p = &d.samples[i * n];
        uint8_t* out = &bgr[i * 3];
        if (inks) {
            const auto paper = [inverted = header.invertedInks](int ink, int k) {
                const int a = inverted ? ink : 255 - ink, b = inverted ? k : 255 - k;
                return uint8_t((a * b + 127) / 255);
            };
            out[0] = paper(p[2], p[3]), out[1] = paper(p[1], p[3]), out[2] = paper(p[0], p[3]);
        } else {
            out[0] = p[2], out[1] = p[1], out[2] = p[0];
        }
    }
    return bgr;
}

std::vector<uint8_t> libraryEighth(const std::vector<uint8_t>& bytes, int& width, int& height) {
    return libraryScaled(bytes, 1, width, height);
}

struct Difference {
    int most = 0;
    double mean = 0;
};

Difference differenceFrom(const PixelBuffer& p, const std::vector<uint8_t>& bgr) {
    Difference d;
    long total = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* got = p.data.get() + (size_t(p.height - 1 - y) * p.width + x) * 4;
            const uint8_t* want = &bgr[(size_t(y) * p.width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const int e = std::abs(int(got[c]) - int(want[c]));
                d.most = std::max(d.most, e);
                total += e;
            }
            EXPECT_EQ(got[3], 255);
        }
    d.mean = double(total) / (double(p.width) * p.height * 3);
    return d;
}

std::optional<PixelBuffer> dcDecode(const std::vector<uint8_t>& bytes, int blockSize = 1) {
    Header h = headerOf(bytes);
    EXPECT_TRUE(h.progressive);
    h.request.blockSize = blockSize;
    return decodeJpegDcScale(JpegBytes{nullptr, bytes}, h.request);
}

size_t findMarker(const std::vector<uint8_t>& b, uint8_t code, size_t from = 0) {
    for (size_t i = from; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == code) return i;
    return std::string::npos;
}

// A place in the middle of the first scan's entropy-coded data.
size_t middleOfFirstScan(const std::vector<uint8_t>& b) {
    const size_t sos = findMarker(b, 0xDA);
    const size_t data = sos + 2 + (size_t(b[sos + 2]) << 8 | b[sos + 3]);
    size_t end = data;
    while (end + 1 < b.size() && !(b[end] == 0xFF && b[end + 1] != 0)) ++end;
    return data + (end - data) / 2;
}

using imagewrite::JpegStored;

TEST(JpegDcDecode, GivesTheLibrarysEighthWithinATolerance) {
    constexpr int HALF = 10;
    constexpr double HALF_MEAN = 1.5;
    struct Case {
        int line;
        const char* why;
        int width, height;
        Kind kind;
        int most;    // the largest difference of a channel allowed
        double mean; // and the mean one
    } const kCases[] = {
        // At full colour resolution each block is one pixel in the library
        // too: the DC alone decides, exactly, once the last bit has come.
        {__LINE__, "4:4:4, libjpeg's own script", 96, 64, {3, JpegStored::Default, true, true, true, true, 0}, 1, 0.5},
        // At half resolution the library makes 2 x 2 pixels of each colour
        // block from its lowest AC coefficients too: those are left out.
        {__LINE__, "4:2:0, libjpeg's own script", 96, 64, {}, HALF, HALF_MEAN},
        {__LINE__, "4:2:0, sides not whole blocks or MCUs", 77, 43, {}, HALF, HALF_MEAN},
        {__LINE__, "no successive approximation", 96, 64, {3, JpegStored::Default, true, false, true, true, 0}, 1, 0.5},
        {__LINE__, "a DC scan of each component", 96, 64, {3, JpegStored::Default, true, true, false, true, 0}, 1, 0.5},
        {__LINE__, "a DC scan each, 4:2:0, sides not whole blocks", 83, 51,
         {3, JpegStored::Default, true, true, false, false, 0}, HALF, HALF_MEAN},
        {__LINE__, "restart markers every 5 MCUs", 96, 64, {3, JpegStored::Default, true, true, true, true, 5}, 1, 0.5},
        {__LINE__, "restart markers every MCU, 4:2:0", 77, 43, {3, JpegStored::Default, true, true, true, false, 1},
         HALF, HALF_MEAN},
        {__LINE__, "restarts in separate DC scans", 77, 43, {3, JpegStored::Default, true, false, false, true, 3}, 1, 0.5},
        {__LINE__, "grey", 90, 70, {1}, 1, 0.5},
        {__LINE__, "grey with restarts", 90, 70, {1, JpegStored::Default, true, true, true, false, 2}, 1, 0.5},
        {__LINE__, "CMYK, Adobe's inverted inks", 64, 48, {4, JpegStored::Cmyk, true}, 1, 0.5},
        {__LINE__, "CMYK, plain inks", 64, 48, {4, JpegStored::Cmyk, false}, 1, 0.5},
        {__LINE__, "YCCK, its colour at half resolution", 64, 48, {4, JpegStored::Ycck, true}, HALF, HALF_MEAN},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
        const std::vector<uint8_t> bytes = progressiveFile(c.width, c.height, c.kind);
        int w = 0, h = 0;
        const std::vector<uint8_t> want = libraryEighth(bytes, w, h);
        std::optional<PixelBuffer> got = dcDecode(bytes);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->width, w);
        ASSERT_EQ(got->height, h);
        ASSERT_EQ(w, (c.width + 7) / 8);
        const Difference d = differenceFrom(*got, want);
        EXPECT_LE(d.most, c.most) << "mean " << d.mean;
        EXPECT_LE(d.mean, c.mean);
    }
}

// Above 1/8 the reader decodes the AC bands, their refinements included,
// and makes each block's n x n pixels from its n x n lowest frequencies: at
// 3/8 as the library does; at 1/4 and 1/2, where the library averages the
// full block's pixels instead (from frequencies up to 7), within a few
// levels, over the same ways of cutting a file into scans.
TEST(JpegDcDecode, GivesTheLibrarysQuarterAndHalfWithinATolerance) {
    struct Case {
        int line;
        const char* why;
        int width, height;
        Kind kind;
    } const kCases[] = {
        {__LINE__, "4:2:0, libjpeg's own script", 96, 64, {}},
        {__LINE__, "4:2:0, sides not whole blocks or MCUs", 77, 43, {}},
        {__LINE__, "4:4:4", 96, 64, {3, JpegStored::Default, true, true, true, true, 0}},
        {__LINE__, "no successive approximation", 83, 51, {3, JpegStored::Default, true, false, true, false, 0}},
        {__LINE__, "a DC scan of each component", 96, 64, {3, JpegStored::Default, true, true, false, false, 0}},
        {__LINE__, "restart markers every 3 MCUs", 77, 43, {3, JpegStored::Default, true, true, true, false, 3}},
        {__LINE__, "restart markers every MCU, 4:4:4", 64, 48, {3, JpegStored::Default, true, true, true, true, 1}},
        {__LINE__, "grey", 90, 70, {1}},
        {__LINE__, "grey with restarts", 90, 70, {1, JpegStored::Default, true, true, true, false, 2}},
        {__LINE__, "CMYK, Adobe's inverted inks", 64, 48, {4, JpegStored::Cmyk, true}},
        {__LINE__, "CMYK, plain inks", 64, 48, {4, JpegStored::Cmyk, false}},
        {__LINE__, "YCCK, its colour at half resolution", 64, 48, {4, JpegStored::Ycck, true}},
    };
    for (const Case& c : kCases)
        for (int blockSize : {2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why << ", at " << blockSize << "/8");
            const std::vector<uint8_t> bytes = progressiveFile(c.width, c.height, c.kind);
            int w = 0, h = 0;
            const std::vector<uint8_t> want = libraryScaled(bytes, blockSize, w, h);
            std::optional<PixelBuffer> got = dcDecode(bytes, blockSize);
            ASSERT_TRUE(got);
            ASSERT_EQ(got->width, w);
            ASSERT_EQ(got->height, h);
            ASSERT_EQ(w, (c.width * blockSize + 7) / 8);
            const Difference d = differenceFrom(*got, want);
            EXPECT_LE(d.most, blockSize == 3 ? 2 : 6) << "mean " << d.mean;
            EXPECT_LE(d.mean, blockSize == 3 ? 0.6 : 1.5);
        }
}

// A reduced decode holds the coefficients its scale uses and the samples
// it makes, a fraction of the whole picture's coefficients that the
// library would keep (here 6 megapixels, 4:2:0: 17.6 MB).
TEST(JpegDcDecode, AReducedDecodeHoldsOnlyWhatItsScaleUses) {
    constexpr int W = 3000, H = 2000;
    const std::vector<uint8_t> bytes = progressiveFile(W, H, Kind{});
    const uint64_t libraryCoefficients = uint64_t(W / 8) * (H / 8) * 3 / 2 * 128;
    for (int blockSize : {1, 2, 4}) {
        SCOPED_TRACE(blockSize);
        testing_heap::HeapPeak heap;
        std::optional<PixelBuffer> got = dcDecode(bytes, blockSize);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->width, W * blockSize / 8);
        const uint64_t pixels = uint64_t(got->width) * got->height * 4;
        EXPECT_LE(heap.peak(), pixels + libraryCoefficients * blockSize / 6) << heap.peak();
    }
}

// What the reader leaves to the library above 1/8: colour stored at a
// resolution the library enlarges after its transform (declined at the
// frame, before any data), and scales past 1/2.
TEST(JpegDcDecode, AboveAnEighthDeclinesWhatTheLibraryEnlarges) {
    const std::vector<uint8_t> bytes = progressiveFile(64, 48, Kind{});
    Header h = headerOf(bytes);
    for (int blockSize : {0, 5, 8}) {
        h.request.blockSize = blockSize;
        EXPECT_FALSE(decodeJpegDcScale(JpegBytes{nullptr, bytes}, h.request)) << blockSize;
    }
    // Colour at half resolution across only (4:2:2): the library's upsampling.
    std::vector<uint8_t> wide = bytes;
    const size_t sof = findMarker(wide, 0xC2);
    ASSERT_EQ(wide[sof + 11], 0x22); // the first component's sampling, 2 x 2
    wide[sof + 11] = 0x21;
    h = headerOf(wide);
    h.request.blockSize = 2;
    EXPECT_FALSE(decodeJpegDcScale(JpegBytes{nullptr, wide}, h.request));
}

// The scans of the file, each with where its header and its data begin
// and where its data ends.
struct Scan {
    size_t header, data, end;
    int ss, se;
};

std::vector<Scan> scansOf(const std::vector<uint8_t>& b) {
    std::vector<Scan> scans;
    for (size_t at = findMarker(b, 0xDA); at != std::string::npos; at = findMarker(b, 0xDA, at + 1)) {
        Scan s{};
        s.header = at;
        s.data = at + 2 + (size_t(b[at + 2]) << 8 | b[at + 3]);
        const int count = b[at + 4];
        s.ss = b[at + 5 + 2 * count];
        s.se = b[at + 6 + 2 * count];
        s.end = s.data;
        while (s.end + 1 < b.size() && !(b[s.end] == 0xFF && b[s.end + 1] != 0 && (b[s.end + 1] & 0xF8) != 0xD0))
            ++s.end;
        scans.push_back(s);
        at = s.end - 1;
    }
    return scans;
}

// The AC scans' entropy-coded data is passed over, never decoded: any bytes
// there give the same picture. Their headers are read and checked all the
// same, to the end of the file.
TEST(JpegDcDecode, TheAcDataIsPassedOverAndItsHeadersChecked) {
    const Kind kKinds[] = {
        {3, JpegStored::Default, true, false, true, true, 0},
        {3, JpegStored::Default, true, false, false, false, 0},
        {}, // libjpeg's script: the DC's last bit in the seventh scan of ten
    };
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(&k - kKinds);
        const std::vector<uint8_t> bytes = progressiveFile(64, 48, k);
        std::optional<PixelBuffer> whole = dcDecode(bytes);
        ASSERT_TRUE(whole);
        std::vector<uint8_t> scrambled = bytes;
        int acScans = 0;
        for (const Scan& s : scansOf(bytes)) {
            if (s.ss == 0) continue;
            ++acScans;
            for (size_t i = s.data; i < s.end; ++i) {
                if (scrambled[i] == 0xFF) ++i; // a stuffed byte stays, so no marker is made
                else scrambled[i] = uint8_t(0x5A + i);
                if (scrambled[i] == 0xFF) scrambled[i] = 0x5A;
            }
        }
        EXPECT_GE(acScans, 3);
        std::optional<PixelBuffer> passedOver = dcDecode(scrambled);
        ASSERT_TRUE(passedOver);
        EXPECT_EQ(std::memcmp(whole->data.get(), passedOver->data.get(), whole->rowBytes() * size_t(whole->height)), 0);

        // The last AC scan made one the library refuses: in its band, and
        // by naming a table never defined.
        const std::vector<Scan> scans = scansOf(bytes);
        const Scan& last = scans.back().ss != 0 ? scans.back() : scans[scans.size() - 2];
        std::vector<uint8_t> badBand = bytes;
        badBand[last.header + 8] = 0; // Se below Ss
        std::vector<uint8_t> noTable = bytes;
        noTable[last.header + 6] |= 0x03; // AC table 3
        for (const std::vector<uint8_t>* refused : {&badBand, &noTable}) {
            EXPECT_FALSE(dcDecode(*refused));
            int reports = 0;
            EXPECT_FALSE(decodeJpegScaled(std::span<const uint8_t>(*refused), [&](const char*) { ++reports; }, {}));
            EXPECT_EQ(reports, 1); // as the library refuses it at the full size
        }
    }
}

TEST(JpegDcDecode, LeavesToTheLibraryWhatItDoesNotTake) {
    struct Case {
        int line;
        const char* why;
        std::vector<uint8_t> (*damage)(std::vector<uint8_t>);
    } const kCases[] = {
        {__LINE__, "cut inside the first DC scan",
         [](std::vector<uint8_t> b) {
             b.resize(middleOfFirstScan(b));
             return b;
         }},
        {__LINE__, "a marker inside the DC scan's data",
         [](std::vector<uint8_t> b) {
             const size_t at = middleOfFirstScan(b);
             b[at] = 0xFF, b[at + 1] = 0xE1;
             return b;
         }},
        {__LINE__, "the DC scan uses a table never defined",
         [](std::vector<uint8_t> b) {
             const size_t sos = findMarker(b, 0xDA);
             b[sos + 6] = 0x30; // the first component's DC table: 3
             return b;
         }},
        {__LINE__, "the first scan refines a DC never sent",
         [](std::vector<uint8_t> b) {
             const size_t sos = findMarker(b, 0xDA);
             const size_t length = size_t(b[sos + 2]) << 8 | b[sos + 3];
             b[sos + 2 + length - 1] = 0x10; // Ah 1, Al 0
             return b;
         }},
        {__LINE__, "a baseline file",
         [](std::vector<uint8_t> b) {
             b[findMarker(b, 0xC2) + 1] = 0xC0;
             return b;
         }},
        {__LINE__, "a marker the library does not know (JPG7) after the first scan",
         [](std::vector<uint8_t> b) {
             const std::vector<uint8_t> jpg7 = {0xFF, 0xF7, 0x00, 0x04, 0x00, 0x00};
             b.insert(b.begin() + long(findMarker(b, 0xDA, findMarker(b, 0xDA) + 1)), jpg7.begin(), jpg7.end());
             return b;
         }},
        {__LINE__, "a second frame",
         [](std::vector<uint8_t> b) {
             // A second frame header after the first scan.
             const size_t sof = findMarker(b, 0xC2);
             const size_t length = size_t(b[sof + 2]) << 8 | b[sof + 3];
             std::vector<uint8_t> frame(b.begin() + long(sof), b.begin() + long(sof + 2 + length));
             b.insert(b.begin() + long(findMarker(b, 0xDA, findMarker(b, 0xDA) + 1)), frame.begin(), frame.end());
             return b;
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
        const std::vector<uint8_t> bytes = c.damage(progressiveFile(64, 48, Kind{}));
        const Header h = headerOf(bytes);
        EXPECT_FALSE(decodeJpegDcScale(JpegBytes{nullptr, bytes}, h.request));
    }
}

// A marker segment after the DC scans: the ones the library passes over
// (APPn, COM) change nothing; one it does not know it refuses at the full
// size, so the reader declines it and the 1/8 decode refuses it too.
TEST(JpegDcDecode, PassesOverTheSegmentsTheLibraryDoesAndDeclinesTheOthers) {
    struct Case {
        uint8_t code;
        bool passedOver;
    } const kCases[] = {
        {0xE1, true}, {0xEF, true}, {0xFE, true}, // APP1, APP15, COM
        {0xDE, false}, {0xDF, false}, {0xF0, false}, {0xFD, false}, // DHP, EXP, JPG0, JPG13
    };
    const std::vector<uint8_t> bytes = progressiveFile(64, 48, Kind{});
    std::optional<PixelBuffer> plain = dcDecode(bytes);
    ASSERT_TRUE(plain);
    const std::vector<Scan> scans = scansOf(bytes);
    ASSERT_NE(scans.back().ss, 0); // the last scan is an AC one: the DC is in before it
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "marker 0x" << std::hex << int(c.code));
        std::vector<uint8_t> b = bytes;
        const uint8_t segment[] = {0xFF, c.code, 0x00, 0x04, 0x12, 0x34};
        b.insert(b.begin() + long(scans.back().header), std::begin(segment), std::end(segment));
        int reports = 0;
        const std::optional<PixelBuffer> eighth = dcDecode(b);
        const std::optional<ScaledPixels> viewers =
            decodeJpegScaled(std::span<const uint8_t>(b), [&](const char*) { ++reports; },
                             [](int32_t, int32_t) { return CoverSize{0, 0}; });
        if (c.passedOver) {
            ASSERT_TRUE(eighth);
            EXPECT_EQ(std::memcmp(plain->data.get(), eighth->data.get(), plain->rowBytes() * size_t(plain->height)), 0);
            EXPECT_TRUE(viewers);
        } else {
            EXPECT_FALSE(eighth);
            EXPECT_FALSE(viewers);
            EXPECT_EQ(reports, 1); // the library's message, as at the full size
        }
    }
}

// Gives the first table of the DHT segment at `at` code lengths that fill
// the whole code space, so that the code of all ones is one of them, which
// the library refuses ("no code is allowed to be all ones"); its symbols
// stay as they are.
void useEveryCode(std::vector<uint8_t>& b, size_t at) {
    uint8_t* counts = &b[at + 5];
    int n = 0;
    for (int i = 0; i < 16; ++i) n += counts[i];
    ASSERT_GE(n, 2);
    int k = 1; // 2^k <= n < 2^(k+1): 2^(k+1) - n codes of k bits, 2(n - 2^k) of k + 1
    while ((2 << k) <= n) ++k;
    std::fill(counts, counts + 16, uint8_t(0));
    counts[k - 1] = uint8_t((2 << k) - n);
    counts[k] = uint8_t(2 * (n - (1 << k)));
}

// A Huffman table that uses the code of all ones: the library refuses it in
// the scan that names it, a DC one or an AC one after the DC scans, so the
// reader declines the file and the 1/8 decode refuses it as the full size does.
TEST(JpegDcDecode, DeclinesAHuffmanTableWithTheCodeOfAllOnes) {
    const std::vector<uint8_t> bytes = progressiveFile(64, 48, Kind{});
    const std::vector<Scan> scans = scansOf(bytes);
    ASSERT_NE(scans.back().ss, 0);
    size_t lastAc = std::string::npos; // the last AC table defined before the last scan
    for (size_t at = findMarker(bytes, 0xC4); at < scans.back().header; at = findMarker(bytes, 0xC4, at + 1))
        if (bytes[at + 4] >> 4 == 1) lastAc = at;
    ASSERT_NE(lastAc, std::string::npos);
    const size_t firstDc = findMarker(bytes, 0xC4);
    ASSERT_EQ(bytes[firstDc + 4] >> 4, 0);
    const CoverFor smallest = [](int32_t, int32_t) { return CoverSize{0, 0}; };
    for (const size_t table : {firstDc, lastAc}) {
        SCOPED_TRACE(table == firstDc ? "the first DC table" : "the last scan's AC table");
        std::vector<uint8_t> b = bytes;
        useEveryCode(b, table);
        int full = 0, eighth = 0;
        EXPECT_FALSE(decodeJpegScaled(std::span<const uint8_t>(b), [&](const char*) { ++full; }, {}));
        EXPECT_EQ(full, 1);
        EXPECT_FALSE(dcDecode(b));
        EXPECT_FALSE(decodeJpegScaled(std::span<const uint8_t>(b), [&](const char*) { ++eighth; }, smallest));
        EXPECT_EQ(eighth, 1);
    }
}

class JpegDcFileTest : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/folvane-dc-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    void TearDown() override { std::remove(path_.c_str()); }
    const char* write(const std::vector<uint8_t>& bytes) {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        EXPECT_TRUE(f);
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path_.c_str();
    }

private:
    std::string path_;
};

CoverSize smallest(int32_t, int32_t) { return {0, 0}; }

// The viewer's decode at 1/8, from a file or from memory, is the DC
// reader's; a file the reader declines shows what the library makes of it,
// with the same message as at any other scale.
TEST_F(JpegDcFileTest, TheViewersEighthIsTheDcReadersAndDeclinedFilesTheLibrarys) {
    const std::vector<uint8_t> bytes = progressiveFile(120, 80, Kind{});
    std::optional<PixelBuffer> dc = dcDecode(bytes);
    ASSERT_TRUE(dc);
    int asked = 0;
    const CoverFor cover = [&](int32_t w, int32_t h) {
        ++asked;
        return smallest(w, h);
    };
    std::optional<ScaledPixels> fromFile = decodeJpegScaled(write(bytes), {}, cover);
    std::optional<ScaledPixels> fromMemory = decodeJpegScaled(std::span<const uint8_t>(bytes), {}, cover);
    ASSERT_TRUE(fromFile && fromMemory);
    EXPECT_EQ(asked, 2); // once a decode
    for (const ScaledPixels* p : {&*fromFile, &*fromMemory}) {
        EXPECT_EQ(p->fullWidth, 120);
        EXPECT_EQ(p->fullHeight, 80);
        ASSERT_EQ(p->pixels.width, dc->width);
        ASSERT_EQ(p->pixels.height, dc->height);
        EXPECT_EQ(std::memcmp(p->pixels.data.get(), dc->data.get(), dc->rowBytes() * size_t(dc->height)), 0);
    }

    // Cut in its first scan: the library warns, fills the rest and shows it.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(middleOfFirstScan(bytes)));
    ASSERT_FALSE(dcDecode(cut));
    std::vector<std::string> messages;
    const JpegErrorReport report = [&](const char* m) { messages.push_back(m); };
    std::optional<ScaledPixels> shown = decodeJpegScaled(write(cut), report, cover);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(messages.empty());
    int w = 0, h = 0;
    const std::vector<uint8_t> library = libraryEighth(cut, w, h);
    ASSERT_EQ(shown->pixels.width, w);
    EXPECT_EQ(differenceFrom(shown->pixels, library).most, 0);

    // A table never defined, for the first DC scan and for the last AC
    // scan: the library's message, as at the full size.
    std::vector<uint8_t> undefinedDc = bytes, undefinedAc = bytes;
    undefinedDc[findMarker(bytes, 0xDA) + 6] = 0x30;
    undefinedAc[scansOf(bytes).back().header + 6] |= 0x03;
    for (const std::vector<uint8_t>* damaged : {&undefinedDc, &undefinedAc}) {
        std::vector<std::string> atFull;
        decodeJpegScaled(write(*damaged), [&](const char* m) { atFull.push_back(m); }, {});
        messages.clear();
        EXPECT_FALSE(decodeJpegScaled(write(*damaged), report, cover));
        ASSERT_EQ(messages.size(), 1u);
        ASSERT_EQ(atFull.size(), 1u);
        EXPECT_EQ(messages[0], atFull[0]);
    }
}

} // namespace
} // namespace folvane
