#include "content/pictures/exif_orientation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace folvane {

namespace {

constexpr uint16_t TIFF_MAGIC = 42;
constexpr uint16_t TAG_ORIENTATION = 0x0112;
constexpr uint16_t TYPE_SHORT = 3;
constexpr uint16_t TYPE_LONG = 4;
constexpr size_t IFD_ENTRY_BYTES = 12;
constexpr size_t TIFF_HEADER_BYTES = 8;

// More than any EXIF record a camera writes before its thumbnail; a PNG's
// eXIf chunk is read this far, and offsets beyond it count as damage.
constexpr size_t MAX_PNG_EXIF_BYTES = 64 * 1024;
// A PNG with more chunks than this before its pixels is not one a camera
// made; the walk gives up rather than reading the file header by header.
constexpr int MAX_PNG_CHUNKS_BEFORE_PIXELS = 1000;

class TiffReader {
public:
    TiffReader(std::span<const uint8_t> block, bool little) : block_(block), little_(little) {}
    // Callers have checked that the bytes lie inside the block.
    uint16_t u16(size_t at) const {
        const uint8_t* p = block_.data() + at;
        return little_ ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
    }
    uint32_t u32(size_t at) const {
        const uint8_t* p = block_.data() + at;
        return little_ ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                       : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }

private:
    std::span<const uint8_t> block_;
    bool little_;
};

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint32_t littleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t PNG_MAX_CHUNK = 0x7FFFFFFF;

int32_t pngOrientation(std::span<const uint8_t> file) {
    size_t at = sizeof PNG_SIGNATURE;
    for (int chunks = 0; chunks < MAX_PNG_CHUNKS_BEFORE_PIXELS && file.size() - at >= 8; ++chunks) {
        const uint32_t length = bigEndian32(file.data() + at);
        const uint8_t* type = file.data() + at + 4;
        if (length > PNG_MAX_CHUNK || length > file.size() - at - 8) return ORIENTATION_AS_STORED;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return ORIENTATION_AS_STORED;
        if (std::memcmp(type, "eXIf", 4) == 0) return exifPayloadOrientation(file.subspan(at + 8, length));
        // Data and CRC; a chunk cut before its CRC ends the walk next round.
        const size_t next = at + 8 + size_t(length);
        if (file.size() - next < 4) return ORIENTATION_AS_STORED;
        at = next + 4;
    }
    return ORIENTATION_AS_STORED;
}

// The container's chunks, as the extended format has them: VP8X first,
// then the image and its metadata. A simple file (VP8 or VP8L alone)
// carries no EXIF.
int32_t webpOrientation(std::span<const uint8_t> file) {
    if (file.size() < 12) return ORIENTATION_AS_STORED;
    const uint64_t riffEnd = uint64_t{littleEndian32(file.data() + 4)} + 8;
    const size_t end = size_t(std::min<uint64_t>(riffEnd, file.size()));
    size_t at = 12;
    bool first = true;
    while (end >= at && end - at >= 8) {
        const uint8_t* fourcc = file.data() + at;
        const uint32_t length = littleEndian32(file.data() + at + 4);
        if (length > end - at - 8) return ORIENTATION_AS_STORED;
        if (first && std::memcmp(fourcc, "VP8X", 4) != 0) return ORIENTATION_AS_STORED;
        first = false;
        if (std::memcmp(fourcc, "EXIF", 4) == 0) return exifPayloadOrientation(file.subspan(at + 8, length));
        at += 8 + size_t(length) + (length & 1); // chunks are padded to even sizes
    }
    return ORIENTATION_AS_STORED;
}

// Pixels as 4-byte units; memcpy keeps the byte array's type.
inline void copyPixel(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 4); }
inline void swapPixels(uint8_t* a, uint8_t* b) {
    uint8_t t[4];
    std::memcpy(t, a, 4);
    std::memcpy(a, b, 4);
    std::memcpy(b, t, 4);
}

void reverseRow(uint8_t* row, int32_t width) {
    for (int32_t i = 0, j = width - 1; i < j; ++i, --j) swapPixels(row + size_t(i) * 4, row + size_t(j) * 4);
}

