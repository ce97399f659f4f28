#include "content/pictures/jpeg_decode.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <jpeglib.h>
#include <jerror.h>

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
    uint64_t budget;                 // what the decode may take, for the refusal of more
};

struct DecodeJob;

// The library's progress hook and the job it reports to.
struct ProgressHook {
    jpeg_progress_mgr pub;
    DecodeJob* job;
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
    const JpegApp1Seen* app1;
    const JpegColourHooks* colour;
    bool keepInks;   // a CMYK or YCCK file's inks handed over as they are, as colour->keepInks said
    JpegScale scale; // num 0 until the cover has been asked
    bool dcAllowed;  // a progressive file reduced may go to the reader of progressive files
    JpegDcRequest dc; // what it is told, when the header sends the file there
    const DecodeStop* stop;
    bool stopped;      // the jump was the stop's, not an error's
    uint64_t work;     // blocks the scans have gone over so far
    uint64_t workLimit;
    ProgressHook progress;
};

// The file as the library reads it, as its own stdio source does, except
// that the end of the file is remembered: the library's source asks the file
// again each time it hands over the fake end of image that stands for the
// missing rest, and a marker of a few bytes that claims a length past the end
// made it read the end some 30,000 times.
struct FileSource {
    jpeg_source_mgr pub;
    std::FILE* file;
    bool started; // something was read: an empty file is refused as such
    bool ended;
    JOCTET buffer[16384];
};

void initFileSource(j_decompress_ptr) {}

