#include "content/pictures/webp_decode.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <webp/decode.h>

namespace folvane {

namespace {

constexpr size_t MESSAGE_BYTES = 256;

struct StatusText {
    VP8StatusCode status;
    const char* text;
};
constexpr StatusText kStatusTexts[] = {
    {VP8_STATUS_OUT_OF_MEMORY, "Not enough memory for the image"},
    {VP8_STATUS_INVALID_PARAM, "WebP: invalid decoding parameters"},
    {VP8_STATUS_BITSTREAM_ERROR, "WebP: the data is damaged"},
    {VP8_STATUS_UNSUPPORTED_FEATURE, "WebP: unsupported feature"},
    {VP8_STATUS_SUSPENDED, "WebP data ended early"},
    {VP8_STATUS_USER_ABORT, "WebP: decoding stopped"},
    {VP8_STATUS_NOT_ENOUGH_DATA, "WebP data ended early"},
};

void setStatus(char* message, VP8StatusCode status) {
    const char* text = "WebP: unknown error";
    for (const StatusText& s : kStatusTexts)
        if (s.status == status) text = s.text;
    std::snprintf(message, MESSAGE_BYTES, "%s\n", text);
}

// What the library takes besides the scaled rows: its headers, prefix-code
// tables and colour cache, and a lossy picture's per-frame state.
constexpr uint64_t FIXED_BYTES = uint64_t{1} << 20;

// What libwebp's allocations hold, and what they may hold: the sum of the
// shares of the decodes under way (the loader's and a step's may overlap).
// Atomics rather than a thread's own state, which a DLL that is loaded and
// unloaded again and again should not leave behind.
std::atomic<size_t> libraryHeld{0};       // the allocation hooks are one for the process and are told of no decode
std::atomic<size_t> libraryLimit{0};      // the shares of the decodes, which the hooks can find only here
std::atomic<unsigned> decodesUnderWay{0}; // outside every decode the hooks limit nothing, and decodes overlap
std::atomic<unsigned> refusals{0};        // the hooks' refusals: a decode compares the count before and after

// Each block carries its size in front, so that freeing gives back what it took.
constexpr size_t BLOCK_HEADER = 16;

void* allocateCounted(size_t size, bool zeroed) {
    if (size > SIZE_MAX - BLOCK_HEADER) return nullptr;
    size_t held = libraryHeld.load();
    do {
        // Outside a decode (the encoder of the tests' fixtures) nothing is limited.
        const size_t limit = libraryLimit.load();
        if (decodesUnderWay.load() > 0 && size > limit - std::min(held, limit)) {
            ++refusals;
            return nullptr; // the library reports VP8_STATUS_OUT_OF_MEMORY
        }
    } while (!libraryHeld.compare_exchange_weak(held, held + size));
    auto* block = static_cast<uint8_t*>(zeroed ? std::calloc(1, size + BLOCK_HEADER) : std::malloc(size + BLOCK_HEADER));
    if (block == nullptr) {
        libraryHeld -= size;
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + BLOCK_HEADER;
}

void freeCounted(void* p) {
    if (p == nullptr) return;
    uint8_t* block = static_cast<uint8_t*>(p) - BLOCK_HEADER;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    libraryHeld -= size;
    std::free(block);
}

// Lets the library hold `share` bytes more while it lives; says afterwards
// whether an allocation was refused meanwhile (the failure is then the
// budget's, or in a rare overlap another decode's).
class BudgetScope {
public:
    explicit BudgetScope(size_t share) : share_(share), refusalsBefore_(refusals.load()) {
        libraryLimit += share_;
        ++decodesUnderWay;
    }
    ~BudgetScope() {
        --decodesUnderWay;
        libraryLimit -= share_;
    }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
    bool refused() const { return refusals.load() != refusalsBefore_; }

private:
    size_t share_;
    unsigned refusalsBefore_;
};

} // namespace

} // namespace folvane

// libwebp's malloc, calloc and free in the builds of scripts/setup and
// scripts/setup-fuzz, which redirect them here (Debian's native library
// keeps the C library's, and the unit tests only meet the estimate).
extern "C" void* folvane_webp_malloc(size_t size) { return folvane::allocateCounted(size, false); }

extern "C" void* folvane_webp_calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return folvane::allocateCounted(count * size, true);
}

extern "C" void folvane_webp_free(void* p) { folvane::freeCounted(p); }