void swapRows(uint8_t* a, uint8_t* b, size_t bytes) {
    uint8_t chunk[1024];
    for (size_t done = 0; done < bytes; done += sizeof chunk) {
        const size_t n = std::min(sizeof chunk, bytes - done);
        std::memcpy(chunk, a + done, n);
        std::memcpy(a + done, b + done, n);
        std::memcpy(b + done, chunk, n);
    }
}

// The stored pixel that an upright one shows, in the picture's terms
// (columns from the left, rows from the top): xs = ax·x + bx·y + cx and
// ys = ay·x + by·y + cy for the upright pixel (x, y).
struct Turn {
    int ax, bx, ay, by;
    bool fromRight;  // cx is width - 1 (else 0)
    bool fromBottom; // cy is height - 1 (else 0)
};
// Indexed by orientation 5 to 8.
constexpr Turn kQuarterTurns[] = {
    {0, 1, 1, 0, false, false},  // 5: mirrored across the top-left diagonal
    {0, 1, -1, 0, false, true},  // 6: the stored top is on the right
    {0, -1, -1, 0, true, true},  // 7: mirrored across the other diagonal
    {0, -1, 1, 0, true, false},  // 8: the stored top is on the left
};

// Upright pixels of a quarter turn into a new array, in square tiles so
// that the reads that cross the stored rows stay within a few cache lines.
void turnQuarter(const PixelBuffer& from, PixelBuffer& to, const Turn& t) {
    const int64_t W = from.width, H = from.height;
    const int64_t Dw = to.width, Dh = to.height;
    // The stored pixel (xs, ys from the top) is at index (H - 1 - ys)·W + xs.
    const int64_t cx = t.fromRight ? W - 1 : 0, cy = t.fromBottom ? H - 1 : 0;
    const int64_t origin = (H - 1 - cy) * W + cx;
    const int64_t stepX = t.ax - int64_t{t.ay} * W; // one upright column to the right
    const int64_t stepY = t.bx - int64_t{t.by} * W; // one upright row down
    constexpr int64_t TILE = 64;
    const uint8_t* src = from.data.get();
    uint8_t* dst = to.data.get();
    for (int64_t y0 = 0; y0 < Dh; y0 += TILE) {
        for (int64_t x0 = 0; x0 < Dw; x0 += TILE) {
            const int64_t y1 = std::min(y0 + TILE, Dh), x1 = std::min(x0 + TILE, Dw);
            for (int64_t y = y0; y < y1; ++y) {
                uint8_t* row = dst + size_t(Dh - 1 - y) * size_t(Dw) * 4; // bottom-up
                int64_t s = origin + x0 * stepX + y * stepY;
                for (int64_t x = x0; x < x1; ++x, s += stepX) copyPixel(row + size_t(x) * 4, src + size_t(s) * 4);
            }
        }
    }
}

} // namespace

int32_t exifOrientation(std::span<const uint8_t> tiff) noexcept {
    if (tiff.size() < TIFF_HEADER_BYTES) return ORIENTATION_AS_STORED;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return ORIENTATION_AS_STORED;
    const TiffReader r(tiff, little);
    if (r.u16(2) != TIFF_MAGIC) return ORIENTATION_AS_STORED;
    const uint64_t ifd = r.u32(4);
    // The IFD may not overlap the header, and every one of the entries it
    // counts must lie inside the block, or the block is damaged.
    if (ifd < TIFF_HEADER_BYTES || ifd > tiff.size() || tiff.size() - ifd < 2) return ORIENTATION_AS_STORED;
    const uint64_t entries = r.u16(size_t(ifd));
    if (entries * IFD_ENTRY_BYTES > tiff.size() - ifd - 2) return ORIENTATION_AS_STORED;
    for (uint64_t i = 0; i < entries; ++i) {
        const size_t entry = size_t(ifd + 2 + i * IFD_ENTRY_BYTES);
        if (r.u16(entry) != TAG_ORIENTATION) continue;
        // One value, held in the entry itself; a count of any other size
        // (one that would overflow a reader's sum among them) is damage.
        if (r.u32(entry + 4) != 1) return ORIENTATION_AS_STORED;
        uint32_t value;
        switch (r.u16(entry + 2)) {
        case TYPE_SHORT: value = r.u16(entry + 8); break;
        case TYPE_LONG: value = r.u32(entry + 8); break;
        default: return ORIENTATION_AS_STORED;
        }
        return value >= 1 && value <= 8 ? int32_t(value) : ORIENTATION_AS_STORED;
    }
    return ORIENTATION_AS_STORED;
}