boolean fillFileSource(j_decompress_ptr cinfo) {
    FileSource* src = reinterpret_cast<FileSource*>(cinfo->src);
    size_t got = 0;
    if (!src->ended) {
        got = std::fread(src->buffer, 1, sizeof src->buffer, src->file);
        src->ended = got == 0;
    }
    if (got == 0 && !src->started)
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    src->started = true;
    if (got == 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = got;
    return TRUE;
}

void skipFileSource(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        fillFileSource(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

void termFileSource(j_decompress_ptr) {}

// DECODE_DC: the header says the DC reader can make the picture; the
// library has let go of the file, which job->file still holds open.
enum DecodeResult { DECODE_OK, DECODE_NO_FILE, DECODE_FAILED, DECODE_DC, DECODE_STOPPED };

void formatTooManyScans(char* text, size_t size) {
    std::snprintf(text, size, "Progressive JPEG image has more than %d scans", MAX_JPEG_SCANS);
}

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
    const int code = cinfo->err->msg_code;
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) {
        // The library's own limit, what the budget left it: said as the
        // budget's refusals are, not in the library's words.
        std::snprintf(err->message, sizeof err->message,
                      "Image too large to be decoded: it needs more than the limit of %u MB\n",
                      static_cast<unsigned>(std::min<uint64_t>(err->budget >> 20, UINT_MAX)));
    } else {
        (*cinfo->err->format_message)(cinfo, text);
        std::snprintf(err->message, sizeof err->message, "%s\n", text);
    }
    std::longjmp(err->jump, 1);
}

[[noreturn]] void failWith(ErrorManager* err, const char* text) {
    std::snprintf(err->message, sizeof err->message, "%s\n", text);
    std::longjmp(err->jump, 1);
}

// Called by the library at every row of blocks that it reads in (and at
// every call for rows): where a file of a few kilobytes could otherwise
// make it go over a large picture thousands of times, one scan after
// another, and where a decode no longer wanted ends.
void onProgress(j_common_ptr common) {
    DecodeJob* job = reinterpret_cast<ProgressHook*>(common->progress)->job;
    if (decodeStopped(job->stop)) {
        job->stopped = true;
        std::longjmp(job->err.jump, 1);
    }
    const j_decompress_ptr cinfo = reinterpret_cast<j_decompress_ptr>(common);
    if (cinfo->input_scan_number > MAX_JPEG_SCANS) {
        char text[MESSAGE_BYTES];
        formatTooManyScans(text, sizeof text);
        failWith(&job->err, text);
    }
    uint64_t blocks = 1;
    for (int i = 0; i < cinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
        if (const jpeg_component_info* c = cinfo->cur_comp_info[i])
            blocks += uint64_t(c->width_in_blocks) * uint64_t(c->v_samp_factor);
    job->work += blocks;
    if (job->work > job->workLimit)
        failWith(&job->err, JPEG_TOO_MUCH_WORK);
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

// What a decode of the frame at a scale takes: the progressive reader's share, or
// the library's with the array of that size. The library's own limit then
// holds it to what the array leaves, which also covers what is not
// estimated here.
struct Samplings {
    JpegSampling each[MAX_COMPONENTS];
    int count;
    operator std::span<const JpegSampling>() const { return {each, size_t(count)}; }
};

Samplings samplingOf(const jpeg_decompress_struct* cinfo) {
    Samplings s{};
    s.count = std::clamp(cinfo->num_components, 0, MAX_COMPONENTS);
    for (int i = 0; i < s.count; ++i) s.each[i] = {cinfo->comp_info[i].h_samp_factor, cinfo->comp_info[i].v_samp_factor};
    return s;
}

// The block size at which the reader of progressive files makes a scale
// (n for n / 8), or 0 for one it does not make.
int readerBlockSize(JpegScale scale) {
    if (scale.denom <= 0 || 8 % scale.denom != 0) return 0;
    const int n = scale.num * (8 / scale.denom);
    return n >= 1 && n <= 4 ? n : 0;
}

// byReader: whether that is the reader's share.
uint64_t neededFor(DecodeJob* job, JpegScale scale, bool dcReader, bool& byReader) {
    jpeg_decompress_struct& cinfo = job->cinfo;
    const int n = cinfo.num_components;
    if (n < 1 || n > MAX_COMPONENTS)
        failWith(&job->err, "Unsupported JPEG component count");
    const Samplings sampling = samplingOf(&cinfo);
    const std::span<const JpegSampling> components = sampling;
    // The reader of progressive files, when it takes the frame at that scale.
    byReader = false;
    if (dcReader && readerBlockSize(scale) > 0) {
        const uint64_t reader = jpegDcDecodeBytes(job->width, job->height, components, readerBlockSize(scale));
        byReader = reader != UINT64_MAX;
        if (byReader)
            return reader;
    }
    // As the library decides whether to buffer the whole picture.
    const bool multiScan = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
    // The estimate counts a full-size array; the one made may be smaller.
    const uint64_t full = jpegDecodeBytes(job->width, job->height, components, multiScan);
    if (full == UINT64_MAX)
        return full;
    return full - pixelArrayBytes(job->width, job->height) +
           pixelArrayBytes(jpegScaledSide(job->width, scale), jpegScaledSide(job->height, scale));
}

[[noreturn]] void failOverBudget(DecodeJob* job, uint64_t needed) {
    char text[MESSAGE_BYTES];
    // In megabytes, which fit the plain formats of every C library.
    const uint64_t neededMb = std::min<uint64_t>(divideRoundingUp(needed, 1 << 20), UINT_MAX);
    const uint64_t budgetMb = std::min<uint64_t>(job->budget >> 20, UINT_MAX);
    std::snprintf(text, sizeof text, "Image too large to be decoded: it needs at least %u MB, the limit is %u MB",
                  static_cast<unsigned>(neededMb), static_cast<unsigned>(budgetMb));
    failWith(&job->err, text);
}

// How the library's rows become blue, green, red, ignored.
struct RowForm {
    bool grey;     // 1 byte a pixel, widened here
    bool cmyk;     // inks, turned into RGB here
    bool inverted; // an Adobe marker: 255 means no ink
};

// The library or failWith may jump out of any step of decodeRaw, past every
// frame up to its setjmp: no step, nor anything a step calls, may hold an
// object whose destructor the jump would skip.
static_assert(std::is_trivially_destructible_v<DecodeJob> && std::is_trivially_destructible_v<Samplings> &&
              std::is_trivially_destructible_v<RowForm>);

// False when the file cannot be opened.
bool openSource(DecodeJob* job, const char* path) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    if (!path) {
        jpeg_mem_src(cinfo, job->memory.data(), static_cast<unsigned long>(job->memory.size()));
        return true;
    }
    job->file = openForReading(path);
    if (!job->file)
        return false;
    FileSource* src = static_cast<FileSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileSource)));
    src->pub.init_source = initFileSource;
    src->pub.fill_input_buffer = fillFileSource;
    src->pub.skip_input_data = skipFileSource;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = termFileSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->file = job->file;
    src->started = false;
    src->ended = false;
    cinfo->src = &src->pub;
    return true;
}

