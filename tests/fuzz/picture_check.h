// What every image decoder's fuzz target checks of one decode: a picture
// and no report, every byte of which can be read and every pixel opaque
// (composed over the background), or no picture and exactly one report of
// one line ending in a line break.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "content/pictures/picture_decode.h"
#include "fuzz_support.h"
#include "heap_watch.h"

namespace folvane::fuzz {

inline volatile uint8_t pixelSink;

struct ReportLog {
    int count = 0;
    std::string message;
    ReportLog() { message.reserve(512); } // before a watch starts, so a report's copy adds nothing
    DecodeErrorReport fn() {
        return [this](const char* text) {
            ++count;
            message = text;
        };
    }
};

// True when there is a picture (whose size the caller then checks).
inline bool checkOutcome(const std::optional<DecodedPicture>& picture, const ReportLog& reports) {
    if (!picture) {
        if (reports.count != 1) fail("no picture and %d reports", reports.count);
        const std::string& m = reports.message;
        if (m.empty() || m.back() != '\n' || m.find('\n') != m.size() - 1)
            fail("report \"%s\" is not one line ending in a line break", shown(m).c_str());
        return false;
    }
    if (reports.count != 0) fail("a picture and %d reports (\"%s\")", reports.count, shown(reports.message).c_str());
    const PixelBuffer& px = picture->pixels;
    const size_t bytes = pixelArrayBytes(px.width, px.height);
    if (bytes == 0 || !px.data) fail("picture %d x %d without its array", px.width, px.height);
    if (picture->fullWidth < px.width || picture->fullHeight < px.height)
        fail("picture %d x %d larger than its own size %d x %d", px.width, px.height, picture->fullWidth,
             picture->fullHeight);
    uint8_t sum = 0;
    const uint8_t* p = px.data.get();
    for (size_t i = 0; i < bytes; i += 4) {
        sum = static_cast<uint8_t>(sum + p[i] + p[i + 1] + p[i + 2]);
        if (p[i + 3] != 255) fail("pixel %zu has alpha %u after composition", i / 4, p[i + 3]);
    }
    pixelSink = sum;
    return true;
}

// The budget of a run: FOLVANE_FUZZ_BUDGET bytes, else the target's own
// (4 MB unless it names another). The rules hold at any scale, and large
// pictures only slow the search; but a budget below what a decoder needs
// for its smallest picture would refuse every file.
constexpr uint64_t DEFAULT_FUZZ_BUDGET = uint64_t{4} << 20;
inline uint64_t fuzzBudget(uint64_t targetBudget = DEFAULT_FUZZ_BUDGET) {
    static const char* const set = std::getenv("FOLVANE_FUZZ_BUDGET");
    return set != nullptr ? std::strtoull(set, nullptr, 10) : targetBudget;
}

// One decode under the heap watch with the run's budget: decode(budget)
// gives the picture; the watch's peak may pass the budget by no more than
// the allowance that the library's own bookkeeping takes.
template <class Decode>
std::optional<DecodedPicture> decodeWatched(uint64_t allowance, Decode&& decode,
                                            uint64_t targetBudget = DEFAULT_FUZZ_BUDGET) {
    const uint64_t budget = fuzzBudget(targetBudget);
    startHeapWatch();
    std::optional<DecodedPicture> picture = decode(budget);
    const uint64_t peak = stopHeapWatch();
    if (peak > budget + allowance)
        fail("the decode held %llu bytes at its peak, over its budget of %llu", (unsigned long long)peak,
             (unsigned long long)budget);
    return picture;
}

} // namespace folvane::fuzz

// libFuzzer's two entry points for a picture decoder's target: the heap watch
// installed once, then each input given whole to folvane::fuzz::check.
#define FOLVANE_PICTURE_FUZZ_TARGET()                                            \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                         \
        folvane::fuzz::installHeapWatch();                                       \
        return 0;                                                                \
    }                                                                            \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {    \
        folvane::fuzz::check(std::span<const uint8_t>(data, size));              \
        return 0;                                                                \
    }
