// The EXIF orientation: the eight turns and mirrors of a pixel array, the
// value read from TIFF blocks that the project's image writer makes (and
// hostile ones: offsets past the block, loops of IFDs, wrong byte order
// marks, counts that overflow), and the places the containers keep it.
#include "content/pictures/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include <webp/encode.h>

#include "tools/imagewrite/image_write.h"

namespace folvane {
namespace {

namespace iw = imagewrite;

// A picture of letters: each pixel's blue byte holds its letter, the rows
// given top first (as the picture is seen), stored bottom-up.
PixelBuffer letters(const std::vector<std::string>& topFirst) {
    const int32_t h = int32_t(topFirst.size()), w = int32_t(topFirst[0].size());
    PixelBuffer p = *allocatePixelBuffer(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = p.data.get() + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
            px[0] = uint8_t(topFirst[size_t(y)][size_t(x)]);
            px[1] = px[2] = 0;
            px[3] = 255;
        }
    return p;
}

std::vector<std::string> rowsOf(const PixelBuffer& p) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < p.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < p.width; ++x)
            row += char(p.data.get()[(size_t(p.height - 1 - y) * size_t(p.width) + size_t(x)) * 4]);
        rows.push_back(row);
    }
    return rows;
}

TEST(OrientPixels, EachOfTheEightShowsThePictureUpright) {
    // What each value means, as the EXIF standard draws it: where the stored
    // first row and first column end up.
    struct Case {
        int line;
        int32_t orientation;
        std::vector<std::string> upright;
    } const kCases[] = {
        {__LINE__, 1, {"abc", "def"}},
        {__LINE__, 2, {"cba", "fed"}},         // mirrored left to right
        {__LINE__, 3, {"fed", "cba"}},         // half a turn
        {__LINE__, 4, {"def", "abc"}},         // mirrored top to bottom
        {__LINE__, 5, {"ad", "be", "cf"}},     // across the top-left diagonal
        {__LINE__, 6, {"da", "eb", "fc"}},     // a quarter turn clockwise
        {__LINE__, 7, {"fc", "eb", "da"}},     // across the other diagonal
        {__LINE__, 8, {"cf", "be", "ad"}},     // a quarter turn anticlockwise
        {__LINE__, 0, {"abc", "def"}},         // no such value: as stored
        {__LINE__, 9, {"abc", "def"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ", orientation " << c.orientation);
        PixelBuffer p = letters({"abc", "def"});
        ASSERT_TRUE(orientPixels(p, c.orientation));
        EXPECT_EQ(rowsOf(p), c.upright);
        EXPECT_EQ(p.width, int32_t(c.upright[0].size()));
        EXPECT_EQ(p.height, int32_t(c.upright.size()));
    }
}

TEST(OrientPixels, TurnsOfPicturesLargerThanATileComeBackWhole) {
    // Odd sizes across several of the copy's tiles: a turn and its inverse
    // (or a mirror done twice) give the stored picture back, every byte.
    struct Case {
        int line;
        int32_t first, second;
    } const kCases[] = {
        {__LINE__, 6, 8}, {__LINE__, 8, 6}, {__LINE__, 5, 5}, {__LINE__, 7, 7},
        {__LINE__, 3, 3}, {__LINE__, 2, 2}, {__LINE__, 4, 4},
    };
    std::mt19937 random(7);
    for (const auto& [w, h] : {std::pair{130, 67}, std::pair{1, 200}, std::pair{201, 1}}) {
        PixelBuffer stored = *allocatePixelBuffer(w, h);
        for (size_t i = 0; i < size_t(w) * size_t(h) * 4; ++i) stored.data.get()[i] = uint8_t(random());
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << "line " << c.line << ", " << w << " x " << h);
            PixelBuffer p = *allocatePixelBuffer(w, h);
            std::memcpy(p.data.get(), stored.data.get(), size_t(w) * size_t(h) * 4);
            ASSERT_TRUE(orientPixels(p, c.first));
            ASSERT_TRUE(orientPixels(p, c.second));
            ASSERT_EQ(p.width, w);
            ASSERT_EQ(p.height, h);
            EXPECT_EQ(std::memcmp(p.data.get(), stored.data.get(), size_t(w) * size_t(h) * 4), 0);
        }
    }
    // A quarter turn of a stripe: the stored top row becomes the right column.
    PixelBuffer p = letters({"abcdefgh"});
    ASSERT_TRUE(orientPixels(p, 6));
    EXPECT_EQ(rowsOf(p), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
}

TEST(ExifOrientation, EveryValueInEitherByteOrder) {
    for (bool big : {false, true})
        for (int32_t v = 1; v <= 8; ++v) {
            SCOPED_TRACE(testing::Message() << (big ? "MM " : "II ") << v);
            EXPECT_EQ(exifOrientation(iw::exifOrientationTiff(v, big)), v);
            EXPECT_EQ(exifPayloadOrientation(iw::exifApp1(iw::exifOrientationTiff(v, big))), v);
        }
}