namespace folvane {

uint64_t webpDecodeBytes(uint32_t width, uint32_t height, bool lossless, bool alpha, uint32_t outWidth,
                         uint32_t outHeight) {
    const uint64_t w = width, h = height;
    uint64_t total = uint64_t{outWidth} * outHeight * 4 + FIXED_BYTES;
    // Rows of macroblocks (lossy: some 130 bytes a column), of cached pixels
    // (lossless: 17 rows of 4 bytes), and of the scaler on both sides.
    total += 256 * w + 64 * uint64_t{outWidth};
    if (lossless) {
        // The whole picture in 4 bytes a pixel. The sub-sampled images of its
        // transforms (at most a sixteenth of its pixels each, and as a rule
        // far fewer) are counted as the library asks for them.
        total += w * h * 4;
    } else if (alpha) {
        // The alpha plane, a copy of it per frame, and the lossless decode of
        // its own data, in 4 bytes a pixel unless it needs only one.
        total += w * h * 6;
    }
    return total;
}

std::optional<DecodedPicture> decodeWebpPicture(std::span<const uint8_t> file, const DecodeRequest& request,
                                                const DecodeErrorReport& report, uint64_t budget) {
    char message[MESSAGE_BYTES] = "";
    const auto refuse = [&]() -> std::optional<DecodedPicture> {
        if (report) report(message);
        return std::nullopt;
    };
    // The library has no hook inside a decode: a stop is seen before it
    // starts and once it has ended.
    if (decodeStopped(&request.stop)) return std::nullopt;

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        setStatus(message, VP8_STATUS_INVALID_PARAM);
        return refuse();
    }
    const VP8StatusCode headerStatus = WebPGetFeatures(file.data(), file.size(), &config.input);
    if (headerStatus != VP8_STATUS_OK) {
        if (file.size() < 12 || pictureFormatOf(file) != PictureFormat::Webp)
            std::snprintf(message, sizeof message, "Not a WebP file\n");
        else
            setStatus(message, headerStatus);
        return refuse();
    }
    if (config.input.has_animation) {
        std::snprintf(message, sizeof message, "Animated WebP files are not supported\n");
        return refuse();
    }
    const int32_t width = config.input.width, height = config.input.height;
    const PictureSize cover = request.coverFor ? request.coverFor(width, height)
                                               : PictureSize{request.coverWidth, request.coverHeight};
    const PictureSize out = coveringSize(width, height, cover.width, cover.height);
    const size_t bytes = pixelArrayBytes(out.width, out.height);
    if (bytes == 0) {
        std::snprintf(message, sizeof message, "Image too large to be shown\n");
        return refuse();
    }
    const bool lossless = config.input.format == 2;
    const bool alpha = config.input.has_alpha != 0;
    const uint64_t needed = webpDecodeBytes(uint32_t(width), uint32_t(height), lossless, alpha, uint32_t(out.width),
                                            uint32_t(out.height));
    if (needed > budget) {
        formatOverBudget(message, sizeof message, needed, budget);
        return refuse();
    }
    std::optional<PixelBuffer> pixels = allocatePixelBuffer(out.width, out.height);
    if (!pixels) {
        std::snprintf(message, sizeof message, "Not enough memory for the image\n");
        return refuse();
    }

    // Straight alpha, blue first, written by the library into our array top
    // row first. Its own flip is not asked for: with scaling it walks the
    // rows by a negative stride turned unsigned, which only wraps around.
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels->data.get();
    config.output.u.RGBA.stride = static_cast<int>(pixels->rowBytes());
    config.output.u.RGBA.size = bytes;
    if (out.width != width || out.height != height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = out.width;
        config.options.scaled_height = out.height;
    }
    VP8StatusCode status;
    bool overBudget;
    {
        BudgetScope scope(static_cast<size_t>(std::min<uint64_t>(budget - bytes, SIZE_MAX / 2)));
        status = WebPDecode(file.data(), file.size(), &config);
        WebPFreeDecBuffer(&config.output); // our array stays; only what the library made goes
        overBudget = scope.refused();
    }
    if (decodeStopped(&request.stop)) return std::nullopt;
    if (status != VP8_STATUS_OK) {
        pixels.reset();
        if (overBudget)
            std::snprintf(message, sizeof message, "Image too large to be decoded: it needs more than the limit of %u MB\n",
                          static_cast<unsigned>(std::min<uint64_t>(budget >> 20, UINT32_MAX)));
        else
            setStatus(message, status);
        return refuse();
    }
    // Bottom-up, as the array's rows are kept.
    const size_t rowBytes = pixels->rowBytes();
    uint8_t* const data = pixels->data.get();
    for (int32_t top = 0, bottom = out.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(data + size_t(top) * rowBytes, data + size_t(top + 1) * rowBytes, data + size_t(bottom) * rowBytes);
    composeOverBackground(data, size_t(out.width) * size_t(out.height), request.background);
    DecodedPicture picture;
    picture.pixels = std::move(*pixels);
    picture.fullWidth = width;
    picture.fullHeight = height;
    if (request.colourProfiles) {
        try {
            if (auto profile = webpProfile(file, picture.colour.ignored)) picture.colour.profile = std::move(*profile);
        } catch (...) {
            picture.colour.ignored = "not enough memory";
        }
    }
    return picture;
}

} // namespace folvane
