#include "content/pictures/jpeg_decode.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "content/pictures/jpeg_dc_decode.h"
#include "core/utf8.h"

static_assert(JPEG_LIB_VERSION == 62, "the decoder is written for the IJG 6b interface");

namespace folvane {

namespace {

constexpr size_t MESSAGE_BYTES = 256;
constexpr uint64_t BLOCK_BYTES = DCTSIZE2 * sizeof(JCOEF);

// The library sees only the first member; the rest is ours.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[MESSAGE_BYTES + 1]; // the formatted text and its "\n"
};

// Everything that the cleanup after a jump reads. It lives in the caller of
// the function that calls setjmp, so none of it is a local that the jump
// could leave indeterminate, and it holds nothing with a destructor.
struct DecodeJob {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::FILE* file;
    std::span<const uint8_t> memory; // read from when there is no path
    uint8_t* pixels;
    uint32_t width;  // the picture's own size
    uint32_t height;
    uint32_t outWidth; // the decoded copy's
    uint32_t outHeight;
    uint64_t budget;
    const CoverFor* cover;
    JpegScale scale; // num 0 until the cover has been asked
    bool dcAllowed;  // a progressive file at 1/8 may go to the DC reader
    JpegDcRequest dc; // what it is told, when the header sends the file there
};

// DECODE_DC: the header says the DC reader can make the picture; the
// library has let go of the file, which job->file still holds open.
enum DecodeResult { DECODE_OK, DECODE_NO_FILE, DECODE_FAILED, DECODE_DC };

bool storedColour(J_COLOR_SPACE space, JpegStoredColour& colour) {
    switch (space) {
    case JCS_GRAYSCALE: colour = JpegStoredColour::Grey; return true;
    case JCS_YCbCr: colour = JpegStoredColour::YCbCr; return true;
    case JCS_RGB: colour = JpegStoredColour::Rgb; return true;
    case JCS_CMYK: colour = JpegStoredColour::Cmyk; return true;
    case JCS_YCCK: colour = JpegStoredColour::Ycck; return true;
    default: return false;
    }
}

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

uint64_t divideRoundingUp(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// Refuses, before the library sizes its buffers by the picture, a frame that
// would need more than the budget; the library's own limit then holds it to
// what the pixel array leaves, which also covers what is not estimated here.
void checkBudget(DecodeJob* job, size_t fullPixelBytes, size_t pixelBytes) {
    jpeg_decompress_struct& cinfo = job->cinfo;
    JpegSampling sampling[MAX_COMPONENTS];
    const int n = cinfo.num_components;
    if (n < 1 || n > MAX_COMPONENTS)
        failWith(&job->err, "Unsupported JPEG component count");
    for (int i = 0; i < n; ++i)
        sampling[i] = {cinfo.comp_info[i].h_samp_factor, cinfo.comp_info[i].v_samp_factor};
    // As the library decides whether to buffer the whole picture.
    const bool multiScan = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
    // The estimate counts a full-size array; the one made may be smaller.
    const uint64_t needed =
        jpegDecodeBytes(job->width, job->height, std::span(sampling, size_t(n)), multiScan) - fullPixelBytes + pixelBytes;
    if (needed > job->budget) {
        char text[MESSAGE_BYTES];
        // In megabytes, which fit the plain formats of every C library.
        const uint64_t neededMb = std::min<uint64_t>(divideRoundingUp(needed, 1 << 20), UINT_MAX);
        const uint64_t budgetMb = std::min<uint64_t>(job->budget >> 20, UINT_MAX);
        std::snprintf(text, sizeof text, "Image too large to be decoded: it needs at least %u MB, the limit is %u MB",
                      static_cast<unsigned>(neededMb), static_cast<unsigned>(budgetMb));
        failWith(&job->err, text);
    }
    // 0 would mean no limit at all.
    const uint64_t libraryShare = std::max<uint64_t>(job->budget - pixelBytes, 1);
    cinfo.mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(libraryShare, LONG_MAX));
}

// A C-style function around setjmp, as the library's own example does:
// nothing with a destructor is alive here, so the jump skips no cleanup, and
// what the cleanup reads is in the job, which the caller owns.
DecodeResult decodeRaw(DecodeJob* job, const char* path) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    ErrorManager* err = &job->err;

