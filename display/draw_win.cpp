// Composing the viewer's picture: the frame from the frame bitmap, then the
// content (the fitted image, the text, or the rolled-up strip's caption), all
// in the back buffer, which is then copied to the window whole.

#include "display/draw_win.h"

#include <optional>
#include <string>

#include "content/loader/content_loader_win.h"
#include "content/loader/image_decode_win.h"
#include "display/content_layout.h"
#include "display/zoom_view.h"
#include "display/frame_layout.h"
#include "core/geometry_win.h"
#include "core/utf8_win.h"
#include "core/gdi_win.h"
#include "display/skin_win.h"
#include "display/viewer_window_state_win.h"
#include "ground/host_interface.h"
#include "ground/settings.h"
#include "ground/settings_store_win.h"
#include "ground/shell_state_win.h"

namespace folvane {

namespace {

// The viewer's name, in the rolled-up strip and the title bar of a skin's frame.
constexpr const char* VIEWER_NAME = "WINAMP FOLVANE";

const ViewerPlace& place() { return viewer().state.place; }

void copyBlits(const std::vector<Blit>& blits, HDC from) {
    if (!backBuffer.dc || !from) return;
    for (const Blit& b : blits) BitBlt(backBuffer.dc, b.dstX, b.dstY, b.w, b.h, from, b.srcX, b.srcY, SRCCOPY);
}

bool win9xFamily() {
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    return GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

void drawShadeText(const char* text, int alignment) {
    copyBlits(shadeTextBlits(text, place().width, alignment), fontSurface.dc);
}

void drawText(const Rect& area) {
    if (contentText.lineCount <= 0 || !contentText.text) return;
    HDC dc = backBuffer.dc;
    GdiObject<HFONT> font(CreateFontA(-activeFont.lfHeight, 0, 0, 0, activeFont.lfWeight, activeFont.lfItalic, 0,
                                      0, activeFont.lfCharSet, 0, 0, 0, 0, activeFont.lfFaceName));
    Selection selected(dc, font.get());
    SetTextColor(dc, activeColours[COLOUR_NORMAL]);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    int64_t top = textBlockTop(place().height, viewer().state.fullScreen != 0, settings.textAlignmentVer, lineHeight,
                               contentText.lineCount);
    UINT align = settings.textAlignmentHor == 1 ? DT_CENTER : settings.textAlignmentHor == 2 ? DT_RIGHT : DT_LEFT;
    // Lines wholly outside the area would be clipped away anyway.
    LineRange lines = visibleTextLines(area, top, lineHeight, contentText.lineCount);
    for (int32_t i = lines.begin; i < lines.end; ++i) {
        std::optional<std::string> line = lineText(contentText, i);
        if (!line) continue;
        RECT r = toRECT(textLineRect(area, top, i, lineHeight));
        // The lines are UTF-8: a title in any script is drawn as written.
        std::wstring wide = wideFromUtf8(*line);
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, align | DT_NOPREFIX);
    }
    SelectClipRgn(dc, nullptr);
}

DecodedImage* shownImage() {
    if (viewer().state.textMode != 0 || place().windowshade) return nullptr;
    return static_cast<DecodedImage*>(imageList.bitmap);
}

// The frame the shown picture zooms in, when one is drawn.
std::optional<ZoomFrame> shownFrame() {
    if (!shownImage()) return std::nullopt;
    const DecodeTarget target = currentDecodeTarget();
    const ImageFit fit = fitFor(target, imageList.width, imageList.height);
    const ZoomFrame frame{target.area, imageList.width, imageList.height, fit.drawWidth, fit.drawHeight,
                          settings.fitImage == 1 && settings.keepRatio == 0};
    if (!fit.drawn || !zoomable(frame)) return std::nullopt;
    return frame;
}

// A view of another picture, or made under another fit, shows it fitted again.
ZoomView shownView(const PictureZoom& zoom, const ZoomFrame& frame) {
    const DecodedImage* image = shownImage();
    if (!image || zoom.path != image->path || zoom.index != imageList.current || zoom.fitImage != settings.fitImage ||
        zoom.keepRatio != settings.keepRatio)
        return {};
    return clampView(zoom.view, frame);
}

void keepView(PictureZoom& zoom, const ZoomView& view) {
    const DecodedImage* image = shownImage();
    if (!view.zoomed() || !image) {
        zoom = {};
        return;
    }
    try {
        zoom.path = image->path;
    } catch (...) {
        zoom = {};
        return;
    }
    zoom.view = view;
    zoom.index = imageList.current;
    zoom.fitImage = settings.fitImage;
    zoom.keepRatio = settings.keepRatio;
}

// A zoomed picture: the part in the area, from the held pixels themselves
// (no copy of the zoomed size is ever made, so a pan only copies again).
// Pixels of another size than the one held for the zoom are drawn
// stretched meanwhile, and the right ones decoded in the background.
void drawZoomedImage(DecodedImage& image, DecodeTarget target, const ZoomFrame& frame, const ZoomView& view) {
    const ZoomLayout layout = zoomLayout(view, frame);
    const HoldSize hold = zoomHoldSize(layout.width, layout.height, image.width, image.height);
    target.zoomWidth = hold.width;
    target.zoomHeight = hold.height;
    const PixelBuffer& held = image.pixels;
    const ZoomBlit b = zoomBlit(layout, target.area, held.width, held.height);
    if (b.dstW > 0 && held.data) {
        // Only the band of rows that shows is handed over, so that no
        // implementation ever goes through the whole picture for a move.
        const size_t lowestRow = size_t(held.height - b.srcY - b.srcH); // bottom-up
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = held.width;
        info.bmiHeader.biHeight = b.srcH; // bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC dc = backBuffer.dc;
        const Rect& a = target.area;
        IntersectClipRect(dc, a.left, a.top, a.right, a.bottom);
        // Enlarging, every mode is the same; a reduction meanwhile takes
        // whole pixels rather than blending them to black.
        const int mode = SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, b.dstX, b.dstY, b.dstW, b.dstH, b.srcX, 0, b.srcW, b.srcH,
                      held.data.get() + lowestRow * held.rowBytes(), &info, DIB_RGB_COLORS, SRCCOPY);
        if (mode) SetStretchBltMode(dc, mode);
        SelectClipRgn(dc, nullptr);
    }
    if (planFittedCopy(target, image.width, image.height, held.width, held.height).provisional)
        requestSharperImage(target);
}

// A redraw copies the kept fitted copy; it is made again only when the
// image, the area's size or the fit has changed.
void drawCurrentImage(const PictureZoom& zoom) {
    DecodedImage* image = static_cast<DecodedImage*>(imageList.bitmap);
    if (!image) return;
    const DecodeTarget target = currentDecodeTarget();
    ImageFit fit = fitFor(target, imageList.width, imageList.height);
    if (!fit.drawn) return;
    if (std::optional<ZoomFrame> frame = shownFrame()) {
        const ZoomView view = shownView(zoom, *frame);
        if (view.zoomed()) return drawZoomedImage(*image, target, *frame, view);
    }
    const FittedCopy* copy = fittedCopyFor(*image, target);
    if (!copy) return;
    const Rect& d = fit.dest;
    MemoryDc mem;
    Selection selected(mem.get(), copy->bitmap);
    BitBlt(backBuffer.dc, d.left, d.top, d.width(), d.height(), mem.get(), 0, 0, SRCCOPY);
    if (copy->plan.provisional) requestSharperImage(target);
}

} // namespace

