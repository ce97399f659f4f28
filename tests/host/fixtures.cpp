#include "tests/host/fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "tests/host/test_host.h"

namespace host {

bool makeJpeg(const std::string& path, int width, int height, uint32_t rgb, int quality) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = static_cast<JSAMPLE>((rgb >> 16) & 0xFF);
        row[x * 3 + 1] = static_cast<JSAMPLE>((rgb >> 8) & 0xFF);
        row[x * 3 + 2] = static_cast<JSAMPLE>(rgb & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, rows, 1);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

namespace {
void le16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void le32(std::string& s, uint32_t v) {
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}
uint32_t gFlat;
uint32_t flat(int, int) { return gFlat; }
} // namespace

bool makeBmp(const std::string& path, int width, int height, uint32_t (*colourAt)(int, int)) {
    int stride = (width * 3 + 3) & ~3;
    std::string s = "BM";
    le32(s, 54 + stride * height);
    le32(s, 0);
    le32(s, 54);
    le32(s, 40);
    le32(s, width);
    le32(s, height);
    le16(s, 1);
    le16(s, 24);
    le32(s, 0);
    le32(s, stride * height);
    le32(s, 2835);
    le32(s, 2835);
    le32(s, 0);
    le32(s, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            uint32_t c = colourAt(x, y);
            row += static_cast<char>(c & 0xFF);
            row += static_cast<char>((c >> 8) & 0xFF);
            row += static_cast<char>((c >> 16) & 0xFF);
        }
        row.resize(stride, '\0');
        s += row;
    }
    return writeFile(path, s);
}

bool makeBmp(const std::string& path, int width, int height, uint32_t rgb) {
    gFlat = rgb;
    return makeBmp(path, width, height, flat);
}

bool makeSong(const std::string& path, const std::string& title, const std::string& artist) {
    std::string frames;
    auto frame = [&](const char* id, const std::string& text) {
        if (text.empty()) return;
        uint32_t size = static_cast<uint32_t>(text.size() + 1);
        frames += id;
        for (int sh = 24; sh >= 0; sh -= 8) frames += static_cast<char>((size >> sh) & 0xFF);
        frames += std::string("\0\0\0", 3); // flags, encoding 0
        frames += text;
    };
    frame("TIT2", title);
    frame("TPE1", artist);
    std::string s;
    if (!frames.empty()) {
        uint32_t n = static_cast<uint32_t>(frames.size());
        s = std::string("ID3\x03\x00\x00", 6);
        for (int sh = 21; sh >= 0; sh -= 7) s += static_cast<char>((n >> sh) & 0x7F);
        s += frames;
    }
    s += std::string(512, '\xFF');
    return writeFile(path, s);
}

int colourDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int sh = 0; sh <= 16; sh += 8) {
        int diff = std::abs(static_cast<int>((a >> sh) & 0xFF) - static_cast<int>((b >> sh) & 0xFF));
        if (diff > d) d = diff;
    }
    return d;
}

} // namespace host
