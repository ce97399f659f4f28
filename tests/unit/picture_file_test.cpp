// The viewer's reading of a picture file for the area it is shown in: a PNG
// read by rows from the file gives what the whole picture reduced to the
// size drawn gave; a WebP and a GIF are decoded from the bytes that the
// reader it is given holds, in place; the file's first bytes, not its
// extension, choose the decoder.
#include "content/pictures/picture_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

#include "content/pictures/webp_decode.h"
#include "tests/unit/heap_peak.h"
#include "tests/unit/picture_test_support.h"
#include "tools/imagewrite/image_write.h"

namespace folvane {
namespace {

using PictureFileTest = ScratchFileTest;

std::vector<uint8_t> rgbRows(int width, int height) {
    std::vector<uint8_t> rows(size_t(width) * height * 3);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 7 % 253);
    return rows;
}

// The default viewer's content area, fitted with the proportions, smooth.
DecodeTarget smallArea() { return {Rect{0, 0, 120, 80}, 1, 1, 1, false, 0x00336699}; }

bool samePixels(const PixelBuffer& a, const PixelBuffer& b) {
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.data.get(), b.data.get(), a.rowBytes() * size_t(a.height)) == 0;
}

TEST_F(PictureFileTest, APngReadByRowsIsTheWholePictureReducedToTheSizeDrawn) {
    const std::vector<uint8_t> rows = rgbRows(400, 300);
    const std::vector<uint8_t> png = imagewrite::encodePng({400, 300, 3, rows.data()});
    ASSERT_FALSE(png.empty());
    const DecodeTarget target = smallArea();
    // Named as what it is, and as what it is not: the first bytes decide.
    for (const char* extension : {"PNG", "GIF"}) {
        SCOPED_TRACE(extension);
        std::optional<ScaledPixels> byRows = decodePictureFileFor(write(png), extension, target, {});
        std::optional<DecodedPicture> whole = decodePicture(PictureFormat::Png, png, {target.background}, {});
        ASSERT_TRUE(byRows && whole);
        std::optional<ScaledPixels> reduced = reduceForTarget(std::move(whole->pixels), target);
        ASSERT_TRUE(reduced);
        EXPECT_EQ(byRows->fullWidth, 400);
        EXPECT_EQ(byRows->fullHeight, 300);
        EXPECT_EQ(byRows->pixels.width, 106); // 80 rows high keeping the proportions
        EXPECT_TRUE(samePixels(byRows->pixels, reduced->pixels));
    }
}

// What the reader below was last asked for, and the bytes it holds.
struct ReaderLog {
    int calls = 0;
    std::vector<uint8_t> bytes;
} readerLog;

class LoggedBytes : public FileBytes {
public:
    std::span<const uint8_t> bytes() const override { return readerLog.bytes; }
};

std::unique_ptr<FileBytes> loggedReader(const char*, uint64_t maxBytes) {
    ++readerLog.calls;
    EXPECT_EQ(maxBytes, DECODE_BUDGET); // the bytes held count toward the decode's budget
    return std::make_unique<LoggedBytes>();
}

TEST_F(PictureFileTest, AWebpIsDecodedFromTheReadersBytesInPlace) {
    std::vector<uint8_t> bgra(size_t(64) * 48 * 4);
    for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = uint8_t(i % 4 == 3 ? 255 : i * 13 % 251);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessBGRA(bgra.data(), 64, 48, 64 * 4, &out);
    ASSERT_GT(size, 0u);
    readerLog = {0, std::vector<uint8_t>(out, out + size)};
    WebPFree(out);
    const DecodeTarget target = smallArea();
    // The file itself holds only the picture's start, by which it is known:
    // the reader's bytes are what is decoded.
    const std::vector<uint8_t> start(readerLog.bytes.begin(), readerLog.bytes.begin() + 16);
    std::optional<ScaledPixels> viaReader = decodePictureFileFor(write(start), "WEBP", target, {}, loggedReader);
    EXPECT_EQ(readerLog.calls, 1);
    std::optional<ScaledPixels> inMemory = decodePictureBytesFor(readerLog.bytes, target, {});
    ASSERT_TRUE(viaReader && inMemory);
    EXPECT_EQ(viaReader->fullWidth, 64);
    EXPECT_TRUE(samePixels(viaReader->pixels, inMemory->pixels));

    // From the file itself with the plain reader, the same.
    std::optional<ScaledPixels> fromFile = decodePictureFileFor(write(readerLog.bytes), "WEBP", target, {});
    ASSERT_TRUE(fromFile);
    EXPECT_TRUE(samePixels(fromFile->pixels, inMemory->pixels));

    // A reader that has nothing: nothing shown, nothing reported.
    int reports = 0;
    EXPECT_FALSE(decodePictureFileFor(
        "/nonexistent/folder/a.webp", "WEBP", target, [&](const char*) { ++reports; },
        [](const char*, uint64_t) { return std::unique_ptr<FileBytes>(); }));
    EXPECT_EQ(reports, 0);
}

