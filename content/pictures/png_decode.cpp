#include "content/pictures/png_decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <png.h>

#include "content/pictures/colour_stage.h"
#include "content/pictures/pixel_resize.h"

namespace folvane {

namespace {

constexpr size_t MESSAGE_BYTES = 256;
// Ancillary chunks that may each be kept in memory (texts, suggested
// palettes); past this many the library drops the rest.
constexpr png_uint_32 MAX_KEPT_CHUNKS = 64;

// Everything that the cleanup after a jump reads, owned by the caller of
// the function that calls setjmp and holding nothing with a destructor.
struct PngJob {
    std::span<const uint8_t> file; // read from when there is no stream
    size_t readPos;
    std::FILE* stream;
    const DecodeRequest* request;
    png_structp png;
    png_infop info;
    uint8_t* pixels;
    uint8_t* row;          // one row at the full size, when reducing as the rows come
    RowReducer* reducer;
    PixelReducer* passReducer; // an interlaced picture reduced as its passes come
    WideRowColour* wide;       // 16-bit rows turned by their profile before they are cut to 8 bits
    uint16_t* wideRow;         // one such row as the library gives it
    uint32_t width;        // the picture's own size
    uint32_t height;
    uint32_t outWidth;     // the array's
    uint32_t outHeight;
    uint64_t budget;
    uint64_t libraryLimit; // what the library's own allocations may hold
    uint64_t libraryHeld;
    ColourSource* colour; // filled when the request asks for the colour profile
    bool stopped;
    char message[MESSAGE_BYTES + 1];
};

// Each block of the library's carries its size in front, so that freeing
// it gives back what it took.
constexpr size_t BLOCK_HEADER = 16;

png_voidp allocateCounted(png_structp png, png_alloc_size_t size) {
    PngJob* job = static_cast<PngJob*>(png_get_mem_ptr(png));
    if (size > job->libraryLimit - std::min(job->libraryHeld, job->libraryLimit) || size > SIZE_MAX - BLOCK_HEADER)
        return nullptr; // the library turns this into its "Out of memory" error
    auto* block = static_cast<uint8_t*>(std::malloc(size + BLOCK_HEADER));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    job->libraryHeld += size;
    return block + BLOCK_HEADER;
}

void freeCounted(png_structp png, png_voidp p) {
    if (p == nullptr) return;
    PngJob* job = static_cast<PngJob*>(png_get_mem_ptr(png));
    uint8_t* block = static_cast<uint8_t*>(p) - BLOCK_HEADER;
    png_alloc_size_t size;
    std::memcpy(&size, block, sizeof size);
    job->libraryHeld -= size;
    std::free(block);
}

[[noreturn]] void failWith(PngJob* job, const char* text) {
    std::snprintf(job->message, sizeof job->message, "%s\n", text);
    png_longjmp(job->png, 1);
}

// At every row: a decode no longer wanted lets go of everything at once.
void checkStop(PngJob* job) {
    if (!decodeStopped(&job->request->stop)) return;
    job->stopped = true;
    png_longjmp(job->png, 1);
}

[[noreturn]] void onError(png_structp png, png_const_charp text) {
    PngJob* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "PNG: %s\n", text);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {} // damage the library can pass over

void readFromMemory(png_structp png, png_bytep out, size_t length) {
    PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (length > job->file.size() - job->readPos) failWith(job, "PNG data ended early");
    std::memcpy(out, job->file.data() + job->readPos, length);
    job->readPos += length;
}

void readFromStream(png_structp png, png_bytep out, size_t length) {
    PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (std::fread(out, 1, length, job->stream) != length) failWith(job, "PNG data ended early");
}

// What the request asks of a picture of this size, when it can be made as
// the rows come: a smaller size than its own.
bool wantsReduction(const PngJob* job, RowReduction& reduction) {
    if (!job->request->reduceFor) return false;
    reduction = job->request->reduceFor(int32_t(job->width), int32_t(job->height));
    if (reduction.width <= 0 || reduction.height <= 0) return false;
    return uint32_t(reduction.width) != job->width || uint32_t(reduction.height) != job->height;
}

// What the file says of its colours, for the colour stage: its profile
// (which the library has inflated within its bound for chunks), else its
// sRGB, gAMA and cHRM chunks. A profile the library judged unfit for the
// picture (an RGB one on a grey picture, say) it has dropped already.
void readColourChunks(PngJob* job) {
    png_structp png = job->png;
    png_infop info = job->info;
    ColourSource& c = *job->colour;
    const int colourType = png_get_color_type(png, info);
    c.held = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? HeldColour::Grey
                                                                                           : HeldColour::Rgb;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0 && profile && length > 0) {
        if (length > MAX_PROFILE_BYTES) {
            c.ignored = "it is too large";
        } else {
            try {
                c.profile.assign(profile, profile + length);
            } catch (...) {
                c.ignored = "not enough memory";
            }
        }
        return;
    }
    int intent = 0;
    if (png_get_sRGB(png, info, &intent) != 0) {
        c.pngSrgb = true;
        return;
    }
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma) != 0 && gamma > 0) c.pngGamma = uint32_t(gamma);
    png_fixed_point wx, wy, rx, ry, gx, gy, bx, by;
    if (c.pngGamma && png_get_cHRM_fixed(png, info, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by) != 0)
        c.pngChromaticities = PngChromaticities{wx, wy, rx, ry, gx, gy, bx, by};
}