// IFD0 at 8 holding `entries`, whose link leads to a second IFD right after
// it holding `second`.
std::vector<uint8_t> twoIfds(const std::vector<iw::ExifEntry>& entries, const std::vector<iw::ExifEntry>& second) {
    const uint32_t next = uint32_t(8 + 2 + 12 * entries.size() + 4);
    iw::ExifLayout layout;
    layout.nextIfd = next;
    std::vector<uint8_t> block = iw::exifTiff(entries, layout);
    const std::vector<uint8_t> tail = iw::exifTiff(second);
    block.insert(block.end(), tail.begin() + 8, tail.end());
    return block;
}

TEST(ExifOrientation, DamagedOrHostileBlocksLeaveThePictureAsStored) {
    using E = iw::ExifEntry;
    const E six{iw::EXIF_TAG_ORIENTATION, iw::EXIF_SHORT, 1, 6};
    const E width{iw::EXIF_TAG_IMAGE_WIDTH, iw::EXIF_LONG, 1, 100};
    const auto with = [](std::vector<E> entries, iw::ExifLayout layout) { return iw::exifTiff(entries, layout); };
    const auto claiming = [&](int64_t n) {
        iw::ExifLayout l;
        l.claimedEntries = n;
        return with({width, six}, l);
    };
    const auto at = [&](uint32_t ifd) {
        iw::ExifLayout l;
        l.firstIfd = ifd;
        return with({six}, l);
    };
    std::vector<uint8_t> cut = iw::exifOrientationTiff(6);
    cut.resize(cut.size() - 5); // the orientation's own entry cut short
    std::vector<uint8_t> wrongMagic = iw::exifOrientationTiff(6);
    std::swap(wrongMagic[2], wrongMagic[3]); // 42 in the other byte order
    std::vector<uint8_t> mixedMark = iw::exifOrientationTiff(6);
    mixedMark[1] = 'M';
    std::vector<uint8_t> lowerMark = iw::exifOrientationTiff(6);
    lowerMark[0] = lowerMark[1] = 'i';
    iw::ExifLayout selfLoop;
    selfLoop.nextIfd = 8;

    struct Case {
        int line;
        std::vector<uint8_t> block;
        int32_t want;
    } const kCases[] = {
        {__LINE__, {}, 1},
        {__LINE__, {'I', 'I', 42, 0, 8, 0, 0}, 1},          // a header cut short
        {__LINE__, {'I', 'I', 42, 0, 8, 0, 0, 0}, 1},       // an IFD offset with nothing there
        {__LINE__, wrongMagic, 1},
        {__LINE__, mixedMark, 1},                           // "IM"
        {__LINE__, lowerMark, 1},                           // "ii"
        {__LINE__, at(0xFFFFFFF0u), 1},                     // IFD0 far past the block
        {__LINE__, at(4), 1},                               // IFD0 inside the header
        {__LINE__, at(0), 1},
        {__LINE__, at(uint32_t(at(0).size() - 1)), 1},      // room for half the count
        {__LINE__, claiming(3), 1},                         // one entry more than the block holds
        {__LINE__, claiming(0xFFFF), 1},                    // 786 kB of entries claimed
        {__LINE__, claiming(1), 1},                         // the orientation not among those counted
        {__LINE__, cut, 1},
        {__LINE__, with({{iw::EXIF_TAG_ORIENTATION, iw::EXIF_SHORT, 0x80000000u, 6}}, {}), 1}, // 2 x count wraps to 0
        {__LINE__, with({{iw::EXIF_TAG_ORIENTATION, iw::EXIF_SHORT, 0xFFFFFFFFu, 6}}, {}), 1},
        {__LINE__, with({{iw::EXIF_TAG_ORIENTATION, iw::EXIF_SHORT, 0, 6}}, {}), 1},
        {__LINE__, with({{iw::EXIF_TAG_ORIENTATION, 2 /* ASCII */, 1, '6'}}, {}), 1},
        {__LINE__, with({{iw::EXIF_TAG_ORIENTATION, iw::EXIF_SHORT, 1, 0}}, {}), 1},
        {__LINE__, with({{iw::EXIF_TAG_ORIENTATION, iw::EXIF_SHORT, 1, 9}}, {}), 1},
        {__LINE__, with({{iw::EXIF_TAG_ORIENTATION, iw::EXIF_LONG, 1, 0x10006}}, {}), 1}, // not 6 in its low half
        {__LINE__, with({width}, selfLoop), 1},              // IFD0 links to itself: never followed
        {__LINE__, twoIfds({width}, {six}), 1},              // the thumbnail's orientation is not the picture's
        // What a writer may do and still means: a LONG value, the tag later
        // in the IFD, a link to itself after it.
        {__LINE__, with({{iw::EXIF_TAG_ORIENTATION, iw::EXIF_LONG, 1, 8}}, {}), 8},
        {__LINE__, with({width, width, six}, {}), 6},
        {__LINE__, with({six}, selfLoop), 6},
        {__LINE__, twoIfds({six}, {{iw::EXIF_TAG_ORIENTATION, iw::EXIF_SHORT, 1, 3}}), 6},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(exifOrientation(c.block), c.want);
        // Nothing is read past the block: a copy of exactly its size.
        std::vector<uint8_t> exact(c.block);
        exact.shrink_to_fit();
        EXPECT_EQ(exifPayloadOrientation(iw::exifApp1(exact)), c.want);
    }
}