    // Zeroed so that destroying works even if creating failed half-way.
    std::memset(cinfo, 0, sizeof *cinfo);
    job->file = nullptr;
    job->pixels = nullptr;
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = exitWithMessage;
    err->message[0] = '\0';
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(&job->cinfo);
        if (job->file)
            std::fclose(job->file);
        std::free(job->pixels);
        job->file = nullptr;
        job->pixels = nullptr;
        return DECODE_FAILED;
    }

    jpeg_CreateDecompress(cinfo, 62, sizeof *cinfo);
    if (path) {
        job->file = openForReading(path);
        if (!job->file) {
            jpeg_destroy_decompress(cinfo);
            return DECODE_NO_FILE;
        }
        jpeg_stdio_src(cinfo, job->file);
    } else {
        jpeg_mem_src(cinfo, job->memory.data(), static_cast<unsigned long>(job->memory.size()));
    }
    jpeg_read_header(cinfo, TRUE);

    job->width = cinfo->image_width;
    job->height = cinfo->image_height;
    const uint32_t width = job->width;
    const uint32_t height = job->height;
    const size_t fullBytes = pixelArrayBytes(width, height);
    if (fullBytes == 0)
        failWith(err, "Image too large to be shown");
    if (job->scale.num == 0) {
        job->scale = {1, 1};
        if (job->cover && *job->cover) {
            // Called between library calls only: nothing of it is alive at a jump.
            const CoverSize want = (*job->cover)(static_cast<int32_t>(width), static_cast<int32_t>(height));
            job->scale = jpegScale(static_cast<int32_t>(width), static_cast<int32_t>(height), want);
        }
    }
    const JpegScale scale = job->scale;
    cinfo->scale_num = static_cast<unsigned>(scale.num);
    cinfo->scale_denom = static_cast<unsigned>(scale.denom);
    job->outWidth = static_cast<uint32_t>(jpegScaledSide(width, scale));
    job->outHeight = static_cast<uint32_t>(jpegScaledSide(height, scale));
    const uint32_t outWidth = job->outWidth;
    const uint32_t outHeight = job->outHeight;
    const size_t bytes = pixelArrayBytes(outWidth, outHeight);
    checkBudget(job, fullBytes, bytes);

    bool grey = false, cmyk = false;
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
        grey = true; // the library's default output
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo->out_color_space = JCS_CMYK; // the library has no CMYK to RGB
        cmyk = true;
        break;
    default:
        // Anything the library cannot turn into RGB it rejects with its own
        // message in jpeg_start_decompress.
        cinfo->out_color_space = JCS_EXT_BGRX;
        break;
    }
    const bool inverted = cinfo->saw_Adobe_marker != 0;
    // At 1/8 a progressive file needs its DC scans only, which the library
    // cannot read without holding every coefficient of the picture.
    if (job->dcAllowed && scale == JpegScale{1, 8} && cinfo->progressive_mode && !cinfo->arith_code &&
        cinfo->data_precision == 8 && storedColour(cinfo->jpeg_color_space, job->dc.colour)) {
        job->dc.invertedInks = inverted;
        job->dc.width = width;
        job->dc.height = height;
        jpeg_destroy_decompress(cinfo);
        return DECODE_DC;
    }
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != outWidth || cinfo->output_height != outHeight ||
        cinfo->output_components != (grey ? 1 : 4))
        failWith(err, "Unsupported JPEG output format");

    job->pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (!job->pixels)
        failWith(err, "Not enough memory for the image");
    uint8_t* const pixels = job->pixels;
    const size_t rowBytes = size_t(outWidth) * 4;
    // Several rows a call: the library hands out whole row groups without
    // copying them through a buffer of its own.
    constexpr JDIMENSION ROWS_PER_CALL = 16;
    JSAMPROW rows[ROWS_PER_CALL];
    while (cinfo->output_scanline < outHeight) {
        const JDIMENSION first = cinfo->output_scanline;
        const JDIMENSION wanted = std::min<JDIMENSION>(ROWS_PER_CALL, outHeight - first);
        // The first scanline is the top of the picture: the last row here.
        for (JDIMENSION k = 0; k < wanted; ++k)
            rows[k] = pixels + size_t(outHeight - 1 - (first + k)) * rowBytes;
        const JDIMENSION got = jpeg_read_scanlines(cinfo, rows, wanted);
        if (got == 0)
            failWith(err, "JPEG data ended early");
        for (JDIMENSION k = 0; k < got; ++k) {
            if (grey)
                widenGreyRow(rows[k], outWidth);
            else if (cmyk)
                cmykRowToBgrx(rows[k], outWidth, inverted);
        }
    }
    jpeg_finish_decompress(cinfo);
    if (job->file)
        std::fclose(job->file);
    job->file = nullptr;
    jpeg_destroy_decompress(cinfo);
    return DECODE_OK;
}

} // namespace