// The 16-bit picture's colour stage, run on its rows as they come, when
// its profile can serve; otherwise the stage runs on the 8-bit pixels after.
void takeWideColour(PngJob* job) {
    if (!job->request->colourProfiles || png_get_bit_depth(job->png, job->info) != 16) return;
    std::string note;
    std::unique_ptr<WideRowColour> wide = WideRowColour::make(*job->colour, note);
    if (!wide) return;
    try {
        job->colour->applied = note;
    } catch (...) {
        return;
    }
    job->wide = wide.release();
}

void releaseWide(PngJob* job) {
    delete job->wide;
    job->wide = nullptr;
    std::free(job->wideRow);
    job->wideRow = nullptr;
}

// The next row, cut to 8-bit samples, into out (columns pixels).
void readRow(PngJob* job, uint8_t* out, uint32_t columns) {
    if (!job->wide) {
        png_read_row(job->png, out, nullptr);
        return;
    }
    png_read_row(job->png, reinterpret_cast<png_bytep>(job->wideRow), nullptr);
    if (!job->wide->turn(job->wideRow, out, int32_t(columns))) failWith(job, "Not enough memory for the image");
}

void releaseRows(PngJob* job) {
    delete job->reducer;
    job->reducer = nullptr;
    delete job->passReducer;
    job->passReducer = nullptr;
    std::free(job->row);
    job->row = nullptr;
}

// Asks the library for 4-byte blue, green, red, alpha rows of 8-bit samples
// whatever the file holds; wide: of a 16-bit file's samples as they are, in
// the machine's order, for the colour stage to cut.
void requestBgra(png_structp png, png_infop info, bool wide) {
    const int colourType = png_get_color_type(png, info);
    png_set_expand(png); // palette to colours, grey under 8 bits to 8, tRNS to alpha
    if (wide)
        png_set_swap(png);
    else
        png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, wide ? 0xFFFF : 0xFF, PNG_FILLER_AFTER); // only where the file has none
}