// A grey PNG of any size, deflated a row at a time so that the test never
// holds its pixels: the rows are a gradient from left to right.
std::vector<uint8_t> streamedGreyPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&png](const char* type, const std::vector<uint8_t>& data) {
        imagewrite::pngChunk(png, type, data);
    };
    std::vector<uint8_t> header;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(v >> shift));
    header.insert(header.end(), {8, 0, 0, 0, 0}); // 8-bit grey, not interlaced
    chunk("IHDR", header);
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    std::vector<uint8_t> row(size_t(width) + 1), deflated, out(1 << 16);
    for (uint32_t x = 0; x < width; ++x) row[x + 1] = uint8_t(x * 255 / width);
    for (uint32_t y = 0; y <= height; ++y) {
        z.next_in = row.data();
        z.avail_in = y < height ? uInt(row.size()) : 0;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
            deflated.insert(deflated.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", deflated);
    chunk("IEND", {});
    return png;
}

// The largest canvas a GIF may claim, 8192 x 16384, around one pixel: 35 bytes.
std::vector<uint8_t> hugeCanvasGif() {
    return {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x20, 0x00, 0x40, 0x80, 0, 0, // canvas, a table of 2 colours
            0x20, 0x40, 0x60, 0xFF, 0xFF, 0xFF,                               // the colours
            0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,                                  // a 1 x 1 image at 0, 0
            2, 2, 0x44, 0x01, 0,                                              // clear, index 0, end
            0x3B};
}

// Pictures at the largest size accepted, drawn full screen: each is read
// by rows into the size drawn, and the whole decode, the file's bytes held
// included, stays within the one budget (it took some 550 MB at the
// picture's own size). The heap is counted, not timed.
TEST_F(PictureFileTest, APictureAtThePixelCapDecodesReducedWithinTheBudget) {
    const DecodeTarget fullScreen{Rect{0, 0, 1920, 1080}, 1, 1, 1, false, 0x00336699};
    const std::vector<uint8_t> png = streamedGreyPng(8192, 16384);
    const std::vector<uint8_t> gif = hugeCanvasGif();
    ASSERT_EQ(gif.size(), 35u);
    struct Case {
        int line;
        const char* what;
        const std::vector<uint8_t>* bytes;
        const char* extension;
        bool inMemory; // as a picture inside a song is read
    } const kCases[] = {
        {__LINE__, "a PNG file", &png, "PNG", false},
        {__LINE__, "a PNG inside a song", &png, "PNG", true},
        {__LINE__, "a GIF file", &gif, "GIF", false},
        {__LINE__, "a GIF inside a song", &gif, "GIF", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
        const char* path = write(*c.bytes);
        std::vector<std::string> messages;
        const auto report = [&messages](const char* m) { messages.push_back(m); };
        testing_heap::HeapPeak heap;
        std::optional<ScaledPixels> p = c.inMemory ? decodePictureBytesFor(*c.bytes, fullScreen, report)
                                                   : decodePictureFileFor(path, c.extension, fullScreen, report);
        const size_t peak = heap.peak();
        ASSERT_TRUE(p) << (messages.empty() ? "" : messages[0]);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(p->fullWidth, 8192);
        EXPECT_EQ(p->fullHeight, 16384);
        EXPECT_EQ(p->pixels.height, 1080); // fitted with its proportions
        EXPECT_EQ(p->pixels.width, 540);
        EXPECT_LE(peak, DECODE_BUDGET) << peak;
    }
}

// A decode that is no longer wanted (a newer song, a step, F5, quit) ends
// at its next row or scan: none, and nothing reported. The stop turns true
// at its nth question, as a song change arriving in the middle would; the
// same stop that never turns shows the file decodes.
TEST_F(PictureFileTest, ADecodeStoppedPartWayGivesNoneAndReportsNothing) {
    const std::vector<uint8_t> rows = rgbRows(640, 480);
    const imagewrite::Pixels picture{640, 480, 3, rows.data()};
    std::vector<uint8_t> baseline, progressive;
    std::string error;
    ASSERT_TRUE(imagewrite::encodeJpeg(picture, {}, baseline, error)) << error;
    imagewrite::JpegOptions p;
    p.progressive = true;
    ASSERT_TRUE(imagewrite::encodeJpeg(picture, p, progressive, error)) << error;
    const std::vector<uint8_t> png = imagewrite::encodePng(picture);
    std::vector<uint8_t> webp;
    {
        std::vector<uint8_t> bgra(size_t(640) * 480 * 4, 0x80);
        uint8_t* out = nullptr;
        const size_t size = WebPEncodeLosslessBGRA(bgra.data(), 640, 480, 640 * 4, &out);
        webp.assign(out, out + size);
        WebPFree(out);
    }
    const std::vector<uint8_t> gif = hugeCanvasGif();
    const DecodeTarget large{Rect{0, 0, 640, 480}, 1, 1, 1, false, 0};
    const DecodeTarget tiny{Rect{0, 0, 40, 30}, 1, 1, 1, false, 0}; // a progressive file at 1/8: the DC reader
    struct Case {
        int line;
        const char* what;
        const std::vector<uint8_t>* bytes;
        const char* extension;
        DecodeTarget target;
        int stopAt; // the question at which the stop turns true
    } const kCases[] = {
        {__LINE__, "a baseline JPEG, between rows", &baseline, "JPG", large, 3},
        {__LINE__, "a progressive JPEG, between the library's rows of blocks", &progressive, "JPG", large, 3},
        {__LINE__, "a progressive JPEG, in the DC reader", &progressive, "JPG", tiny, 3},
        {__LINE__, "a PNG, between rows", &png, "PNG", large, 3},
        {__LINE__, "a GIF, between canvas rows", &gif, "GIF", tiny, 3},
        // The library has no hook inside a decode: asked before and after it.
        {__LINE__, "a WebP, once it has decoded", &webp, "WEBP", large, 2},
        {__LINE__, "any decode, before it starts", &png, "PNG", large, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
        const char* path = write(*c.bytes);
        for (bool stops : {false, true}) {
            int asked = 0;
            const DecodeStop stop = [&] { return ++asked >= c.stopAt && stops; };
            std::vector<std::string> messages;
            std::optional<ScaledPixels> result = decodePictureFileFor(
                path, c.extension, c.target, [&messages](const char* m) { messages.push_back(m); }, readFileBytes,
                stop);
            EXPECT_TRUE(messages.empty()) << messages[0];
            if (!stops) {
                EXPECT_TRUE(result);
                EXPECT_GE(asked, c.stopAt); // it asks at least as often as the stop needs
            } else {
                EXPECT_FALSE(result);
                EXPECT_EQ(asked, c.stopAt); // ended at the question that said so
            }
        }
    }
}

// A 2 x 1 GIF: a red pixel and a blue one.
std::vector<uint8_t> smallGif() {
    return {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, // canvas, a table of 2 colours
            0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                   // red, blue
            0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                      // a 2 x 1 image at 0, 0
            2, 3, 0x44, 0x0A, 0x00, 0,                            // clear, 0, 1, end
            0x3B};
}

// Every kind of picture named as any other kind: the decoder its bytes call
// for reads it, and gives what the bytes give when read in memory (as a
// picture inside a song is). A BMP goes to the platform's reader, which
// the portable side has not; bytes that are no picture go to their
// extension's reader and are refused as before.
TEST_F(PictureFileTest, TheFirstBytesChooseTheDecoderWhateverTheExtension) {
    const std::vector<uint8_t> rows = rgbRows(48, 32);
    const imagewrite::Pixels picture{48, 32, 3, rows.data()};
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(imagewrite::encodeJpeg(picture, {}, jpeg, error)) << error;
    const std::vector<uint8_t> png = imagewrite::encodePng(picture);
    std::vector<uint8_t> webp;
    {
        std::vector<uint8_t> bgra(size_t(48) * 32 * 4, 0xC0);
        uint8_t* out = nullptr;
        const size_t size = WebPEncodeLosslessBGRA(bgra.data(), 48, 32, 48 * 4, &out);
        webp.assign(out, out + size);
        WebPFree(out);
    }
    const std::vector<uint8_t> gif = smallGif();
    const std::vector<uint8_t> bmp = imagewrite::encodeBmp24(picture);
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    enum Reader { DECODER, BMP_READER, REFUSED_WITH_MESSAGE, REFUSED_SILENTLY };
    struct Case {
        int line;
        const char* what;
        const std::vector<uint8_t>* bytes;
        const char* extension;
        Reader reader;
    } const kCases[] = {
        {__LINE__, "a PNG named .jpg", &png, "JPG", DECODER},
        {__LINE__, "a PNG named .bmp", &png, "BMP", DECODER},
        {__LINE__, "a PNG named .webp", &png, "WEBP", DECODER},
        {__LINE__, "a JPEG named .png", &jpeg, "PNG", DECODER},
        {__LINE__, "a JPEG named .bmp", &jpeg, "BMP", DECODER},
        {__LINE__, "a JPEG named .gif", &jpeg, "GIF", DECODER},
        {__LINE__, "a GIF named .jpeg", &gif, "JPEG", DECODER},
        {__LINE__, "a GIF named .bmp", &gif, "BMP", DECODER},
        {__LINE__, "a WebP named .jpg", &webp, "JPG", DECODER},
        {__LINE__, "a WebP named .png", &webp, "PNG", DECODER},
        {__LINE__, "a WebP named .bmp", &webp, "BMP", DECODER},
        {__LINE__, "a BMP named .jpg", &bmp, "JPG", BMP_READER},
        {__LINE__, "a BMP named .png", &bmp, "PNG", BMP_READER},
        {__LINE__, "a BMP named .webp", &bmp, "WEBP", BMP_READER},
        {__LINE__, "no picture named .jpg", &text, "JPG", REFUSED_WITH_MESSAGE},
        {__LINE__, "no picture named .png", &text, "PNG", REFUSED_SILENTLY},
        {__LINE__, "no picture named .gif", &text, "GIF", REFUSED_SILENTLY},
        {__LINE__, "no picture named .bmp", &text, "BMP", BMP_READER},
    };
    const DecodeTarget target = smallArea();
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
        const char* path = write(*c.bytes);
        std::vector<std::string> messages;
        const auto report = [&messages](const char* m) { messages.push_back(m); };
        std::vector<std::string> bmpReads;
        const BmpFileReader platformBmp = [&](const char* p, const DecodeTarget&, const DecodeErrorReport&) {
            bmpReads.push_back(p);
            std::optional<PixelBuffer> one = allocatePixelBuffer(1, 1);
            return std::optional<ScaledPixels>(ScaledPixels{std::move(*one), 7, 5, {}});
        };
        std::optional<ScaledPixels> read = decodePictureFileFor(path, c.extension, target, report, readFileBytes, {},
                                                                platformBmp);
        switch (c.reader) {
        case DECODER: {
            ASSERT_TRUE(read) << (messages.empty() ? "" : messages[0]);
            std::optional<ScaledPixels> inMemory = decodePictureBytesFor(*c.bytes, target, {});
            ASSERT_TRUE(inMemory);
            EXPECT_EQ(read->fullWidth, inMemory->fullWidth);
            EXPECT_EQ(read->fullHeight, inMemory->fullHeight);
            EXPECT_TRUE(samePixels(read->pixels, inMemory->pixels));
            EXPECT_TRUE(messages.empty());
            EXPECT_TRUE(bmpReads.empty());
            break;
        }
        case BMP_READER:
            ASSERT_TRUE(read);
            EXPECT_EQ(read->fullWidth, 7); // the platform reader's picture
            EXPECT_EQ(bmpReads, std::vector<std::string>{path});
            // Without a platform reader, none and nothing reported.
            EXPECT_FALSE(decodePictureFileFor(path, c.extension, target, report));
            EXPECT_TRUE(messages.empty());
            break;
        case REFUSED_WITH_MESSAGE:
            EXPECT_FALSE(read);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].rfind("Not a JPEG file", 0), 0u) << messages[0];
            EXPECT_TRUE(bmpReads.empty());
            break;
        case REFUSED_SILENTLY:
            EXPECT_FALSE(read);
            EXPECT_TRUE(messages.empty());
            EXPECT_TRUE(bmpReads.empty());
            break;
        }
    }
}