bool isExifApp1(std::span<const uint8_t> payload) noexcept {
    return payload.size() >= 6 && std::memcmp(payload.data(), "Exif\0", 5) == 0;
}

int32_t exifPayloadOrientation(std::span<const uint8_t> payload) noexcept {
    if (isExifApp1(payload)) payload = payload.subspan(6);
    return exifOrientation(payload);
}

int32_t pictureOrientation(std::span<const uint8_t> file) noexcept {
    if (file.size() >= sizeof PNG_SIGNATURE && std::memcmp(file.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0)
        return pngOrientation(file);
    if (file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 && std::memcmp(file.data() + 8, "WEBP", 4) == 0)
        return webpOrientation(file);
    return ORIENTATION_AS_STORED;
}

int32_t pngFileOrientation(std::FILE* file) noexcept {
    int32_t orientation = ORIENTATION_AS_STORED;
    uint8_t head[8];
    if (std::fseek(file, 0, SEEK_SET) != 0) return orientation;
    if (std::fread(head, 1, sizeof head, file) == sizeof head &&
        std::memcmp(head, PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0) {
        for (int chunks = 0; chunks < MAX_PNG_CHUNKS_BEFORE_PIXELS; ++chunks) {
            if (std::fread(head, 1, 8, file) != 8) break;
            const uint32_t length = bigEndian32(head);
            if (length > PNG_MAX_CHUNK || std::memcmp(head + 4, "IDAT", 4) == 0 ||
                std::memcmp(head + 4, "IEND", 4) == 0)
                break;
            if (std::memcmp(head + 4, "eXIf", 4) == 0) {
                // What is read is the block: an offset beyond it is damage.
                try {
                    std::vector<uint8_t> block(std::min<size_t>(length, MAX_PNG_EXIF_BYTES));
                    if (std::fread(block.data(), 1, block.size(), file) == block.size())
                        orientation = exifPayloadOrientation(block);
                } catch (...) {
                    // Out of memory: as stored.
                }
                break;
            }
            // Past the data and the CRC, in steps that a 32-bit long holds.
            uint64_t skip = uint64_t{length} + 4;
            bool moved = true;
            while (skip > 0 && moved) {
                const long step = long(std::min<uint64_t>(skip, LONG_MAX));
                moved = std::fseek(file, step, SEEK_CUR) == 0;
                skip -= uint64_t(step);
            }
            if (!moved) break;
        }
    }
    std::fseek(file, 0, SEEK_SET);
    return orientation;
}

bool orientPixels(PixelBuffer& pixels, int32_t orientation) {
    const int32_t W = pixels.width, H = pixels.height;
    uint8_t* data = pixels.data.get();
    if (!data || W <= 0 || H <= 0) return true;
    const size_t rowBytes = pixels.rowBytes();
    switch (orientation) {
    case 2: // mirrored left to right
        for (int32_t r = 0; r < H; ++r) reverseRow(data + size_t(r) * rowBytes, W);
        return true;
    case 4: // mirrored top to bottom
        for (int32_t a = 0, b = H - 1; a < b; ++a, --b) swapRows(data + size_t(a) * rowBytes, data + size_t(b) * rowBytes, rowBytes);
        return true;
    case 3: { // the half turn: the whole array read backwards
        const size_t count = size_t(W) * size_t(H);
        for (size_t i = 0, j = count - 1; i < j; ++i, --j) swapPixels(data + i * 4, data + j * 4);
        return true;
    }
    case 5:
    case 6:
    case 7:
    case 8: {
        std::optional<PixelBuffer> turned = allocatePixelBuffer(H, W);
        if (!turned) return false;
        turnQuarter(pixels, *turned, kQuarterTurns[orientation - 5]);
        pixels = std::move(*turned);
        return true;
    }
    default:
        return true;
    }
}

} // namespace folvane
