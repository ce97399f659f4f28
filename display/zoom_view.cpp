#include "display/zoom_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace folvane {

namespace {

// A zoomed side stays well inside int32, whatever the picture.
constexpr double LARGEST_SIDE = double(1 << 30);
// Scales this close count as equal: the steps are products of doubles.
constexpr double SCALE_SLACK = 1e-9;

// The zoomed height over the zoomed width's scale: 1, or the stretch's
// distortion of the fitted picture.
double shapeY(const ZoomFrame& f) {
    // A 200 x 100 picture stretched to 400 x 300 gives (300 / 100) / (400 / 200) = 1.5: its height
    // grows 1.5 times as much as its width.
    if (!f.stretched) return 1.0;
    return (double(f.fittedHeight) / f.imageHeight) / (double(f.fittedWidth) / f.imageWidth);
}

int32_t side(double scale, int32_t own) {
    // At least 1, because centreFor, zoomAround and panBy divide by the result.
    return static_cast<int32_t>(std::clamp<double>(std::llround(scale * own), 1, LARGEST_SIDE));
}

struct Sizes {
    int32_t width;
    int32_t height;
};

Sizes sizesAt(const ZoomFrame& f, double scale) {
    return {side(scale, f.imageWidth), side(scale * shapeY(f), f.imageHeight)};
}

// One axis of the area: its start and length.
struct Span {
    int32_t start;
    int32_t length;
};
Span spanX(const ZoomFrame& f) { return {f.area.left, f.area.width()}; }
Span spanY(const ZoomFrame& f) { return {f.area.top, f.area.height()}; }

// The picture's start on an axis for a centre fraction: centred as the
// fitting centres it when it fits, else covering the span.
double startFor(double centre, Span a, int32_t z) {
    if (z <= a.length) return double(int64_t{a.start} + a.length / 2 - z / 2);
    const double s = a.start + a.length / 2.0 - centre * z;
    // Keeps a larger picture from leaving a gap at either edge. With an area of 0 to 100, z = 200
    // and centre 0.1, s is 30 and becomes 0.
    return std::clamp(s, double(int64_t{a.start} + a.length - z), double(a.start));
}

// The inverse of startFor. A side that fits has no room to pan, so its centre is fixed at 0.5.
double centreFor(double start, Span a, int32_t z) {
    if (z <= a.length) return 0.5;
    return (a.start + a.length / 2.0 - start) / z;
}

// Going through startFor and back stores the centre that the clamping really allows: 0.1 in an
// area of 100 with a side of 200 becomes 0.25. Otherwise panning past an edge would pile up and
// have to be undone before the picture moved again.
ZoomView placed(double scale, double cx, double cy, const ZoomFrame& f) {
    const Sizes z = sizesAt(f, scale);
    ZoomView v;
    v.scale = scale;
    v.centreX = centreFor(startFor(cx, spanX(f), z.width), spanX(f), z.width);
    v.centreY = centreFor(startFor(cy, spanY(f), z.height), spanY(f), z.height);
    return v;
}

// Plain division rounds towards zero; this rounds down, so -7 / 2 gives -4. The divisor must be
// positive.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// The source range [s0, s1) that covers the visible [v0, v1) of a zoomed
// side z starting at `start`, and where those source pixels land.
struct AxisBlit {
    int32_t src, srcLength, dst, dstLength;
};
AxisBlit axisBlit(int64_t start, int64_t z, int64_t v0, int64_t v1, int64_t source) {
    // Rounded outwards so that partly visible source pixels are included. For 100 source pixels
    // zoomed to 250 at start 0, the visible [11, 99) needs source [4, 40), which lands on [10,
    // 100): the destination may reach past the visible range.
    const int64_t s0 = std::clamp<int64_t>(floorDiv((v0 - start) * source, z), 0, source);
    const int64_t s1 = std::clamp<int64_t>(ceilDiv((v1 - start) * source, z), s0, source);
    // The nearest whole destination pixel of each source edge.
    const int64_t d0 = start + floorDiv(2 * s0 * z + source, 2 * source);
    const int64_t d1 = start + floorDiv(2 * s1 * z + source, 2 * source);
    return {int32_t(s0), int32_t(s1 - s0), int32_t(d0), int32_t(d1 - d0)};
}

} // namespace

// The other functions divide by these sizes, so they test this before calling shapeY or sizesAt.
bool zoomable(const ZoomFrame& f) {
    return f.area.width() > 0 && f.area.height() > 0 && f.imageWidth > 0 && f.imageHeight > 0 && f.fittedWidth > 0 &&
           f.fittedHeight > 0;
}

double fittedScale(const ZoomFrame& f) { return zoomable(f) ? double(f.fittedWidth) / f.imageWidth : 0; }

double largestScale(const ZoomFrame& f) {
    if (!zoomable(f)) return 0;
    const double y = shapeY(f);
    // The limit holds for the axis that is magnified more, hence the division when the height is
    // stretched further than the width.
    double largest = ZOOM_LARGEST / std::max(1.0, y);
    largest = std::min({largest, LARGEST_SIDE / f.imageWidth, LARGEST_SIDE / (y * f.imageHeight)});
    // A small picture may already be fitted above the limit; its fitted scale must stay reachable.
    return std::max(largest, fittedScale(f));
}

bool canZoomIn(const ZoomView& view, const ZoomFrame& f) {
    if (!zoomable(f)) return false;
    const double now = view.zoomed() ? view.scale : fittedScale(f);
    return now < largestScale(f) * (1 - SCALE_SLACK);
}

