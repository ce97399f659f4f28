// The viewer's pictures the right way up: a JPEG, PNG or WebP whose EXIF
// record says it was stored turned comes out of the viewer's one reading
// path upright, from a file or from bytes (a picture inside a song), at the
// size the fitting asks of the upright picture, unless "exif orientation"
// is 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>
#include <webp/encode.h>

#include "content/pictures/exif_orientation.h"
#include "content/pictures/image_fitting.h"
#include "content/pictures/picture_file.h"
#include "tests/unit/picture_test_support.h"
#include "tools/imagewrite/image_write.h"

namespace folvane {
namespace {

namespace iw = imagewrite;

// Stored quadrants, as seen: a red, b green on top; c blue, d white below.
constexpr uint32_t kQuadrant[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

std::vector<uint8_t> quadrantRows(int w, int h) {
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = kQuadrant[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
            uint8_t* p = rows.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
        }
    return rows;
}

// The upright quadrants for each orientation, by the stored letters: top
// left, top right, bottom left, bottom right.
constexpr const char* kUpright[9] = {"", "abcd", "badc", "dcba", "cdab", "acbd", "cadb", "dbca", "bdac"};

// 0xRRGGBB at (x, y) counted from the top left of the picture as seen.
uint32_t colourAt(const PixelBuffer& p, int32_t x, int32_t y) {
    const uint8_t* px = p.data.get() + (size_t(p.height - 1 - y) * size_t(p.width) + size_t(x)) * 4;
    return uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
}

int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

void expectUpright(const PixelBuffer& p, const char* quadrants) {
    for (int q = 0; q < 4; ++q) {
        const int32_t x = p.width / 4 + (q % 2) * (p.width / 2), y = p.height / 4 + (q / 2) * (p.height / 2);
        const uint32_t want = kQuadrant[quadrants[q] - 'a'];
        EXPECT_LT(distance(colourAt(p, x, y), want), 48)
            << "quadrant " << q << ": " << std::hex << colourAt(p, x, y) << " for " << want;
    }
}

std::vector<uint8_t> jpegWith(int w, int h, const std::vector<std::vector<uint8_t>>& app1) {
    const std::vector<uint8_t> rows = quadrantRows(w, h);
    iw::JpegOptions options;
    options.quality = 95;
    options.fullColour = true;
    options.app1 = app1;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(iw::encodeJpeg({w, h, 3, rows.data()}, options, out, error)) << error;
    return out;
}

std::vector<uint8_t> pngWith(int w, int h, const std::vector<uint8_t>& tiff) {
    const std::vector<uint8_t> rows = quadrantRows(w, h);
    const std::vector<uint8_t> png = iw::encodePng({w, h, 3, rows.data()});
    return tiff.empty() ? png : iw::withPngChunk(png, "eXIf", tiff);
}

std::vector<uint8_t> webpWith(int w, int h, const std::vector<uint8_t>& tiff) {
    const std::vector<uint8_t> rgb = quadrantRows(w, h);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGB(rgb.data(), w, h, w * 3, &out);
    std::vector<uint8_t> webp(out, out + size);
    WebPFree(out);
    return iw::withWebpExif(webp, w, h, tiff);
}

using UprightPicture = ScratchFileTest;

// At its own size: an area larger than any picture here, not fitted.
DecodeTarget ownSize(int32_t exif = 1) { return {Rect{0, 0, 2000, 2000}, 0, 1, 1, false, 0, exif}; }
// The default viewer's content area, fitted with the proportions.
DecodeTarget smallArea(int32_t exif = 1) { return {Rect{0, 0, 120, 80}, 1, 1, 1, false, 0, exif}; }

TEST_F(UprightPicture, EveryOrientationOfEveryFormatComesOutUpright) {
    constexpr int W = 64, H = 32;
    for (int32_t v = 1; v <= 8; ++v) {
        const std::vector<uint8_t> tiff = iw::exifOrientationTiff(v, v % 2 == 0);
        const std::vector<uint8_t> jpeg = jpegWith(W, H, {iw::exifApp1(tiff)});
        const std::vector<uint8_t> png = pngWith(W, H, tiff);
        const std::vector<uint8_t> webp = webpWith(W, H, tiff);
        ASSERT_FALSE(jpeg.empty() || png.empty() || webp.empty());
        struct Read {
            const char* what;
            std::optional<ScaledPixels> picture;
        } reads[] = {
            {"JPEG file", decodePictureFileFor(write(jpeg), "JPG", ownSize(), {})},
            {"JPEG bytes", decodePictureBytesFor(jpeg, ownSize(), {})},
            {"PNG file", decodePictureFileFor(write(png), "PNG", ownSize(), {})},
            {"PNG bytes", decodePictureBytesFor(png, ownSize(), {})},
            {"WebP file", decodePictureFileFor(write(webp), "WEBP", ownSize(), {})},
            {"WebP bytes", decodePictureBytesFor(webp, ownSize(), {})},
        };
        for (Read& r : reads) {
            SCOPED_TRACE(testing::Message() << r.what << ", orientation " << v);
            ASSERT_TRUE(r.picture);
            const bool turned = orientationTransposes(v);
            EXPECT_EQ(r.picture->fullWidth, turned ? H : W);
            EXPECT_EQ(r.picture->fullHeight, turned ? W : H);
            EXPECT_EQ(r.picture->pixels.width, r.picture->fullWidth);
            EXPECT_EQ(r.picture->pixels.height, r.picture->fullHeight);
            expectUpright(r.picture->pixels, kUpright[v]);
        }
    }
}

TEST_F(UprightPicture, OffShowsTheStoredPixels) {
    const std::vector<uint8_t> tiff = iw::exifOrientationTiff(6);
    const std::vector<uint8_t> jpeg = jpegWith(64, 32, {iw::exifApp1(tiff)});
    std::optional<ScaledPixels> reads[] = {
        decodePictureFileFor(write(jpeg), "JPG", ownSize(0), {}), decodePictureBytesFor(jpeg, ownSize(0), {}),
        decodePictureBytesFor(pngWith(64, 32, tiff), ownSize(0), {}),
        decodePictureBytesFor(webpWith(64, 32, tiff), ownSize(0), {})};
    for (std::optional<ScaledPixels>& p : reads) {
        ASSERT_TRUE(p);
        EXPECT_EQ(p->fullWidth, 64);
        EXPECT_EQ(p->fullHeight, 32);
        expectUpright(p->pixels, kUpright[1]);
    }
}

TEST_F(UprightPicture, AQuarterTurnedJpegIsDecodedAtTheScaleItsUprightFitNeeds) {
    // 800 x 400 stored, 400 x 800 upright: fitted into 120 x 80 it is drawn
    // 40 x 80, which an eighth (50 x 100 upright) covers. Asked of the
    // stored size, the fit (120 x 60) would have taken a quarter.
    const std::vector<uint8_t> jpeg = jpegWith(800, 400, {iw::exifApp1(iw::exifOrientationTiff(6))});
    struct Case {
        int line;
        int32_t exif;
        int32_t fullW, fullH, heldW, heldH;
    } const kCases[] = {
        {__LINE__, 1, 400, 800, 50, 100},
        {__LINE__, 0, 800, 400, 200, 100},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const DecodeTarget target = smallArea(c.exif);
        std::optional<ScaledPixels> reads[] = {decodePictureFileFor(write(jpeg), "JPG", target, {}),
                                               decodePictureBytesFor(jpeg, target, {})};
        for (std::optional<ScaledPixels>& p : reads) {
            ASSERT_TRUE(p);
            EXPECT_EQ(p->fullWidth, c.fullW);
            EXPECT_EQ(p->fullHeight, c.fullH);
            EXPECT_EQ(p->pixels.width, c.heldW);
            EXPECT_EQ(p->pixels.height, c.heldH);
            // The fitting, which works with the picture's own size, finds
            // the held pixels enough: no sharper decode is asked for.
            const FittedPlan plan = planFittedCopy(target, p->fullWidth, p->fullHeight, p->pixels.width, p->pixels.height);
            EXPECT_FALSE(plan.provisional);
            EXPECT_EQ(plan.kind, FittedKind::AVERAGE);
            expectUpright(p->pixels, kUpright[c.exif ? 6 : 1]);
        }
    }
}

TEST_F(UprightPicture, APngOrWebpLargerThanDrawnIsHeldAtTheUprightFittedSize) {
    // 400 x 200 stored, turned a quarter anticlockwise: 200 x 400 upright,
    // drawn 40 x 80 in the default area.
    const std::vector<uint8_t> tiff = iw::exifOrientationTiff(8);
    const DecodeTarget target = smallArea();
    const std::vector<uint8_t> png = pngWith(400, 200, tiff);
    std::optional<ScaledPixels> reads[] = {decodePictureFileFor(write(png), "PNG", target, {}),
                                           decodePictureBytesFor(png, target, {}),
                                           decodePictureBytesFor(webpWith(400, 200, tiff), target, {})};
    for (std::optional<ScaledPixels>& p : reads) {
        ASSERT_TRUE(p);
        EXPECT_EQ(p->fullWidth, 200);
        EXPECT_EQ(p->fullHeight, 400);
        const FittedPlan plan = planFittedCopy(target, p->fullWidth, p->fullHeight, p->pixels.width, p->pixels.height);
        EXPECT_FALSE(plan.provisional);
        EXPECT_EQ(plan.width, 40);
        EXPECT_EQ(plan.height, 80);
        EXPECT_GE(p->pixels.width, 40);
        EXPECT_GE(p->pixels.height, 80);
        EXPECT_EQ(int64_t{p->pixels.width} * 2, int64_t{p->pixels.height}); // the upright proportions
        expectUpright(p->pixels, kUpright[8]);
    }
}

TEST_F(UprightPicture, TheFirstExifSegmentCountsAndADamagedOneIsIgnored) {
    iw::ExifLayout pastTheBlock;
    pastTheBlock.firstIfd = 0x7FFFFFF0;
    const std::vector<uint8_t> xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 0};
    struct Case {
        int line;
        std::vector<std::vector<uint8_t>> app1;
        const char* upright;
    } const kCases[] = {
        {__LINE__, {xmp, iw::exifApp1(iw::exifOrientationTiff(3))}, kUpright[3]}, // XMP before it
        {__LINE__, {iw::exifApp1(iw::exifOrientationTiff(3)), iw::exifApp1(iw::exifOrientationTiff(6))}, kUpright[3]},
        {__LINE__,
         {iw::exifApp1(iw::exifTiff({{iw::EXIF_TAG_ORIENTATION, iw::EXIF_SHORT, 1, 6}}, pastTheBlock))},
         kUpright[1]},
        {__LINE__, {iw::exifApp1({'M', 'M', 0, 42})}, kUpright[1]},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> jpeg = jpegWith(64, 32, c.app1);
        std::optional<ScaledPixels> p = decodePictureBytesFor(jpeg, ownSize(), {});
        ASSERT_TRUE(p);
        EXPECT_EQ(p->fullWidth, 64);
        expectUpright(p->pixels, c.upright);
    }
}

} // namespace
} // namespace folvane
