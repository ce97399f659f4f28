// Writing the album's pictures: JPEG through libjpeg's compressor (in colour
// or grey-scale) and 24-bit bottom-up BMP.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace folvane::album {

// On failure returns false with the reason in `error`.
bool writeJpeg(const std::string& path, const Canvas& picture, bool greyScale, int quality, std::string& error);
bool writeBmp24(const std::string& path, const Canvas& picture, std::string& error);
// Writes bytes as the whole file.
bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

} // namespace folvane::album