// The APP1 segments go to job->app1 on the first reading only, as the cover
// is asked once.
void readHeader(DecodeJob* job) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    const bool first = job->scale.num == 0;
    const bool app1Wanted = first && job->app1 && *job->app1;
    const bool app2Wanted = first && job->colour && job->colour->app2;
    if (app1Wanted)
        jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (app2Wanted)
        jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    // The hooks are called between library calls only, as the cover is.
    if (app1Wanted || app2Wanted) {
        for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
            const std::span<const uint8_t> payload(m->data, m->data_length);
            if (app1Wanted && m->marker == JPEG_APP0 + 1)
                (*job->app1)(payload);
            else if (app2Wanted && m->marker == JPEG_APP0 + 2)
                job->colour->app2(payload);
        }
    }
    if (first && job->colour && job->colour->keepInks) {
        JpegStoredColour stored = JpegStoredColour::YCbCr;
        storedColour(cinfo->jpeg_color_space, stored);
        // Asked whatever the colours: the answer matters for inks only.
        const bool keep = job->colour->keepInks(stored, cinfo->saw_Adobe_marker != 0);
        job->keepInks = keep && (stored == JpegStoredColour::Cmyk || stored == JpegStoredColour::Ycck);
    }
    job->width = cinfo->image_width;
    job->height = cinfo->image_height;
    if (pixelArrayBytes(job->width, job->height) == 0)
        failWith(&job->err, "Image too large to be shown");
}

// The scale asked for, or for a copy to be drawn (a cover asked) the next
// smaller one that fits the budget, which is then drawn enlarged. Without a
// cover the picture is wanted at its own size or not at all. Gives the block
// size at which the reader of progressive files is to make it, or 0 when the
// library decodes it.
int chooseScale(DecodeJob* job) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    const uint32_t width = job->width;
    const uint32_t height = job->height;
    if (job->scale.num == 0) {
        job->scale = {1, 1};
        if (job->cover && *job->cover) {
            // Called between library calls only: nothing of it is alive at a jump.
            const CoverSize want = (*job->cover)(static_cast<int32_t>(width), static_cast<int32_t>(height));
            job->scale = jpegScale(static_cast<int32_t>(width), static_cast<int32_t>(height), want);
        }
    }
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo->num_components; ++i)
        blocks += uint64_t(cinfo->comp_info[i].width_in_blocks) * cinfo->comp_info[i].height_in_blocks;
    job->workLimit = std::max<uint64_t>(blocks * JPEG_WORK_PER_BLOCK, uint64_t{1} << 16);
    // Reduced, a progressive file needs only the coefficients of the scale
    // (at 1/8 its DC scans alone), which the library cannot read without
    // holding every coefficient of the picture.
    const bool dcReader = job->dcAllowed && cinfo->progressive_mode && !cinfo->arith_code &&
                          cinfo->data_precision == 8 && storedColour(cinfo->jpeg_color_space, job->dc.colour);
    const bool smallerWill = job->cover && *job->cover;
    JpegScale scale{0, 1};
    bool byReader = false;
    uint64_t neededAsked = 0;
    for (size_t i = std::size(JPEG_SCALES); i-- > 0;) {
        const JpegScale s = JPEG_SCALES[i];
        const bool asked = s == job->scale;
        if (neededAsked == 0 && !asked)
            continue; // larger than asked
        if (!smallerWill && !asked)
            break;
        const uint64_t needed = neededFor(job, s, dcReader, byReader);
        if (neededAsked == 0)
            neededAsked = needed;
        if (needed <= job->budget) {
            scale = s;
            break;
        }
    }
    if (scale.num == 0)
        failOverBudget(job, neededAsked);
    cinfo->scale_num = static_cast<unsigned>(scale.num);
    cinfo->scale_denom = static_cast<unsigned>(scale.denom);
    job->outWidth = static_cast<uint32_t>(jpegScaledSide(width, scale));
    job->outHeight = static_cast<uint32_t>(jpegScaledSide(height, scale));
    const size_t bytes = pixelArrayBytes(job->outWidth, job->outHeight);
    // 0 would mean no limit at all.
    const uint64_t libraryShare = std::max<uint64_t>(job->budget - std::min<uint64_t>(bytes, job->budget), 1);
    cinfo->mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(libraryShare, LONG_MAX));
    return byReader ? readerBlockSize(scale) : 0;
}

