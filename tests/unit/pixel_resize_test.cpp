// Nearest-pixel resize: which source column and row each destination pixel
// takes, rows counted from the bottom as the arrays are stored, also through
// a reduced copy of the picture. Area averaging: flat results where the
// source is flat on the scale of a destination pixel, means kept, partly
// covered pixels weighted. Both made row by row as a decoder hands the rows
// over, top first, against the whole-picture functions.
#include "content/pictures/pixel_resize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace folvane {
namespace {

// Every source pixel names its own place: blue = column, green = row.
PixelBuffer numbered(int32_t width, int32_t height) {
    std::optional<PixelBuffer> p = allocatePixelBuffer(width, height);
    EXPECT_TRUE(p);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t col = 0; col < width; ++col) {
            uint8_t* px = p->data.get() + (size_t(row) * width + col) * 4;
            px[0] = uint8_t(col);
            px[1] = uint8_t(row);
            px[2] = 0x5A;
            px[3] = 0xA5;
        }
    return std::move(*p);
}

TEST(ResizePixels, TakesTheNearestPixelWithTruncatedRatios) {
    struct Case {
        int line;
        int32_t srcWidth, srcHeight, dstWidth, dstHeight;
        std::vector<int> columns; // the source column of each destination column
        std::vector<int> rows;    // the source row of each destination row, from the bottom
    } const kCases[] = {
        {__LINE__, 1, 1, 3, 2, {0, 0, 0}, {0, 0}},           // one pixel everywhere
        {__LINE__, 4, 1, 2, 1, {0, 2}, {0}},
        {__LINE__, 3, 1, 2, 1, {0, 1}, {0}},                 // 1.5 cut to 1
        {__LINE__, 1, 2, 1, 1, {0}, {0}},                    // the bottom row stays
        {__LINE__, 5, 3, 3, 2, {0, 1, 3}, {0, 1}},           // 5/3: 0, 1.67, 3.33
        {__LINE__, 2, 2, 4, 4, {0, 0, 1, 1}, {0, 0, 1, 1}},  // enlarging repeats
        {__LINE__, 3, 3, 3, 3, {0, 1, 2}, {0, 1, 2}},        // same size: a copy
        {__LINE__, 10, 1, 3, 1, {0, 3, 6}, {0}},             // 3.33: 6.67 cut to 6
        {__LINE__, 200, 1, 3, 1, {0, 66, 133}, {0}},         // 66.67, 133.33
        {__LINE__, 3, 10, 1, 4, {0}, {0, 2, 5, 7}},          // 2.5: 0, 2.5, 5, 7.5
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.srcWidth << "x" << c.srcHeight << " to "
                                        << c.dstWidth << "x" << c.dstHeight);
        PixelBuffer src = numbered(c.srcWidth, c.srcHeight);
        std::optional<PixelBuffer> dst = resizePixels(src, c.dstWidth, c.dstHeight);
        ASSERT_TRUE(dst);
        ASSERT_EQ(dst->width, c.dstWidth);
        ASSERT_EQ(dst->height, c.dstHeight);
        for (int32_t j = 0; j < c.dstHeight; ++j)
            for (int32_t i = 0; i < c.dstWidth; ++i) {
                const uint8_t* px = dst->data.get() + (size_t(j) * c.dstWidth + i) * 4;
                ASSERT_EQ(px[0], c.columns[size_t(i)]) << "column of " << i << "," << j;
                ASSERT_EQ(px[1], c.rows[size_t(j)]) << "row of " << i << "," << j;
                ASSERT_EQ(px[2], 0x5A); // all four bytes copied
                ASSERT_EQ(px[3], 0xA5);
            }
    }
}

TEST(ResizePixels, RefusesSizesThatAreNotPositiveOrTooLarge) {
    struct Case {
        int line;
        int32_t width, height;
    } const kCases[] = {
        {__LINE__, 0, 5},
        {__LINE__, 5, 0},
        {__LINE__, -3, 5},
        {__LINE__, 100000, 100000}, // far beyond what a 32-bit process can hold
    };
    PixelBuffer src = numbered(4, 4);
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_FALSE(resizePixels(src, c.width, c.height));
    }
    PixelBuffer empty;
    EXPECT_FALSE(resizePixels(empty, 2, 2));
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "averaging, line " << c.line);
        EXPECT_FALSE(averagePixels(src, c.width, c.height));
    }
    EXPECT_FALSE(averagePixels(empty, 2, 2));
}

