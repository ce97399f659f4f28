#include "image_files.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace folvane::album {

namespace {

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr cinfo) {
    ErrorJump* err = reinterpret_cast<ErrorJump*>(cinfo->err);
    err->manager.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// C-style on purpose: nothing with a destructor lives between setjmp and the
// jump out of the library. `rows` holds height rows of width * components bytes.
bool compress(std::FILE* file, const uint8_t* rows, int width, int height, int components, int quality, char* message) {
    jpeg_compress_struct cinfo;
    ErrorJump err;
    std::memset(&cinfo, 0, sizeof cinfo);
    err.message[0] = 0;
    cinfo.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = onJpegError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}


} // namespace

bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create " + path;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

bool writeJpeg(const std::string& path, const Canvas& picture, bool greyScale, int quality, std::string& error) {
    if (picture.width <= 0 || picture.height <= 0) {
        error = "empty picture for " + path;
        return false;
    }
    std::vector<uint8_t> grey;
    const uint8_t* rows = picture.rgb.data();
    if (greyScale) {
        grey.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
        for (size_t i = 0; i < grey.size(); ++i) {
            const uint8_t* p = &picture.rgb[i * 3];
            grey[i] = static_cast<uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
        }
        rows = grey.data();
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create " + path;
        return false;
    }
    char message[JMSG_LENGTH_MAX];
    bool ok = compress(f, rows, picture.width, picture.height, greyScale ? 1 : 3, quality, message);
    bool closed = std::fclose(f) == 0;
    if (!ok) {
        error = path + ": " + message;
        return false;
    }
    if (!closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool writeBmp24(const std::string& path, const Canvas& picture, std::string& error) {
    // Rows are padded to 4 bytes; the file size field is 32 bits.
    uint64_t stride = (static_cast<uint64_t>(picture.width) * 3 + 3) / 4 * 4;
    uint64_t imageBytes = stride * static_cast<uint64_t>(picture.height);
    if (picture.width <= 0 || picture.height <= 0 || imageBytes > 0x7fffffffu - 54) {
        error = "picture too large or empty for " + path;
        return false;
    }
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(54 + imageBytes));
    out.push_back('B');
    out.push_back('M');
    putLe(out, static_cast<uint32_t>(54 + imageBytes), 4);
    putLe(out, 0, 4);  // reserved
    putLe(out, 54, 4); // pixels follow the two headers
    putLe(out, 40, 4);
    putLe(out, static_cast<uint32_t>(picture.width), 4);
    putLe(out, static_cast<uint32_t>(picture.height), 4); // positive: bottom row first
    putLe(out, 1, 2);
    putLe(out, 24, 2);
    putLe(out, 0, 4); // BI_RGB
    putLe(out, static_cast<uint32_t>(imageBytes), 4);
    putLe(out, 11811, 4); // 300 dpi, as a scanner would say
    putLe(out, 11811, 4);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            Rgb p = picture.at(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (uint64_t pad = static_cast<uint64_t>(picture.width) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return writeWhole(path, out, error);
}

} // namespace folvane::album
