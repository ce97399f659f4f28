// The PNG decoder on files that the tests write with libpng: each colour
// type and depth against a plain model of what its samples mean (palettes
// and their transparency, colour keys, grey widened, 16-bit scaled to 8),
// composed over a background, interlaced or not; files that are cut
// short, damaged or too large for the budget, which are refused once; and
// the reduction made row by row from a file, against the whole picture
// reduced afterwards.
#include "content/pictures/png_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <lcms2.h>
#include <png.h>
#include <zlib.h>

#include "content/pictures/pixel_resize.h"
#include "tests/unit/heap_peak.h"
#include "tests/unit/picture_test_support.h"
#include "tools/imagewrite/image_write.h"

namespace folvane {
namespace {

struct PngSource {
    int width = 5;
    int height = 3;
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlace = false;
    int paletteSize = 0;                  // palette entries, for PNG_COLOR_TYPE_PALETTE
    int paletteAlphas = 0;                // tRNS entries of a palette (the rest opaque)
    bool colourKey = false;               // a tRNS key for grey or RGB: the sample of pixel (1, 0)
};

int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1; // palette index
    }
}

// A sample of any pixel, spread over the depth's whole range.
unsigned sampleAt(const PngSource& s, int x, int y, int channel) {
    if (s.colourType == PNG_COLOR_TYPE_PALETTE) return unsigned(x + y * s.width) % unsigned(s.paletteSize);
    const unsigned max = (1u << s.depth) - 1;
    return unsigned(x * 7919 + y * 104729 + channel * 15485863 + 11) * 2654435761u % (max + 1);
}

png_color paletteColour(int i) { return {uint8_t(i * 40), uint8_t(255 - i * 30), uint8_t(i * 70 + 5)}; }
uint8_t paletteAlpha(int i) { return uint8_t(i * 97 % 256); }

std::vector<uint8_t> encodePng(const PngSource& s) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the fixture";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.depth, s.colourType,
                 s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<uint8_t> alphas;
    for (int i = 0; i < s.paletteSize; ++i) palette.push_back(paletteColour(i));
    for (int i = 0; i < s.paletteAlphas; ++i) alphas.push_back(paletteAlpha(i));
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    if (s.colourKey) {
        png_color_16 key{};
        key.gray = png_uint_16(sampleAt(s, 1, 0, 0));
        key.red = png_uint_16(sampleAt(s, 1, 0, 0));
        key.green = png_uint_16(sampleAt(s, 1, 0, 1));
        key.blue = png_uint_16(sampleAt(s, 1, 0, 2));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = channelsOf(s.colourType);
    const size_t bitsPerRow = size_t(s.width) * channels * s.depth;
    std::vector<std::vector<uint8_t>> rows(size_t(s.height), std::vector<uint8_t>((bitsPerRow + 7) / 8));
    for (int y = 0; y < s.height; ++y) {
        std::vector<uint8_t>& row = rows[size_t(y)];
        size_t bit = 0;
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < channels; ++c, bit += size_t(s.depth)) {
                const unsigned v = sampleAt(s, x, y, c);
                if (s.depth == 16) {
                    row[bit / 8] = uint8_t(v >> 8);
                    row[bit / 8 + 1] = uint8_t(v);
                } else {
                    // Packed from the most significant bit, as PNG stores them.
                    row[bit / 8] |= uint8_t(v << (8 - s.depth - bit % 8));
                }
            }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct Rgba {
    double r, g, b, a; // 0 to 255
};

// What a pixel means, from the format's rules alone.
Rgba modelPixel(const PngSource& s, int x, int y) {
    if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
        const int i = int(sampleAt(s, x, y, 0));
        const png_color c = paletteColour(i);
        return {double(c.red), double(c.green), double(c.blue), i < s.paletteAlphas ? paletteAlpha(i) : 255.0};
    }
    const double max = double((1u << s.depth) - 1);
    const auto eight = [&](int channel) { return sampleAt(s, x, y, channel) * 255.0 / max; };
    const bool grey = s.colourType == PNG_COLOR_TYPE_GRAY || s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
    Rgba p = grey ? Rgba{eight(0), eight(0), eight(0), 255} : Rgba{eight(0), eight(1), eight(2), 255};
    if (s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) p.a = eight(1);
    if (s.colourType == PNG_COLOR_TYPE_RGB_ALPHA) p.a = eight(3);
    if (s.colourKey) {
        const bool same = grey ? sampleAt(s, x, y, 0) == sampleAt(s, 1, 0, 0)
                               : sampleAt(s, x, y, 0) == sampleAt(s, 1, 0, 0) &&
                                     sampleAt(s, x, y, 1) == sampleAt(s, 1, 0, 1) &&
                                     sampleAt(s, x, y, 2) == sampleAt(s, 1, 0, 2);
        if (same) p.a = 0;
    }
    return p;
}

