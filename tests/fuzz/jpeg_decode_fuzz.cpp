// The JPEG decoder over any file, with the libjpeg-turbo build of the DLL's
// own source under the sanitizers: it either gives a picture of the size the
// header declares, every byte of which can be read, and reports nothing, or
// gives none and reports exactly one message ending in a line break; and the
// heap it holds at its peak stays within the budget it was given. The same
// rules hold for the same file decoded from memory reduced, at 1/8, 1/4, 3/8
// or 1/2 by the file's last byte, where a progressive one goes to the reader
// of progressive files (at 1/8 its DC scans alone), and what is refused as
// damaged at the full size is refused reduced as well.
//
// Input: the file. The budget is FOLVANE_FUZZ_JPEG_BUDGET bytes, 1 MB unless
// set: the DLL's own is far larger, but the rule is the same at any scale,
// and every path of the decoders is reached by pictures of a few hundred
// thousand pixels already. A larger one mostly costs time: a header of a few
// bytes can claim it, and the library then decodes (and a 1/8 decode reads
// the coefficients of) the whole of it from data it fills in, under the
// sanitizers; at 4 MB a run on a grown corpus went at less than half the
// speed.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include <jpeglib.h>
#include <sanitizer/allocator_interface.h>

#include "content/pictures/jpeg_decode.h"
#include "content/pictures/pixel_buffer.h"
#include "fuzz_support.h"

namespace folvane::fuzz {
namespace {

// The library's small objects (its pools, tables and a few rows of samples)
// are outside what a budget can bound exactly; this is what they may add.
constexpr uint64_t SMALL_OBJECTS_BYTES = 512 << 10;

uint64_t decodeBudget() {
    static const uint64_t budget = [] {
        const char* v = std::getenv("FOLVANE_FUZZ_JPEG_BUDGET");
        return v != nullptr ? std::strtoull(v, nullptr, 10) : uint64_t{1} << 20;
    }();
    return budget;
}

// Heap held while a decode runs: what malloc gives minus what is freed, and
// its highest point.
struct HeapWatch {
    bool on = false;
    int64_t held = 0;
    int64_t peak = 0;
} heap;

void onMalloc(const volatile void*, size_t size) {
    if (!heap.on) return;
    heap.held += static_cast<int64_t>(size);
    if (heap.held > heap.peak) heap.peak = heap.held;
}

void onFree(const volatile void* p) {
    if (heap.on && p != nullptr) heap.held -= static_cast<int64_t>(__sanitizer_get_allocated_size(p));
}

struct HeaderError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void headerErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<HeaderError*>(cinfo->err)->jump, 1);
}

void quietMessage(j_common_ptr) {}

struct DeclaredSize {
    uint32_t width;
    uint32_t height;
};

