// Writing pictures as files, for the tools, the test fixtures and the
// benchmarks: 24-bit and 8-bit BMP, JPEG through libjpeg's compressor, and
// PNG (deflated by zlib). Portable; built natively and for Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace folvane::imagewrite {

// Pixels to be written: `components` bytes a pixel (1 grey, 3 red-green-blue,
// 4 CMYK), rows `width * components` bytes long, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    int components = 3;
    const uint8_t* rows = nullptr;
};

// 0xRRGGBB values (the top byte ignored) as 3-byte pixels, in the same order.
std::vector<uint8_t> rgbBytes(const uint32_t* colours, size_t count);

// Little-endian fields, as BMP and its relatives (icons, cursors) store them.
void appendLe16(std::vector<uint8_t>& out, uint32_t value);
void appendLe32(std::vector<uint8_t>& out, uint32_t value);

// The resolution that BMP files state unless told otherwise (72 dpi).
constexpr uint32_t BMP_PIXELS_PER_METRE = 2835;

// The 40-byte BITMAPINFOHEADER; `height` positive means bottom row first.
void appendBmpInfoHeader(std::vector<uint8_t>& out, int width, int height, int bitsPerPixel, uint32_t imageBytes,
                         uint32_t paletteColours, uint32_t pixelsPerMetre = BMP_PIXELS_PER_METRE);

// A 24-bit bottom-up BMP of 3-component pixels. Empty when the picture is
// empty, not RGB, or too large for the format's 32-bit sizes.
std::vector<uint8_t> encodeBmp24(const Pixels& picture, uint32_t pixelsPerMetre = BMP_PIXELS_PER_METRE);

// An 8-bit paletted bottom-up BMP: one palette index a pixel, top row first.
// Empty when an index has no colour or the palette holds more than 256.
struct PalettedPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> palette; // 0xRRGGBB
    std::vector<uint8_t> indices;
};
std::vector<uint8_t> encodeBmp8(const PalettedPixels& picture);

// How a PNG's pixels are stored: deflated by zlib, each row with the filter
// that suits it best (the pictures of the README, which must stay small), or
// in stored deflate blocks with no filter, which every reader takes and
// which keep the bytes of the rows as they are.
enum class PngCompression : uint8_t { Deflate, Stored };

// Appends a PNG chunk of the type (four letters) and data, with its length
// and CRC.
void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data);

// An 8-bit PNG of 1- or 3-component pixels. Empty for anything else.
std::vector<uint8_t> encodePng(const Pixels& picture, PngCompression compression = PngCompression::Deflate);

// The colour space a JPEG stores, where it is not the library's default for
// the input (grey for grey, YCbCr for RGB, CMYK for CMYK).
enum class JpegStored : uint8_t { Default, Cmyk, Ycck };

struct JpegOptions {
    int quality = 90;
    bool progressive = false;
    // How a progressive file is cut into scans: libjpeg's own script (the DC
    // in one scan of every component and its last bit in a later one, then
    // the AC bands and their refinements), or with no successive
    // approximation, each coefficient whole in one scan; and the DC of the
    // components together in one scan or in one scan each.
    bool successiveApproximation = true;
    bool interleavedDc = true;
    // Colour at full resolution (4:4:4) rather than libjpeg's 4:2:0.
    bool fullColour = false;
    // A restart marker every so many MCUs; 0 none.
    unsigned restartInterval = 0;
    JpegStored stored = JpegStored::Default;
    bool adobeMarker = true; // only read when `stored` is not Default
    // APP1 segments written as they are, in this order, after the JFIF one
    // (an EXIF segment is exifApp1's; at most 65533 bytes each).
    std::vector<std::vector<uint8_t>> app1;
    // APP2 segments likewise, after those (a colour profile's parts).
    std::vector<std::vector<uint8_t>> app2;
};

// A JPEG of the pixels, as libjpeg's compressor writes it. The components say
// what the input is: 1 grey, 3 RGB, 4 CMYK; any other count is taken as it is,
// with no colour transform. On failure returns false with the library's
// message in `error`.
bool encodeJpeg(const Pixels& picture, const JpegOptions& options, std::vector<uint8_t>& out, std::string& error);

