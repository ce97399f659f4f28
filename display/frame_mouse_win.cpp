// The viewer frame's mouse handling: the title-bar buttons with their pressed
// look, moving, resizing in steps, rolling up, the click in the content area
// and the skinned cursors.

#include "display/frame_mouse_win.h"

#include <cstdlib>
#include <iterator>

#include "display/draw_win.h"
#include "display/frame_layout.h"
#include "core/gdi_win.h"
#include "display/skin_win.h"
#include "display/snapping_win.h"
#include "display/viewer_window_state_win.h"
#include "ground/host_interface.h"
#include "ground/settings.h"
#include "ground/settings_store_win.h"
#include "ground/shell_state_win.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

bool shade() { return viewer().state.place.windowshade != 0; }
int W() { return viewer().state.place.width; }
int H() { return viewer().state.place.height; }

void blitButton(ButtonImage image) {
    Blit b = buttonBlit(image, W());
    BitBlt(backBuffer.dc, b.dstX, b.dstY, b.w, b.h, frameSurface.dc, b.srcX, b.srcY, SRCCOPY);
}

// Shows the buttons' strip of the back buffer in the window at once.
void showButtons(ButtonImage drawn) {
    Blit b = buttonBlit(drawn, W());
    WindowDc dc(viewer().window);
    BitBlt(dc.get(), b.dstX, b.dstY, b.w, b.h, backBuffer.dc, b.dstX, b.dstY, SRCCOPY);
}

void drawPressedShadeButton() { blitButton(pressedShadeImage(shade())); }
void drawPressedCloseButton() { blitButton(ButtonImage::CLOSE_PRESSED); }
void drawReleasedButtons() { blitButton(releasedImage(shade())); }

// The skin's cursor files, each loaded once per skin.
enum CursorFile { NORMAL_CUR, TITLEBAR_CUR, PWSNORM_CUR, CLOSE_CUR, PSIZE_CUR, PWSSIZE_CUR, CURSOR_FILES };
constexpr const char* kCursorFileNames[CURSOR_FILES] = {"normal.cur", "titlebar.cur", "pwsnorm.cur",
                                                        "close.cur",  "psize.cur",    "pwssize.cur"};
struct SkinCursor {
    bool tried;
    HCURSOR cursor;
};
SkinCursor skinCursors[CURSOR_FILES]; // the skin's, file-wide as its bitmaps are: loaded once a skin

struct CursorRole {
    CursorFile normalFile;
    CursorFile shadeFile;
    int normalId;
    int shadeId;
};
// By zone, in the order of FrameZone.
constexpr CursorRole kCursorRoles[] = {
    {NORMAL_CUR, NORMAL_CUR, HOST_CURSOR_NORMAL, HOST_CURSOR_NORMAL},           // nothing
    {TITLEBAR_CUR, TITLEBAR_CUR, HOST_CURSOR_TITLE_BAR, HOST_CURSOR_TITLE_BAR}, // move
    {PWSNORM_CUR, PWSNORM_CUR, HOST_CURSOR_NORMAL, HOST_CURSOR_NORMAL},         // windowshade button
    {CLOSE_CUR, CLOSE_CUR, HOST_CURSOR_CLOSE, HOST_CURSOR_CLOSE},               // close button
    {PSIZE_CUR, PWSSIZE_CUR, HOST_CURSOR_SIZE, HOST_CURSOR_SHADE_SIZE},         // resize
    {NORMAL_CUR, NORMAL_CUR, HOST_CURSOR_NORMAL, HOST_CURSOR_NORMAL},           // content
};
static_assert(std::size(kCursorRoles) == ZONE_CONTENT + 1);

HCURSOR loadCursorFile(CursorFile which) {
    char path[MAX_PATH];
    querySkinFolder(path);
    size_t n = lstrlenA(path);
    if (n == 0 || path[n - 1] != '\\') {
        if (n + 1 >= MAX_PATH) return nullptr;
        lstrcatA(path, "\\");
    }
    const char* file = kCursorFileNames[which];
    if (lstrlenA(path) + lstrlenA(file) >= MAX_PATH) return nullptr;
    lstrcatA(path, file);
    return LoadCursorFromFileA(path);
}

HCURSOR loadSkinCursor(FrameZone zone) {
    CursorFile which = shade() ? kCursorRoles[zone].shadeFile : kCursorRoles[zone].normalFile;
    SkinCursor& c = skinCursors[which];
    if (!c.tried) {
        c.cursor = loadCursorFile(which);
        c.tried = true;
    }
    return c.cursor;
}

