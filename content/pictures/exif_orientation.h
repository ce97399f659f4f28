// The way up of a picture that a camera or phone stored turned: the EXIF
// orientation (1 to 8) of a JPEG's APP1 "Exif" segment, a PNG's eXIf chunk
// or a WebP's EXIF chunk, and the turn or mirror of a decoded pixel array
// that shows it upright. Every block is outside input: an offset or count
// that reaches past it, a byte order mark that is neither "II" nor "MM", or
// a value outside 1 to 8 leaves the picture as stored (1). Only the first
// IFD is read; its link to the next (the thumbnail's) is never followed.
// Portable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "content/pictures/pixel_buffer.h"

namespace folvane {

// As stored: the first row is the top, the first column the left side.
constexpr int32_t ORIENTATION_AS_STORED = 1;

// The TIFF block of an EXIF record ("II*\0" or "MM\0*" and what follows):
// the orientation its first IFD gives, 1 when none or when damaged.
int32_t exifOrientation(std::span<const uint8_t> tiff) noexcept;

// A JPEG APP1 segment's payload: true when it is an EXIF one ("Exif\0"
// and a pad byte, then the TIFF block) rather than, say, XMP.
bool isExifApp1(std::span<const uint8_t> payload) noexcept;

// An EXIF record as a container holds it: the TIFF block, after "Exif\0\0"
// as in a JPEG (which some writers put into PNG and WebP chunks too).
int32_t exifPayloadOrientation(std::span<const uint8_t> payload) noexcept;

// A PNG or WebP file in memory: the orientation of its EXIF chunk, 1 when it
// has none (a PNG's eXIf counts only before the first IDAT, where a
// reader that stops at the pixels sees it) or is of another format.
int32_t pictureOrientation(std::span<const uint8_t> file) noexcept;

// The same for a PNG file open for reading, by its chunks' headers, read
// from its start; the file is left at its start again.
int32_t pngFileOrientation(std::FILE* file) noexcept;

// 5 to 8 turn the picture a quarter (or mirror it across a diagonal): its
// upright width is its stored height.
constexpr bool orientationTransposes(int32_t orientation) { return orientation >= 5 && orientation <= 8; }

// Orientations 2 to 8 turn or mirror the stored pixels (bottom-up rows, as
// pixel_buffer.h has them) upright; 5 to 8 swap width and height. Mirrors
// and the half turn work in place; a quarter turn needs a second array of
// the same size, and false (the pixels left as stored) means memory was
// short for it. Any other value leaves them as they are.
bool orientPixels(PixelBuffer& pixels, int32_t orientation);

} // namespace folvane
