// The rules behind the popup menu's picture commands that need no system:
// the clipboard's form of a picture, the name a picture from inside a song
// is written under, and the file manager's command line for the fallback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "content/pictures/picture_decode.h"

namespace folvane {

// The clipboard's device-independent bitmap (CF_DIB): a 40-byte
// BITMAPINFOHEADER and 24-bit bottom-up rows padded to 4 bytes. 24 bits
// rather than the decoders' 32, whose fourth byte programs would read as
// alpha. The bytes it takes, or 0 when a side is not positive or the block
// would be larger than the pixels could ever be (MAX_PIXEL_BYTES).
size_t packedDibBytes(int32_t width, int32_t height);
// Writes the whole picture (4-byte blue, green, red, ignored, bottom-up)
// into out, which holds packedDibBytes(width, height) bytes; false when
// that is 0.
bool writePackedDib(const PixelBuffer& pixels, uint8_t* out, size_t outBytes);

// The extension a picture of the format is written with, so that the
// system's handler for the kind takes it (".jpg"); nullptr for Unknown.
const char16_t* temporaryPictureExtension(PictureFormat format);

// The parameters of "explorer.exe /select," for a file: the path in
// quotes. None for a path the quotes cannot hold whole: empty, with a
// quote or a control character, or ending in a backslash (which would
// escape the closing quote).
std::optional<std::u16string> explorerSelectParameters(const std::u16string& path);

} // namespace folvane
