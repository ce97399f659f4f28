// The benchmarks' PNG files, written by libpng a row at a time, so that a
// 24-megapixel file never needs its picture in memory whole.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <png.h>

namespace bench {

// A scanned page of width x height, row by row (y from the top, each row
// after the one above, seed carried along): paper with grain, a picture
// block, lines of type; with alpha, a vignette that fades the edges out.
// 3 bytes a pixel (RGB) or 4 (RGBA) into row.
inline void scannedPageRow(int y, int width, int height, uint32_t& seed, bool alpha, uint8_t* row) {
    const int n = alpha ? 4 : 3;
    for (int x = 0; x < width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        int grain = int(seed >> 28) - 8, r = 236 + grain, g = 230 + grain, b = 214 + grain;
        if (y < height / 2 && x > width / 8 && x < width * 7 / 8) {
            r = (x * 255 / width + y / 16) & 0xFF;
            g = (y * 255 / height + 40) & 0xFF;
            b = ((x + y) / 24) & 0xFF;
        } else if ((y / 40) % 2 && x > width / 10 && x < width * 9 / 10 && (x / 7) % 5) {
            r = g = b = 30 + grain;
        }
        uint8_t* p = &row[size_t(x) * n];
        p[0] = uint8_t(std::clamp(r, 0, 255));
        p[1] = uint8_t(std::clamp(g, 0, 255));
        p[2] = uint8_t(std::clamp(b, 0, 255));
        if (alpha) {
            const double dx = (x - width / 2.0) / (width / 2.0), dy = (y - height / 2.0) / (height / 2.0);
            p[3] = uint8_t(std::clamp(int(255 * (1.3 - std::sqrt(dx * dx + dy * dy))), 0, 255));
        }
    }
}

// row(y, bytes) fills row y, 3 bytes a pixel (RGB) or 4 (RGBA).
inline bool writePngRows(const std::string& path, int width, int height, bool alpha,
                         const std::function<void(int y, uint8_t* row)>& row) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> bytes(size_t(width) * (alpha ? 4 : 3));
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        row(y, bytes.data());
        png_write_row(png, bytes.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

} // namespace bench
