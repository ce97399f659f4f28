/*
 * Works out where a picture is drawn and at what size, then which kind of copy gets it there from
 * a decoded copy that may be smaller than the picture itself. The placement comes from fitFor, and
 * both coverFor and planFittedCopy start from it, so the size asked of a decoder and the size
 * later drawn rest on the same geometry. The two reduce functions carry out a plan only when it is
 * a reduction and otherwise hand the pixels on. Nothing is kept between calls.
 */
#include "content/pictures/image_fitting.h"

#include <algorithm>
#include <climits>

#include "content/pictures/pixel_resize.h"

namespace folvane {

namespace {

int32_t saturate32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

ImageFit fitImage(const Rect& area, int32_t imageWidth, int32_t imageHeight, int32_t fitMode, int32_t keepRatio) {
    ImageFit fit{};
    // Taken in 64 bits because the difference of two 32-bit edges, and the products further down,
    // can exceed 32 bits.
    const int64_t AW = int64_t{area.right} - area.left;
    const int64_t AH = int64_t{area.bottom} - area.top;
    const int64_t IW = imageWidth;
    const int64_t IH = imageHeight;
    if (AW <= 0 || AH <= 0) return fit;

    int64_t DW = 0;
    int64_t DH = 0;
    // Stretching needs no proportions, so this case comes before the check of the picture's size
    // and also accepts an empty one.
    if (fitMode == 1 && keepRatio == 0) {
        DW = AW;
        DH = AH;
    } else if (IW > 0 && IH > 0) {
        DW = IW;
        DH = IH;
        if (IW > AW || IH > AH || fitMode == 1) {
            // The side that must shrink the most (or grow the least) decides;
            // the other side follows it, so the result never exceeds the area.
            const double rx = static_cast<double>(IW - AW) / static_cast<double>(IW);
            const double ry = static_cast<double>(IH - AH) / static_cast<double>(IH);
            // A 1600x900 picture in 800x600 has rx 0.5 and ry 0.33, so the width decides: 800x450.
            // Enlarging 100x50 there gives rx -7 and ry -11, again the width: 800x400.
            if (ry >= rx) {
                DH = AH;
                DW = AH * IW / IH;
            } else {
                DW = AW;
                DH = AW * IH / IW;
            }
        }
    } else {
        return fit;
    }

    const int64_t cx = area.left + AW / 2;
    const int64_t cy = area.top + AH / 2;
    fit.drawn = true;
    fit.drawWidth = saturate32(DW);
    fit.drawHeight = saturate32(DH);
    // Both edges are measured from the centre by a truncated half: in an area from 0 to 800, a
    // width of 451 runs from 175 to 625, 450 columns.
    fit.dest = {saturate32(cx - DW / 2), saturate32(cy - DH / 2), saturate32(cx + DW / 2), saturate32(cy + DH / 2)};
    // One shorter side is enough: 100x100 stretched to 200x50 counts as reduced.
    fit.reduced = DW < IW || DH < IH;
    return fit;
}

ImageCopy imageCopyFor(const ImageFit& fit, int32_t imageWidth, int32_t imageHeight, bool win9xFamily) {
    if (!fit.drawn) return ImageCopy::NONE;
    if (fit.reduced && !win9xFamily) return ImageCopy::RESAMPLE;
    return fit.drawWidth == imageWidth && fit.drawHeight == imageHeight ? ImageCopy::BLIT : ImageCopy::STRETCH;
}

ImageFit fitFor(const DecodeTarget& target, int32_t imageWidth, int32_t imageHeight) {
    // The zoom size is taken as it stands, without fitting it to the area or correcting its
    // proportions.
    if (target.zoomed()) {
        if (imageWidth <= 0 || imageHeight <= 0) return {};
        const Rect& a = target.area;
        const int32_t w = target.zoomWidth, h = target.zoomHeight;
        return {true, w, h, {a.left, a.top, saturate32(int64_t{a.left} + w), saturate32(int64_t{a.top} + h)},
                w < imageWidth || h < imageHeight};
    }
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
    // The size of dest, not the draw size, which may be one larger. reduceForTarget reduces to
    // these same numbers, so a later plan for the same target finds an exact match and answers
    // COPY.
    const int32_t w = fit.dest.width(), h = fit.dest.height();
    if (w <= 0 || h <= 0) return {FittedKind::NONE, 0, 0, false};
    // On the 9x family a zoomed target goes on to the switch below.
    if (target.zoomed() && !target.win9xFamily) {
        // The held copy itself is drawn: only one of the size held is final.
        if (fullSize && w == imageWidth && h == imageHeight) return {FittedKind::OWN, imageWidth, imageHeight, false};
        if (!fullSize && heldWidth == w && heldHeight == h) return {FittedKind::COPY, w, h, false};
        if (heldWidth < w || heldHeight < h) return {FittedKind::STRETCH, w, h, !fullSize};
        // Larger than the zoom size, so it can be shown reduced at once, yet it stays provisional,
        // even when it is the full picture.
        return {target.smoothResize != 0 ? FittedKind::AVERAGE : FittedKind::NEAREST, w, h, true};
    }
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
        // A 1000x500 picture drawn at 1500x750 needs only 1000x500 held: 800x400 is short of that,
        // the full picture is not, as no decode could add detail.
        return {FittedKind::STRETCH, w, h, shortOf};
    }
    case ImageCopy::RESAMPLE: {
        const bool shortOf = !fullSize && (heldWidth < w || heldHeight < h);
        if (shortOf) return {FittedKind::STRETCH, w, h, true};
        // A copy made for exactly this size (a BMP reduced on load, a JPEG
        // whose scale met it) is already what a reduction would give.
        if (!fullSize && heldWidth == w && heldHeight == h) return {FittedKind::COPY, w, h, false};
        // A full-size copy arrives here even if a stretched fit enlarges its other side, as with
        // 100x100 to 200x50.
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
    // The picture is its own held copy here, so the plan cannot be COPY.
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

std::optional<ScaledPixels> reduceForZoom(ScaledPixels&& decoded, const DecodeTarget& target) {
    if (!target.zoomed()) return std::move(decoded);
    const FittedPlan plan =
        planFittedCopy(target, decoded.fullWidth, decoded.fullHeight, decoded.pixels.width, decoded.pixels.height);
    // A copy that falls short of the zoom size is also passed on unchanged.
    if (plan.kind != FittedKind::AVERAGE && plan.kind != FittedKind::NEAREST) return std::move(decoded);
    std::optional<PixelBuffer> reduced = plan.kind == FittedKind::AVERAGE
                                             ? averagePixels(decoded.pixels, plan.width, plan.height)
                                             : resizePixels(decoded.pixels, plan.width, plan.height);
    if (!reduced) return std::nullopt;
    // Only the pixels are replaced; fullWidth and fullHeight keep the picture's own size, from
    // which later plans are worked out.
    decoded.pixels = std::move(*reduced);
    return std::move(decoded);
}

} // namespace folvane