RowForm setUpColour(jpeg_decompress_struct* cinfo, bool keepInks) {
    RowForm form{false, false, cinfo->saw_Adobe_marker != 0};
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
        form.grey = true; // the library's default output
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo->out_color_space = JCS_CMYK; // the library has no CMYK to RGB
        form.cmyk = !keepInks;
        break;
    default:
        // Anything the library cannot turn into RGB it rejects with its own
        // message in jpeg_start_decompress.
        cinfo->out_color_space = JCS_EXT_BGRX;
        break;
    }
    return form;
}

// Into job->pixels, where the cleanup after a jump finds them.
void readScanlines(DecodeJob* job, RowForm form) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    const uint32_t outWidth = job->outWidth;
    const uint32_t outHeight = job->outHeight;
    job->pixels = static_cast<uint8_t*>(std::malloc(pixelArrayBytes(outWidth, outHeight)));
    if (!job->pixels)
        failWith(&job->err, "Not enough memory for the image");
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
            failWith(&job->err, "JPEG data ended early");
        for (JDIMENSION k = 0; k < got; ++k) {
            if (form.grey)
                widenGreyRow(rows[k], outWidth);
            else if (form.cmyk)
                cmykRowToBgrx(rows[k], outWidth, form.inverted);
        }
    }
}

// A C-style function around setjmp, as the library's own example does: the
// steps run under the one setjmp, the only locals alive at a jump are
// pointers, and what the cleanup reads is in the job, which the caller owns.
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
    err->budget = job->budget;
    job->stopped = false;
    job->work = 0;
    job->workLimit = UINT64_MAX;
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(&job->cinfo);
        if (job->file)
            std::fclose(job->file);
        std::free(job->pixels);
        job->file = nullptr;
        job->pixels = nullptr;
        return job->stopped ? DECODE_STOPPED : DECODE_FAILED;
    }

    jpeg_CreateDecompress(cinfo, 62, sizeof *cinfo);
    job->progress.pub.progress_monitor = onProgress;
    job->progress.job = job;
    cinfo->progress = &job->progress.pub;
    if (!openSource(job, path)) {
        jpeg_destroy_decompress(cinfo);
        return DECODE_NO_FILE;
    }
    readHeader(job);
    const int readerBlock = chooseScale(job);
    const RowForm form = setUpColour(cinfo, job->keepInks);
    if (readerBlock > 0) {
        job->dc.blockSize = readerBlock;
        job->dc.invertedInks = form.inverted;
        job->dc.keepInks = job->keepInks;
        job->dc.width = job->width;
        job->dc.height = job->height;
        jpeg_destroy_decompress(cinfo);
        return DECODE_DC;
    }
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != job->outWidth || cinfo->output_height != job->outHeight ||
        cinfo->output_components != (form.grey ? 1 : 4))
        failWith(err, "Unsupported JPEG output format");
    readScanlines(job, form);
    jpeg_finish_decompress(cinfo);
    if (job->file)
        std::fclose(job->file);
    job->file = nullptr;
    jpeg_destroy_decompress(cinfo);
    return DECODE_OK;
}

} // namespace

namespace {

// The largest sampling factors of a frame that a decoder takes (sides of 1
// to 65535, factors of 1 to 4), or false.
bool frameTaken(uint32_t width, uint32_t height, std::span<const JpegSampling> components, int& maxH, int& maxV) {
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || components.empty())
        return false;
    maxH = 1, maxV = 1;
    for (const JpegSampling& c : components) {
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4)
            return false;
        maxH = std::max(maxH, c.h);
        maxV = std::max(maxV, c.v);
    }
    return true;
}

} // namespace