// The hand over a zoomed picture, which a drag pans. IDC_HAND is asked for
// by its number (older headers lack it); a system without it gives the arrow.
HCURSOR handCursor() {
    HCURSOR hand = LoadCursorA(nullptr, MAKEINTRESOURCEA(32649));
    return hand ? hand : LoadCursorA(nullptr, IDC_ARROW);
}

// Set every time it is asked for: another window may have set its own since.
void updateCursor(const ViewerWindowState& w, FrameZone zone) {
    if (zone == ZONE_CONTENT && pictureZoomed(w.zoom)) {
        SetCursor(handCursor());
        return;
    }
    HCURSOR cursor;
    // The player's windows take the skin's cursors unless its settings turn them off.
    if (hostIniInt(HOST_KEY_USE_CURSORS, 1) != 0) {
        int id = viewer().state.fullScreen ? HOST_CURSOR_NORMAL
                                           : (shade() ? kCursorRoles[zone].shadeId : kCursorRoles[zone].normalId);
        cursor = loadSkinCursor(zone);
        if (!cursor) {
            HINSTANCE host = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(viewer().host.hostMain, GWLP_HINSTANCE));
            cursor = LoadCursorA(host, MAKEINTRESOURCEA(id));
        }
    } else {
        cursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    SetCursor(cursor);
}

FrameZone zoneStartedBy(MouseMode mode) {
    switch (mode) {
    case MouseMode::MOVING: return ZONE_MOVE;
    case MouseMode::SHADE_BUTTON: return ZONE_SHADE_BUTTON;
    case MouseMode::CLOSE_BUTTON: return ZONE_CLOSE_BUTTON;
    case MouseMode::RESIZING: return ZONE_RESIZE;
    case MouseMode::CONTENT_PRESS: return ZONE_CONTENT;
    case MouseMode::NONE: break;
    }
    return ZONE_NONE;
}

} // namespace

void freeSkinCursors() {
    HCURSOR shown = GetCursor();
    for (SkinCursor& c : skinCursors) {
        if (c.cursor) {
            if (c.cursor == shown) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            DestroyCursor(c.cursor);
        }
        c = {};
    }
}

void onSetCursor(ViewerWindowState& w) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(viewer().window, &p);
    updateCursor(w, hitTest(p.x, p.y));
}

FrameZone hitTest(int x, int y) {
    bool easymove = !shade() && hostIniInt(HOST_KEY_EASYMOVE, 1) != 0;
    return hitTestZone(x, y, W(), H(), shade(), easymove);
}

void onLeftButtonDown(ViewerWindowState& w, int x, int y) {
    FrameMouse& m = w.mouse;
    SetCapture(viewer().window);
    FrameZone zone = hitTest(x, y);
    if (viewer().state.fullScreen && zone != ZONE_CONTENT) return;
    RECT r;
    switch (zone) {
    case ZONE_MOVE:
        GetCursorPos(&m.grab);
        GetWindowRect(viewer().window, &r);
        m.grab.x -= r.left;
        m.grab.y -= r.top;
        m.snapDistance = readSnapDistance();
        buildSnapList(w.docking);
        m.mode = MouseMode::MOVING;
        break;
    case ZONE_SHADE_BUTTON:
        drawPressedShadeButton();
        showButtons(pressedShadeImage(shade()));
        m.mode = MouseMode::SHADE_BUTTON;
        break;
    case ZONE_CLOSE_BUTTON:
        drawPressedCloseButton();
        showButtons(ButtonImage::CLOSE_PRESSED);
        m.mode = MouseMode::CLOSE_BUTTON;
        break;
    case ZONE_RESIZE:
        GetCursorPos(&m.grab);
        m.startWidth = W();
        m.startHeight = H();
        m.mode = MouseMode::RESIZING;
        break;
    case ZONE_CONTENT:
        GetCursorPos(&m.grab);
        m.panning = false;
        m.mode = MouseMode::CONTENT_PRESS;
        break;
    default:
        break;
    }
}

