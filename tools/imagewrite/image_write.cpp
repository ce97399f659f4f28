/*
 * Builds BMP and PNG files as byte vectors in memory and writes finished vectors to disk. The
 * encoders check their picture before they emit anything and return an empty vector when they
 * cannot store it, so callers test for emptiness. For BMP, the stride and total size are worked
 * out first, because the headers that state them precede the pixels. For PNG, the rows gain a
 * filter byte each, become one zlib stream and are then wrapped in chunks with a length and CRC.
 * Chunks can also be spliced into a finished PNG, without decoding it.
 */
#include "tools/imagewrite/image_write.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

namespace folvane::imagewrite {

void appendLe16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void appendLe32(std::vector<uint8_t>& b, uint32_t v) {
    appendLe16(b, v & 0xFFFF);
    appendLe16(b, v >> 16);
}

namespace {

// PNG chunk fields and the zlib checksum are big-endian, unlike the BMP fields and the
// stored-block lengths, which use the appendLe functions.
void put32be(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

constexpr uint32_t BMP_HEADERS = 14 + 40;

void appendBmpFileHeader(std::vector<uint8_t>& b, uint32_t fileSize, uint32_t pixelOffset) {
    b.push_back('B');
    b.push_back('M');
    appendLe32(b, fileSize);
    appendLe32(b, 0); // reserved
    appendLe32(b, pixelOffset);
}

// Row stride and pixel bytes of a bottom-up BMP, or false when the file's
// 32-bit sizes cannot hold them (with room for headers and palette).
bool bmpSizes(int width, int height, uint32_t bytesPerPixel, uint32_t& stride, uint32_t& imageBytes) {
    if (width <= 0 || height <= 0) return false;
    // BMP rows are padded to a multiple of four bytes: 5 pixels of 3 bytes are 15 bytes, giving a
    // stride of 16. The 64-bit arithmetic holds the product for the largest int width and height.
    uint64_t s = (static_cast<uint64_t>(width) * bytesPerPixel + 3) / 4 * 4;
    uint64_t total = s * static_cast<uint64_t>(height);
    // The room kept back covers both headers and a full 256-colour palette, so the callers can add
    // those to imageBytes in 32 bits without a further check.
    if (total > 0x7FFFFFFFu - BMP_HEADERS - 4 * 256) return false;
    stride = static_cast<uint32_t>(s);
    imageBytes = static_cast<uint32_t>(total);
    return true;
}

// The CRC that PNG chunks carry, one table lookup a byte. Inside this namespace the name hides
// zlib's own crc32, so pngChunk calls this one. The table is built once, on first use.
uint32_t crc32(const uint8_t* p, size_t n) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}


// A zlib stream of stored blocks: no compression, so no deflate coder here.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    // Each stored block costs 5 header bytes; the 16 spare bytes cover the 2-byte stream header,
    // the last block's header and the 4-byte checksum.
    z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
    // The two halves of Adler-32, taken over the raw bytes and not the block headers. Reducing at
    // each step keeps both below 65521, so neither sum can overflow and each fits 16 bits.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    size_t pos = 0;
    // The body runs at least once, so empty input still gets the final block that ends a deflate
    // stream.
    do {
        // A stored block's length field has 16 bits: 70000 bytes become a block of 65535 and a
        // last one of 4465.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        appendLe16(z, static_cast<uint32_t>(n));
        // The length is repeated with its bits inverted, as deflate requires: 5 is written 05 00
        // FA FF.
        appendLe16(z, static_cast<uint32_t>(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    put32be(z, (b << 16) | a);
    return z;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. Ties go to a,
// then b, and the decoder relies on that order. With 10, 20 and 15 the estimate is 15, the
// distances are 5, 5 and 0, and c is returned.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Each row with the one of the five filters whose bytes, read as signed,
// sum smallest: the usual guess at what deflates best.
std::vector<uint8_t> filteredRows(const Pixels& picture, size_t rowBytes) {
    const size_t bpp = static_cast<size_t>(picture.components);
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(picture.height));
    std::vector<uint8_t> zero(rowBytes, 0), candidate(rowBytes), best(rowBytes);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* p = picture.rows + static_cast<size_t>(y) * rowBytes;
        // The first row has no row above, and PNG defines the missing one as zeros.
        const uint8_t* up = y > 0 ? p - rowBytes : zero.data();
        uint64_t bestSum = UINT64_MAX;
        uint8_t bestFilter = 0;
        for (uint8_t filter = 0; filter < 5; ++filter) {
            uint64_t sum = 0;
            for (size_t i = 0; i < rowBytes; ++i) {
                // The left neighbour is a whole pixel back, so red is predicted from red.
                // Neighbours come from the unfiltered picture, which is what a decoder has rebuilt
                // by then.
                const int a = i >= bpp ? p[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
                int predicted = 0;
                switch (filter) {
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = paeth(a, b, c); break;
                default: break;
                }
                // The difference wraps modulo 256, and the decoder's addition wraps it back: 3 -
                // 250 is stored as 9.
                const uint8_t v = static_cast<uint8_t>(p[i] - predicted);
                candidate[i] = v;
                // The byte 255 stands for -1 and adds 1; 200 stands for -56 and adds 56.
                sum += v < 128 ? v : 256 - v;
            }
            // Filter 0 always beats the starting sum, so `best` is filled afresh for every row. On
            // a tie the lower filter number stays.
            if (sum < bestSum) {
                bestSum = sum;
                bestFilter = filter;
                // Swapping avoids a copy; the older bytes now in `candidate` are all overwritten
                // by the next filter.
                best.swap(candidate);
            }
        }
        raw.push_back(bestFilter);
        raw.insert(raw.end(), best.begin(), best.end());
    }
    return raw;
}

// A zlib stream at zlib's best compression; empty when zlib fails.
std::vector<uint8_t> deflated(const std::vector<uint8_t>& raw) {
    // compressBound gives the worst-case size, and compress2 replaces it with the length really
    // written, to which the vector is then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
    z.resize(size);
    return z;
}

} // namespace

void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32be(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and data but not the length, so its start is marked after the length
    // has gone in.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, crc32(out.data() + start, out.size() - start));
}

std::vector<uint8_t> rgbBytes(const uint32_t* colours, size_t count) {
    std::vector<uint8_t> out;
    out.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<uint8_t>(colours[i] >> 16));
        out.push_back(static_cast<uint8_t>(colours[i] >> 8));
        out.push_back(static_cast<uint8_t>(colours[i]));
    }
    return out;
}

void appendBmpInfoHeader(std::vector<uint8_t>& b, int width, int height, int bitsPerPixel, uint32_t imageBytes,
                         uint32_t paletteColours, uint32_t pixelsPerMetre) {
    appendLe32(b, 40);
    appendLe32(b, static_cast<uint32_t>(width));
    appendLe32(b, static_cast<uint32_t>(height));
    appendLe16(b, 1); // planes
    appendLe16(b, static_cast<uint32_t>(bitsPerPixel));
    appendLe32(b, 0); // BI_RGB
    appendLe32(b, imageBytes);
    appendLe32(b, pixelsPerMetre);
    appendLe32(b, pixelsPerMetre);
    appendLe32(b, paletteColours);
    appendLe32(b, 0); // all colours important
}

std::vector<uint8_t> encodeBmp24(const Pixels& picture, uint32_t pixelsPerMetre) {
    uint32_t stride = 0, imageBytes = 0;
    // The rows are read as tightly packed, with no padding between them; the padding BMP needs is
    // added on output.
    if (picture.components != 3 || !picture.rows || !bmpSizes(picture.width, picture.height, 3, stride, imageBytes)) return {};
    std::vector<uint8_t> b;
    b.reserve(BMP_HEADERS + imageBytes);
    appendBmpFileHeader(b, BMP_HEADERS + imageBytes, BMP_HEADERS);
    appendBmpInfoHeader(b, picture.width, picture.height, 24, imageBytes, 0, pixelsPerMetre);
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    for (int y = picture.height - 1; y >= 0; --y) {
        const uint8_t* p = picture.rows + static_cast<size_t>(y) * rowBytes;
        size_t start = b.size();
        // BMP stores each pixel as blue, green, red, so the three bytes are reversed.
        for (size_t x = 0; x < rowBytes; x += 3) {
            b.push_back(p[x + 2]);
            b.push_back(p[x + 1]);
            b.push_back(p[x]);
        }
        b.resize(start + stride, 0);
    }
    return b;
}

std::vector<uint8_t> encodeBmp8(const PalettedPixels& picture) {
    uint32_t stride = 0, imageBytes = 0;
    const size_t colours = picture.palette.size();
    // bmpSizes runs before the index count is compared, so a negative width or height is turned
    // away before it is cast to size_t.
    if (colours == 0 || colours > 256 || !bmpSizes(picture.width, picture.height, 1, stride, imageBytes) ||
        picture.indices.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        return {};
    for (uint8_t i : picture.indices)
        if (i >= colours) return {};
    // The pixels follow the palette of 4 bytes a colour: with 2 colours they start at 54 + 8 = 62.
    const uint32_t offset = BMP_HEADERS + 4 * static_cast<uint32_t>(colours);
    std::vector<uint8_t> b;
    b.reserve(offset + imageBytes);
    appendBmpFileHeader(b, offset + imageBytes, offset);
    appendBmpInfoHeader(b, picture.width, picture.height, 8, imageBytes, static_cast<uint32_t>(colours));
    for (uint32_t c : picture.palette) appendLe32(b, c & 0xFFFFFF); // blue, green, red, 0
    for (int y = picture.height - 1; y >= 0; --y) {
        size_t start = b.size();
        const uint8_t* row = picture.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
        b.insert(b.end(), row, row + picture.width);
        b.resize(start + stride, 0);
    }
    return b;
}

std::vector<uint8_t> encodePng(const Pixels& picture, PngCompression compression) {
    if ((picture.components != 1 && picture.components != 3) || !picture.rows || picture.width <= 0 || picture.height <= 0)
        return {};
    const size_t rowBytes = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.components);
    std::vector<uint8_t> idat;
    if (compression == PngCompression::Deflate) {
        idat = deflated(filteredRows(picture, rowBytes));
        if (idat.empty()) return {};
    } else {
        std::vector<uint8_t> raw;
        raw.reserve((rowBytes + 1) * static_cast<size_t>(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            raw.push_back(0); // no filter
            const uint8_t* p = picture.rows + static_cast<size_t>(y) * rowBytes;
            raw.insert(raw.end(), p, p + rowBytes);
        }
        idat = storedZlib(raw);
    }
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32be(ihdr, static_cast<uint32_t>(picture.width));
    put32be(ihdr, static_cast<uint32_t>(picture.height));
    // PNG colour type 0 is grey and 2 is red-green-blue; other component counts were refused
    // above.
    const uint8_t colourType = picture.components == 1 ? 0 : 2;
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0}); // 8 bits, deflate, no filter, no interlace
    pngChunk(out, "IHDR", ihdr);
    pngChunk(out, "IDAT", idat);
    pngChunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> withPngChunk(const std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data,
                                  const char* after) {
    // The chunks begin after the 8-byte signature.
    size_t at = 8;
    while (at + 12 <= png.size()) {
        // A chunk is its data plus 12 bytes of length, type and CRC. An IHDR with 13 data bytes at
        // offset 8 therefore ends at 33, where the new chunk would go.
        const size_t end = at + 12 + (uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | uint32_t(png[at + 3]));
        // A chunk that claims more bytes than remain ends the search with an empty result, before
        // anything is copied up to `end`.
        if (end > png.size()) return {};
        if (std::memcmp(png.data() + at + 4, after, 4) == 0) {
            std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(end));
            pngChunk(out, type, data);
            out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(end), png.end());
            return out;
        }
        at = end;
    }
    return {};
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create " + path;
        return false;
    }
    // Empty input counts as success and leaves an empty file. After a failed write the partial
    // file stays on disk.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even when the write fell short. Its result
    // matters too, since buffered bytes may only reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

} // namespace folvane::imagewrite