TEST(ResizePixels, ThroughAReducedCopyReadsWhereThePictureWouldBeRead) {
    struct Case {
        int line;
        int32_t fullWidth, fullHeight; // the picture's own size
        int32_t copyWidth, copyHeight; // the copy held of it
        int32_t dstWidth, dstHeight;
        std::vector<int> columns; // the copy's column of each destination column
        std::vector<int> rows;    // the copy's row of each destination row
    } const kCases[] = {
        // The picture's columns 0, 2 (2.67 cut) and 5 (5.33 cut) are in the
        // half-size copy's columns 0, 1 and 2.
        {__LINE__, 8, 1, 4, 1, 3, 1, {0, 1, 2}, {0}},
        // An eighth: picture rows 0, 12, 24 and 36 (48 / 4) are copy rows
        // 0, 1, 3 and 4, and a copy that is rounded up never reads past.
        {__LINE__, 1, 48, 1, 6, 1, 4, {0}, {0, 1, 3, 4}},
        {__LINE__, 4, 4, 4, 4, 2, 2, {0, 2}, {0, 2}}, // a full-size copy: the plain mapping
        {__LINE__, 9, 1, 2, 1, 9, 1, {0, 0, 0, 0, 0, 1, 1, 1, 1}, {0}}, // 2 of 9: column c is c * 2 / 9
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        PixelBuffer src = numbered(c.copyWidth, c.copyHeight);
        std::vector<uint8_t> dst(size_t(c.dstWidth) * c.dstHeight * 4);
        ASSERT_TRUE(resizePixelsFrom(src.data.get(), c.copyWidth, c.copyHeight, c.fullWidth, c.fullHeight, dst.data(),
                                     c.dstWidth, c.dstHeight));
        for (int32_t j = 0; j < c.dstHeight; ++j)
            for (int32_t i = 0; i < c.dstWidth; ++i) {
                const uint8_t* px = dst.data() + (size_t(j) * c.dstWidth + i) * 4;
                ASSERT_EQ(px[0], c.columns[size_t(i)]) << "column of " << i << "," << j;
                ASSERT_EQ(px[1], c.rows[size_t(j)]) << "row of " << i << "," << j;
            }
    }
}

// A picture whose pixels all come from value(column, row), all four bytes alike.
PixelBuffer painted(int32_t width, int32_t height, const std::function<uint8_t(int, int)>& value) {
    std::optional<PixelBuffer> p = allocatePixelBuffer(width, height);
    EXPECT_TRUE(p);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t col = 0; col < width; ++col)
            std::memset(p->data.get() + (size_t(row) * width + col) * 4, value(col, row), 4);
    return std::move(*p);
}

double meanOf(const PixelBuffer& p, int byte) {
    double sum = 0;
    for (size_t i = 0; i < size_t(p.width) * p.height; ++i)
        sum += p.data.get()[i * 4 + byte];
    return sum / (double(p.width) * p.height);
}

TEST(AveragePixels, FlatWhereEachDestinationPixelCoversTheSameMix) {
    struct Case {
        int line;
        int32_t srcWidth, srcHeight, dstWidth, dstHeight;
        int cell; // checkerboard squares of cell x cell pixels, black and white
    } const kCases[] = {
        {__LINE__, 4, 4, 2, 2, 1}, // each destination pixel: two black, two white
        {__LINE__, 6, 6, 3, 3, 1},
        {__LINE__, 4, 4, 1, 1, 1}, // the whole picture in one pixel
        {__LINE__, 8, 8, 2, 2, 2}, // squares of 2: each 4 x 4 block holds two of each
        {__LINE__, 12, 4, 2, 1, 2},// wider than high, an even count of squares either way
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        PixelBuffer src = painted(c.srcWidth, c.srcHeight,
                                  [&](int x, int y) { return ((x / c.cell + y / c.cell) % 2) ? 255 : 0; });
        std::optional<PixelBuffer> dst = averagePixels(src, c.dstWidth, c.dstHeight);
        ASSERT_TRUE(dst);
        for (size_t i = 0; i < size_t(c.dstWidth) * c.dstHeight * 4; ++i) {
            const uint8_t v = dst->data.get()[i];
            ASSERT_TRUE(v == 127 || v == 128) << "byte " << i << " is " << int(v) << ", not the grey between";
            ASSERT_EQ(v, dst->data.get()[0]) << "byte " << i << " differs from the first";
        }
    }
}