uint64_t jpegDecodeBytes(uint32_t width, uint32_t height, std::span<const JpegSampling> components,
                         bool multiScan) {
    constexpr uint64_t REFUSED = UINT64_MAX;
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || components.empty())
        return REFUSED;
    int maxH = 1, maxV = 1;
    for (const JpegSampling& c : components) {
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4)
            return REFUSED;
        maxH = std::max(maxH, c.h);
        maxV = std::max(maxV, c.v);
    }
    uint64_t total = uint64_t{width} * height * 4;
    for (const JpegSampling& c : components) {
        // The library's own arithmetic: blocks cover the component's samples,
        // and the coefficient buffer rounds them up to whole MCUs.
        const uint64_t across = divideRoundingUp(uint64_t{width} * uint64_t(c.h), uint64_t(maxH) * DCTSIZE);
        const uint64_t down = divideRoundingUp(uint64_t{height} * uint64_t(c.v), uint64_t(maxV) * DCTSIZE);
        if (multiScan)
            total += divideRoundingUp(across, uint64_t(c.h)) * uint64_t(c.h) *
                     divideRoundingUp(down, uint64_t(c.v)) * uint64_t(c.v) * BLOCK_BYTES;
        // One row of MCUs in samples, which the library holds however the
        // file is coded.
        total += across * DCTSIZE * uint64_t(c.v) * DCTSIZE;
    }
    return total;
}

int64_t jpegScaledSide(int64_t side, JpegScale scale) {
    return (side * scale.num + scale.denom - 1) / scale.denom;
}

JpegScale jpegScale(int32_t fullWidth, int32_t fullHeight, CoverSize cover) {
    for (JpegScale scale : JPEG_SCALES) {
        if (jpegScaledSide(fullWidth, scale) >= cover.width && jpegScaledSide(fullHeight, scale) >= cover.height)
            return scale;
    }
    return {1, 1};
}

std::optional<PixelBuffer> decodeJpegPixels(const char* path, const JpegErrorReport& report, uint64_t budget) {
    std::optional<ScaledPixels> decoded = decodeJpegScaled(path, report, {}, budget);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->pixels);
}

namespace {

std::optional<ScaledPixels> decodeScaled(const char* path, std::span<const uint8_t> memory,
                                         const JpegErrorReport& report, const CoverFor& cover, uint64_t budget) {
    DecodeJob job;
    job.memory = memory;
    job.budget = budget;
    job.cover = &cover;
    job.scale = {};
    job.dcAllowed = true;
    DecodeResult result = decodeRaw(&job, path);
    if (result == DECODE_DC) {
        std::FILE* file = job.file;
        job.file = nullptr;
        std::optional<PixelBuffer> dc;
        if (!file || std::fseek(file, 0, SEEK_SET) == 0) dc = decodeJpegDcScale({file, memory}, job.dc);
        if (file) std::fclose(file);
        if (dc) {
            ScaledPixels decoded;
            decoded.pixels = std::move(*dc);
            decoded.fullWidth = static_cast<int32_t>(job.dc.width);
            decoded.fullHeight = static_cast<int32_t>(job.dc.height);
            return decoded;
        }
        // Declined: the library reads the file as it always has.
        job.dcAllowed = false;
        result = decodeRaw(&job, path);
    }
    if (result == DECODE_FAILED) {
        // Reported once the library is left and everything released, so a
        // message box that waits for the user holds nothing open.
        if (report)
            report(job.err.message);
        return std::nullopt;
    }
    if (result != DECODE_OK)
        return std::nullopt;
    ScaledPixels decoded;
    decoded.pixels.data.reset(job.pixels);
    decoded.pixels.width = static_cast<int32_t>(job.outWidth);
    decoded.pixels.height = static_cast<int32_t>(job.outHeight);
    decoded.fullWidth = static_cast<int32_t>(job.width);
    decoded.fullHeight = static_cast<int32_t>(job.height);
    return decoded;
}

} // namespace

std::optional<ScaledPixels> decodeJpegScaled(const char* path, const JpegErrorReport& report, const CoverFor& cover,
                                             uint64_t budget) {
    return decodeScaled(path, {}, report, cover, budget);
}

std::optional<ScaledPixels> decodeJpegScaled(std::span<const uint8_t> file, const JpegErrorReport& report,
                                             const CoverFor& cover, uint64_t budget) {
    return decodeScaled(nullptr, file, report, cover, budget);
}

} // namespace folvane