constexpr uint32_t BACKGROUND = 0x00336699; // red 0x99, green 0x66, blue 0x33

TEST(PngDecodeTest, EveryColourTypeAndDepthAsTheModelSays) {
    struct Case {
        int line;
        PngSource source;
    };
    const Case kCases[] = {
        // Row order and blue-first layout on the plainest file.
        {__LINE__, {5, 3, PNG_COLOR_TYPE_RGB, 8}},
        // Straight alpha of every strength, composed over the background.
        {__LINE__, {7, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8}},
        {__LINE__, {5, 3, PNG_COLOR_TYPE_GRAY, 8}},
        {__LINE__, {5, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8}},
        // Sub-byte grey, packed several to a byte, widened to the full range.
        {__LINE__, {9, 3, PNG_COLOR_TYPE_GRAY, 1}},
        {__LINE__, {9, 3, PNG_COLOR_TYPE_GRAY, 4}},
        // Palettes: 8-bit and 2-bit indices, with part of the palette transparent.
        {__LINE__, {6, 4, PNG_COLOR_TYPE_PALETTE, 8, false, 12, 5}},
        {__LINE__, {9, 2, PNG_COLOR_TYPE_PALETTE, 2, false, 4, 4}},
        // 16-bit samples, scaled to 8 bits rather than cut.
        {__LINE__, {5, 3, PNG_COLOR_TYPE_RGB, 16}},
        {__LINE__, {5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 16}},
        {__LINE__, {5, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 16}},
        // A colour key: every pixel of that exact colour is transparent.
        {__LINE__, {5, 3, PNG_COLOR_TYPE_RGB, 8, false, 0, 0, true}},
        {__LINE__, {6, 3, PNG_COLOR_TYPE_GRAY, 2, false, 0, 0, true}},
        {__LINE__, {5, 3, PNG_COLOR_TYPE_GRAY, 16, false, 0, 0, true}},
        // Interlaced: seven passes that each fill part of the rows, some of
        // them empty on a picture this small.
        {__LINE__, {11, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, true}},
        {__LINE__, {3, 2, PNG_COLOR_TYPE_PALETTE, 4, true, 6, 3}},
        {__LINE__, {1, 1, PNG_COLOR_TYPE_GRAY, 8, true}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const PngSource& s = c.source;
        const std::vector<uint8_t> file = encodePng(s);
        Reports reports;
        const std::optional<DecodedPicture> picture = decodePngPicture(file, {BACKGROUND}, reports.fn());
        ASSERT_TRUE(picture) << reports.last;
        EXPECT_EQ(reports.count, 0);
        ASSERT_EQ(picture->pixels.width, s.width);
        ASSERT_EQ(picture->pixels.height, s.height);
        EXPECT_EQ(picture->fullWidth, s.width);
        EXPECT_EQ(picture->fullHeight, s.height);
        const uint8_t* data = picture->pixels.data.get();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                const Rgba m = modelPixel(s, x, y);
                const double a = m.a / 255.0;
                // The top row of the picture is the last of the array.
                const uint8_t* p = data + (size_t(s.height - 1 - y) * size_t(s.width) + size_t(x)) * 4;
                // One step of rounding in the scale to 8 bits and one in the blend.
                EXPECT_NEAR(p[0], m.b * a + 0x33 * (1 - a), 1.01);
                EXPECT_NEAR(p[1], m.g * a + 0x66 * (1 - a), 1.01);
                EXPECT_NEAR(p[2], m.r * a + 0x99 * (1 - a), 1.01);
                EXPECT_EQ(p[3], 255);
            }
    }
}

// Offsets into a PNG file: the signature, then IHDR's length, type, 13 data
// bytes and CRC, so the first IDAT starts at 33.
constexpr size_t IHDR_DATA = 16;
constexpr size_t FIRST_CHUNK_AFTER_IHDR = 33;

void putBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Rewrites IHDR's width and height and its CRC, so only the size is wrong.
std::vector<uint8_t> withSize(std::vector<uint8_t> file, uint32_t width, uint32_t height) {
    putBe32(file, IHDR_DATA, width);
    putBe32(file, IHDR_DATA + 4, height);
    const uLong crc = crc32(crc32(0, nullptr, 0), file.data() + 12, 17);
    putBe32(file, IHDR_DATA + 13, uint32_t(crc));
    return file;
}

