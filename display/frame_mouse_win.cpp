// The viewer frame's mouse handling: the title-bar buttons with their pressed
// look, moving, resizing in steps, rolling up, the click in the content area
// and the skinned cursors.

#include "display/frame_mouse_win.h"

#include "display/frame_zones.h"
#include "display/skin_win.h"
#include "plugin/plugin_win.h"
#include "plugin/settings.h"

namespace folvane {

int mouseMode;

namespace {

POINT grab;
int startWidth, startHeight;
int lastCursorId;

constexpr WORD CMD_NEXT_IMAGE = 40010;
constexpr int ARROW_CURSOR_ID = 32512;

bool shade() { return settings.windowshade != 0; }
int W() { return settings.width; }
int H() { return settings.height; }

void copyToWindow(int x, int y, int w, int h) {
    HDC dc = GetDC(viewerWindow);
    BitBlt(dc, x, y, w, h, backBuffer.dc, x, y, SRCCOPY);
    ReleaseDC(viewerWindow, dc);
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
constexpr CursorRole kCursorRoles[] = {
    {"normal.cur", "normal.cur", 208, 208},     // 0 nothing
    {"titlebar.cur", "titlebar.cur", 205, 205}, // 1 move
    {"pwsnorm.cur", "pwsnorm.cur", 208, 208},   // 2 windowshade button
    {"close.cur", "close.cur", 207, 207},       // 3 close button
    {"psize.cur", "pwssize.cur", 210, 206},     // 4 resize
    {"normal.cur", "normal.cur", 208, 208},     // 5 content
};

HCURSOR loadSkinCursor(int zone) {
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

void updateCursor(int zone) {
    bool full = viewerState.fullScreen != 0;
    HCURSOR cursor;
    int id;
    if (hostIniInt("usecursors", 0) != 0) {
        id = full ? 208 : (shade() ? kCursorRoles[zone].shadeId : kCursorRoles[zone].normalId);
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

} // namespace

int hitTest(int x, int y) {
    bool easymove = !shade() && hostIniInt("easymove", 1) != 0;
    return hitTestZone(x, y, W(), H(), shade(), easymove);
}

void onLeftButtonDown(int x, int y) {
    SetCapture(viewerWindow);
    int zone = hitTest(x, y);
    if (viewerState.fullScreen && zone != ZONE_CONTENT) return;
    RECT r;
    switch (zone) {
    case ZONE_MOVE:
        GetCursorPos(&grab);
        GetWindowRect(viewerWindow, &r);
        grab.x -= r.left;
        grab.y -= r.top;
        mouseMode = 1;
        break;
    case ZONE_SHADE_BUTTON:
        drawPressedShadeButton();
        copyToWindow(W() - 20, 3, 9, 9);
        mouseMode = 2;
        break;
    case ZONE_CLOSE_BUTTON:
        drawPressedCloseButton();
        copyToWindow(W() - 11, 3, 9, 9);
        mouseMode = 3;
        break;
    case ZONE_RESIZE:
        GetCursorPos(&grab);
        startWidth = W();
        startHeight = H();
        mouseMode = 4;
        break;
    case ZONE_CONTENT:
        mouseMode = 5;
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
    case 0:
        updateCursor(hitTest(x, y));
        break;
    case 1:
        if (!full && leftOnly) {
            GetCursorPos(&cursor);
            SetWindowPos(viewerWindow, nullptr, cursor.x - grab.x, cursor.y - grab.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case 2:
    case 3:
        if (!full) {
            drawReleasedButtons();
            int zone = hitTest(x, y);
            if (leftOnly && zone == ZONE_SHADE_BUTTON) drawPressedShadeButton();
            if (leftOnly && zone == ZONE_CLOSE_BUTTON) drawPressedCloseButton();
            copyToWindow(W() - 20, 3, 20, 9);
        }
        break;
    case 4:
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
    int action = mouseMode;
    if (mouseMode == 2 || mouseMode == 3) action = hitTest(x, y);
    mouseMode = 0;
    if (action == ZONE_SHADE_BUTTON && !full) {
        toggleWindowshade();
    } else if (action == ZONE_CLOSE_BUTTON && !full) {
        settings.visible = 0;
        ShowWindow(viewerWindow, SW_HIDE);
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