bool zoomPicture(PictureZoom& zoom, int steps, int x, int y) {
    std::optional<ZoomFrame> frame = shownFrame();
    if (!frame) return false;
    const Rect& a = frame->area;
    if (x < a.left || x >= a.right || y < a.top || y >= a.bottom) return false;
    keepView(zoom, zoomAround(shownView(zoom, *frame), *frame, steps, {x, y}));
    renderContent();
    return true;
}

void zoomPictureAtCentre(PictureZoom& zoom, int steps) {
    std::optional<ZoomFrame> frame = shownFrame();
    if (!frame) return;
    const Rect& a = frame->area;
    zoomPicture(zoom, steps, a.left + a.width() / 2, a.top + a.height() / 2);
}

void panPicture(PictureZoom& zoom, int dx, int dy) {
    std::optional<ZoomFrame> frame = shownFrame();
    if (!frame) return;
    const ZoomView view = shownView(zoom, *frame);
    if (!view.zoomed()) return;
    keepView(zoom, panBy(view, *frame, dx, dy));
    renderContent();
}

void fitPictureAgain(PictureZoom& zoom) { zoom = {}; }

bool pictureZoomed(const PictureZoom& zoom) {
    std::optional<ZoomFrame> frame = shownFrame();
    return frame && shownView(zoom, *frame).zoomed();
}

bool pictureCanZoomIn(const PictureZoom& zoom) {
    std::optional<ZoomFrame> frame = shownFrame();
    return frame && canZoomIn(shownView(zoom, *frame), *frame);
}

DecodeTarget currentDecodeTarget() {
    return decodeTargetFor(place().width, place().height, viewer().state.fullScreen != 0, settings, win9xFamily(),
                           activeColours[COLOUR_NORMAL_BG]);
}

void presentBackBuffer(HDC dc) {
    if (backBuffer.dc) BitBlt(dc, 0, 0, place().width, place().height, backBuffer.dc, 0, 0, SRCCOPY);
}

void drawFrame(int active) {
    if (!viewer().state.fullScreen) {
        if (active == -1) active = GetActiveWindow() == viewer().window ? 1 : 0;
        if (hostIniInt(HOST_KEY_HILITE, 1) == 0) active = 1;
        copyBlits(frameBlits(place().width, place().height, active == 1, place().windowshade != 0, usingBuiltInFrame),
                  frameSurface.dc);
        // A skin's caption calls its window the playlist: the viewer names
        // itself in the skin's letters instead, unless the title is hidden.
        if (!place().windowshade && !usingBuiltInFrame && !settings.hideTitle)
            copyBlits(titleTextBlits(VIEWER_NAME, place().width), fontSurface.dc);
    }
    if (place().windowshade) renderContent();
}

// Called from everywhere that changed what is shown: the zoomed view is
// found on the window.
void renderContent() {
    const ViewerWindowState* w = viewerWindowState();
    if (!w || !backBuffer.dc) return;
    if (place().windowshade) {
        drawShadeText(VIEWER_NAME, 1);
    } else {
        Rect area = contentArea(place().width, place().height, viewer().state.fullScreen != 0);
        GdiObject<HBRUSH> brush(CreateSolidBrush(activeColours[COLOUR_NORMAL_BG]));
        RECT fill = toRECT(area);
        FillRect(backBuffer.dc, &fill, brush.get());
        if (viewer().state.textMode == 1)
            drawText(area);
        else
            drawCurrentImage(w->zoom);
    }
    WindowDc window(viewer().window);
    presentBackBuffer(window.get());
}

} // namespace folvane
