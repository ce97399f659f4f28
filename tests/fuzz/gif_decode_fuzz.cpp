// The GIF decoder over any file, with the giflib of the DLL's own source
// under the sanitizers: a picture at least as large as the canvas the
// screen descriptor declares, or one report; and the heap held at the peak
// within the budget and what giflib keeps of its own (a few small blocks).
//
// Input: the file.
#include <cstdint>
#include <span>

#include "content/pictures/gif_decode.h"
#include "heap_watch.h"
#include "picture_check.h"

namespace folvane::fuzz {
namespace {

// giflib's own state, two colour tables and its record of the image.
constexpr uint64_t LIBRARY_ALLOWANCE = 64 << 10;
// A 35-byte file can declare a canvas that fills the budget, which is then
// painted pixel by pixel: 1 MB reaches every path and keeps the runs quick
// (at 4 MB a run on a grown corpus went at a third of the speed).
constexpr uint64_t BUDGET = uint64_t{1} << 20;

void check(std::span<const uint8_t> file) {
    ReportLog reports;
    std::optional<DecodedPicture> picture =
        decodeWatched(LIBRARY_ALLOWANCE, [&](uint64_t budget) {
            return decodeGifPicture(file, {0x00808080}, reports.fn(), budget);
        }, BUDGET);
    if (!checkOutcome(picture, reports)) return;
    // The logical screen's width and height follow the six signature bytes.
    if (file.size() < 10) fail("a picture from %zu bytes", file.size());
    const int width = file[6] | file[7] << 8, height = file[8] | file[9] << 8;
    if (picture->pixels.width < width || picture->pixels.height < height)
        fail("picture %d x %d smaller than its canvas %d x %d", picture->pixels.width, picture->pixels.height, width,
             height);
}

} // namespace
} // namespace folvane::fuzz

FOLVANE_PICTURE_FUZZ_TARGET()
