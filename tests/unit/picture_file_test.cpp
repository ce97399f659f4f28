// The viewer's reading of a picture file for the area it is shown in: a PNG
// read by rows from the file gives what the whole picture reduced to the
// size drawn gave; a WebP and a GIF are decoded from the bytes that the
// reader it is given holds, in place.
#include "content/pictures/picture_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#include <webp/encode.h>

#include "tools/imagewrite/image_write.h"

namespace folvane {
namespace {

class PictureFileTest : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/folvane-picture-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    void TearDown() override { unlink(path_.c_str()); }
    const char* write(const std::vector<uint8_t>& bytes) {
        std::string error;
        EXPECT_TRUE(imagewrite::writeFile(path_, bytes, error)) << error;
        return path_.c_str();
    }

private:
    std::string path_;
};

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
    // The file itself holds no picture: the reader's bytes are what is decoded.
    std::optional<ScaledPixels> viaReader = decodePictureFileFor(write({'x'}), "WEBP", target, {}, loggedReader);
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

} // namespace
} // namespace folvane