TEST(PngDecodeTest, DamagedAndOversizedFilesAreRefusedOnce) {
    PngSource big{64, 64, PNG_COLOR_TYPE_RGB_ALPHA, 8};
    const std::vector<uint8_t> good = encodePng(big);
    ASSERT_GT(good.size(), FIRST_CHUNK_AFTER_IHDR + 20);
    std::vector<uint8_t> badCrc = good;
    badCrc[IHDR_DATA + 13] ^= 0x55;
    std::vector<uint8_t> badData = good;
    for (size_t i = FIRST_CHUNK_AFTER_IHDR + 8; i < good.size() - 12; ++i) badData[i] ^= 0xA5;
    std::vector<uint8_t> zeroWidth = withSize(good, 0, 64);

    struct Case {
        int line;
        std::vector<uint8_t> file;
        uint64_t budget;
    };
    const Case kCases[] = {
        {__LINE__, {}, PNG_DECODE_BUDGET},
        {__LINE__, {good.begin(), good.begin() + 8}, PNG_DECODE_BUDGET},
        // Cut inside IHDR, inside the image data, and just before its last byte.
        {__LINE__, {good.begin(), good.begin() + 20}, PNG_DECODE_BUDGET},
        {__LINE__, {good.begin(), good.begin() + ptrdiff_t(good.size() / 2)}, PNG_DECODE_BUDGET},
        {__LINE__, {good.begin(), good.end() - 13}, PNG_DECODE_BUDGET},
        {__LINE__, badCrc, PNG_DECODE_BUDGET},
        // The compressed rows scrambled: zlib or the filter bytes object.
        {__LINE__, badData, PNG_DECODE_BUDGET},
        {__LINE__, zeroWidth, PNG_DECODE_BUDGET},
        // A few hundred bytes that claim 100000 x 100000 pixels.
        {__LINE__, withSize(good, 100000, 100000), PNG_DECODE_BUDGET},
        // A size the array allows but the budget does not.
        {__LINE__, withSize(good, 4000, 4000), 32 << 20},
        // The array fits but leaves the library too little for its rows and zlib.
        {__LINE__, good, 64 * 64 * 4 + 1024},
        // Not a PNG at all.
        {__LINE__, std::vector<uint8_t>(100, 'x'), PNG_DECODE_BUDGET},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        expectRefusedOnce([&](DecodeErrorReport report) { return decodePngPicture(c.file, {}, report, c.budget); });
    }
}

TEST(PngDecodeTest, HoldsNoMoreThanItsBudget) {
    PngSource s{300, 200, PNG_COLOR_TYPE_RGB_ALPHA, 16, true};
    const std::vector<uint8_t> file = encodePng(s);
    const uint64_t budget = 300 * 200 * 4 + (256 << 10);
    Reports reports;
    testing_heap::HeapPeak heap;
    const std::optional<DecodedPicture> picture = decodePngPicture(file, {}, reports.fn(), budget);
    ASSERT_TRUE(picture) << reports.last;
    // Our allocator's headers are the one thing the budget does not see.
    EXPECT_LE(heap.peak(), budget + (16 << 10));
}

// An interlaced picture reduced holds a row of it and a sum for each pixel
// drawn: a small share of the picture decoded whole (the heap is counted,
// not timed).
TEST(PngDecodeTest, AnInterlacedPictureReducedHoldsFarLessThanItself) {
    PngSource s{1600, 1200, PNG_COLOR_TYPE_RGB, 8, true};
    const std::vector<uint8_t> file = encodePng(s);
    DecodeRequest request{BACKGROUND};
    request.reduceFor = [](int32_t, int32_t) { return RowReduction{160, 120, true}; };
    Reports reports;
    testing_heap::HeapPeak heap;
    const std::optional<DecodedPicture> picture = decodePngPicture(file, request, reports.fn());
    const size_t peak = heap.peak();
    ASSERT_TRUE(picture) << reports.last;
    EXPECT_EQ(picture->pixels.width, 160);
    EXPECT_LT(peak, size_t(1600) * 1200 * 4 / 8) << peak; // whole, it is 7.3 MiB
}