ZoomView clampView(const ZoomView& view, const ZoomFrame& f) {
    if (!view.zoomed() || !zoomable(f)) return {};
    const double scale = std::min(view.scale, largestScale(f));
    if (scale <= fittedScale(f) * (1 + SCALE_SLACK)) return {};
    ZoomView v = placed(scale, view.centreX, view.centreY, f);
    if (view.anchored && view.anchorArea == f.area) {
        v.anchored = true;
        v.anchorAt = view.anchorAt;
        v.anchorArea = view.anchorArea;
        v.anchorU = view.anchorU;
        v.anchorV = view.anchorV;
    }
    return v;
}

ZoomView zoomAround(const ZoomView& view, const ZoomFrame& f, int steps, Point at) {
    const ZoomView now = clampView(view, f);
    if (!zoomable(f) || steps == 0) return now;
    const double fitted = fittedScale(f);
    const double largest = largestScale(f);
    const double from = now.zoomed() ? now.scale : fitted;
    double to = from * std::pow(ZOOM_STEP, std::clamp(steps, -64, 64));
    if (to >= largest * (1 - SCALE_SLACK)) to = largest;
    if (to <= fitted * (1 + SCALE_SLACK)) return {};

    // Where the picture is now: the zoomed layout, or the fitted picture.
    double x0, y0, w0, h0;
    if (now.zoomed()) {
        const ZoomLayout l = zoomLayout(now, f);
        x0 = l.left, y0 = l.top, w0 = l.width, h0 = l.height;
    } else {
        x0 = startFor(0.5, spanX(f), f.fittedWidth);
        y0 = startFor(0.5, spanY(f), f.fittedHeight);
        w0 = f.fittedWidth, h0 = f.fittedHeight;
    }
    // The fractions of the picture under the point, kept under it; those the
    // notches before at the same point zoomed around, which centring or the
    // bounds may have moved away from it.
    double u = (at.x - x0) / w0;
    double v = (at.y - y0) / h0;
    if (now.anchored && now.anchorAt == at) u = now.anchorU, v = now.anchorV;
    const Sizes z = sizesAt(f, to);
    const double x1 = at.x - u * z.width;
    const double y1 = at.y - v * z.height;
    ZoomView out = placed(to, (f.area.left + f.area.width() / 2.0 - x1) / z.width,
                          (f.area.top + f.area.height() / 2.0 - y1) / z.height, f);
    out.anchored = true;
    out.anchorAt = at;
    out.anchorArea = f.area;
    out.anchorU = u;
    out.anchorV = v;
    return out;
}

ZoomView panBy(const ZoomView& view, const ZoomFrame& f, int32_t dx, int32_t dy) {
    const ZoomView now = clampView(view, f);
    if (!now.zoomed()) return now;
    const Sizes z = sizesAt(f, now.scale);
    // Subtracted so that the picture moves with the drag: 40 pixels right at a width of 400 lowers
    // the centre by 0.1.
    return placed(now.scale, now.centreX - double(dx) / z.width, now.centreY - double(dy) / z.height, f);
}

ZoomLayout zoomLayout(const ZoomView& view, const ZoomFrame& f) {
    const ZoomView v = clampView(view, f);
    if (!v.zoomed()) return {};
    const Sizes z = sizesAt(f, v.scale);
    return {true, z.width, z.height, static_cast<int32_t>(std::llround(startFor(v.centreX, spanX(f), z.width))),
            static_cast<int32_t>(std::llround(startFor(v.centreY, spanY(f), z.height)))};
}

HoldSize zoomHoldSize(int32_t zoomedWidth, int32_t zoomedHeight, int32_t imageWidth, int32_t imageHeight) {
    if (zoomedWidth <= 0 || zoomedHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return {0, 0};
    int64_t capW = imageWidth, capH = imageHeight;
    // Halves both sides until four bytes per pixel fit the limit, rounding up so that neither
    // reaches zero: 5 becomes 3, then 2.
    for (int64_t d = 2; capW * capH * 4 > int64_t(ZOOM_HOLD_BYTES) && d <= (int64_t{1} << 20); d *= 2) {
        capW = (int64_t{imageWidth} + d - 1) / d;
        capH = (int64_t{imageHeight} + d - 1) / d;
    }
    return {static_cast<int32_t>(std::min<int64_t>({zoomedWidth, imageWidth, capW})),
            static_cast<int32_t>(std::min<int64_t>({zoomedHeight, imageHeight, capH}))};
}

ZoomBlit zoomBlit(const ZoomLayout& l, const Rect& area, int32_t sourceWidth, int32_t sourceHeight) {
    if (!l.zoomed || l.width <= 0 || l.height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return {};
    const int64_t vx0 = std::max<int64_t>(area.left, l.left);
    const int64_t vx1 = std::min<int64_t>(area.right, int64_t{l.left} + l.width);
    const int64_t vy0 = std::max<int64_t>(area.top, l.top);
    const int64_t vy1 = std::min<int64_t>(area.bottom, int64_t{l.top} + l.height);
    if (vx1 <= vx0 || vy1 <= vy0) return {};
    const AxisBlit x = axisBlit(l.left, l.width, vx0, vx1, sourceWidth);
    const AxisBlit y = axisBlit(l.top, l.height, vy0, vy1, sourceHeight);
    if (x.srcLength <= 0 || y.srcLength <= 0) return {};
    return {x.src, y.src, x.srcLength, y.srcLength, x.dst, y.dst, x.dstLength, y.dstLength};
}

} // namespace folvane