bool decodeRaw(PngJob* job) {
    job->png = nullptr;
    job->info = nullptr;
    job->pixels = nullptr;
    job->row = nullptr;
    job->reducer = nullptr;
    job->passReducer = nullptr;
    job->wide = nullptr;
    job->wideRow = nullptr;
    job->message[0] = '\0';
    job->stopped = false;
    job->libraryHeld = 0;
    job->libraryLimit = job->budget;
    png_byte signature[8];
    if (job->stream) {
        if (std::fread(signature, 1, 8, job->stream) != 8) std::memset(signature, 0, 8);
    } else if (job->file.size() >= 8) {
        std::memcpy(signature, job->file.data(), 8);
        job->readPos = 8;
    } else {
        std::memset(signature, 0, 8);
    }
    if (png_sig_cmp(signature, 0, 8) != 0) {
        std::snprintf(job->message, sizeof job->message, "Not a PNG file\n");
        return false;
    }
    job->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, job, onError, onWarning, job, allocateCounted,
                                        freeCounted);
    if (job->png == nullptr) {
        std::snprintf(job->message, sizeof job->message, "Not enough memory for the image\n");
        return false;
    }
    if (setjmp(png_jmpbuf(job->png))) {
        png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
        std::free(job->pixels);
        job->pixels = nullptr;
        releaseRows(job);
        return false;
    }
    job->info = png_create_info_struct(job->png);
    if (job->info == nullptr) failWith(job, "Not enough memory for the image");
    png_set_read_fn(job->png, job, job->stream ? readFromStream : readFromMemory);
    png_set_sig_bytes(job->png, 8);
    png_set_chunk_cache_max(job->png, MAX_KEPT_CHUNKS);
    // Nothing that is not drawn is kept: texts, profiles and unknown chunks
    // are passed over as they are read.
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    // The profile, first of them, is read only for the colour stage.
    static constexpr png_byte kDropped[] = {'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 't', 'E', 'X', 't', '\0',
                                            'z', 'T', 'X', 't', '\0', 's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0'};
    if (job->request->colourProfiles)
        png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, kDropped + 5, 5);
    else
        png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, kDropped, 6);

    png_read_info(job->png, job->info);
    if (job->request->colourProfiles) {
        readColourChunks(job);
        takeWideColour(job);
    }
    job->width = png_get_image_width(job->png, job->info);
    job->height = png_get_image_height(job->png, job->info);
    const size_t bytes = pixelArrayBytes(job->width, job->height);
    if (bytes == 0) failWith(job, "Image too large to be shown");

    const bool wide = job->wide != nullptr;
    requestBgra(job->png, job->info, wide);
    RowReduction reduction;
    bool smaller = wantsReduction(job, reduction);
    // Wide rows are cut as each comes, never held whole: an interlaced
    // picture goes pass by pass into its own size.
    if (wide && !smaller && png_get_interlace_type(job->png, job->info) == PNG_INTERLACE_ADAM7) {
        reduction = {int32_t(job->width), int32_t(job->height), false};
        smaller = true;
    }
    // An interlaced file's rows are whole only after its last pass. Reduced,
    // each pass's pixels go into the size drawn as they come, which the
    // library hands over as the pass's own small picture; else it is read
    // whole, the passes filling in each other's rows.
    const bool byPasses = smaller && png_get_interlace_type(job->png, job->info) == PNG_INTERLACE_ADAM7 &&
                          uint32_t(reduction.width) <= job->width && uint32_t(reduction.height) <= job->height;
    const int passes = byPasses ? 1 : png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    const size_t rowBytes = size_t(job->width) * 4;
    const size_t wideBytes = wide ? size_t(job->width) * 8 : 0;
    if (png_get_rowbytes(job->png, job->info) != (wide ? wideBytes : rowBytes))
        failWith(job, "Unsupported PNG output format");
    if (wide && !(job->wideRow = static_cast<uint16_t*>(std::malloc(wideBytes))))
        failWith(job, "Not enough memory for the image");

    job->outWidth = job->width;
    job->outHeight = job->height;
    const bool byRows = !byPasses && passes == 1 && smaller;
    size_t outBytes = 0;
    uint64_t ours = bytes;
    if (byPasses) {
        outBytes = pixelArrayBytes(reduction.width, reduction.height);
        if (outBytes == 0) failWith(job, "Image too large to be shown");
        ours = uint64_t{rowBytes} + outBytes +
               PixelReducer::heldBytes(int32_t(job->width), int32_t(job->height), reduction.width, reduction.height,
                                       reduction.average);
    }
    if (byRows) {
        outBytes = pixelArrayBytes(reduction.width, reduction.height);
        if (outBytes == 0) failWith(job, "Image too large to be shown");
        // The row, the reduced array and the reducer's own rows and weights.
        ours = uint64_t{rowBytes} + outBytes + uint64_t(reduction.width) * 64 + uint64_t{job->width} * 16 + 4096;
    }
    ours += wideBytes;
    if (ours > job->budget || job->libraryHeld > job->budget - ours) {
        formatOverBudget(job->message, sizeof job->message, ours + job->libraryHeld, job->budget);
        png_longjmp(job->png, 1);
    }
    job->libraryLimit = job->budget - ours;

    if (byPasses) {
        job->row = static_cast<uint8_t*>(std::malloc(rowBytes));
        job->passReducer = new (std::nothrow) PixelReducer;
        job->pixels = static_cast<uint8_t*>(std::malloc(outBytes));
        if (!job->row || !job->passReducer || !job->pixels ||
            !job->passReducer->start(int32_t(job->width), int32_t(job->height), job->pixels, reduction.width,
                                     reduction.height, reduction.average))
            failWith(job, "Not enough memory for the image");
        job->outWidth = uint32_t(reduction.width);
        job->outHeight = uint32_t(reduction.height);
        // The library skips a pass without pixels, as here.
        for (int pass = 0; pass < 7; ++pass) {
            const uint32_t columns = PNG_PASS_COLS(job->width, pass), rows = PNG_PASS_ROWS(job->height, pass);
            if (columns == 0 || rows == 0) continue;
            for (uint32_t r = 0; r < rows; ++r) {
                checkStop(job);
                readRow(job, job->row, columns);
                composeOverBackground(job->row, columns, job->request->background);
                job->passReducer->addPixels(int32_t(PNG_PASS_START_ROW(pass) + r * PNG_PASS_ROW_OFFSET(pass)),
                                            int32_t(PNG_PASS_START_COL(pass)), int32_t(PNG_PASS_COL_OFFSET(pass)),
                                            job->row, int32_t(columns));
            }
        }
        job->passReducer->finish();
        releaseRows(job);
        png_destroy_read_struct(&job->png, &job->info, nullptr);
        return true;
    }
    if (byRows) {
        job->row = static_cast<uint8_t*>(std::malloc(rowBytes));
        job->reducer = new (std::nothrow) RowReducer;
        job->pixels = static_cast<uint8_t*>(std::malloc(outBytes));
        if (!job->row || !job->reducer || !job->pixels) failWith(job, "Not enough memory for the image");
        if (job->reducer->start(int32_t(job->width), int32_t(job->height), job->pixels, reduction.width,
                                reduction.height, reduction.average)) {
            job->outWidth = uint32_t(reduction.width);
            job->outHeight = uint32_t(reduction.height);
            // Each row composed as the whole picture would be, then reduced.
            for (uint32_t y = 0; y < job->height; ++y) {
                checkStop(job);
                readRow(job, job->row, job->width);
                composeOverBackground(job->row, job->width, job->request->background);
                job->reducer->addRow(job->row);
            }
            releaseRows(job);
            png_destroy_read_struct(&job->png, &job->info, nullptr);
            return true;
        }
        // A reduction the rows cannot make: the whole picture, as below,
        // when it fits.
        std::free(job->pixels);
        job->pixels = nullptr;
        releaseRows(job);
        if (bytes + wideBytes > job->budget || job->libraryHeld > job->budget - bytes - wideBytes) {
            formatOverBudget(job->message, sizeof job->message, bytes + wideBytes + job->libraryHeld, job->budget);
            png_longjmp(job->png, 1);
        }
        job->libraryLimit = job->budget - bytes - wideBytes;
    }
    job->pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (job->pixels == nullptr) failWith(job, "Not enough memory for the image");
    // An interlaced file's later passes fill in the rows of the earlier ones,
    // so every pass goes over the same rows; the top row is the array's last.
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < job->height; ++y) {
            checkStop(job);
            readRow(job, job->pixels + size_t(job->height - 1 - y) * rowBytes, job->width);
        }
    composeOverBackground(job->pixels, size_t(job->width) * job->height, job->request->background);
    // What follows the image (texts, the end chunk) is not needed to show it.
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    return true;
}

