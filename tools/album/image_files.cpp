/*
 * Hands a canvas's pixel bytes to the shared encoders and then writes the encoded result to the
 * path. Both writers encode the whole picture in memory first, so a failed encoding never reaches
 * the file write.
 */
#include "image_files.h"

#include <cstdint>
#include <vector>

#include "tools/imagewrite/image_write.h"

namespace folvane::album {

namespace {

// 300 dpi, as a scanner would say.
constexpr uint32_t SCAN_PIXELS_PER_METRE = 11811;

} // namespace

bool writeJpeg(const std::string& path, const Canvas& picture, bool greyScale, int quality, std::string& error) {
    // Declared outside the branch because `pixels.rows` may point into it until encodeJpeg
    // returns.
    std::vector<uint8_t> grey;
    imagewrite::Pixels pixels{picture.width, picture.height, 3, picture.rgb.data()};
    if (greyScale) {
        grey.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
        for (size_t i = 0; i < grey.size(); ++i) {
            const uint8_t* p = &picture.rgb[i * 3];
            // The weights add up to 1000 and the 500 rounds to nearest: pure red gives (76245 +
            // 500) / 1000 = 76, and white stays 255.
            grey[i] = static_cast<uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
        }
        pixels.components = 1;
        pixels.rows = grey.data();
    }
    imagewrite::JpegOptions options;
    options.quality = quality;
    std::vector<uint8_t> bytes;
    if (!imagewrite::encodeJpeg(pixels, options, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    return imagewrite::writeFile(path, bytes, error);
}

bool writeBmp24(const std::string& path, const Canvas& picture, std::string& error) {
    std::vector<uint8_t> bytes =
        imagewrite::encodeBmp24({picture.width, picture.height, 3, picture.rgb.data()}, SCAN_PIXELS_PER_METRE);
    // An empty result is taken as the failure sign, so the error text is made here.
    if (bytes.empty()) {
        error = "picture too large or empty for " + path;
        return false;
    }
    return imagewrite::writeFile(path, bytes, error);
}

} // namespace folvane::album
