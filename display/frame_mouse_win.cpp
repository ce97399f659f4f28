// The viewer frame's mouse handling: the title-bar buttons with their pressed
// look, moving, resizing in steps, rolling up, the click in the content area
// and the skinned cursors.

#include "display/frame_mouse_win.h"

#include <iterator>

#include "display/gdi_win.h"
#include "display/skin_win.h"
#include "plugin/host_interface.h"
#include "plugin/settings.h"
#include "plugin/settings_store_win.h"
#include "plugin/shell_state_win.h"
#include "plugin/viewer_window_win.h"
#include "res/resource_ids.h"

namespace folvane {

MouseMode mouseMode;

namespace {

POINT grab;
int startWidth, startHeight;
int lastCursorId;

constexpr int ARROW_CURSOR_ID = 32512;

bool shade() { return settings.windowshade != 0; }
int W() { return settings.width; }
int H() { return settings.height; }

void copyToWindow(int x, int y, int w, int h) {
    WindowDc dc(viewerWindow);
    BitBlt(dc.get(), x, y, w, h, backBuffer.dc, x, y, SRCCOPY);
}

void drawPressedShadeButton() {
    BitBlt(backBuffer.dc, W() - 20, 3, 9, 9, frameSurface.dc, shade() ? 150 : 62, 42, SRCCOPY);
}
void drawPressedCloseButton() { BitBlt(backBuffer.dc, W() - 11, 3, 9, 9, frameSurface.dc, 52, 42, SRCCOPY); }
void drawReleasedButtons() {
    if (shade())
        BitBlt(backBuffer.dc, W() - 20, 3, 20, 9, frameSurface.dc, 129, 45, SRCCOPY);
    else
        BitBlt(backBuffer.dc, W() - 20, 3, 20, 9, frameSurface.dc, 158, 3, SRCCOPY);
}

struct CursorRole {
    const char* normalFile;
    const char* shadeFile;
    int normalId;
    int shadeId;
};
// By zone, in the order of FrameZone.
constexpr CursorRole kCursorRoles[] = {
    {"normal.cur", "normal.cur", HOST_CURSOR_NORMAL, HOST_CURSOR_NORMAL},             // nothing
    {"titlebar.cur", "titlebar.cur", HOST_CURSOR_TITLE_BAR, HOST_CURSOR_TITLE_BAR},   // move
    {"pwsnorm.cur", "pwsnorm.cur", HOST_CURSOR_NORMAL, HOST_CURSOR_NORMAL},           // windowshade button
    {"close.cur", "close.cur", HOST_CURSOR_CLOSE, HOST_CURSOR_CLOSE},                 // close button
    {"psize.cur", "pwssize.cur", HOST_CURSOR_SIZE, HOST_CURSOR_SHADE_SIZE},           // resize
    {"normal.cur", "normal.cur", HOST_CURSOR_NORMAL, HOST_CURSOR_NORMAL},             // content
};
static_assert(std::size(kCursorRoles) == ZONE_CONTENT + 1);

HCURSOR loadSkinCursor(FrameZone zone) {
    char path[MAX_PATH];
    querySkinFolder(path);
    size_t n = lstrlenA(path);
    if (n == 0 || path[n - 1] != '\\') {
        if (n + 1 >= MAX_PATH) return nullptr;
        lstrcatA(path, "\\");
    }
    const char* file = shade() ? kCursorRoles[zone].shadeFile : kCursorRoles[zone].normalFile;
    if (lstrlenA(path) + lstrlenA(file) >= MAX_PATH) return nullptr;
    lstrcatA(path, file);
    return LoadCursorFromFileA(path);
}

void updateCursor(FrameZone zone) {
    bool full = viewerState.fullScreen != 0;
    HCURSOR cursor;
    int id;
    if (hostIniInt(HOST_KEY_USE_CURSORS, 0) != 0) {
        id = full ? HOST_CURSOR_NORMAL : (shade() ? kCursorRoles[zone].shadeId : kCursorRoles[zone].normalId);
        if (id == lastCursorId && !full) return;
        cursor = loadSkinCursor(zone);
        if (!cursor) {
            HINSTANCE host = reinterpret_cast<HINSTANCE>(GetWindowLongA(hostWindows.hostMain, GWL_HINSTANCE));
            cursor = LoadCursorA(host, MAKEINTRESOURCEA(id));
        }
    } else {
        if (lastCursorId == ARROW_CURSOR_ID && !full) return;
        cursor = LoadCursorA(nullptr, IDC_ARROW);
        id = ARROW_CURSOR_ID;
    }
    SetCursor(cursor);
    lastCursorId = id;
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

FrameZone hitTest(int x, int y) {
    bool easymove = !shade() && hostIniInt(HOST_KEY_EASYMOVE, 1) != 0;
    return hitTestZone(x, y, W(), H(), shade(), easymove);
}

void onLeftButtonDown(int x, int y) {
    SetCapture(viewerWindow);
    FrameZone zone = hitTest(x, y);
    if (viewerState.fullScreen && zone != ZONE_CONTENT) return;
    RECT r;
    switch (zone) {
    case ZONE_MOVE:
        GetCursorPos(&grab);
        GetWindowRect(viewerWindow, &r);
        grab.x -= r.left;
        grab.y -= r.top;
        mouseMode = MouseMode::MOVING;
        break;
    case ZONE_SHADE_BUTTON:
        drawPressedShadeButton();
        copyToWindow(W() - 20, 3, 9, 9);
        mouseMode = MouseMode::SHADE_BUTTON;
        break;
    case ZONE_CLOSE_BUTTON:
        drawPressedCloseButton();
        copyToWindow(W() - 11, 3, 9, 9);
        mouseMode = MouseMode::CLOSE_BUTTON;
        break;
    case ZONE_RESIZE:
        GetCursorPos(&grab);
        startWidth = W();
        startHeight = H();
        mouseMode = MouseMode::RESIZING;
        break;
    case ZONE_CONTENT:
        mouseMode = MouseMode::CONTENT_PRESS;
        break;
    default:
        break;
    }
}

void onMouseMove(int x, int y, WPARAM keyState) {
    bool full = viewerState.fullScreen != 0;
    bool leftOnly = keyState == MK_LBUTTON;
    POINT cursor;
    switch (mouseMode) {
    case MouseMode::NONE:
        updateCursor(hitTest(x, y));
        break;
    case MouseMode::MOVING:
        if (!full && leftOnly) {
            GetCursorPos(&cursor);
            SetWindowPos(viewerWindow, nullptr, cursor.x - grab.x, cursor.y - grab.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case MouseMode::SHADE_BUTTON:
    case MouseMode::CLOSE_BUTTON:
        if (!full) {
            drawReleasedButtons();
            FrameZone zone = hitTest(x, y);
            if (leftOnly && zone == ZONE_SHADE_BUTTON) drawPressedShadeButton();
            if (leftOnly && zone == ZONE_CLOSE_BUTTON) drawPressedCloseButton();
            copyToWindow(W() - 20, 3, 20, 9);
        }
        break;
    case MouseMode::RESIZING:
        if (!full && leftOnly) {
            GetCursorPos(&cursor);
            Size2 s = resizedFrame(startWidth, startHeight, cursor.x - grab.x, cursor.y - grab.y, shade());
            MoveWindow(viewerWindow, settings.windowRect.left, settings.windowRect.top, s.width, s.height, TRUE);
        }
        break;
    default:
        break;
    }
}

void onLeftButtonUp(int x, int y) {
    ReleaseCapture();
    bool full = viewerState.fullScreen != 0;
    if (!full) {
        drawReleasedButtons();
        copyToWindow(W() - 20, 3, 20, 9);
    }
    // A held button acts only when released over itself (or the other one).
    FrameZone action = zoneStartedBy(mouseMode);
    if (mouseMode == MouseMode::SHADE_BUTTON || mouseMode == MouseMode::CLOSE_BUTTON) action = hitTest(x, y);
    mouseMode = MouseMode::NONE;
    if (action == ZONE_SHADE_BUTTON && !full) {
        toggleWindowshade();
    } else if (action == ZONE_CLOSE_BUTTON && !full) {
        setViewerVisible(0, true);
    } else if (action == ZONE_CONTENT && !shade()) {
        SendMessageA(viewerWindow, WM_COMMAND, CMD_NEXT_IMAGE, 0);
    }
}

void toggleWindowshade() {
    if (viewerState.fullScreen) return;
    settings.windowshade = 1 - settings.windowshade;
    int newHeight;
    if (settings.windowshade) {
        settings.normalHeight = settings.height;
        newHeight = 14;
    } else {
        newHeight = settings.normalHeight;
    }
    SetWindowPos(viewerWindow, nullptr, 0, 0, settings.width, newHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

} // namespace folvane
