// The PNG decoder over any file, with the libpng and zlib of the DLL's own
// sources under the sanitizers: a picture of the size IHDR declares, or one
// report; and the heap held at the peak within the budget, which our
// allocator enforces for the library (its block headers aside). The same
// again with a reduction to a third of each side made as the rows come.
//
// Input: the file.
#include <cstdint>
#include <cstring>
#include <span>

#include "content/pictures/png_decode.h"
#include "heap_watch.h"
#include "picture_check.h"

namespace folvane::fuzz {
namespace {

// The headers our allocator puts before each of the library's blocks.
constexpr uint64_t HEADER_ALLOWANCE = 64 << 10;

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Where the data of the first IHDR chunk begins, going from chunk to chunk
// as the library does: IHDR should come first, but the library passes over
// ancillary chunks it does not know (and those whose checksum is wrong)
// before it; 0 when there is none.
size_t ihdrData(std::span<const uint8_t> file) {
    size_t at = 8; // the signature
    while (at + 8 <= file.size()) {
        const uint64_t length = be32(&file[at]);
        if (std::memcmp(&file[at + 4], "IHDR", 4) == 0) return at + 8 + 13 <= file.size() ? at + 8 : 0;
        at += 12 + length; // length, type, data, checksum
    }
    return 0;
}

void check(std::span<const uint8_t> file) {
    ReportLog reports;
    std::optional<DecodedPicture> picture =
        decodeWatched(HEADER_ALLOWANCE, [&](uint64_t budget) {
            return decodePngPicture(file, {0x00808080}, reports.fn(), budget);
        });
    if (!checkOutcome(picture, reports)) return;
    const size_t ihdr = ihdrData(file);
    if (ihdr == 0) fail("a picture from a file without IHDR");
    const uint32_t width = be32(&file[ihdr]), height = be32(&file[ihdr + 4]);
    if (uint32_t(picture->pixels.width) != width || uint32_t(picture->pixels.height) != height)
        fail("picture %d x %d, IHDR %u x %u", picture->pixels.width, picture->pixels.height, width, height);

    DecodeRequest byRows{0x00808080};
    byRows.reduceFor = [](int32_t w, int32_t h) { return RowReduction{(w + 2) / 3, (h + 2) / 3, (w & 1) == 0}; };
    ReportLog rowReports;
    std::optional<DecodedPicture> reduced = decodeWatched(HEADER_ALLOWANCE, [&](uint64_t budget) {
        return decodePngPicture(file, byRows, rowReports.fn(), budget);
    });
    // The whole picture decoded, so the rows do too.
    if (!checkOutcome(reduced, rowReports)) fail("refused by rows: %s", shown(rowReports.message).c_str());
    // Interlaced or not: an interlaced file's passes go into the size asked as they come.
    const uint32_t wantWidth = (width + 2) / 3, wantHeight = (height + 2) / 3;
    if (uint32_t(reduced->pixels.width) != wantWidth || uint32_t(reduced->pixels.height) != wantHeight)
        fail("picture %d x %d by rows, IHDR %u x %u", reduced->pixels.width, reduced->pixels.height, width, height);
}

} // namespace
} // namespace folvane::fuzz

FOLVANE_PICTURE_FUZZ_TARGET()
