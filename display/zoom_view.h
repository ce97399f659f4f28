// Zooming into the shown picture and panning it: the view's scale and the
// point of the picture at the area's centre, the steps of the wheel, the
// limits (the fitted size, four times the picture's own), the bounds a pan
// keeps to, where the zoomed picture lies, and the part of a held copy that
// shows. The Win32 drawing asks these and copies what they give.
#pragma once

#include <cstdint>

#include "core/geometry.h"

namespace folvane {

constexpr double ZOOM_STEP = 1.25;   // one notch of the wheel, one menu command
constexpr double ZOOM_LARGEST = 4.0; // over the picture's own size
// A zoomed view never asks for more pixels to be held than this.
constexpr uint64_t ZOOM_HOLD_BYTES = uint64_t{128} << 20;

// What the view lies in: the content area, the picture's own size and its
// fitted size there. stretched: the fitting stretched the picture to the
// area ("fit image" 1, "keep ratio" 0), and a zoom keeps that shape.
struct ZoomFrame {
    Rect area;
    int32_t imageWidth;
    int32_t imageHeight;
    int32_t fittedWidth;
    int32_t fittedHeight;
    bool stretched;
};

// A frame with nothing to zoom (an empty area, a picture without a size).
bool zoomable(const ZoomFrame& frame);

struct ZoomView {
    double scale = 0;     // the zoomed width over the picture's own width; 0: fitted
    double centreX = 0.5; // the picture's point at the area's centre, as fractions of its sides
    double centreY = 0.5;
    // The picture's point that the last zoom kept under the pointer (at
    // anchorAt, in anchorArea), as fractions of its sides. Along an axis on
    // which the picture is still centred, or held by the bounds, the layout
    // has lost it, so the next notch at the same place zooms around this
    // point, not the one shown.
    bool anchored = false;
    Point anchorAt{};
    Rect anchorArea{};
    double anchorU = 0;
    double anchorV = 0;
    bool zoomed() const { return scale > 0; }
};

// The scales between which a view zooms: the fitted one (below it nothing
// is zoomed) and the one at which the larger of the two axes reaches
// ZOOM_LARGEST (never below the fitted one).
double fittedScale(const ZoomFrame& frame);
double largestScale(const ZoomFrame& frame);
bool canZoomIn(const ZoomView& view, const ZoomFrame& frame);

// Zooms by steps of ZOOM_STEP (positive in, negative out) around a point in
// window coordinates: the picture's point under it stays under it along
// each axis on which the zoomed picture is larger than the area, unless the
// pan bounds move the picture; along an axis on which it is not, it stays
// centred. Notch after notch at the same point zoom around the point that
// was under it at the first, while centring or the bounds move it away. Out to
// the fitted scale or below is the fitted view; in past the largest scale
// stops there.
ZoomView zoomAround(const ZoomView& view, const ZoomFrame& frame, int steps, Point at);

// Moves the zoomed picture with a drag of dx, dy, as far as the bounds let.
ZoomView panBy(const ZoomView& view, const ZoomFrame& frame, int32_t dx, int32_t dy);

// The view made to fit the frame (after the area has changed): the scale
// within its limits, and on each axis the picture centred when it is no
// larger than the area, else covering the area (no background beside it).
// The zoom's anchor is kept while the area is the one it was taken in.
ZoomView clampView(const ZoomView& view, const ZoomFrame& frame);

// Where the zoomed picture lies, in window coordinates (it may reach far
// beyond the area); not zoomed for a fitted view.
struct ZoomLayout {
    bool zoomed;
    int32_t width;
    int32_t height;
    int32_t left;
    int32_t top;
    bool operator==(const ZoomLayout&) const = default;
};
ZoomLayout zoomLayout(const ZoomView& view, const ZoomFrame& frame);

// The size to hold the picture at for a zoomed size: no larger than the
// zoomed size nor the picture's own, and no more than ZOOM_HOLD_BYTES: a
// picture larger than that is held halved (as often as needed, the halving
// that a JPEG's scaled decode gives), and drawn enlarged past it.
struct HoldSize {
    int32_t width;
    int32_t height;
    bool operator==(const HoldSize&) const = default;
};
HoldSize zoomHoldSize(int32_t zoomedWidth, int32_t zoomedHeight, int32_t imageWidth, int32_t imageHeight);

// The copy that draws the visible part of a zoomed picture from a held copy
// of sourceWidth x sourceHeight (the whole picture at that size): whole
// source pixels, so the destination may reach past the area by less than
// one of them; the caller clips to the area. Empty (w 0) when nothing shows.
struct ZoomBlit {
    int32_t srcX, srcY, srcW, srcH; // from the top-left of the held copy
    int32_t dstX, dstY, dstW, dstH;
    bool operator==(const ZoomBlit&) const = default;
};
ZoomBlit zoomBlit(const ZoomLayout& layout, const Rect& area, int32_t sourceWidth, int32_t sourceHeight);

} // namespace folvane
