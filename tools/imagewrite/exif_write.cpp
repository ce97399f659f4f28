// EXIF records and the containers' places for them: a JPEG's APP1 segment
// (written by the compressor, jpeg_write.cpp) and a WebP's EXIF chunk; a
// PNG's chunks are added in image_write.cpp.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "tools/imagewrite/image_write.h"

namespace folvane::imagewrite {

namespace {

// Builds EXIF records as TIFF blocks and wraps them for a JPEG segment or a WebP chunk. The writer
// appends fields in the chosen byte order to one public buffer, which exifTiff seeds with the
// order mark and finally returns. exifApp1 puts the JPEG prefix before such a block, while
// withWebpChunk rebuilds the whole RIFF file round the existing image chunk. WebP input that fails
// its checks gives an empty vector.
class TiffWriter {
public:
    explicit TiffWriter(bool big) : big_(big) {}
    void u16(uint32_t v) {
        if (big_) {
            out.push_back(uint8_t(v >> 8));
            out.push_back(uint8_t(v));
        } else {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        }
    }
    // The halves swap as well as their bytes: 8 becomes 00 00 00 08 big-endian and 08 00 00 00
    // little-endian.
    void u32(uint32_t v) {
        if (big_) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    }
    std::vector<uint8_t> out;

private:
    bool big_;
};

} // namespace

std::vector<uint8_t> exifTiff(const std::vector<ExifEntry>& entries, const ExifLayout& layout) {
    TiffWriter w(layout.bigEndian);
    w.out = layout.bigEndian ? std::vector<uint8_t>{'M', 'M'} : std::vector<uint8_t>{'I', 'I'};
    w.u16(42);
    w.u32(layout.firstIfd);
    // Zero is a claim too; only a negative value falls back to the real count. The loop below
    // writes every entry either way.
    w.u16(layout.claimedEntries >= 0 ? uint32_t(layout.claimedEntries) : uint32_t(entries.size()));
    for (const ExifEntry& e : entries) {
        w.u16(e.tag);
        w.u16(e.type);
        w.u32(e.count);
        // A SHORT sits at the front of the field in both orders: big-endian 6 is 00 06 00 00,
        // where u32 would put it in the last two bytes.
        if (e.type == EXIF_SHORT) {
            w.u16(e.value);
            w.u16(0);
        } else {
            w.u32(e.value);
        }
    }
    w.u32(layout.nextIfd);
    return w.out;
}

std::vector<uint8_t> exifOrientationTiff(int orientation, bool bigEndian) {
    ExifLayout layout;
    layout.bigEndian = bigEndian;
    return exifTiff({{EXIF_TAG_IMAGE_WIDTH, EXIF_LONG, 1, 4000},
                     {EXIF_TAG_ORIENTATION, EXIF_SHORT, 1, static_cast<uint32_t>(orientation)}},
                    layout);
}

std::vector<uint8_t> exifApp1(const std::vector<uint8_t>& tiff) {
    // Sized first: growing a vector of a literal trips GCC 12's bounds check.
    std::vector<uint8_t> out(6 + tiff.size(), 0);
    // Only the letters are copied; the two zeros after them come from the sized fill.
    std::memcpy(out.data(), "Exif", 4);
    std::copy(tiff.begin(), tiff.end(), out.begin() + 6);
    return out;
}

std::vector<uint8_t> withWebpChunk(const std::vector<uint8_t>& webp, int width, int height, const char* type,
                                   const std::vector<uint8_t>& data) {
    // Twenty bytes cover the 12-byte RIFF header and the first chunk's 8-byte header, so the
    // comparisons stay in bounds.
    if (webp.size() < 20 || std::memcmp(webp.data(), "RIFF", 4) != 0 || std::memcmp(webp.data() + 8, "WEBP", 4) != 0)
        return {};
    const bool lossless = std::memcmp(webp.data() + 12, "VP8L", 4) == 0;
    if (!lossless && std::memcmp(webp.data() + 12, "VP8 ", 4) != 0) return {};
    // The canvas is stored minus one in 24 bits, so 1 << 24 still fits, as 0xFFFFFF.
    if (width < 1 || height < 1 || width > (1 << 24) || height > (1 << 24)) return {};
    // A profile comes before the image, EXIF after it, as the format orders them.
    const bool profile = std::string_view(type) == "ICCP";
    if (!profile && std::string_view(type) != "EXIF") return {};
    std::vector<uint8_t> body;
    body.reserve(30 + webp.size() + data.size());
    for (char c : std::string_view("WEBPVP8X")) body.push_back(uint8_t(c));
    appendLe32(body, 10);
    body.push_back(profile ? 0x20 : 0x08); // flags: an ICC profile, or EXIF metadata
    body.insert(body.end(), {0, 0, 0});
    const auto put24 = [&](uint32_t v) {
        body.push_back(uint8_t(v));
        body.push_back(uint8_t(v >> 8));
        body.push_back(uint8_t(v >> 16));
    };
    put24(uint32_t(width - 1));
    put24(uint32_t(height - 1));
    const auto putChunk = [&] {
        body.insert(body.end(), type, type + 4);
        appendLe32(body, uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        // RIFF chunks start at even offsets, and the stated size leaves the padding out: 5 bytes
        // of data state 5 and occupy 6.
        if (data.size() & 1) body.push_back(0);
    };
    if (profile) putChunk();
    body.insert(body.end(), webp.begin() + 12, webp.end()); // the image chunk, padded as written
    if (!profile) putChunk();
    std::vector<uint8_t> out;
    out.reserve(8 + body.size());
    for (char c : std::string_view("RIFF")) out.push_back(uint8_t(c));
    // The size counts from "WEBP" on, without the 8 bytes of "RIFF" and the size itself.
    appendLe32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> withWebpExif(const std::vector<uint8_t>& webp, int width, int height,
                                  const std::vector<uint8_t>& data) {
    return withWebpChunk(webp, width, height, "EXIF", data);
}

} // namespace folvane::imagewrite
