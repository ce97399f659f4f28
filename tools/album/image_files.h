// Writing the album's pictures: JPEG (in colour or grey-scale) and 24-bit
// BMP, through the shared image writers.
#pragma once

#include <string>

#include "canvas.h"

namespace folvane::album {

// On failure returns false with the reason in `error`.
bool writeJpeg(const std::string& path, const Canvas& picture, bool greyScale, int quality, std::string& error);
bool writeBmp24(const std::string& path, const Canvas& picture, std::string& error);

} // namespace folvane::album
