// Nearest-pixel resize: which source column and row each destination pixel
// takes, rows counted from the bottom as the arrays are stored.
#include "content/pixel_resize.h"

#include <gtest/gtest.h>

#include <cstring>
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
}

} // namespace
} // namespace folvane
