// A picture inside a song as the probe loads it: read out of the song by
// its entry in the image list and decoded at its own size by the decoder
// that the viewer gives its format (a BMP inside a song has none there, so
// none here either). Both of the probe's platforms use it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "content/pictures/picture_decode.h"
#include "content/pictures/pixel_buffer.h"

namespace folvane::probe {

// openable: the name under which the C library opens the song of such a
// path. None when the entry names no picture of the song or it does not
// decode (a refused picture is reported).
std::optional<PixelBuffer> decodeSongPicture(const std::string& entry,
                                             const std::function<std::string(const std::string&)>& openable,
                                             const DecodeErrorReport& report);

} // namespace folvane::probe