// The reader's bytes, held in memory or paged from the file by the system.
std::vector<uint8_t> readerBytes;
bool readerPages = false;
class TestBytes final : public FileBytes {
public:
    std::span<const uint8_t> bytes() const override { return readerBytes; }
    bool pagedFromFile() const override { return readerPages; }
};
std::unique_ptr<FileBytes> testReader(const char*, uint64_t maxBytes) {
    if (readerBytes.size() > maxBytes) return nullptr;
    return std::make_unique<TestBytes>();
}

// A lossless WebP whose file is larger than half the budget: what the
// decode takes fits the budget, but not beside the file held in memory. A
// file the system pages from the disk is not counted as held, and shows.
TEST_F(PictureFileTest, AMappedFileIsNotCountedAgainstTheBudgetAsMemoryHeld) {
    constexpr int W = 3000, H = 2000;
    const uint64_t needed = webpDecodeBytes(W, H, true, false, 120, 80);
    const size_t fileBytes = size_t(110) << 20; // the picture, then the rest of a large file
    ASSERT_GT(needed + fileBytes, DECODE_BUDGET);
    ASSERT_LE(needed, DECODE_BUDGET);
    std::vector<uint8_t> bgra(size_t(W) * H * 4, 0x60);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessBGRA(bgra.data(), W, H, W * 4, &out);
    ASSERT_GT(size, 0u);
    readerBytes.assign(out, out + size);
    WebPFree(out);
    readerBytes.resize(fileBytes, 0);
    // A WebP by its first bytes; the reader gives the rest.
    const char* path = write(std::vector<uint8_t>(readerBytes.begin(), readerBytes.begin() + 16));
    for (const bool paged : {true, false}) {
        SCOPED_TRACE(paged);
        readerPages = paged;
        std::string said;
        std::optional<ScaledPixels> shown = decodePictureFileFor(
            path, "WEBP", smallArea(), [&](const char* m) { said = m; }, testReader);
        EXPECT_EQ(shown.has_value(), paged) << said;
        if (!paged) {
            EXPECT_EQ(said.rfind("Image too large to be decoded", 0), 0u) << said;
        }
    }
    readerBytes = {};
}

