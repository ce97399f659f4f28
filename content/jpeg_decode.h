// JPEG files to pixels with the IJG library (libjpeg-turbo, API 6b): a
// bottom-up array of 4-byte blue, green, red, ignored pixels, ready for
// CreateDIBitmap. Colour pictures come from the library in that layout;
// grey ones are widened here, and CMYK and YCCK ones turned into RGB.
#pragma once

#include <functional>
#include <optional>

#include "content/pixel_buffer.h"

namespace folvane {

// Gets the text of a fatal decoding error, ending in "\n", once per file
// that the decoder rejects (the DLL shows it in a message box).
using JpegErrorReport = std::function<void(const char* message)>;

// None when the file cannot be opened (not reported) or is rejected:
// damaged, of an unsupported kind, or too large (reported).
std::optional<PixelBuffer> decodeJpegPixels(const char* path, const JpegErrorReport& report);

} // namespace folvane