void onMouseMove(ViewerWindowState& w, int x, int y, WPARAM keyState) {
    FrameMouse& m = w.mouse;
    bool full = viewer().state.fullScreen != 0;
    // As the player's windows: Ctrl and Alt change nothing, Shift moves
    // without snapping.
    bool leftHeld = (keyState & MK_LBUTTON) != 0;
    bool unsnapped = (keyState & MK_SHIFT) != 0;
    POINT cursor;
    switch (m.mode) {
    case MouseMode::NONE:
        updateCursor(w, hitTest(x, y));
        break;
    case MouseMode::MOVING:
        if (!full && leftHeld) {
            GetCursorPos(&cursor);
            moveWithSnap(w.docking, cursor.x - m.grab.x, cursor.y - m.grab.y, unsnapped ? 0 : m.snapDistance);
        }
        break;
    case MouseMode::SHADE_BUTTON:
    case MouseMode::CLOSE_BUTTON:
        if (!full) {
            drawReleasedButtons();
            FrameZone zone = hitTest(x, y);
            if (leftHeld && zone == ZONE_SHADE_BUTTON) drawPressedShadeButton();
            if (leftHeld && zone == ZONE_CLOSE_BUTTON) drawPressedCloseButton();
            showButtons(releasedImage(shade()));
        }
        break;
    case MouseMode::RESIZING:
        if (!full && leftHeld) {
            GetCursorPos(&cursor);
            Size2 s = resizedFrame(m.startWidth, m.startHeight, cursor.x - m.grab.x, cursor.y - m.grab.y, shade());
            const Rect& r = viewer().state.place.windowRect;
            MoveWindow(viewer().window, r.left, r.top, s.width, s.height, TRUE);
        }
        break;
    case MouseMode::CONTENT_PRESS:
        // A zoomed picture follows the drag once it is more than a jitter
        // of a click; a fitted one waits for the release, which steps.
        if (leftHeld && pictureZoomed(w.zoom)) {
            GetCursorPos(&cursor);
            const int dx = cursor.x - m.grab.x, dy = cursor.y - m.grab.y;
            if (!m.panning && std::abs(dx) <= GetSystemMetrics(SM_CXDRAG) && std::abs(dy) <= GetSystemMetrics(SM_CYDRAG))
                break;
            m.panning = true;
            m.grab = cursor;
            SetCursor(handCursor());
            panPicture(w.zoom, dx, dy);
        }
        break;
    default:
        break;
    }
}

void onLeftButtonUp(ViewerWindowState& w, int x, int y) {
    FrameMouse& m = w.mouse;
    // The press is over before the capture goes: its loss (onCaptureLost)
    // then finds nothing to end.
    const MouseMode mode = m.mode;
    const bool panned = m.panning;
    m.panning = false;
    m.mode = MouseMode::NONE;
    ReleaseCapture();
    bool full = viewer().state.fullScreen != 0;
    if (!full) {
        drawReleasedButtons();
        showButtons(releasedImage(shade()));
    }
    // A held button acts only when released over itself (or the other one).
    FrameZone action = zoneStartedBy(mode);
    if (mode == MouseMode::SHADE_BUTTON || mode == MouseMode::CLOSE_BUTTON) action = hitTest(x, y);
    if (mode == MouseMode::CONTENT_PRESS && panned) action = ZONE_NONE; // a pan, not a click
    if (action == ZONE_SHADE_BUTTON && !full) {
        toggleWindowshade(w);
    } else if (action == ZONE_CLOSE_BUTTON && !full) {
        notifyVisibilityWished(0);
    } else if (action == ZONE_CONTENT && !shade()) {
        SendMessageA(viewer().window, WM_COMMAND, CMD_NEXT_IMAGE, 0);
    }
}

void onCaptureLost(ViewerWindowState& w) {
    FrameMouse& m = w.mouse;
    if (m.mode == MouseMode::NONE) return;
    m.mode = MouseMode::NONE;
    m.panning = false;
    if (!viewer().state.fullScreen) {
        drawReleasedButtons();
        showButtons(releasedImage(shade()));
    }
}

void toggleWindowshade(ViewerWindowState& w) {
    if (viewer().state.fullScreen) return;
    ViewerPlace& place = w.context->state.place;
    place.windowshade = 1 - place.windowshade;
    int newHeight;
    if (place.windowshade) {
        place.normalHeight = place.height;
        newHeight = WINDOWSHADE_HEIGHT;
    } else {
        newHeight = place.normalHeight;
    }
    SetWindowPos(viewer().window, nullptr, 0, 0, place.width, newHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

} // namespace folvane
