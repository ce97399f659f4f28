#include "content/pictures/picture_file.h"

#include <cstring>

#include "content/pictures/jpeg_decode.h"

namespace folvane {

std::optional<ScaledPixels> decodePictureBytesFor(std::span<const uint8_t> bytes, const DecodeTarget& target,
                                                  const DecodeErrorReport& report) {
    auto cover = [&target](int32_t w, int32_t h) { return coverFor(target, w, h); };
    PictureFormat format = pictureFormatOf(bytes);
    if (format == PictureFormat::Jpeg) return decodeJpegScaled(bytes, report, cover);
    DecodeRequest request;
    request.background = target.background;
    request.coverFor = [&cover](int32_t w, int32_t h) {
        CoverSize c = cover(w, h);
        return PictureSize{c.width, c.height};
    };
    std::optional<DecodedPicture> picture = decodePicture(format, bytes, request, report);
    if (!picture) return std::nullopt;
    if (format == PictureFormat::Webp)
        return ScaledPixels{std::move(picture->pixels), picture->fullWidth, picture->fullHeight};
    return reduceForTarget(std::move(picture->pixels), target);
}

std::optional<ScaledPixels> decodePictureFileFor(const char* path, const char* extension, const DecodeTarget& target,
                                                 const DecodeErrorReport& report) {
    if (std::strcmp(extension, "PNG") == 0 || std::strcmp(extension, "GIF") == 0 ||
        std::strcmp(extension, "WEBP") == 0) {
        std::optional<std::vector<uint8_t>> bytes = readWholeFile(path, MAX_PICTURE_FILE_BYTES);
        if (!bytes) return std::nullopt;
        return decodePictureBytesFor(*bytes, target, report);
    }
    return decodeJpegScaled(path, report, [&target](int32_t w, int32_t h) { return coverFor(target, w, h); });
}

} // namespace folvane
