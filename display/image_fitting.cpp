#include "display/image_fitting.h"

#include <algorithm>

#include "content/pixel_resize.h"

namespace folvane {

ImageFit fitFor(const DecodeTarget& target, int32_t imageWidth, int32_t imageHeight) {
    return fitImage(target.area, imageWidth, imageHeight, target.fitImage, target.keepRatio);
}

CoverSize coverFor(const DecodeTarget& target, int32_t imageWidth, int32_t imageHeight) {
    const ImageFit fit = fitFor(target, imageWidth, imageHeight);
    if (!fit.drawn) return {0, 0};
    return {std::min(fit.drawWidth, imageWidth), std::min(fit.drawHeight, imageHeight)};
}

FittedPlan planFittedCopy(const DecodeTarget& target, int32_t imageWidth, int32_t imageHeight, int32_t heldWidth,
                          int32_t heldHeight) {
    const ImageFit fit = fitFor(target, imageWidth, imageHeight);
    if (!fit.drawn || heldWidth <= 0 || heldHeight <= 0) return {FittedKind::NONE, 0, 0, false};
    const bool fullSize = heldWidth == imageWidth && heldHeight == imageHeight;
    const int32_t w = fit.dest.width(), h = fit.dest.height();
    if (w <= 0 || h <= 0) return {FittedKind::NONE, 0, 0, false};
    switch (imageCopyFor(fit, imageWidth, imageHeight, target.win9xFamily)) {
    case ImageCopy::BLIT:
        // Only the picture at its own size will do; a reduced copy is
        // stretched meanwhile.
        if (fullSize) return {FittedKind::OWN, imageWidth, imageHeight, false};
        return {FittedKind::STRETCH, w, h, true};
    case ImageCopy::STRETCH: {
        // An enlargement, from whatever copy is held; a reduced copy that
        // falls short of the size drawn is to be replaced by a sharper one.
        const bool shortOf = !fullSize && (heldWidth < std::min(w, imageWidth) || heldHeight < std::min(h, imageHeight));
        return {FittedKind::STRETCH, w, h, shortOf};
    }
    case ImageCopy::RESAMPLE: {
        const bool shortOf = !fullSize && (heldWidth < w || heldHeight < h);
        if (shortOf) return {FittedKind::STRETCH, w, h, true};
        // A copy made for exactly this size (a BMP reduced on load, a JPEG
        // whose scale met it) is already what a reduction would give.
        if (!fullSize && heldWidth == w && heldHeight == h) return {FittedKind::COPY, w, h, false};
        return {target.smoothResize != 0 ? FittedKind::AVERAGE : FittedKind::NEAREST, w, h, false};
    }
    case ImageCopy::NONE:
        break;
    }
    return {FittedKind::NONE, 0, 0, false};
}

std::optional<ScaledPixels> reduceForTarget(PixelBuffer&& full, const DecodeTarget& target) {
    ScaledPixels result;
    result.fullWidth = full.width;
    result.fullHeight = full.height;
    const FittedPlan plan = planFittedCopy(target, full.width, full.height, full.width, full.height);
    if (plan.kind == FittedKind::AVERAGE || plan.kind == FittedKind::NEAREST) {
        std::optional<PixelBuffer> reduced = plan.kind == FittedKind::AVERAGE ? averagePixels(full, plan.width, plan.height)
                                                                              : resizePixels(full, plan.width, plan.height);
        if (!reduced) return std::nullopt;
        result.pixels = std::move(*reduced);
        return result;
    }
    result.pixels = std::move(full);
    return result;
}

} // namespace folvane