int readerCalls = 0;
std::unique_ptr<FileBytes> countingReader(const char* path, uint64_t maxBytes) {
    ++readerCalls;
    return readFileBytes(path, maxBytes);
}

// A file named as a PNG, GIF or WebP whose first bytes are no picture is
// refused, unreported as before, from those bytes alone: the file is not
// read whole for a decoder to refuse it.
TEST_F(PictureFileTest, ADamagedFileIsToldFromItsFirstBytesAlone) {
    std::vector<uint8_t> damaged(256 << 10);
    for (size_t i = 0; i < damaged.size(); ++i) damaged[i] = uint8_t(i * 37 + 11);
    const char* path = write(damaged);
    for (const char* extension : {"PNG", "GIF", "WEBP"}) {
        SCOPED_TRACE(extension);
        readerCalls = 0;
        int reports = 0;
        EXPECT_FALSE(decodePictureFileFor(path, extension, smallArea(), [&](const char*) { ++reports; },
                                          countingReader));
        EXPECT_EQ(readerCalls, 0);
        EXPECT_EQ(reports, 0);
    }
}

TEST(PictureFormatOfExtension, TheListsExtensionsAndNoOther) {
    EXPECT_EQ(pictureFormatOfExtension("JPG"), PictureFormat::Jpeg);
    EXPECT_EQ(pictureFormatOfExtension("JPEG"), PictureFormat::Jpeg);
    EXPECT_EQ(pictureFormatOfExtension("PNG"), PictureFormat::Png);
    EXPECT_EQ(pictureFormatOfExtension("GIF"), PictureFormat::Gif);
    EXPECT_EQ(pictureFormatOfExtension("WEBP"), PictureFormat::Webp);
    EXPECT_EQ(pictureFormatOfExtension("BMP"), PictureFormat::Bmp);
    for (const char* other : {"jpg", "TIFF", "", "EMBEDDED"})
        EXPECT_EQ(pictureFormatOfExtension(other), PictureFormat::Unknown) << other;
    EXPECT_EQ(pictureFormatOfExtension(nullptr), PictureFormat::Unknown);
}

} // namespace
} // namespace folvane
