// The image writers against readers that are not ours: PNG files read back
// by libpng, JPEG files by libjpeg's decompressor and compared with what
// libjpeg's own memory destination writes, BMP files against the layout the
// platform's loader reads (bottom-up rows, blue first, padded to 4 bytes).
#include "tools/imagewrite/image_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <unistd.h>

#include "tests/unit/reference_jpeg.h"

namespace folvane::imagewrite {
namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Every sample tells its place: a channel, column and row give distinct values.
std::vector<uint8_t> numbered(int width, int height, int components) {
    std::vector<uint8_t> rows(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                rows[(size_t(y) * width + x) * components + c] = uint8_t(x * 7 + y * 13 + c * 101);
    return rows;
}

// Smooth in every direction, so that a lossy coder keeps it close; channels
// and rows are far enough apart that a swap or a flip shows.
std::vector<uint8_t> smooth(int width, int height, int components) {
    std::vector<uint8_t> rows(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                rows[(size_t(y) * width + x) * components + c] = uint8_t(30 + 3 * x + 2 * y + 40 * c);
    return rows;
}

TEST(ImageWriteBmp24, RowsAreStoredBottomUpBlueFirstAndPadded) {
    struct Case {
        int line;
        int width;
        uint32_t stride;
    } const kCases[] = {
        {__LINE__, 1, 4},  // 3 bytes and one of padding
        {__LINE__, 2, 8},  // 6 and two
        {__LINE__, 3, 12}, // 9 and three
        {__LINE__, 4, 12}, // exactly a multiple of 4: no padding
        {__LINE__, 5, 16},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const int height = 3;
        const std::vector<uint8_t> rows = numbered(c.width, height, 3);
        const std::vector<uint8_t> b = encodeBmp24({c.width, height, 3, rows.data()});
        ASSERT_EQ(b.size(), 54 + c.stride * height);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 2), b.size());
        EXPECT_EQ(le32(b, 10), 54u);
        EXPECT_EQ(le32(b, 14), 40u);
        EXPECT_EQ(le32(b, 18), uint32_t(c.width));
        EXPECT_EQ(le32(b, 22), uint32_t(height)); // positive: bottom row first
        EXPECT_EQ(le16(b, 26), 1u);
        EXPECT_EQ(le16(b, 28), 24u);
        EXPECT_EQ(le32(b, 34), c.stride * height);
        EXPECT_EQ(le32(b, 38), BMP_PIXELS_PER_METRE);
        for (int y = 0; y < height; ++y) {
            const size_t stored = 54 + size_t(height - 1 - y) * c.stride;
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* want = &rows[(size_t(y) * c.width + x) * 3];
                EXPECT_EQ(b[stored + x * 3], want[2]) << x << "," << y;
                EXPECT_EQ(b[stored + x * 3 + 1], want[1]) << x << "," << y;
                EXPECT_EQ(b[stored + x * 3 + 2], want[0]) << x << "," << y;
            }
            for (size_t pad = size_t(c.width) * 3; pad < c.stride; ++pad) EXPECT_EQ(b[stored + pad], 0) << y;
        }
    }
}

TEST(ImageWriteBmp24, StatesTheResolutionItIsGiven) {
    const std::vector<uint8_t> rows = numbered(2, 2, 3);
    const std::vector<uint8_t> b = encodeBmp24({2, 2, 3, rows.data()}, 11811);
    ASSERT_EQ(b.size(), 54u + 16);
    EXPECT_EQ(le32(b, 38), 11811u);
    EXPECT_EQ(le32(b, 42), 11811u);
}

TEST(ImageWriteBmp24, RefusesWhatTheFormatCannotHold) {
    const std::vector<uint8_t> rows = numbered(4, 4, 4);
    struct Case {
        int line;
        Pixels picture;
    } const kCases[] = {
        {__LINE__, {0, 4, 3, rows.data()}},           // no columns
        {__LINE__, {4, 0, 3, rows.data()}},           // no rows
        {__LINE__, {-4, 4, 3, rows.data()}},          // a negative width is no picture
        {__LINE__, {4, 4, 1, rows.data()}},           // grey: the writer makes only 24-bit files
        {__LINE__, {4, 4, 4, rows.data()}},           // four components
        {__LINE__, {4, 4, 3, nullptr}},               // no pixels
        {__LINE__, {40000, 20000, 3, rows.data()}},   // 2.4 GB: past the 32-bit sizes (checked before reading)
        {__LINE__, {0x7FFFFFFF, 2, 3, rows.data()}},  // the row size itself overflows 32 bits
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(encodeBmp24(c.picture).empty());
    }
}