// A 16-bit picture with a profile is turned by it before its samples are
// cut to 8 bits: what Little CMS makes of the 16-bit samples themselves,
// interlaced or not.
TEST(PngDecodeTest, ASixteenBitPictureIsTurnedByItsProfileBeforeItIsCutTo8Bits) {
    const std::vector<uint8_t> profile = imagewrite::adobeRgbLikeProfile();
    cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_16, out, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(t, nullptr);
    for (const bool interlace : {false, true}) {
        SCOPED_TRACE(interlace);
        PngSource s{37, 23, PNG_COLOR_TYPE_RGB, 16, interlace};
        const std::vector<uint8_t> file =
            imagewrite::withPngChunk(encodePng(s), "iCCP", imagewrite::pngIccpData(profile));
        DecodeRequest request{BACKGROUND};
        request.colourProfiles = true;
        Reports reports;
        const std::optional<DecodedPicture> picture = decodePngPicture(file, request, reports.fn());
        ASSERT_TRUE(picture) << reports.last;
        EXPECT_EQ(picture->colour.applied, "Adobe RGB (1998) to sRGB");
        int most = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const uint16_t rgb[3] = {uint16_t(sampleAt(s, x, y, 0)), uint16_t(sampleAt(s, x, y, 1)),
                                         uint16_t(sampleAt(s, x, y, 2))};
                uint8_t want[3];
                cmsDoTransform(t, rgb, want, 1);
                const uint8_t* got = picture->pixels.data.get() + (size_t(s.height - 1 - y) * size_t(s.width) + x) * 4;
                for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(got[c]) - int(want[c])));
                EXPECT_EQ(got[3], 255);
            }
        EXPECT_EQ(most, 0);
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(out);
    cmsCloseProfile(in);
}

// The file's bytes as an open file, read from its start.
std::FILE* openBytes(const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    if (f) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
    }
    return f;
}

std::optional<DecodedPicture> decodeFromFile(const std::vector<uint8_t>& bytes, const DecodeRequest& request,
                                             const DecodeErrorReport& report) {
    std::FILE* f = openBytes(bytes);
    if (!f) return std::nullopt;
    std::optional<DecodedPicture> picture = decodePngFile(f, request, report);
    std::fclose(f);
    return picture;
}

