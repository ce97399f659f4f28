// A picture file read for the viewer: by its kind, at the least size the
// area it is shown in needs (a JPEG at the smallest DCT scale that covers
// it, a WebP reduced while it decodes, a PNG or GIF reduced once to the size
// drawn). The one path that the viewer's image loader and the benchmarks take.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "content/pictures/image_fitting.h"
#include "content/pictures/picture_decode.h"

namespace folvane {

// A picture held in memory (one inside a song), by its own first bytes.
// The bytes count toward DECODE_BUDGET, as all a decode holds. stop is
// asked at every row or scan: a stopped decode gives none, unreported.
std::optional<ScaledPixels> decodePictureBytesFor(std::span<const uint8_t> bytes, const DecodeTarget& target,
                                                  const DecodeErrorReport& report, const DecodeStop& stop = {});

// The format an extension of the image list names ("JPG", "JPEG", "PNG",
// "GIF", "WEBP", "BMP"), Unknown for any other.
PictureFormat pictureFormatOfExtension(const char* extension) noexcept;

// The platform's reader of BMP files (the portable core has none).
using BmpFileReader = std::function<std::optional<ScaledPixels>(const char* path, const DecodeTarget& target,
                                                                 const DecodeErrorReport& report)>;

// A picture file, read by the decoder that its first bytes call for (a JPEG,
// PNG, GIF, WebP or BMP under any of the extensions); a file whose bytes are
// none of them is refused as its extension's reader refuses it (a JPEG's
// message; a PNG's, GIF's or WebP's silence, without reading more than its
// first bytes). A JPEG and a PNG are read
// from the file as their libraries ask; a GIF or WebP is decoded from its
// bytes in place, as `read` has them; a BMP by readBmp, and without one it
// gives none, unreported. A JPEG named as one is opened once. None when it
// cannot be read or is refused (reported).
std::optional<ScaledPixels> decodePictureFileFor(const char* path, const char* extension, const DecodeTarget& target,
                                                 const DecodeErrorReport& report,
                                                 FileBytesReader read = readFileBytes, const DecodeStop& stop = {},
                                                 const BmpFileReader& readBmp = {});

} // namespace folvane