TEST(AveragePixels, StripesKeepTheirMean) {
    struct Case {
        int line;
        int32_t srcWidth, srcHeight, dstWidth, dstHeight;
        bool across; // stripes run down (vary across) or run across (vary down)
    } const kCases[] = {
        {__LINE__, 7, 5, 3, 2, true},    // 7/3 of a column each: stripes cut part-way
        {__LINE__, 10, 3, 4, 3, true},   // 2.5 columns each
        {__LINE__, 5, 11, 5, 4, false},  // rows cut part-way
        {__LINE__, 3, 3, 7, 7, true},    // enlarged: each destination pixel within one or two
        {__LINE__, 243, 9, 17, 2, true}, // a long stripe pattern, a large ratio
    };
    // Three levels, so a weight given to the wrong neighbour moves the mean.
    const uint8_t levels[] = {0, 60, 200};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        PixelBuffer src = painted(c.srcWidth, c.srcHeight, [&](int x, int y) { return levels[(c.across ? x : y) % 3]; });
        std::optional<PixelBuffer> dst = averagePixels(src, c.dstWidth, c.dstHeight);
        ASSERT_TRUE(dst);
        // Every destination pixel covers the same share of the source, so the
        // means agree but for the rounding of each pixel.
        EXPECT_NEAR(meanOf(*dst, 2), meanOf(src, 2), 0.5);
        EXPECT_NEAR(meanOf(*dst, 3), meanOf(src, 3), 0.5);
    }
}

TEST(AveragePixels, PartlyCoveredPixelsCountByThePartCovered) {
    struct Case {
        int line;
        bool across;
        std::vector<int> want;
    } const kCases[] = {
        // Source 0, 90, 180 into two: [0, 1.5) holds 0 and half of 90, so
        // (0 + 45) / 1.5 = 30; [1.5, 3) holds half of 90 and 180: 150.
        {__LINE__, true, {30, 150}},
        // The same down, rows counted from the bottom.
        {__LINE__, false, {30, 150}},
    };
    const uint8_t values[] = {0, 90, 180};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        PixelBuffer src = painted(c.across ? 3 : 1, c.across ? 1 : 3, [&](int x, int y) { return values[x + y]; });
        std::optional<PixelBuffer> dst = averagePixels(src, c.across ? 2 : 1, c.across ? 1 : 2);
        ASSERT_TRUE(dst);
        for (size_t i = 0; i < c.want.size(); ++i)
            for (int byte = 0; byte < 4; ++byte)
                EXPECT_EQ(dst->data.get()[i * 4 + byte], c.want[i]) << "pixel " << i << " byte " << byte;
    }
}

TEST(AveragePixels, RowsMadeInPartsEqualTheWhole) {
    struct Case {
        int line;
        int32_t srcWidth, srcHeight, dstWidth, dstHeight;
        int32_t split; // the parts are [0, split) and [split, dstHeight)
    } const kCases[] = {
        {__LINE__, 1500, 100, 128, 85, 42},  // a border source row shared by rows 41 and 42
        {__LINE__, 30, 31, 7, 9, 1},        // the bottom row alone
        {__LINE__, 30, 31, 7, 9, 8},        // the top row alone
        {__LINE__, 9, 4, 20, 11, 5},        // enlarged down
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        PixelBuffer src = numbered(c.srcWidth, c.srcHeight);
        std::optional<PixelBuffer> whole = averagePixels(src, c.dstWidth, c.dstHeight);
        ASSERT_TRUE(whole);
        std::vector<uint8_t> parts(size_t(c.dstWidth) * c.dstHeight * 4, 0xEE);
        ASSERT_TRUE(averagePixelRows(src.data.get(), c.srcWidth, c.srcHeight, parts.data(), c.dstWidth, c.dstHeight,
                                     c.split, c.dstHeight));
        ASSERT_TRUE(averagePixelRows(src.data.get(), c.srcWidth, c.srcHeight, parts.data(), c.dstWidth, c.dstHeight, 0,
                                     c.split));
        EXPECT_EQ(std::memcmp(parts.data(), whole->data.get(), parts.size()), 0);
    }
}