TEST(PngDecodeTest, RowByRowFromAFileAsTheWholePictureReduced) {
    struct Case {
        int line;
        PngSource source;
        RowReduction reduction;
    };
    const Case kCases[] = {
        // A third of each side, averaged: most rows on the border of two.
        {__LINE__, {61, 47, PNG_COLOR_TYPE_RGB, 8}, {20, 15, true}},
        {__LINE__, {61, 47, PNG_COLOR_TYPE_RGB_ALPHA, 8}, {20, 15, true}},
        // Straight alpha by a palette's transparency and by a colour key.
        {__LINE__, {40, 30, PNG_COLOR_TYPE_PALETTE, 8, false, 12, 5}, {13, 9, true}},
        {__LINE__, {40, 30, PNG_COLOR_TYPE_PALETTE, 2, false, 4, 4}, {7, 29, true}},
        {__LINE__, {33, 21, PNG_COLOR_TYPE_RGB, 8, false, 0, 0, true}, {8, 5, true}},
        {__LINE__, {33, 21, PNG_COLOR_TYPE_GRAY, 4}, {32, 20, true}},
        {__LINE__, {33, 21, PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {11, 7, true}},
        {__LINE__, {33, 21, PNG_COLOR_TYPE_RGB_ALPHA, 16}, {3, 2, true}},
        // Down to a single row and a single column.
        {__LINE__, {25, 19, PNG_COLOR_TYPE_RGB, 8}, {1, 1, true}},
        // Narrower and no shorter; and wider than the picture, only shorter.
        {__LINE__, {25, 19, PNG_COLOR_TYPE_RGB, 8}, {9, 19, true}},
        {__LINE__, {25, 19, PNG_COLOR_TYPE_RGB_ALPHA, 8}, {40, 6, true}},
        // The nearest pixel, smaller, and taller than the picture.
        {__LINE__, {61, 47, PNG_COLOR_TYPE_RGB_ALPHA, 8}, {20, 15, false}},
        {__LINE__, {30, 10, PNG_COLOR_TYPE_PALETTE, 8, false, 12, 5}, {7, 23, false}},
        // Averaging to a taller picture is not made by rows: whole, as before.
        {__LINE__, {30, 10, PNG_COLOR_TYPE_RGB, 8}, {12, 23, true}},
        // Interlaced: each pass's pixels into the size drawn as they come,
        // averaged (a fifth of each side, where the passes' grids meet the
        // destination's borders unevenly) or the nearest; not reduced when
        // the destination is larger on one side.
        {__LINE__, {61, 47, PNG_COLOR_TYPE_RGB_ALPHA, 8, true}, {20, 15, true}},
        {__LINE__, {103, 71, PNG_COLOR_TYPE_RGB, 8, true}, {21, 14, true}},
        {__LINE__, {33, 21, PNG_COLOR_TYPE_GRAY_ALPHA, 16, true}, {1, 1, true}},
        {__LINE__, {61, 47, PNG_COLOR_TYPE_PALETTE, 8, true, 12, 5}, {20, 15, false}},
        {__LINE__, {30, 10, PNG_COLOR_TYPE_RGB, 8, true}, {12, 23, false}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const PngSource& s = c.source;
        const std::vector<uint8_t> file = encodePng(s);
        DecodeRequest whole{BACKGROUND};
        Reports reports;
        const std::optional<DecodedPicture> full = decodePngPicture(file, whole, reports.fn());
        ASSERT_TRUE(full) << reports.last;
        std::optional<PixelBuffer> want = c.reduction.average
                                              ? averagePixels(full->pixels, c.reduction.width, c.reduction.height)
                                              : resizePixels(full->pixels, c.reduction.width, c.reduction.height);
        ASSERT_TRUE(want);

        DecodeRequest byRows{BACKGROUND};
        int asked = 0;
        byRows.reduceFor = [&](int32_t w, int32_t h) {
            ++asked;
            EXPECT_EQ(w, s.width);
            EXPECT_EQ(h, s.height);
            return c.reduction;
        };
        const bool rows = s.interlace ? c.reduction.width <= s.width && c.reduction.height <= s.height
                                      : !c.reduction.average || c.reduction.height <= s.height;
        std::optional<DecodedPicture> fromFile = decodeFromFile(file, byRows, reports.fn());
        std::optional<DecodedPicture> fromMemory = decodePngPicture(file, byRows, reports.fn());
        EXPECT_EQ(reports.count, 0) << reports.last;
        EXPECT_EQ(asked, 2);
        for (std::optional<DecodedPicture>* got : {&fromFile, &fromMemory}) {
            ASSERT_TRUE(*got);
            const DecodedPicture& p = **got;
            EXPECT_EQ(p.fullWidth, s.width);
            EXPECT_EQ(p.fullHeight, s.height);
            const PixelBuffer& expected = rows ? *want : full->pixels;
            ASSERT_EQ(p.pixels.width, expected.width);
            ASSERT_EQ(p.pixels.height, expected.height);
            // The same sums in another order: the same bytes; by the passes,
            // summed in another way, within a step.
            int most = 0;
            for (size_t i = 0; i < expected.rowBytes() * size_t(expected.height); ++i)
                most = std::max(most, std::abs(int(p.pixels.data.get()[i]) - int(expected.data.get()[i])));
            EXPECT_LE(most, s.interlace && rows && c.reduction.average ? 1 : 0);
        }
    }
}

// Damage met while reducing by rows is reported as the whole decode reports it.
TEST(PngDecodeTest, ADamagedFileReadByRowsIsRefusedWithTheSameMessage) {
    PngSource big{64, 64, PNG_COLOR_TYPE_RGB_ALPHA, 8};
    const std::vector<uint8_t> good = encodePng(big);
    std::vector<uint8_t> badData = good;
    for (size_t i = FIRST_CHUNK_AFTER_IHDR + 8; i < good.size() - 12; ++i) badData[i] ^= 0xA5;
    const std::vector<uint8_t> kFiles[] = {
        {good.begin(), good.begin() + 20},
        {good.begin(), good.begin() + ptrdiff_t(good.size() / 2)},
        {good.begin(), good.end() - 13},
        badData,
        {},
    };
    DecodeRequest byRows;
    byRows.reduceFor = [](int32_t, int32_t) { return RowReduction{10, 10, true}; };
    for (const std::vector<uint8_t>& f : kFiles) {
        SCOPED_TRACE(f.size());
        Reports whole;
        EXPECT_FALSE(decodePngPicture(f, {}, whole.fn()));
        expectRefusedOnce([&](DecodeErrorReport report) { return decodeFromFile(f, byRows, report); });
        Reports rows;
        EXPECT_FALSE(decodeFromFile(f, byRows, rows.fn()));
        EXPECT_EQ(rows.last, whole.last);
    }
}

} // namespace
} // namespace folvane
