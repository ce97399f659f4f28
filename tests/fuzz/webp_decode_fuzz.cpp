// The WebP decoder over any file, with the libwebp of the DLL's own source
// under the sanitizers, its allocations redirected to the decoder's counting
// allocator as in the DLL: a picture of the covering size of what the
// header declares, or one report; and the heap held at the peak within the
// budget, whatever the file's prefix codes claim.
//
// Input: one byte for the cover size (0: none; else a square of that many
// times 8 pixels), then the file.
#include <cstdint>
#include <span>

#include <webp/decode.h>

#include "content/pictures/webp_decode.h"
#include "heap_watch.h"
#include "picture_check.h"

namespace folvane::fuzz {
namespace {

// The headers the counting allocator puts before the library's blocks.
constexpr uint64_t HEADER_ALLOWANCE = 64 << 10;

void check(std::span<const uint8_t> input) {
    if (input.empty()) return;
    const int32_t cover = int32_t(input[0]) * 8;
    const std::span<const uint8_t> file = input.subspan(1);
    ReportLog reports;
    std::optional<DecodedPicture> picture =
        decodeWatched(HEADER_ALLOWANCE, [&](uint64_t budget) {
            return decodeWebpPicture(file, {0x00808080, cover, cover}, reports.fn(), budget);
        });
    if (!checkOutcome(picture, reports)) return;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK)
        fail("a picture from a file whose header does not parse");
    const PictureSize out = coveringSize(features.width, features.height, cover, cover);
    if (picture->fullWidth != features.width || picture->fullHeight != features.height ||
        picture->pixels.width != out.width || picture->pixels.height != out.height)
        fail("picture %d x %d of %d x %d, header %d x %d, cover %d", picture->pixels.width, picture->pixels.height,
             picture->fullWidth, picture->fullHeight, features.width, features.height, cover);
}

} // namespace
} // namespace folvane::fuzz

FOLVANE_PICTURE_FUZZ_TARGET()