// The size the header declares, read from memory with the same library in
// the way the library's example does it; false when the header does not parse.
bool readDeclaredSize(std::span<const uint8_t> file, DeclaredSize* out) {
    jpeg_decompress_struct cinfo;
    HeaderError err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = headerErrorExit;
    err.pub.output_message = quietMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    out->width = cinfo.image_width;
    out->height = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// A refusal for the budget's sake, which a reduced decode may well not
// meet: the decoder's own, from its estimate, or the library's when what it
// allocates besides the estimated buffers takes it past the limit it was
// given (it has no backing store to go on with); and one for the work its
// scans ask, which the DC scans alone at 1/8 do not.
bool refusedForMemory(const std::string& message) {
    return message.rfind("Image too large", 0) == 0 || message == "Backing store not supported\n" ||
           message.rfind("Insufficient memory", 0) == 0 || message == std::string(JPEG_TOO_MUCH_WORK) + "\n";
}

// True when the file was refused as damaged (not for the budget's sake).
bool checkDecode(std::span<const uint8_t> file, const char* path) {
    int reports = 0;
    std::string message;
    message.reserve(512); // before the watch starts, so the report's copy adds nothing
    const JpegErrorReport report = [&](const char* text) {
        ++reports;
        message = text;
    };
    const uint64_t budget = decodeBudget();
    heap = {true, 0, 0};
    std::optional<PixelBuffer> picture = decodeJpegPixels(path, report, budget);
    heap.on = false;
    if (uint64_t(heap.peak) > budget + SMALL_OBJECTS_BYTES)
        fail("the decode held %lld bytes at its peak, over its budget of %llu", static_cast<long long>(heap.peak),
             static_cast<unsigned long long>(budget));

    if (!picture) {
        // The file exists, so a refusal is always a decoding error, shown once.
        if (reports != 1) fail("no picture and %d reports", reports);
        if (message.empty() || message.back() != '\n' || message.find('\n') != message.size() - 1)
            fail("report \"%s\" is not one line ending in a line break", shown(message).c_str());
        return !refusedForMemory(message);
    }
    if (reports != 0) fail("a picture and %d reports (\"%s\")", reports, shown(message).c_str());
    DeclaredSize declared{};
    if (!readDeclaredSize(file, &declared)) fail("a picture from a file whose header does not parse");
    if (uint32_t(picture->width) != declared.width || uint32_t(picture->height) != declared.height)
        fail("picture %d x %d, header %u x %u", picture->width, picture->height, declared.width, declared.height);
    const size_t bytes = pixelArrayBytes(picture->width, picture->height);
    if (bytes == 0 || !picture->data) fail("picture %d x %d without its array", picture->width, picture->height);
    requireReadable(picture->data.get(), bytes, "the picture's array");
    return false;
}

// The same file from memory reduced, at `asked` or (for the budget's sake)
// a smaller scale: the same rules, the picture of the size its scale gives;
// and a file refused as damaged at the full size is refused there too.
void checkReduced(std::span<const uint8_t> file, bool refusedAsDamaged, JpegScale asked) {
    int reports = 0;
    std::string message;
    message.reserve(512);
    const JpegErrorReport report = [&](const char* text) {
        ++reports;
        message = text;
    };
    const CoverFor cover = [asked](int32_t w, int32_t h) {
        return CoverSize{int32_t(jpegScaledSide(w, asked)), int32_t(jpegScaledSide(h, asked))};
    };
    const uint64_t budget = decodeBudget();
    heap = {true, 0, 0};
    std::optional<ScaledPixels> picture = decodeJpegScaled(file, report, cover, budget);
    heap.on = false;
    if (uint64_t(heap.peak) > budget + SMALL_OBJECTS_BYTES)
        fail("the decode at %d/%d held %lld bytes at its peak, over its budget of %llu", asked.num, asked.denom,
             static_cast<long long>(heap.peak), static_cast<unsigned long long>(budget));
    if (!picture) {
        if (reports != 1) fail("no picture at %d/%d and %d reports", asked.num, asked.denom, reports);
        if (message.empty() || message.back() != '\n' || message.find('\n') != message.size() - 1)
            fail("report \"%s\" is not one line ending in a line break", shown(message).c_str());
        return;
    }
    if (reports != 0)
        fail("a picture at %d/%d and %d reports (\"%s\")", asked.num, asked.denom, reports, shown(message).c_str());
    if (refusedAsDamaged)
        fail("a picture at %d/%d of a file refused as damaged at the full size", asked.num, asked.denom);
    DeclaredSize declared{};
    if (!readDeclaredSize(file, &declared)) fail("a picture from a file whose header does not parse");
    bool sized = false;
    for (JpegScale s : JPEG_SCALES) {
        sized = sized || (uint32_t(picture->pixels.width) == jpegScaledSide(declared.width, s) &&
                          uint32_t(picture->pixels.height) == jpegScaledSide(declared.height, s));
        if (s == asked) break;
    }
    if (!sized || uint32_t(picture->fullWidth) != declared.width || uint32_t(picture->fullHeight) != declared.height)
        fail("picture %d x %d asked at %d/%d of %d x %d, header %u x %u", picture->pixels.width,
             picture->pixels.height, asked.num, asked.denom, picture->fullWidth, picture->fullHeight, declared.width,
             declared.height);
    const size_t bytes = pixelArrayBytes(picture->pixels.width, picture->pixels.height);
    requireReadable(picture->pixels.data.get(), bytes, "the reduced picture's array");
}

} // namespace
} // namespace folvane::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __sanitizer_install_malloc_and_free_hooks(folvane::fuzz::onMalloc, folvane::fuzz::onFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folvane::fuzz;
    static MemoryFile disk;
    const std::span<const uint8_t> file(data, size);
    const bool refused = checkDecode(file, disk.write(file));
    constexpr folvane::JpegScale REDUCED[] = {{1, 8}, {1, 4}, {3, 8}, {1, 2}};
    checkReduced(file, refused, REDUCED[size > 0 ? data[size - 1] % 4 : 0]);
    return 0;
}
