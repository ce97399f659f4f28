// The clipboard's form of a picture and the file manager's command line.

#include "plugin/picture_actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace folvane;

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A picture whose pixel (x, row) holds blue x, green row, red 100 + x and a
// fourth byte that must not reach the clipboard.
PixelBuffer numbered(int32_t width, int32_t height) {
    PixelBuffer pixels = *allocatePixelBuffer(width, height);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = pixels.data.get() + row * pixels.rowBytes() + 4 * x;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(row);
            p[2] = static_cast<uint8_t>(100 + x);
            p[3] = 0xAB;
        }
    return pixels;
}

} // namespace

TEST(PackedDib, HeaderAndPaddedRowsInTheSameOrder) {
    struct Case {
        int line;
        int32_t width, height;
        size_t stride;
    } kCases[] = {
        {__LINE__, 1, 1, 4},  // 3 bytes padded to 4
        {__LINE__, 3, 2, 12}, // 9 padded to 12
        {__LINE__, 4, 3, 12}, // a whole number of words: no padding
        {__LINE__, 5, 1, 16},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        PixelBuffer pixels = numbered(c.width, c.height);
        const size_t bytes = packedDibBytes(c.width, c.height);
        ASSERT_EQ(bytes, 40 + c.stride * c.height);
        std::vector<uint8_t> out(bytes, 0xEE);
        ASSERT_TRUE(writePackedDib(pixels, out.data(), out.size()));
        EXPECT_EQ(le32(&out[0]), 40u);
        EXPECT_EQ(le32(&out[4]), uint32_t(c.width));
        EXPECT_EQ(le32(&out[8]), uint32_t(c.height)); // positive: bottom-up, as the decoders' rows
        EXPECT_EQ(le16(&out[12]), 1u);
        EXPECT_EQ(le16(&out[14]), 24u);
        EXPECT_EQ(le32(&out[16]), 0u); // BI_RGB
        EXPECT_EQ(le32(&out[20]), c.stride * c.height);
        for (int i = 24; i < 40; ++i) EXPECT_EQ(out[i], 0) << i;
        for (int32_t row = 0; row < c.height; ++row) {
            const uint8_t* r = &out[40 + row * c.stride];
            for (int32_t x = 0; x < c.width; ++x) {
                EXPECT_EQ(r[3 * x], x);
                EXPECT_EQ(r[3 * x + 1], row);
                EXPECT_EQ(r[3 * x + 2], 100 + x);
            }
            for (size_t pad = 3 * size_t(c.width); pad < c.stride; ++pad) EXPECT_EQ(r[pad], 0) << row;
        }
    }
}

TEST(PackedDib, RefusesWhatNoDecoderHolds) {
    EXPECT_EQ(packedDibBytes(0, 5), 0u);
    EXPECT_EQ(packedDibBytes(5, -1), 0u);
    // Beyond the decoders' largest array: a 32-bit size would wrap.
    EXPECT_EQ(packedDibBytes(65536, 65536), 0u);
    EXPECT_EQ(packedDibBytes(INT32_MAX, 1), 0u);
    EXPECT_GT(packedDibBytes(8192, 16384), 0u);
    // A block too small is not written past.
    PixelBuffer pixels = numbered(3, 2);
    std::vector<uint8_t> out(packedDibBytes(3, 2) - 1);
    EXPECT_FALSE(writePackedDib(pixels, out.data(), out.size()));
}

TEST(TemporaryPictureExtension, ByTheBytesFormat) {
    EXPECT_EQ(std::u16string(temporaryPictureExtension(PictureFormat::Jpeg)), u".jpg");
    EXPECT_EQ(std::u16string(temporaryPictureExtension(PictureFormat::Png)), u".png");
    EXPECT_EQ(std::u16string(temporaryPictureExtension(PictureFormat::Gif)), u".gif");
    EXPECT_EQ(std::u16string(temporaryPictureExtension(PictureFormat::Webp)), u".webp");
    EXPECT_EQ(std::u16string(temporaryPictureExtension(PictureFormat::Bmp)), u".bmp");
    EXPECT_EQ(temporaryPictureExtension(PictureFormat::Unknown), nullptr);
}

TEST(ExplorerSelectParameters, OneQuotedPathOrNone) {
    struct Case {
        int line;
        std::u16string path;
        const char16_t* expected; // nullptr: refused
    } kCases[] = {
        {__LINE__, u"C:\\Music\\a.png", u"/select,\"C:\\Music\\a.png\""},
        // Spaces, commas and semicolons stay inside the quotes.
        {__LINE__, u"C:\\My Music\\A, B; C\\scan 1.jpg", u"/select,\"C:\\My Music\\A, B; C\\scan 1.jpg\""},
        {__LINE__, u"\\\\server\\share\\\u97F3\u697D.mp3", u"/select,\"\\\\server\\share\\\u97F3\u697D.mp3\""},
        // A quote would end the argument and let the rest be read as more.
        {__LINE__, u"C:\\a\" /e,C:\\b.png", nullptr},
        // A backslash before the closing quote would escape it.
        {__LINE__, u"C:\\Music\\", nullptr},
        // A line break or another control character has no place in a path.
        {__LINE__, u"C:\\a\nb.png", nullptr},
        {__LINE__, std::u16string(u"C:\\a\0b.png", 10), nullptr},
        {__LINE__, u"", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::optional<std::u16string> got = explorerSelectParameters(c.path);
        if (!c.expected) {
            EXPECT_FALSE(got.has_value());
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
    }
}
