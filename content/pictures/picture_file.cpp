#include "content/pictures/picture_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "content/pictures/jpeg_decode.h"
#include "content/pictures/png_decode.h"
#include "core/utf8.h"

namespace folvane {

namespace {

// The reduction the fitted copy would make of the whole picture, made
// instead by a decoder as the rows come.
RowReduction rowReductionFor(const DecodeTarget& target, int32_t width, int32_t height) {
    const FittedPlan plan = planFittedCopy(target, width, height, width, height);
    if (plan.kind == FittedKind::AVERAGE || plan.kind == FittedKind::NEAREST)
        return {plan.width, plan.height, plan.kind == FittedKind::AVERAGE};
    return {width, height, true};
}

DecodeRequest requestFor(const DecodeTarget& target, const DecodeStop& stop) {
    DecodeRequest request;
    request.background = target.background;
    request.stop = stop;
    request.coverFor = [&target](int32_t w, int32_t h) {
        CoverSize c = coverFor(target, w, h);
        return PictureSize{c.width, c.height};
    };
    request.reduceFor = [&target](int32_t w, int32_t h) { return rowReductionFor(target, w, h); };
    return request;
}

// A picture that its decoder has already reduced (a PNG by rows) is as the
// viewer holds it; a whole one is reduced once to the size drawn.
std::optional<ScaledPixels> heldCopy(DecodedPicture&& picture, const DecodeTarget& target) {
    if (picture.pixels.width != picture.fullWidth || picture.pixels.height != picture.fullHeight)
        return ScaledPixels{std::move(picture.pixels), picture.fullWidth, picture.fullHeight};
    return reduceForTarget(std::move(picture.pixels), target);
}

// The format by the file's own first bytes; Unknown when it cannot be read.
PictureFormat sniffFormat(std::FILE* file) {
    uint8_t head[16];
    const size_t got = std::fread(head, 1, sizeof head, file);
    return std::fseek(file, 0, SEEK_SET) == 0 ? pictureFormatOf(std::span<const uint8_t>(head, got))
                                              : PictureFormat::Unknown;
}

} // namespace

std::optional<ScaledPixels> decodePictureBytesFor(std::span<const uint8_t> bytes, const DecodeTarget& target,
                                                  const DecodeErrorReport& report, const DecodeStop& stop) {
    PictureFormat format = pictureFormatOf(bytes);
    const uint64_t budget = DECODE_BUDGET - std::min<uint64_t>(bytes.size(), DECODE_BUDGET);
    if (format == PictureFormat::Jpeg)
        return decodeJpegScaled(
            bytes, report, [&target](int32_t w, int32_t h) { return coverFor(target, w, h); }, budget, stop);
    std::optional<DecodedPicture> picture = decodePicture(format, bytes, requestFor(target, stop), report, budget);
    if (!picture) return std::nullopt;
    // A WebP is held as the library scaled it, even at its own size.
    if (format == PictureFormat::Webp)
        return ScaledPixels{std::move(picture->pixels), picture->fullWidth, picture->fullHeight};
    return heldCopy(std::move(*picture), target);
}

std::optional<ScaledPixels> decodePictureFileFor(const char* path, const char* extension, const DecodeTarget& target,
                                                 const DecodeErrorReport& report, FileBytesReader read,
                                                 const DecodeStop& stop) {
    if (std::strcmp(extension, "PNG") == 0 || std::strcmp(extension, "GIF") == 0 ||
        std::strcmp(extension, "WEBP") == 0) {
        // A PNG, whatever its name says, is read from the file as the
        // library asks for it; the others from the file's bytes in place.
        if (std::FILE* file = openForReading(path)) {
            std::optional<DecodedPicture> picture;
            const bool png = sniffFormat(file) == PictureFormat::Png;
            if (png) picture = decodePngFile(file, requestFor(target, stop), report);
            std::fclose(file);
            if (png) {
                if (!picture) return std::nullopt;
                return heldCopy(std::move(*picture), target);
            }
        }
        // Held whole, the file is part of what the decode holds.
        std::unique_ptr<FileBytes> bytes = read(path, DECODE_BUDGET);
        if (!bytes) return std::nullopt;
        return decodePictureBytesFor(bytes->bytes(), target, report, stop);
    }
    return decodeJpegScaled(
        path, report, [&target](int32_t w, int32_t h) { return coverFor(target, w, h); }, JPEG_DECODE_BUDGET, stop);
}

} // namespace folvane
