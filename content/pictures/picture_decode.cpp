/*
 * Tells a picture's kind from its first bytes, passes those bytes to the matching decoder, and
 * supplies the sizing, blending and file reading around that. One signature table serves both the
 * full test and the test of a partial head. decodePicture takes the format from its caller and
 * does not look at the bytes again. Both file readers give nothing on failure, and readFileBytes
 * falls back on readWholeFile when its single-block read does not come out exact.
 */
#include "content/pictures/picture_decode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "content/pictures/gif_decode.h"
#include "content/pictures/png_decode.h"
#include "content/pictures/webp_decode.h"
#include "core/utf8.h"

namespace folvane {

namespace {

// The length is stored because the bytes go to memcmp, and the literal's closing zero is no part
// of the signature.
struct Signature {
    PictureFormat format;
    size_t offset;
    const char* bytes;
    size_t length;
};
// WebP is a RIFF file whose form type at offset 8 says so.
constexpr Signature kSignatures[] = {
    {PictureFormat::Png, 0, "\x89PNG\r\n\x1a\n", 8},
    {PictureFormat::Jpeg, 0, "\xFF\xD8\xFF", 3},
    {PictureFormat::Gif, 0, "GIF87a", 6},
    {PictureFormat::Gif, 0, "GIF89a", 6},
    {PictureFormat::Bmp, 0, "BM", 2},
    {PictureFormat::Webp, 8, "WEBP", 4},
};

struct FormatName {
    PictureFormat format;
    const char* name;
};
// pictureFormatOfExtension matches extensions against these names with strcmp, so a changed
// spelling here changes which extensions are recognised.
constexpr FormatName kFormatNames[] = {
    {PictureFormat::Bmp, "BMP"}, {PictureFormat::Jpeg, "JPG"}, {PictureFormat::Png, "PNG"},
    {PictureFormat::Gif, "GIF"}, {PictureFormat::Webp, "WEBP"},
};

uint8_t composeChannel(unsigned colour, unsigned alpha, unsigned under) {
    // Adding 127 rounds to the nearest: colour 200 at alpha 128 over 0 gives (25600 + 127) / 255 =
    // 100. Alpha 0 gives exactly the background and alpha 255 exactly the colour.
    return static_cast<uint8_t>((colour * alpha + under * (255 - alpha) + 127) / 255);
}

} // namespace

PictureFormat pictureFormatOf(std::span<const uint8_t> file) noexcept {
    for (const Signature& s : kSignatures) {
        if (file.size() < s.offset + s.length) continue;
        if (std::memcmp(file.data() + s.offset, s.bytes, s.length) != 0) continue;
        // The length test for offset 8 has already required 12 bytes, so reading the first four is
        // within bounds.
        if (s.format == PictureFormat::Webp && std::memcmp(file.data(), "RIFF", 4) != 0) continue;
        return s.format;
    }
    return PictureFormat::Unknown;
}

bool mayStartPicture(std::span<const uint8_t> head) noexcept {
    for (const Signature& s : kSignatures) {
        // A WebP's own mark is at 8; its file starts as every RIFF file does.
        const char* start = s.offset == 0 ? s.bytes : "RIFF";
        // Any entry with a nonzero offset is taken to be a RIFF file here.
        const size_t n = std::min(head.size(), s.offset == 0 ? s.length : size_t{4});
        // Only the bytes at hand are compared, so "RI" passes, and so does a RIFF file of another
        // form, which pictureFormatOf then calls Unknown. An empty head matches nothing.
        if (n > 0 && std::memcmp(head.data(), start, n) == 0) return true;
    }
    return false;
}

const char* pictureFormatName(PictureFormat format) noexcept {
    for (const FormatName& f : kFormatNames)
        if (f.format == format) return f.name;
    return "";
}

PictureSize coveringSize(int32_t width, int32_t height, int32_t coverWidth, int32_t coverHeight) noexcept {
    const PictureSize own{width, height};
    if (width <= 0 || height <= 0 || coverWidth <= 0 || coverHeight <= 0) return own;
    // One side at full size already forces a scale of 1 or more. Past this test both covers are
    // smaller than the picture, which keeps the clamp's bounds in order below.
    if (coverWidth >= width || coverHeight >= height) return own;
    // The side that needs the larger share decides; the other then covers too.
    const double scale = std::max(double(coverWidth) / width, double(coverHeight) / height);
    const auto side = [scale](int32_t full, int32_t cover) {
        // For 4000 x 3000 covering 1000 x 500 the scale is max(0.25, 0.167), giving 1000 x 750.
        // The small subtraction keeps a product a hair above a whole number from gaining a pixel;
        // the clamp restores a side that falls below its cover.
        const int32_t s = static_cast<int32_t>(std::ceil(full * scale - 1e-9));
        return std::clamp(s, std::max(cover, 1), full);
    };
    return {side(width, coverWidth), side(height, coverHeight)};
}

void composeOverBackground(uint8_t* pixels, size_t count, uint32_t background) noexcept {
    // A COLORREF has red in its lowest byte while the pixels start with blue, hence the crossed
    // order below.
    const unsigned red = background & 0xFF, green = (background >> 8) & 0xFF, blue = (background >> 16) & 0xFF;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        const unsigned a = p[3];
        if (a != 255) {
            p[0] = composeChannel(p[0], a, blue);
            p[1] = composeChannel(p[1], a, green);
            p[2] = composeChannel(p[2], a, red);
        }
        p[3] = 255;
    }
}

