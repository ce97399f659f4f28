// JPEG files to pixels with the IJG library (libjpeg-turbo, API 6b): a
// bottom-up array of 4-byte blue, green, red, ignored pixels, ready for
// CreateDIBitmap. Colour pictures come from the library in that layout;
// grey ones are widened here, and CMYK and YCCK ones turned into RGB.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "content/pictures/decode_limits.h"
#include "content/pictures/pixel_buffer.h"

namespace folvane {

// What one decode may take in all, the pixel array and the library's own
// buffers together. A progressive picture at a DCT scale above 1/8 needs
// the coefficients of the whole picture (2 bytes a sample), so such a
// picture of more than some 40 megapixels is decoded at a smaller scale
// (drawn enlarged) rather than refused; at 1/8 the DC reader needs a
// sixty-fourth of that.
constexpr uint64_t JPEG_DECODE_BUDGET = DECODE_BUDGET;

// Gets the text of a fatal decoding error, ending in "\n", once per file
// that the decoder rejects (the DLL shows it in a message box).
using JpegErrorReport = std::function<void(const char* message)>;

// None when the file cannot be opened (not reported) or is rejected:
// damaged, of an unsupported kind, or needing more than `budget` bytes to
// decode (reported).
std::optional<PixelBuffer> decodeJpegPixels(const char* path, const JpegErrorReport& report,
                                            uint64_t budget = JPEG_DECODE_BUDGET);

// Asked once the picture's own size is known: the size the decoded copy
// must reach.
using CoverFor = std::function<CoverSize(int32_t fullWidth, int32_t fullHeight)>;

// A DCT scale of the library: each side times num / denom, rounded up.
struct JpegScale {
    int num;
    int denom;
    bool operator==(const JpegScale&) const = default;
};

// The scales a reduced decode may use, from the smallest result up. The
// library scales by any M/8, but its SIMD code covers only 1/8, 1/4, 1/2 and
// 1; the others run its plain C transforms. 3/8 and 5/8 still decode in the
// same time as the next power of two above them, or less, and leave fewer
// pixels to hold and to reduce to the size drawn; 3/4 and 7/8 take longer
// than the whole picture and are left out. (The DLL's build under Wine: a
// 3000 x 3000 4:2:0 scan 33 ms at 3/8 and at 1/2, 47 ms at 5/8 and 48 ms
// whole, 56 ms at 3/4; a 6000 x 4000 4:4:4 photo 107 ms at 3/8, 114 ms at
// 1/2.)
constexpr JpegScale JPEG_SCALES[] = {{1, 8}, {1, 4}, {3, 8}, {1, 2}, {5, 8}, {1, 1}};

// A side of the picture at a scale, as the library rounds it.
int64_t jpegScaledSide(int64_t side, JpegScale scale);

// The smallest scale whose result still reaches cover in both directions,
// which is also the one of the fewest pixels; the full size when no reduced
// one does.
JpegScale jpegScale(int32_t fullWidth, int32_t fullHeight, CoverSize cover);

// When set, given the payload of each APP1 segment of the file's header
// (EXIF, XMP, ...) once the header has been read and before cover is asked,
// so that what the header says can decide the cover (exif_orientation.h).
using JpegApp1Seen = std::function<void(std::span<const uint8_t> payload)>;

// How the file's colours are stored, as the library read its markers.
enum class JpegStoredColour;

// For the colour stage: when set, app2 is given the payload of each APP2
// segment of the header (a colour profile's parts among them) once the
// header has been read, and keepInks is then asked, with how the file
// stores its colours, whether a CMYK or YCCK file's inks are to be handed
// over as they are (cyan, magenta, yellow, black in the pixel's four bytes,
// for a profile to turn) rather than turned into RGB here.
struct JpegColourHooks {
    std::function<void(std::span<const uint8_t> payload)> app2;
    std::function<bool(JpegStoredColour stored, bool invertedInks)> keepInks;
};

// As decodeJpegPixels, at the scale that jpegScale gives for the size that
// cover asks, or a smaller one when that one would need more than the
// budget; without cover, at the full size. A file with more than
// MAX_JPEG_SCANS scans, or whose scans go over the picture far more often
// than any encoder's (the work of a decode is bounded by the picture's
// size, never by what a small file can ask for), is refused. stop is asked
// at every row of blocks and every scan.
std::optional<ScaledPixels> decodeJpegScaled(const char* path, const JpegErrorReport& report, const CoverFor& cover,
                                             uint64_t budget = JPEG_DECODE_BUDGET, const DecodeStop& stop = {},
                                             const JpegApp1Seen& app1 = {}, const JpegColourHooks& colour = {});
// The same from a file held in memory (a picture inside a song).
std::optional<ScaledPixels> decodeJpegScaled(std::span<const uint8_t> file, const JpegErrorReport& report,
                                             const CoverFor& cover, uint64_t budget = JPEG_DECODE_BUDGET,
                                             const DecodeStop& stop = {}, const JpegApp1Seen& app1 = {},
                                             const JpegColourHooks& colour = {});

// Sampling factors of one component of a frame, 1 to 4 each.
struct JpegSampling {
    int h;
    int v;
};

// The least a decode of such a frame takes: the pixel array, the
// coefficients of the whole picture when the file has several scans (the
// library must keep them until the last scan has arrived), and one row of
// blocks of each component. A frame that no decoder takes (a side over
// 65535, a sampling factor outside 1 to 4) gives UINT64_MAX.
uint64_t jpegDecodeBytes(uint32_t width, uint32_t height, std::span<const JpegSampling> components,
                         bool multiScan);

// What the reader of progressive files (jpeg_dc_decode.h) takes for such a
// frame at blockSize / 8: the pixel array of that size, the coefficients it
// keeps (one a block at 1/8), the samples it makes from them, and its read
// buffer. UINT64_MAX for a frame that it does not take at that scale.
uint64_t jpegDcDecodeBytes(uint32_t width, uint32_t height, std::span<const JpegSampling> components,
                           int blockSize = 1);

} // namespace folvane