uint64_t jpegDecodeBytes(uint32_t width, uint32_t height, std::span<const JpegSampling> components,
                         bool multiScan) {
    constexpr uint64_t REFUSED = UINT64_MAX;
    int maxH, maxV;
    if (!frameTaken(width, height, components, maxH, maxV))
        return REFUSED;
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

uint64_t jpegDcDecodeBytes(uint32_t width, uint32_t height, std::span<const JpegSampling> components,
                           int blockSize) {
    constexpr uint64_t REFUSED = UINT64_MAX;
    // The read buffer and the segments read on the way, with room to spare.
    constexpr uint64_t READER_BYTES = uint64_t{256} << 10;
    int maxH, maxV;
    if (blockSize < 1 || blockSize > 4 || !frameTaken(width, height, components, maxH, maxV))
        return REFUSED;
    // As the reader sizes its arrays: whole MCUs of blocks, each with the
    // coefficients kept (n x n, 2 bytes each) and above 1/8 a word of which
    // are not 0, and then each component's samples at the output's size.
    const uint64_t mcusAcross = divideRoundingUp(width, uint64_t(maxH) * DCTSIZE);
    const uint64_t mcusDown = divideRoundingUp(height, uint64_t(maxV) * DCTSIZE);
    uint64_t total = divideRoundingUp(uint64_t{width} * uint64_t(blockSize), DCTSIZE) *
                         divideRoundingUp(uint64_t{height} * uint64_t(blockSize), DCTSIZE) * 4 +
                     READER_BYTES;
    for (const JpegSampling& c : components) {
        uint64_t n = 1;
        if (blockSize > 1) {
            // The same ratio both ways, a power of two reached within a block.
            const int r = maxH / c.h;
            if (maxH % c.h != 0 || maxV % c.v != 0 || maxV / c.v != r || (r & (r - 1)) != 0 || blockSize * r > 8)
                return REFUSED;
            n = uint64_t(blockSize) * uint64_t(r);
        }
        const uint64_t blocks = mcusAcross * uint64_t(c.h) * mcusDown * uint64_t(c.v);
        total += blocks * (n * n * sizeof(int16_t) + (blockSize > 1 ? sizeof(uint64_t) : 0));
        if (blockSize > 1) total += blocks * n * n; // the samples made from them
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
                                         const JpegErrorReport& report, const CoverFor& cover, uint64_t budget,
                                         const DecodeStop& stop, const JpegApp1Seen& app1,
                                         const JpegColourHooks& colour) {
    if (decodeStopped(&stop))
        return std::nullopt;
    DecodeJob job;
    job.memory = memory;
    job.budget = budget;
    job.cover = &cover;
    job.app1 = &app1;
    job.colour = &colour;
    job.keepInks = false;
    job.scale = {};
    job.dcAllowed = true;
    job.stop = &stop;
    DecodeResult result = decodeRaw(&job, path);
    if (result == DECODE_DC) {
        std::FILE* file = job.file;
        job.file = nullptr;
        std::optional<PixelBuffer> dc;
        JpegDcOutcome outcome = JpegDcOutcome::Declined;
        if (!file || std::fseek(file, 0, SEEK_SET) == 0) dc = decodeJpegDcScale({file, memory}, job.dc, outcome, stop);
        if (file) std::fclose(file);
        if (outcome == JpegDcOutcome::Stopped)
            return std::nullopt;
        if (outcome == JpegDcOutcome::TooManyScans || outcome == JpegDcOutcome::TooMuchWork) {
            // As the library would refuse it, at its scan past the limit.
            char text[MESSAGE_BYTES];
            if (outcome == JpegDcOutcome::TooManyScans)
                formatTooManyScans(text, sizeof text);
            else
                std::snprintf(text, sizeof text, "%s", JPEG_TOO_MUCH_WORK);
            std::snprintf(job.err.message, sizeof job.err.message, "%s\n", text);
            if (report)
                report(job.err.message);
            return std::nullopt;
        }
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
    if (result == DECODE_STOPPED)
        return std::nullopt;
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
                                             uint64_t budget, const DecodeStop& stop, const JpegApp1Seen& app1,
                                             const JpegColourHooks& colour) {
    return decodeScaled(path, {}, report, cover, budget, stop, app1, colour);
}

std::optional<ScaledPixels> decodeJpegScaled(std::span<const uint8_t> file, const JpegErrorReport& report,
                                             const CoverFor& cover, uint64_t budget, const DecodeStop& stop,
                                             const JpegApp1Seen& app1, const JpegColourHooks& colour) {
    return decodeScaled(nullptr, file, report, cover, budget, stop, app1, colour);
}

} // namespace folvane
