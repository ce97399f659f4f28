// Progressive JPEG files at 1/8, 1/4, 3/8 or 1/2 of their size from the
// coefficients that scale uses alone. At 1/8 each 8 x 8 block becomes one
// pixel, its mean, which is the DC coefficient; a progressive file carries
// those in its first scans (and in the refinements of their low bits), so the
// rest of the entropy-coded data is passed over undecoded, and no coefficient
// but one a block is held. At n / 8 a block becomes n x n pixels made from its
// n x n lowest frequencies: those are kept, the bands above them passed over
// where a scan carries nothing else. The library would keep the whole
// picture's coefficients for such a file however small the output. Anything
// this reader does not take as it is (an unusual frame, damaged data) it
// declines, and the caller leaves the file to the library, which then shows
// what it always did, its messages included.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "content/pictures/decode_limits.h"
#include "content/pictures/pixel_buffer.h"

namespace folvane {

// How the samples are to be read, as the library decided from the file's
// markers when it read the header.
enum class JpegStoredColour { Grey, YCbCr, Rgb, Cmyk, Ycck };

struct JpegDcRequest {
    JpegStoredColour colour;
    bool invertedInks; // an Adobe marker: 255 means no ink
    // The frame the library read; a file whose own frame says otherwise is declined.
    uint32_t width;
    uint32_t height;
    // The scale is blockSize / 8, 1 to 4: each block becomes blockSize x
    // blockSize pixels. Above 1 the scans of the lowest AC frequencies are
    // read as well, and only the coefficients the scale uses are kept.
    int blockSize = 1;
    bool keepInks = false; // CMYK or YCCK: the inks handed over as they are, not turned into RGB
};

// Where the file's bytes come from: an open file from its current place,
// or the bytes in memory when there is no file.
struct JpegBytes {
    std::FILE* file = nullptr;
    std::span<const uint8_t> memory;
};

// Bottom-up 4-byte blue, green, red, 255 pixels of (width * blockSize + 7)
// / 8 x (height * blockSize + 7) / 8, or none when declined. Reads every
// marker to the end of the image, so that what the library would refuse
// anywhere is declined. Above 1/8, a file whose colour is stored at a
// resolution the library would enlarge after its transform (other than the
// same power of two both ways, reached within a block) is declined too.
std::optional<PixelBuffer> decodeJpegDcScale(const JpegBytes& bytes, const JpegDcRequest& request);

// Why the reader gave none: a file to leave to the library, one with more
// than MAX_JPEG_SCANS scans or whose scans go over its blocks more than
// JPEG_WORK_PER_BLOCK times (refused, as the library would be), or a stop.
enum class JpegDcOutcome { Done, Declined, TooManyScans, TooMuchWork, Stopped };

// The same, saying why, with stop asked at every scan and row of blocks.
std::optional<PixelBuffer> decodeJpegDcScale(const JpegBytes& bytes, const JpegDcRequest& request,
                                             JpegDcOutcome& outcome, const DecodeStop& stop);

// Ink values to blue, green, red in place, as both JPEG readers turn them.
void cmykRowToBgrx(uint8_t* row, uint32_t width, bool inverted);

} // namespace folvane
