#include "content/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

static_assert(JPEG_LIB_VERSION == 62, "the decoder is written for the IJG 6b interface");

namespace folvane {

namespace {

constexpr size_t MESSAGE_BYTES = 256;

// The library sees only the first member; the rest is ours.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[MESSAGE_BYTES + 1]; // the formatted text and its "\n"
};

enum DecodeResult { DECODE_OK, DECODE_NO_FILE, DECODE_FAILED };

struct RawPixels {
    uint8_t* data;
    uint32_t width;
    uint32_t height;
};

// Returning from error_exit would let the library go on with a broken
// object, so it jumps back into decodeRaw, which cleans up.
[[noreturn]] void exitWithMessage(j_common_ptr cinfo) {
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    char text[MESSAGE_BYTES];
    (*cinfo->err->format_message)(cinfo, text);
    std::snprintf(err->message, sizeof err->message, "%s\n", text);
    std::longjmp(err->jump, 1);
}

[[noreturn]] void failWith(ErrorManager* err, const char* text) {
    std::snprintf(err->message, sizeof err->message, "%s\n", text);
    std::longjmp(err->jump, 1);
}

// Grey rows arrive as 1 byte a pixel at the start of their 4-byte-a-pixel
// place; going from the last pixel to the first never overwrites a byte
// still to be read.
void widenGreyRow(uint8_t* row, uint32_t width) {
    for (uint32_t i = width; i-- > 0;) {
        uint8_t v = row[i];
        uint8_t* p = row + size_t(i) * 4;
        p[0] = v;
        p[1] = v;
        p[2] = v;
        p[3] = 255;
    }
}

// Ink values to blue, green, red in place. Files with an Adobe marker
// (Photoshop's and most others) store the inks inverted, 255 meaning none.
void cmykRowToBgrx(uint8_t* row, uint32_t width, bool inverted) {
    for (uint32_t i = 0; i < width; ++i) {
        uint8_t* p = row + size_t(i) * 4;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        p[0] = static_cast<uint8_t>((y * k + 127) / 255);
        p[1] = static_cast<uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<uint8_t>((c * k + 127) / 255);
        p[3] = 255;
    }
}

// A C-style function around setjmp, as the library's own example does:
// nothing with a destructor is alive here, so the jump skips no cleanup;
// what it must release is in volatile locals read after the jump.
DecodeResult decodeRaw(const char* path, ErrorManager* err, RawPixels* out) {
    jpeg_decompress_struct cinfo;
    std::FILE* volatile file = nullptr;
    uint8_t* volatile pixels = nullptr;

    // Zeroed so that destroying works even if creating failed half-way.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err->pub);
    err->pub.error_exit = exitWithMessage;
    err->message[0] = '\0';
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (file)
            std::fclose(file);
        std::free(pixels);
        return DECODE_FAILED;
    }

    jpeg_CreateDecompress(&cinfo, 62, sizeof cinfo);
    file = std::fopen(path, "rb");
    if (!file) {
        jpeg_destroy_decompress(&cinfo);
        return DECODE_NO_FILE;
    }
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);

    const uint32_t width = cinfo.image_width;
    const uint32_t height = cinfo.image_height;
    // Before the library sizes its own buffers by the picture.
    const size_t bytes = pixelArrayBytes(width, height);
    if (bytes == 0)
        failWith(err, "Image too large to be shown");

    bool grey = false, cmyk = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        grey = true; // the library's default output
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK; // the library has no CMYK to RGB
        cmyk = true;
        break;
    default:
        // Anything the library cannot turn into RGB it rejects with its own
        // message in jpeg_start_decompress.
        cinfo.out_color_space = JCS_EXT_BGRX;
        break;
    }
    const bool inverted = cinfo.saw_Adobe_marker != 0;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != width || cinfo.output_height != height ||
        cinfo.output_components != (grey ? 1 : 4))
        failWith(err, "Unsupported JPEG output format");

    pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (!pixels)
        failWith(err, "Not enough memory for the image");
    const size_t rowBytes = size_t(width) * 4;
    while (cinfo.output_scanline < height) {
        // The first scanline is the top of the picture: the last row here.
        JSAMPROW row = pixels + size_t(height - 1 - cinfo.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            failWith(err, "JPEG data ended early");
        if (grey)
            widenGreyRow(row, width);
        else if (cmyk)
            cmykRowToBgrx(row, width, inverted);
    }
    jpeg_finish_decompress(&cinfo);
    std::fclose(file);
    file = nullptr;
    jpeg_destroy_decompress(&cinfo);

    out->data = pixels;
    out->width = width;
    out->height = height;
    return DECODE_OK;
}

} // namespace

std::optional<PixelBuffer> decodeJpegPixels(const char* path, const JpegErrorReport& report) {
    ErrorManager err;
    RawPixels raw{};
    DecodeResult result = decodeRaw(path, &err, &raw);
    if (result == DECODE_FAILED) {
        // Reported once the library is left and everything released, so a
        // message box that waits for the user holds nothing open.
        if (report)
            report(err.message);
        return std::nullopt;
    }
    if (result != DECODE_OK)
        return std::nullopt;
    PixelBuffer buffer;
    buffer.data.reset(raw.data);
    buffer.width = static_cast<int32_t>(raw.width);
    buffer.height = static_cast<int32_t>(raw.height);
    return buffer;
}

} // namespace folvane
