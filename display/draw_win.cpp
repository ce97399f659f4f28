// Composing the viewer's picture: the frame from the frame bitmap, then the
// content (the fitted image, the text, or the rolled-up strip's caption), all
// in the back buffer, which is then copied to the window whole.

#include "display/draw_win.h"

#include "content/loader/content_loader_win.h"
#include "content/loader/image_decode_win.h"
#include "display/content_layout.h"
#include "display/frame_layout.h"
#include "core/geometry_win.h"
#include "core/utf8_win.h"
#include "core/gdi_win.h"
#include "display/skin_win.h"
#include "ground/host_interface.h"
#include "ground/settings.h"
#include "ground/settings_store_win.h"
#include "ground/shell_state_win.h"

namespace folvane {

namespace {

// The viewer's name, in the rolled-up strip and the title bar of a skin's frame.
constexpr const char* VIEWER_NAME = "WINAMP FOLVANE";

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
    copyBlits(shadeTextBlits(text, settings.width, alignment), fontSurface.dc);
}

void drawText(const Rect& area) {
    if (contentText.lineCount <= 0 || !contentText.text) return;
    HDC dc = backBuffer.dc;
    GdiObject<HFONT> font(CreateFontA(-activeFont.lfHeight, 0, 0, 0, activeFont.lfWeight, activeFont.lfItalic, 0,
                                      0, activeFont.lfCharSet, 0, 0, 0, 0, activeFont.lfFaceName));
    Selection selected(dc, font.get());
    SetTextColor(dc, activeColours[COLOUR_NORMAL]);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    int64_t top = textBlockTop(settings.height, viewer().state.fullScreen != 0, settings.textAlignmentVer, lineHeight,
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

// A redraw copies the kept fitted copy; it is made again only when the
// image, the area's size or the fit has changed.
void drawCurrentImage() {
    DecodedImage* image = static_cast<DecodedImage*>(imageList.bitmap);
    if (!image) return;
    const DecodeTarget target = currentDecodeTarget();
    ImageFit fit = fitFor(target, imageList.width, imageList.height);
    if (!fit.drawn) return;
    const FittedCopy* copy = fittedCopyFor(*image, target);
    if (!copy) return;
    const Rect& d = fit.dest;
    MemoryDc mem;
    Selection selected(mem.get(), copy->bitmap);
    BitBlt(backBuffer.dc, d.left, d.top, d.width(), d.height(), mem.get(), 0, 0, SRCCOPY);
    if (copy->plan.provisional) requestSharperImage();
}

} // namespace

DecodeTarget currentDecodeTarget() {
    return {contentArea(settings.width, settings.height, viewer().state.fullScreen != 0),
            settings.fitImage,
            settings.keepRatio,
            settings.smoothResize,
            win9xFamily(),
            activeColours[COLOUR_NORMAL_BG],
            settings.exifOrientation};
}

void presentBackBuffer(HDC dc) {
    if (backBuffer.dc) BitBlt(dc, 0, 0, settings.width, settings.height, backBuffer.dc, 0, 0, SRCCOPY);
}

void drawFrame(int active) {
    if (!viewer().state.fullScreen) {
        if (active == -1) active = GetActiveWindow() == viewer().window ? 1 : 0;
        if (hostIniInt(HOST_KEY_HILITE, 1) == 0) active = 1;
        copyBlits(frameBlits(settings.width, settings.height, active == 1, settings.windowshade != 0, usingBuiltInFrame),
                  frameSurface.dc);
        // A skin's caption calls its window the playlist: the viewer names
        // itself in the skin's letters instead, unless the title is hidden.
        if (!settings.windowshade && !usingBuiltInFrame && !settings.hideTitle)
            copyBlits(titleTextBlits(VIEWER_NAME, settings.width), fontSurface.dc);
    }
    if (settings.windowshade) renderContent();
}

void renderContent() {
    if (!viewer().window || !backBuffer.dc) return;
    if (settings.windowshade) {
        drawShadeText(VIEWER_NAME, 1);
    } else {
        Rect area = contentArea(settings.width, settings.height, viewer().state.fullScreen != 0);
        GdiObject<HBRUSH> brush(CreateSolidBrush(activeColours[COLOUR_NORMAL_BG]));
        RECT fill = toRECT(area);
        FillRect(backBuffer.dc, &fill, brush.get());
        if (viewer().state.textMode == 1)
            drawText(area);
        else
            drawCurrentImage();
    }
    WindowDc window(viewer().window);
    presentBackBuffer(window.get());
}

} // namespace folvane