TEST(ImageWriteBmp8, PaletteIsBlueGreenRedZeroAndIndexRowsBottomUpPadded) {
    PalettedPixels p;
    p.width = 3;
    p.height = 2;
    p.palette = {0x102030, 0xA0B0C0, 0xFF00FF};
    p.indices = {0, 1, 2, 2, 1, 0};
    const std::vector<uint8_t> b = encodeBmp8(p);
    const uint32_t offset = 54 + 3 * 4;
    ASSERT_EQ(b.size(), offset + 2 * 4);
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 10), offset);
    EXPECT_EQ(le16(b, 28), 8u);
    EXPECT_EQ(le32(b, 34), 8u);
    EXPECT_EQ(le32(b, 46), 3u); // colours used
    const std::vector<uint8_t> palette(b.begin() + 54, b.begin() + offset);
    EXPECT_EQ(palette, (std::vector<uint8_t>{0x30, 0x20, 0x10, 0, 0xC0, 0xB0, 0xA0, 0, 0xFF, 0x00, 0xFF, 0}));
    const std::vector<uint8_t> pixels(b.begin() + offset, b.end());
    EXPECT_EQ(pixels, (std::vector<uint8_t>{2, 1, 0, 0, 0, 1, 2, 0})); // bottom row first
}

TEST(ImageWriteBmp8, RefusesIndicesWithoutAColourAndOversizedPalettes) {
    struct Case {
        int line;
        size_t colours;
        std::vector<uint8_t> indices;
    } const kCases[] = {
        {__LINE__, 2, {0, 1, 2, 0}},        // index 2 names no colour
        {__LINE__, 0, {0, 0, 0, 0}},        // no palette at all
        {__LINE__, 257, {0, 0, 0, 0}},      // more than an 8-bit index reaches
        {__LINE__, 2, {0, 1, 0}},           // one index short of 2 x 2
        {__LINE__, 2, {0, 1, 0, 1, 0}},     // one too many
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        PalettedPixels p;
        p.width = 2;
        p.height = 2;
        p.palette.assign(c.colours, 0x808080);
        p.indices = c.indices;
        EXPECT_TRUE(encodeBmp8(p).empty());
    }
    PalettedPixels full;
    full.width = 2;
    full.height = 2;
    full.palette.assign(256, 0x808080);
    full.indices = {0, 255, 128, 1};
    EXPECT_FALSE(encodeBmp8(full).empty()) << "256 colours are what the format holds";
}

// libpng's own reading, which checks every chunk's CRC and the zlib stream's
// block lengths and Adler-32 sum.
bool readPng(const std::vector<uint8_t>& file, int components, int& width, int& height, std::vector<uint8_t>& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    image.format = components == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    width = int(image.width);
    height = int(image.height);
    out.assign(PNG_IMAGE_SIZE(image), 0);
    bool ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
    if (!ok) ADD_FAILURE() << image.message;
    png_image_free(&image);
    return ok;
}

TEST(ImageWritePng, LibpngReadsBackEveryPixelAcrossStoredBlockBoundaries) {
    // A stored deflate block holds at most 65535 bytes; the raw image is a
    // filter byte and width * components bytes per row.
    struct Case {
        int line;
        int width, height, components;
    } const kCases[] = {
        {__LINE__, 1, 1, 3},     // the smallest picture
        {__LINE__, 1456, 15, 3}, // exactly 65535 raw bytes: one full block, the last
        {__LINE__, 1456, 30, 3}, // exactly two full blocks
        {__LINE__, 200, 120, 3}, // one full block and a part
        {__LINE__, 17, 9, 1},    // grey
        {__LINE__, 65535, 1, 1}, // 65536 raw bytes: one byte past a full block
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> rows = numbered(c.width, c.height, c.components);
        const std::vector<uint8_t> file = encodePng({c.width, c.height, c.components, rows.data()}, PngCompression::Stored);
        ASSERT_FALSE(file.empty());
        int w = 0, h = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(readPng(file, c.components, w, h, back));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_TRUE(back == rows);
    }
}

// The IDAT chunk's bytes and the filter byte of each row once inflated.
struct PngRows {
    size_t idatBytes = 0;
    std::vector<uint8_t> filters;
};