// EXIF records. One IFD entry as TIFF stores it: the value is written into
// the entry's 4-byte value field, a SHORT one in its first two bytes.
struct ExifEntry {
    uint16_t tag;
    uint16_t type; // 3 SHORT, 4 LONG, ...
    uint32_t count;
    uint32_t value;
};
constexpr uint16_t EXIF_TAG_ORIENTATION = 0x0112;
constexpr uint16_t EXIF_TAG_IMAGE_WIDTH = 0x0100;
constexpr uint16_t EXIF_SHORT = 3;
constexpr uint16_t EXIF_LONG = 4;

struct ExifLayout {
    bool bigEndian = false; // "MM" rather than "II"
    uint32_t firstIfd = 8;  // where the header says IFD0 is; the IFD is written at 8 whatever this says
    uint32_t nextIfd = 0;   // IFD0's link to the next IFD
    // When set, written as IFD0's entry count instead of the entries' own.
    int64_t claimedEntries = -1;
};

// A TIFF block ("II*\0" or "MM\0*", IFD0 at offset 8 with the entries in
// the order given, the link, then nothing), as PNG's eXIf and WebP's EXIF
// chunks hold it.
std::vector<uint8_t> exifTiff(const std::vector<ExifEntry>& entries, const ExifLayout& layout = {});
// The usual camera record: an image width, then the orientation.
std::vector<uint8_t> exifOrientationTiff(int orientation, bool bigEndian = false);
// A JPEG APP1 payload: "Exif\0\0" and the TIFF block.
std::vector<uint8_t> exifApp1(const std::vector<uint8_t>& tiff);

// A PNG with a chunk of the type and data added after the first chunk of
// type `after` (say an eXIf after "IHDR", or after "IDAT"); empty when the
// PNG has no such chunk.
std::vector<uint8_t> withPngChunk(const std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data,
                                  const char* after = "IHDR");

// A simple WebP file (one VP8 or VP8L chunk, as libwebp's encoder writes it)
// in the extended form with an EXIF chunk of the data after the image, its
// VP8X header stating the canvas and the EXIF flag. Empty when the input is
// not such a file.
std::vector<uint8_t> withWebpExif(const std::vector<uint8_t>& webp, int width, int height,
                                  const std::vector<uint8_t>& data);
// The same with a chunk of type "EXIF" (after the image) or "ICCP" (a colour
// profile, before it), its flag set; empty for another type.
std::vector<uint8_t> withWebpChunk(const std::vector<uint8_t>& webp, int width, int height, const char* type,
                                   const std::vector<uint8_t>& data);

// A grey progressive JPEG of a flat mid-grey picture whose DC scan is
// followed by `acScans` scans of the first AC band, each one end-of-block
// run over the whole picture: a few bytes a scan that make a reader go over
// every block once more. Assembled here byte by byte (libjpeg's compressor
// writes no such file); the hostile file of the scan limit's tests.
std::vector<uint8_t> encodeScanStormJpeg(int width, int height, int acScans);

// Colour profiles made with Little CMS, saved as a file carries them:
// Adobe RGB (1998)'s primaries and gamma under that name; a linear grey
// ("Linear grey"); a small printer's table from inks ("Press CMYK"); sRGB.
std::vector<uint8_t> adobeRgbLikeProfile();
std::vector<uint8_t> linearGreyProfile();
std::vector<uint8_t> pressCmykProfile();
std::vector<uint8_t> srgbProfile();
// What Little CMS makes of an 8-bit colour 0xRRGGBB of an RGB profile in
// sRGB; the colour itself when the profile cannot serve.
uint32_t srgbThrough(const std::vector<uint8_t>& profile, uint32_t rgb);

// A colour profile as the payloads of a JPEG's APP2 segments, cut into
// `parts` parts of about equal size (1 to 255), numbered in order.
std::vector<std::vector<uint8_t>> iccApp2Payloads(const std::vector<uint8_t>& profile, int parts);
// The data of a PNG iCCP chunk carrying the profile: its name, the method
// and the deflated profile.
std::vector<uint8_t> pngIccpData(const std::vector<uint8_t>& profile, const char* name = "ICC profile");

// Writes bytes as the whole file; on failure false with the reason in `error`.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

} // namespace folvane::imagewrite