TEST(ExifOrientation, OnlyAnExifApp1SegmentCounts) {
    const std::vector<uint8_t> tiff = iw::exifOrientationTiff(6);
    std::vector<uint8_t> xmp = {'h', 't', 't', 'p', ':', '/', '/'};
    xmp.insert(xmp.end(), tiff.begin(), tiff.end());
    EXPECT_FALSE(isExifApp1(xmp));
    EXPECT_TRUE(isExifApp1(iw::exifApp1(tiff)));
    EXPECT_FALSE(isExifApp1(std::vector<uint8_t>{'E', 'x', 'i', 'f', 0})); // no pad byte, no block
}

std::vector<uint8_t> plainPng() {
    const std::vector<uint8_t> rgb(4 * 3 * 3, 128);
    iw::Pixels p{4, 3, 3, rgb.data()};
    return iw::encodePng(p);
}

std::vector<uint8_t> plainWebp() {
    const std::vector<uint8_t> bgra(4 * 3 * 4, 200);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessBGRA(bgra.data(), 4, 3, 16, &out);
    std::vector<uint8_t> file(out, out + size);
    WebPFree(out);
    return file;
}

TEST(PictureOrientation, WhereEachContainerKeepsTheRecord) {
    const std::vector<uint8_t> tiff = iw::exifOrientationTiff(6);
    const std::vector<uint8_t> png = plainPng();
    const std::vector<uint8_t> webp = plainWebp();
    std::vector<uint8_t> pngCut = iw::withPngChunk(png, "eXIf", tiff);
    pngCut.resize(8 + 25 + 8 + tiff.size() / 2); // the eXIf chunk runs past the file's end
    std::vector<uint8_t> webpLying = iw::withWebpExif(webp, 4, 3, tiff);
    webpLying[webpLying.size() - tiff.size() - 4] = 0xFF; // the EXIF chunk claims more than the file holds
    struct Case {
        int line;
        std::vector<uint8_t> file;
        int32_t want;
    } const kCases[] = {
        {__LINE__, png, 1},
        {__LINE__, iw::withPngChunk(png, "eXIf", tiff), 6},
        {__LINE__, iw::withPngChunk(png, "eXIf", iw::exifApp1(tiff)), 6}, // with the JPEG's prefix, as some write it
        {__LINE__, iw::withPngChunk(png, "eXIf", tiff, "IDAT"), 1},        // after the pixels: not seen in time
        {__LINE__, pngCut, 1},
        {__LINE__, webp, 1},
        {__LINE__, iw::withWebpExif(webp, 4, 3, iw::exifOrientationTiff(8, true)), 8},
        {__LINE__, iw::withWebpExif(webp, 4, 3, iw::exifApp1(iw::exifOrientationTiff(3))), 3},
        {__LINE__, webpLying, 1},
        {__LINE__, iw::exifApp1(tiff), 1}, // a record alone is no picture
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        ASSERT_FALSE(c.file.empty());
        EXPECT_EQ(pictureOrientation(c.file), c.want);
    }
}

TEST(PictureOrientation, APngFileIsReadByItsChunksAndLeftAtItsStart) {
    const std::vector<uint8_t> png = plainPng();
    struct Case {
        int line;
        std::vector<uint8_t> file;
        int32_t want;
    } const kCases[] = {
        {__LINE__, iw::withPngChunk(iw::withPngChunk(png, "tEXt", {'a', 0, 'b'}), "eXIf", iw::exifOrientationTiff(7),
                                    "tEXt"),
         7},
        {__LINE__, iw::withPngChunk(png, "eXIf", iw::exifOrientationTiff(5), "IDAT"), 1},
        {__LINE__, png, 1},
        {__LINE__, {'G', 'I', 'F', '8', '9', 'a'}, 1},
    };
    char name[] = "/tmp/folvane-orientation-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string path = name;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string error;
        ASSERT_TRUE(iw::writeFile(path, c.file, error)) << error;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(pngFileOrientation(f), c.want);
        EXPECT_EQ(std::ftell(f), 0);
        std::fclose(f);
    }
    unlink(path.c_str());
}

} // namespace
} // namespace folvane