PngRows pngRows(const std::vector<uint8_t>& file, size_t rowBytes, size_t height) {
    PngRows r;
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t n = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
        if (std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8) == "IDAT")
            z.insert(z.end(), file.begin() + long(at) + 8, file.begin() + long(at + 8 + n));
        at += 12 + n;
    }
    r.idatBytes = z.size();
    std::vector<uint8_t> raw((rowBytes + 1) * height);
    uLongf size = uLongf(raw.size());
    if (uncompress(raw.data(), &size, z.data(), uLong(z.size())) != Z_OK || size != raw.size()) return r;
    for (size_t y = 0; y < height; ++y) r.filters.push_back(raw[y * (rowBytes + 1)]);
    return r;
}

TEST(ImageWritePng, DeflatedPicturesReadBackAndShrinkWithTheFilterThatSuitsEachRow) {
    // Rows that repeat the one above suit the Up filter, a row that steps
    // by a constant from pixel to pixel the Sub filter; a flat picture
    // leaves the deflater nothing but runs.
    struct Case {
        int line;
        int width, height, components;
        int kind; // 0 flat, 1 columns (every row alike), 2 a ramp along each row, 3 numbered
        uint8_t filterFromRowTwo; // 255: any
        size_t atMostIdat;
    } const kCases[] = {
        {__LINE__, 1, 1, 3, 0, 255, 64},
        {__LINE__, 640, 480, 3, 0, 255, 4000},  // 921600 raw bytes
        {__LINE__, 640, 480, 3, 1, 2, 8000},    // the same row again: Up
        {__LINE__, 500, 50, 1, 2, 1, 2000},     // grey, rising by 3 a pixel and 50 a row: Sub
        {__LINE__, 300, 200, 3, 3, 255, 60000}, // the numbered picture: smaller than stored
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<uint8_t> rows(size_t(c.width) * size_t(c.height) * size_t(c.components));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < c.components; ++k) {
                    uint8_t v = 0x5A;
                    if (c.kind == 1) v = uint8_t((x * 37) ^ (x >> 3) ^ (k * 90));
                    if (c.kind == 2) v = uint8_t(x * 3 + y * 50);
                    if (c.kind == 3) v = uint8_t(x * 7 + y * 13 + k * 101);
                    rows[(size_t(y) * size_t(c.width) + size_t(x)) * size_t(c.components) + size_t(k)] = v;
                }
        const std::vector<uint8_t> file = encodePng({c.width, c.height, c.components, rows.data()});
        ASSERT_FALSE(file.empty());
        int w = 0, h = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(readPng(file, c.components, w, h, back));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_TRUE(back == rows);
        const size_t rowBytes = size_t(c.width) * size_t(c.components);
        const PngRows got = pngRows(file, rowBytes, size_t(c.height));
        ASSERT_EQ(got.filters.size(), size_t(c.height));
        EXPECT_LE(got.idatBytes, c.atMostIdat);
        if (rowBytes * size_t(c.height) > 1000) {
            EXPECT_LT(got.idatBytes, (rowBytes + 1) * size_t(c.height));
        }
        if (c.filterFromRowTwo != 255) {
            for (size_t y = 1; y < got.filters.size(); ++y) ASSERT_EQ(got.filters[y], c.filterFromRowTwo) << "row " << y;
        }
        const PngRows stored = pngRows(encodePng({c.width, c.height, c.components, rows.data()}, PngCompression::Stored),
                                       rowBytes, size_t(c.height));
        EXPECT_EQ(stored.filters, std::vector<uint8_t>(size_t(c.height), 0)) << "stored rows are not filtered";
    }
}