std::optional<DecodedPicture> decodePicture(PictureFormat format, std::span<const uint8_t> file,
                                            const DecodeRequest& request, const DecodeErrorReport& report,
                                            uint64_t budget) {
    switch (format) {
    case PictureFormat::Png: return decodePngPicture(file, request, report, budget);
    case PictureFormat::Gif: return decodeGifPicture(file, request, report, budget);
    case PictureFormat::Webp: return decodeWebpPicture(file, request, report, budget);
    // The report is not called here, so the caller hears nothing of an unhandled format.
    default: return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> readWholeFile(const char* path, uint64_t maxBytes) {
    if (path == nullptr || path[0] == '\0') return std::nullopt;
    std::FILE* f = openForReading(path);
    if (f == nullptr) return std::nullopt;
    std::optional<std::vector<uint8_t>> result;
    // An exception from the growing vector must not skip the fclose below.
    try {
        // Read in steps rather than by a size asked of the file first: a
        // file that grows or shrinks meanwhile is still read as it is.
        std::vector<uint8_t> bytes;
        uint8_t chunk[16 << 10];
        size_t got;
        bool tooLarge = false;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            // Tested before the insert, so the vector never holds more than maxBytes; a file of
            // exactly maxBytes passes.
            if (bytes.size() + got > maxBytes) {
                tooLarge = true;
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        // fread returns 0 at the end and on an error alike, and ferror tells them apart. An empty
        // file gives an empty vector, not none.
        if (!tooLarge && !std::ferror(f)) result = std::move(bytes);
    } catch (...) {
        result.reset(); // out of memory: as a file that cannot be read
    }
    std::fclose(f);
    return result;
}

namespace {

class HeapFileBytes : public FileBytes {
public:
    // Takes over the block that readFileBytes allocated; the spans given out last only as long as
    // this object.
    HeapFileBytes(uint8_t* data, size_t size) : data_(data), size_(size) {}
    std::span<const uint8_t> bytes() const override { return {data_.get(), size_}; }

private:
    std::unique_ptr<uint8_t, FreeDeleter> data_;
    size_t size_;
};

class VectorFileBytes : public FileBytes {
public:
    explicit VectorFileBytes(std::vector<uint8_t>&& bytes) : bytes_(std::move(bytes)) {}
    std::span<const uint8_t> bytes() const override { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// The file's size, when it can be had, and the file back at its start.
std::optional<uint64_t> sizeOf(std::FILE* f) {
    // A failure may leave the position anywhere, so the handle is not read after one:
    // readFileBytes closes it and readWholeFile opens the path anew.
    if (std::fseek(f, 0, SEEK_END) != 0) return std::nullopt;
    const long size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return std::nullopt;
    return uint64_t(size);
}

} // namespace

std::unique_ptr<FileBytes> readFileBytes(const char* path, uint64_t maxBytes) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    std::FILE* f = openForReading(path);
    if (f == nullptr) return nullptr;
    std::unique_ptr<FileBytes> result;
    const std::optional<uint64_t> size = sizeOf(f);
    if (size && *size <= maxBytes && *size <= SIZE_MAX) {
        // One byte more than the size, to see that the file ends there.
        auto* data = static_cast<uint8_t*>(std::malloc(size_t(*size) + 1));
        // For a 1000-byte file 1001 are asked for and exactly 1000 must come: fewer means it
        // shrank, 1001 that it grew.
        if (data && std::fread(data, 1, size_t(*size) + 1, f) == *size && !std::ferror(f))
            result.reset(new (std::nothrow) HeapFileBytes(data, size_t(*size)));
        // Without a result nothing has taken over the block, even when only the small wrapper
        // object could not be allocated.
        if (!result) std::free(data);
    }
    std::fclose(f);
    // A file known to be too large is refused without a second read. A failed allocation or read
    // error goes on to the reading in steps.
    if (result || (size && *size > maxBytes)) return result;
    // The size could not be had or the file changed meanwhile: in steps.
    std::optional<std::vector<uint8_t>> bytes = readWholeFile(path, maxBytes);
    if (!bytes) return nullptr;
    return std::unique_ptr<FileBytes>(new (std::nothrow) VectorFileBytes(std::move(*bytes)));
}

void formatOverBudget(char* text, size_t size, uint64_t needed, uint64_t budget) noexcept {
    // In megabytes, which fit the plain formats of every C library.
    const uint64_t neededMb = std::min<uint64_t>((needed + (1 << 20) - 1) >> 20, UINT_MAX);
    const uint64_t budgetMb = std::min<uint64_t>(budget >> 20, UINT_MAX);
    // Two ten-digit numbers make 92 bytes with the closing zero; a smaller buffer could lose the
    // final newline that a report's text must end in.
    std::snprintf(text, size, "Image too large to be decoded: it needs at least %u MB, the limit is %u MB\n",
                  static_cast<unsigned>(neededMb), static_cast<unsigned>(budgetMb));
}

} // namespace folvane