std::optional<DecodedPicture> decodeWith(PngJob& job, const DecodeErrorReport& report) {
    if (decodeStopped(&job.request->stop)) return std::nullopt;
    ColourSource colour;
    job.colour = &colour;
    const bool decoded = decodeRaw(&job);
    releaseWide(&job);
    if (!decoded) {
        if (report && !job.stopped) report(job.message);
        return std::nullopt;
    }
    DecodedPicture picture;
    picture.pixels.data.reset(job.pixels);
    picture.pixels.width = static_cast<int32_t>(job.outWidth);
    picture.pixels.height = static_cast<int32_t>(job.outHeight);
    picture.fullWidth = static_cast<int32_t>(job.width);
    picture.fullHeight = static_cast<int32_t>(job.height);
    picture.colour = std::move(colour);
    return picture;
}

} // namespace

std::optional<DecodedPicture> decodePngPicture(std::span<const uint8_t> file, const DecodeRequest& request,
                                               const DecodeErrorReport& report, uint64_t budget) {
    PngJob job;
    job.file = file;
    job.readPos = 0;
    job.stream = nullptr;
    job.request = &request;
    job.budget = budget;
    return decodeWith(job, report);
}

std::optional<DecodedPicture> decodePngFile(std::FILE* file, const DecodeRequest& request,
                                            const DecodeErrorReport& report, uint64_t budget) {
    PngJob job;
    job.readPos = 0;
    job.stream = file;
    job.request = &request;
    job.budget = budget;
    return decodeWith(job, report);
}

} // namespace folvane