TEST(ImageWritePng, RefusesWhatItCannotWrite) {
    const std::vector<uint8_t> rows = numbered(2, 2, 4);
    struct Case {
        int line;
        Pixels picture;
    } const kCases[] = {
        {__LINE__, {2, 2, 4, rows.data()}}, // CMYK has no PNG form
        {__LINE__, {2, 2, 2, rows.data()}}, // grey with alpha is not written
        {__LINE__, {0, 2, 3, rows.data()}},
        {__LINE__, {2, 0, 3, rows.data()}},
        {__LINE__, {2, 2, 3, nullptr}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(encodePng(c.picture).empty());
        EXPECT_TRUE(encodePng(c.picture, PngCompression::Stored).empty());
    }
}

TEST(ImageWriteJpeg, StoresTheColourSpaceAndMarkersAskedForAndKeepsThePixels) {
    struct Case {
        int line;
        int components;
        JpegStored stored;
        bool adobeMarker;
        bool progressive;
        J_COLOR_SPACE wantStored;
        bool wantAdobe;
        J_COLOR_SPACE readAs;
    } const kCases[] = {
        {__LINE__, 3, JpegStored::Default, true, false, JCS_YCbCr, false, JCS_RGB},     // RGB: the usual file
        {__LINE__, 3, JpegStored::Default, true, true, JCS_YCbCr, false, JCS_RGB},      // progressive
        {__LINE__, 1, JpegStored::Default, true, false, JCS_GRAYSCALE, false, JCS_GRAYSCALE},
        {__LINE__, 4, JpegStored::Default, true, false, JCS_CMYK, true, JCS_CMYK},      // CMYK by default with Adobe's marker
        {__LINE__, 4, JpegStored::Ycck, true, false, JCS_YCCK, true, JCS_CMYK},         // as Adobe's YCCK
        {__LINE__, 4, JpegStored::Cmyk, false, false, JCS_CMYK, false, JCS_CMYK},       // CMYK without the marker
        {__LINE__, 2, JpegStored::Default, true, false, JCS_UNKNOWN, false, JCS_UNKNOWN}, // no colour transform
    };
    const int w = 24, h = 16;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> rows = smooth(w, h, c.components);
        JpegOptions options;
        options.quality = 95;
        options.stored = c.stored;
        options.adobeMarker = c.adobeMarker;
        options.progressive = c.progressive;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(encodeJpeg({w, h, c.components, rows.data()}, options, bytes, error)) << error;
        const testing_jpeg::Decoded d = testing_jpeg::referenceDecodeJpeg(bytes, c.readAs);
        EXPECT_EQ(d.stored, c.wantStored);
        EXPECT_EQ(d.adobe, c.wantAdobe);
        EXPECT_EQ(d.progressive, c.progressive);
        ASSERT_EQ(d.components, c.components);
        ASSERT_EQ(d.samples.size(), rows.size());
        int worst = 0;
        for (size_t i = 0; i < rows.size(); ++i) worst = std::max(worst, std::abs(int(d.samples[i]) - int(rows[i])));
        EXPECT_LE(worst, 4); // a swap of channels or a flip of rows is off by 30 or more
    }
}

TEST(ImageWriteJpeg, WritesWhatLibjpegsOwnMemoryDestinationWrites) {
    // The writer's destination starts at 64 KB and doubles; larger pictures
    // of noise (which barely compresses) cross one and several doublings.
    struct Case {
        int line;
        int width, height;
    } const kCases[] = {
        {__LINE__, 8, 8},     // well inside the first block
        {__LINE__, 160, 160}, // about one doubling
        {__LINE__, 640, 480}, // several
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<uint8_t> rows(size_t(c.width) * c.height * 3);
        uint32_t seed = 7;
        for (uint8_t& v : rows) {
            seed = seed * 1664525u + 1013904223u;
            v = uint8_t(seed >> 24);
        }
        JpegOptions options;
        options.quality = 100;
        std::vector<uint8_t> ours;
        std::string error;
        ASSERT_TRUE(encodeJpeg({c.width, c.height, 3, rows.data()}, options, ours, error)) << error;

        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &out, &size);
        cinfo.image_width = JDIMENSION(c.width);
        cinfo.image_height = JDIMENSION(c.height);
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 100, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = rows.data() + size_t(cinfo.next_scanline) * c.width * 3;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        const std::vector<uint8_t> theirs(out, out + size);
        std::free(out);
        EXPECT_GT(ours.size(), 0u);
        EXPECT_TRUE(ours == theirs) << ours.size() << " bytes against " << theirs.size();
    }
}

TEST(ImageWriteJpeg, ReportsTheLibrarysRefusalAndLeavesNothingBehind) {
    const std::vector<uint8_t> rows(70000 * 3 * 2, 0x80);
    struct Case {
        int line;
        Pixels picture;
    } const kCases[] = {
        {__LINE__, {70000, 1, 3, rows.data()}}, // wider than a JPEG can be
        {__LINE__, {2, 2, 11, rows.data()}},    // more components than the library takes
        {__LINE__, {0, 2, 3, rows.data()}},     // empty: refused before the library
        {__LINE__, {2, 2, 3, nullptr}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<uint8_t> out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(encodeJpeg(c.picture, {}, out, error));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(ImageWriteFile, WritesTheWholeFileOrSaysWhichPathFailed) {
    char pattern[] = "/tmp/folvane-imagewrite-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0};
    std::string error;
    ASSERT_TRUE(writeFile(dir + "/a.bin", bytes, error)) << error;
    std::ifstream in(dir + "/a.bin", std::ios::binary);
    const std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, bytes);

    const std::string missing = dir + "/no such folder/a.bin";
    EXPECT_FALSE(writeFile(missing, bytes, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
} // namespace folvane::imagewrite