TEST(AveragePixels, SameSizeIsACopyAndAFlatPictureStaysFlat) {
    PixelBuffer src = numbered(5, 3);
    std::optional<PixelBuffer> same = averagePixels(src, 5, 3);
    ASSERT_TRUE(same);
    EXPECT_EQ(std::memcmp(same->data.get(), src.data.get(), 5 * 3 * 4), 0);
    // Weights that do not add up to one darken or brighten white.
    PixelBuffer white = painted(13, 7, [](int, int) { return 255; });
    for (auto [w, h] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{12, 6}, std::pair{29, 8}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        std::optional<PixelBuffer> dst = averagePixels(white, w, h);
        ASSERT_TRUE(dst);
        for (size_t i = 0; i < size_t(w) * h * 4; ++i)
            ASSERT_EQ(dst->data.get()[i], 255) << "byte " << i;
    }
}

// Pixels with no pattern a wrong weight or row could hide behind.
PixelBuffer scrambled(int32_t width, int32_t height) {
    std::optional<PixelBuffer> p = allocatePixelBuffer(width, height);
    EXPECT_TRUE(p);
    uint32_t seed = uint32_t(width * 977 + height);
    for (size_t i = 0; i < size_t(width) * height * 4; ++i) {
        seed = seed * 1664525u + 1013904223u;
        p->data.get()[i] = uint8_t(seed >> 24);
    }
    return std::move(*p);
}

TEST(RowReducer, RowByRowFromTheTopEqualsTheWholePicture) {
    struct Case {
        int line;
        int32_t srcWidth, srcHeight, dstWidth, dstHeight;
        bool average;
    } const kCases[] = {
        {__LINE__, 61, 47, 20, 15, true},   // rows on the border of two
        {__LINE__, 60, 45, 20, 15, true},   // whole ratios: no border rows
        {__LINE__, 61, 47, 60, 46, true},   // by less than two: the viewer's usual case
        {__LINE__, 61, 47, 1, 1, true},     // every row into one
        {__LINE__, 61, 47, 61, 47, true},   // the same size
        {__LINE__, 10, 47, 33, 9, true},    // wider, and shorter
        {__LINE__, 61, 47, 20, 15, false},  // the nearest pixel
        {__LINE__, 7, 5, 20, 13, false},    // the nearest pixel, enlarged: rows repeated
        {__LINE__, 61, 1, 5, 1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const PixelBuffer src = scrambled(c.srcWidth, c.srcHeight);
        std::optional<PixelBuffer> want = c.average ? averagePixels(src, c.dstWidth, c.dstHeight)
                                                    : resizePixels(src, c.dstWidth, c.dstHeight);
        ASSERT_TRUE(want);
        std::vector<uint8_t> got(size_t(c.dstWidth) * c.dstHeight * 4, 0xEE);
        RowReducer reducer;
        ASSERT_TRUE(reducer.start(c.srcWidth, c.srcHeight, got.data(), c.dstWidth, c.dstHeight, c.average));
        // The top row is the array's last.
        for (int32_t y = c.srcHeight; y-- > 0;) reducer.addRow(src.data.get() + size_t(y) * src.rowBytes());
        reducer.addRow(src.data.get()); // one too many: ignored
        EXPECT_EQ(std::memcmp(got.data(), want->data.get(), got.size()), 0);
    }
}

TEST(RowReducer, RefusesWhatItCannotMake) {
    uint8_t dst[64];
    RowReducer reducer;
    EXPECT_FALSE(reducer.start(4, 4, dst, 2, 8, true)) << "averaged to a taller picture";
    EXPECT_TRUE(reducer.start(4, 4, dst, 2, 8, false)) << "the nearest pixel may repeat rows";
    EXPECT_FALSE(reducer.start(0, 4, dst, 2, 2, true));
    EXPECT_FALSE(reducer.start(4, 4, dst, 2, -1, false));
    EXPECT_FALSE(reducer.start(1 << 25, 4, dst, 2, 2, true));
    // Refused, it writes nothing.
    std::memset(dst, 0x11, sizeof dst);
    const uint8_t row[16] = {};
    reducer.addRow(row);
    for (uint8_t b : dst) ASSERT_EQ(b, 0x11);
}

} // namespace
} // namespace folvane
