// The rules the PNG, GIF and WebP decoders share: which format a file's
// first bytes name, the covering size of a reduced decode, composition over
// the background, and reading a whole file with a bound, in steps or in
// one block of its size.
#include "content/pictures/picture_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/unit/heap_peak.h"

namespace folvane {
namespace {

using namespace std::string_literals;

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(PictureFormatTest, SignatureDecides) {
    struct Case {
        int line;
        std::string bytes;
        PictureFormat format;
    };
    const Case kCases[] = {
        {__LINE__, std::string("\x89PNG\r\n\x1a\n", 8) + "rest", PictureFormat::Png},
        // One byte short of the signature: not yet a PNG.
        {__LINE__, std::string("\x89PNG\r\n\x1a", 7), PictureFormat::Unknown},
        {__LINE__, "\xFF\xD8\xFF\xE0", PictureFormat::Jpeg},
        {__LINE__, "GIF87a....", PictureFormat::Gif},
        {__LINE__, "GIF89a....", PictureFormat::Gif},
        // A GIF version that never existed.
        {__LINE__, "GIF88a....", PictureFormat::Unknown},
        {__LINE__, "BM......", PictureFormat::Bmp},
        {__LINE__, "RIFF\x10\0\0\0WEBPVP8 "s, PictureFormat::Webp},
        // A RIFF file of another form (a WAV song's picture is no WebP).
        {__LINE__, "RIFF\x10\0\0\0WAVEfmt "s, PictureFormat::Unknown},
        // WEBP at offset 8 without RIFF in front.
        {__LINE__, "RIFX\x10\0\0\0WEBPVP8 "s, PictureFormat::Unknown},
        {__LINE__, "", PictureFormat::Unknown},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> bytes = bytesOf(c.bytes);
        EXPECT_EQ(pictureFormatOf(bytes), c.format);
    }
}

TEST(PictureFormatTest, FirstBytesThatMayStartAPicture) {
    struct Case {
        int line;
        std::string head;
        bool may;
    } const kCases[] = {
        {__LINE__, "\x89P", true},   // PNG
        {__LINE__, "GI", true},       // GIF
        {__LINE__, "RI", true},       // a RIFF file, which a WebP is
        {__LINE__, "BM", true},       // BMP
        {__LINE__, "\xFF\xD8", true}, // JPEG
        {__LINE__, "\x89PNG\r\n\x1a\nIHDR", true}, // longer than the mark: the mark decides
        {__LINE__, "th", false},      // a damaged scan's text
        {__LINE__, "PN", false},      // PNG's mark without its first byte
        {__LINE__, "", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(mayStartPicture({reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size()}), c.may);
    }
}

TEST(CoveringSizeTest, BothSidesCoverAndTheRatioStays) {
    struct Case {
        int line;
        int32_t width, height, coverWidth, coverHeight;
        int32_t expectWidth, expectHeight;
    };
    const Case kCases[] = {
        // No cover asked: the picture's own size.
        {__LINE__, 3000, 2000, 0, 0, 3000, 2000},
        {__LINE__, 3000, 2000, -5, 100, 3000, 2000},
        // A cover as large as the picture, or larger on one side: never enlarged.
        {__LINE__, 3000, 2000, 3000, 2000, 3000, 2000},
        {__LINE__, 3000, 2000, 100, 2500, 3000, 2000},
        // Half on both sides.
        {__LINE__, 3000, 2000, 1500, 1000, 1500, 1000},
        // The height needs the larger share and decides; the width then covers too.
        {__LINE__, 3000, 2000, 300, 1000, 1500, 1000},
        // The width decides.
        {__LINE__, 3000, 2000, 1500, 10, 1500, 1000},
        // Rounding up: 1001 x 1001 at a third is 333.67, which must give 334.
        {__LINE__, 1001, 1001, 334, 1, 334, 334},
        // A long strip: its short side decides, the long one follows the ratio.
        {__LINE__, 10000, 3, 1, 1, 3334, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const PictureSize s = coveringSize(c.width, c.height, c.coverWidth, c.coverHeight);
        EXPECT_EQ(s.width, c.expectWidth);
        EXPECT_EQ(s.height, c.expectHeight);
        if (c.coverWidth > 0 && c.coverHeight > 0) {
            EXPECT_GE(s.width, std::min(c.coverWidth, c.width));
            EXPECT_GE(s.height, std::min(c.coverHeight, c.height));
        }
    }
}

TEST(ComposeTest, AlphaBlendsOverTheBackground) {
    struct Case {
        int line;
        uint8_t pixel[4]; // blue, green, red, alpha
        uint32_t background;
    };
    const Case kCases[] = {
        // Opaque: unchanged.
        {__LINE__, {10, 20, 30, 255}, 0x00FFFFFF},
        // Clear: the background, in blue, green, red order from a COLORREF.
        {__LINE__, {10, 20, 30, 0}, 0x00112233},
        // Half: between the two.
        {__LINE__, {0, 100, 200, 128}, 0x00FF8000},
        {__LINE__, {255, 255, 255, 1}, 0x00000000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        uint8_t p[4] = {c.pixel[0], c.pixel[1], c.pixel[2], c.pixel[3]};
        composeOverBackground(p, 1, c.background);
        const double a = c.pixel[3] / 255.0;
        const unsigned under[3] = {(c.background >> 16) & 0xFF, (c.background >> 8) & 0xFF, c.background & 0xFF};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], c.pixel[i] * a + under[i] * (1 - a), 0.5 + 1e-9) << "byte " << i;
        EXPECT_EQ(p[3], 255);
    }
}

TEST(ReadWholeFileTest, BoundedByTheLimit) {
    char path[] = "/tmp/folvane-read-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string content(70000, 'x'); // more than one read step
    ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
    close(fd);
    const auto whole = readWholeFile(path, content.size());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), content.size());
    EXPECT_FALSE(readWholeFile(path, content.size() - 1)) << "one byte over the limit";
    unlink(path);
    EXPECT_FALSE(readWholeFile(path, 1 << 20)) << "a missing file";
    EXPECT_FALSE(readWholeFile("", 1 << 20));
}

TEST(ReadFileBytesTest, TheFileInOneBlockOfItsOwnSize) {
    char path[] = "/tmp/folvane-bytes-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string content(70000, 'x');
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 31 % 251);
    ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
    close(fd);
    {
        testing_heap::HeapPeak heap;
        const std::unique_ptr<FileBytes> bytes = readFileBytes(path, content.size());
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->bytes().size(), content.size());
        EXPECT_EQ(std::memcmp(bytes->bytes().data(), content.data(), content.size()), 0);
        // The block and the stream's buffer: no growing copy beside it.
        EXPECT_LT(heap.peak(), content.size() + (16 << 10));
    }
    EXPECT_FALSE(readFileBytes(path, content.size() - 1)) << "one byte over the limit";
    unlink(path);
    EXPECT_FALSE(readFileBytes(path, 1 << 20)) << "a missing file";
    EXPECT_FALSE(readFileBytes("", 1 << 20));

    // An empty file is no picture, for its decoder to say so.
    char emptyPath[] = "/tmp/folvane-bytes-XXXXXX";
    const int empty = mkstemp(emptyPath);
    ASSERT_GE(empty, 0);
    close(empty);
    const std::unique_ptr<FileBytes> none = readFileBytes(emptyPath, 1 << 20);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->bytes().empty());
    unlink(emptyPath);
}

} // namespace
} // namespace folvane
