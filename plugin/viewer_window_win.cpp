// The viewer: the plug-in's own top-level window, owned by the host's main
// window, without a system frame. It draws its whole outer rectangle itself
// (the frame and the content are composed in the back buffer), takes the
// viewer's keys and popup menu, steps the slide show on its timer, takes a
// dropped file and goes full screen.

#include "plugin/viewer_window_win.h"

#include <windows.h>
#include <shellapi.h>

#include <new>

#include "content/loader/content_loader_win.h"
#include "core/late_imports_win.h"
#include "core/geometry_win.h"
#include "core/utf8_win.h"
#include "display/draw_win.h"
#include "display/frame_layout.h"
#include "display/frame_mouse_win.h"
#include "core/gdi_win.h"
#include "display/skin_win.h"
#include "display/snapping_win.h"
#include "display/viewer_window_state_win.h"
#include "plugin/host_hooks_win.h"
#include "plugin/picture_actions_win.h"
#include "ground/settings.h"
#include "ground/shell_state_win.h"
#include "ground/slide_hold.h"
#include "prefs/preferences_win.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

constexpr const char* VIEWER_CLASS = "Winamp FV";
// Shows the box of a back buffer that could not be made.
constexpr UINT WM_GRAPHIC_ERROR = WM_APP + 0x47;

bool classRegistered; // the window class is the process's, registered once a run

bool keyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// Keys take the same road as menu items: the message goes straight into viewerProc and on to
// onCommand, and the command is done when this returns.
void sendCommand(HWND hwnd, WORD id) { SendMessageA(hwnd, WM_COMMAND, id, 0); }

// Calls the procedure that ours replaced on the host's main window, so the message does not pass
// through our own hook there. The pointer is null until subclassHostWindows has run, which
// pluginInit does after the viewer is made; until then the message is dropped with 0.
LRESULT toHost(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!viewer().host.mainProc) return 0;
    return CallWindowProcA(viewer().host.mainProc, viewer().host.hostMain, msg, wParam, lParam);
}

void presentNow(HWND hwnd) {
    WindowDc dc(hwnd);
    presentBackBuffer(dc.get());
}

void holdSlideShow(ViewerContext& v) { v.state.slideHoldUntil = slideHoldEnd(GetTickCount(), SLIDE_HOLD_MS); }

// Must be called only on a real change of state. Turning it on twice would save the screen-sized
// rectangle as the one to go back to. The callers keep to this: the command passes 1 minus the
// current value, and onActivate turns it off only when it is 1.
void setFullScreen(ViewerContext& v, int on) {
    // Set before SetWindowPos, which sends its messages at once: an activation change arriving
    // during the call then finds the new state and does not leave full screen a second time.
    v.state.fullScreen = on;
    if (on) {
        // A rectangle of its own is needed, because onMove and onSize overwrite
        // settings.windowRect with the full-screen one.
        GetWindowRect(v.window, &v.state.savedRect);
        SetWindowPos(v.window, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0);
    } else {
        const RECT& r = v.state.savedRect;
        SetWindowPos(v.window, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
    }
}

void refresh(ViewerWindowState& w) {
    fitPictureAgain(w.zoom);
    redrawViewer(true);
    loadContent(viewer().state.currentSongPath, 1);
}

// ---- message handlers -------------------------------------------------------

void onMove(ViewerContext& v, HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    v.state.place.windowRect = toRect(r);
}

void onSize(ViewerWindowState& w, HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    ViewerPlace& place = w.context->state.place;
    place.windowRect = toRect(r);
    place.width = r.right - r.left;
    place.height = r.bottom - r.top;
    // The box runs a message loop: not inside the size change, which goes on
    // drawing nothing until a later one succeeds; one box for a run of them.
    if (!resizeBackBuffer(place.width, place.height) && !w.graphicErrorPending)
        w.graphicErrorPending = PostMessageA(hwnd, WM_GRAPHIC_ERROR, 0, 0) != FALSE;
    redrawViewer(false);
}

void onGraphicError(HWND hwnd) {
    MessageBoxA(nullptr, "Graphic error!\r\n\r\nCreate DC & bitmap", "Error", MB_ICONERROR);
    // The box ran messages: quit may have taken the window and its record.
    if (ViewerWindowState* w = viewerWindowState(hwnd)) w->graphicErrorPending = false;
}

// Full screen ends when another window becomes active, since the topmost viewer would otherwise go
// on covering it. Setting full screen off resizes the window, which runs onSize and its redraw
// before the lines after it.
void onActivate(ViewerContext& v, HWND hwnd, WPARAM wParam) {
    if (v.state.fullScreen == 1 && LOWORD(wParam) == WA_INACTIVE) {
        setFullScreen(v, 0);
        // The size change redrew the frame while this window still counted as
        // the active one; another window is active now.
        drawFrame(0);
        presentNow(hwnd);
        return;
    }
    // The whole wParam is compared, not its low word: the high word is nonzero for a minimized
    // window, which therefore gets the inactive frame.
    drawFrame(wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE ? 1 : 0);
    presentNow(hwnd);
}

// Only copies the finished back buffer; nothing is composed here. BeginPaint also marks the window
// as painted, without which WM_PAINT would keep coming.
void onPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    presentBackBuffer(dc);
    EndPaint(hwnd, &ps);
}

void onKeyDown(ViewerWindowState& w, HWND hwnd, WPARAM key, LPARAM lParam) {
    bool shade = viewer().state.place.windowshade != 0;
    bool ctrl = keyDown(VK_CONTROL);
    switch (key) {
    case VK_NEXT:
        if (!shade) return sendCommand(hwnd, CMD_NEXT_IMAGE);
        break;
    case VK_PRIOR:
        if (!shade) return sendCommand(hwnd, CMD_PREVIOUS_IMAGE);
        break;
    case VK_HOME:
        if (!shade) return sendCommand(hwnd, CMD_FIRST_IMAGE);
        break;
    case VK_END:
        if (!shade) return sendCommand(hwnd, CMD_LAST_IMAGE);
        break;
    case '1':
        return sendCommand(hwnd, CMD_DONT_FIT);
    case '2':
        return sendCommand(hwnd, CMD_STRETCH);
    case '3':
        return sendCommand(hwnd, CMD_STRETCH_KEEP_ASPECT);
    case 'S':
        return sendCommand(hwnd, CMD_AUTOMATIC);
    case 'J':
        if (keyDown(VK_SHIFT)) return sendCommand(hwnd, CMD_JUMP_TO_IMAGE);
        break;
    case 'F':
        if (ctrl) return sendCommand(hwnd, CMD_FULL_SCREEN);
        break;
    case 'P':
        if (ctrl) return showPreferences();
        break;
    case 'W':
        if (ctrl) return toggleWindowshade(w);
        break;
    case VK_F4:
        if (ctrl) return setViewerVisible(0, true); // "visible" is 1 whenever the viewer has the keyboard
        break;
    case VK_TAB:
        if (ctrl) return cycleWindows(hwnd);
        break;
    case VK_F5:
        return refresh(w);
    default:
        break;
    }
    toHost(WM_KEYDOWN, key, lParam);
}

// For steps made by hand. The hold is counted from after the drawing, so a slow picture does not
// use it up. onTimer does without it, or each automatic step would delay the next.
void afterStep(ViewerContext& v) {
    renderContent();
    holdSlideShow(v);
}

// Ctrl+wheel over the picture zooms around the pointer, a step a notch
// (a fine wheel's parts add up); anything else goes to the player.
void onMouseWheel(ViewerWindowState& w, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    int& wheelRest = w.wheelRest;
    if (LOWORD(wParam) & MK_CONTROL) {
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(hwnd, &at);
        const int delta = static_cast<short>(HIWORD(wParam));
        if ((wheelRest > 0 && delta < 0) || (wheelRest < 0 && delta > 0)) wheelRest = 0;
        const int steps = (wheelRest + delta) / WHEEL_DELTA;
        if (zoomPicture(w.zoom, steps, at.x, at.y)) {
            wheelRest = (wheelRest + delta) % WHEEL_DELTA;
            return;
        }
    }
    SendMessageA(viewer().host.hostMain, WM_MOUSEWHEEL, wParam, lParam);
}

void onCommand(ViewerWindowState& w, HWND hwnd, WORD id) {
    ViewerContext& v = *w.context;
    switch (id) {
    case CMD_PREFERENCES:
        showPreferences();
        break;
    case CMD_DONT_FIT:
        settings.fitImage = 0;
        fitPictureAgain(w.zoom);
        renderContent();
        break;
    case CMD_STRETCH:
        settings.fitImage = 1;
        settings.keepRatio = 0;
        fitPictureAgain(w.zoom);
        renderContent();
        break;
    case CMD_STRETCH_KEEP_ASPECT:
        settings.fitImage = 1;
        settings.keepRatio = 1;
        fitPictureAgain(w.zoom);
        renderContent();
        break;
    case CMD_PREVIOUS_IMAGE:
        fitPictureAgain(w.zoom);
        stepPreviousImage();
        afterStep(v);
        break;
    case CMD_NEXT_IMAGE:
        fitPictureAgain(w.zoom);
        stepImage(NEXT_IMAGE);
        afterStep(v);
        break;
    case CMD_AUTOMATIC:
        settings.autoSlideshow = 1 - settings.autoSlideshow;
        break;
    case CMD_JUMP_TO_IMAGE:
        showJumpDialog(hwnd);
        break;
    case CMD_FIRST_IMAGE:
        fitPictureAgain(w.zoom);
        stepImage(0);
        afterStep(v);
        break;
    case CMD_LAST_IMAGE:
        fitPictureAgain(w.zoom);
        stepImage(static_cast<uint16_t>(imageList.count - 1));
        afterStep(v);
        break;
    case CMD_FULL_SCREEN:
        setFullScreen(v, 1 - v.state.fullScreen);
        break;
    case CMD_ZOOM_IN:
        zoomPictureAtCentre(w.zoom, 1);
        break;
    case CMD_ZOOM_OUT:
        zoomPictureAtCentre(w.zoom, -1);
        break;
    case CMD_FIT_AGAIN:
        fitPictureAgain(w.zoom);
        renderContent();
        break;
    default:
        runPictureAction(hwnd, id);
        break;
    }
}

void onTimer(ViewerWindowState& w, WPARAM id) {
    if (id != SLIDE_TIMER_ID || settings.autoSlideshow != 1 || imageList.count == 0) return;
    if (slideShowHeld(GetTickCount(), viewer().state.slideHoldUntil)) return;
    fitPictureAgain(w.zoom);
    stepImage(NEXT_IMAGE);
    renderContent();
}

void enableItem(HMENU menu, UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }

void onInitMenuPopup(const ViewerWindowState& w, HMENU menu) {
    switch (GetMenuItemID(menu, 0)) {
    case CMD_PREFERENCES: {
        CheckMenuItem(menu, CMD_FULL_SCREEN, viewer().state.fullScreen == 1 ? MF_CHECKED : MF_UNCHECKED);
        const bool zoomed = pictureZoomed(w.zoom);
        enableItem(menu, CMD_ZOOM_IN, pictureCanZoomIn(w.zoom));
        enableItem(menu, CMD_ZOOM_OUT, zoomed);
        enableItem(menu, CMD_FIT_AGAIN, zoomed);
        markPictureActions(menu);
        break;
    }
    case CMD_DONT_FIT: {
        UINT mark = settings.fitImage == 0 ? CMD_DONT_FIT : settings.keepRatio == 1 ? CMD_STRETCH_KEEP_ASPECT : CMD_STRETCH;
        CheckMenuRadioItem(menu, CMD_DONT_FIT, CMD_STRETCH_KEEP_ASPECT, mark, MF_BYCOMMAND);
        break;
    }
    case CMD_PREVIOUS_IMAGE:
        CheckMenuItem(menu, CMD_AUTOMATIC, settings.autoSlideshow == 1 ? MF_CHECKED : MF_UNCHECKED);
        break;
    default:
        break;
    }
}

void onRightButtonUp(const ViewerWindowState& w, HWND hwnd) {
    if (w.mouse.mode != MouseMode::NONE) return;
    POINT pt;
    GetCursorPos(&pt);
    HMENU menu = LoadMenuA(pluginModule(), MAKEINTRESOURCEA(IDR_POPUP_MENU));
    if (!menu) return;
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd, nullptr);
    DestroyMenu(menu);
}

void onDropFiles(HDROP drop) {
    // Only the first of several dropped files is taken. The zeroed buffer stays empty when the
    // query gives nothing, and then nothing is loaded.
    wchar_t path[MAX_PATH] = {};
    lateDragQueryFileW(drop, 0, path, MAX_PATH);
    lateDragFinish(drop); // the handle is ours to release
    if (path[0]) loadContent(utf8FromWide(path).c_str(), 1);
}

LRESULT CALLBACK viewerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        if (auto* made = static_cast<ViewerContext*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams)) {
            auto* state = new (std::nothrow) ViewerWindowState{};
            if (!state) return FALSE; // no window without its record
            state->context = made;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
            made->window = hwnd;
        }
    }
    ViewerWindowState* state = viewerWindowState(hwnd);
    if (!state) return DefWindowProcA(hwnd, msg, wParam, lParam);
    ViewerWindowState& w = *state;
    ViewerContext& v = *w.context;
    switch (msg) {
    case WM_MOVE:
        onMove(v, hwnd);
        break;
    case WM_SIZE:
        onSize(w, hwnd);
        break;
    case WM_DISPLAYCHANGE:
        bringViewerOnScreen();
        break;
    case WM_ACTIVATE:
        onActivate(v, hwnd, wParam);
        break;
    case WM_PAINT:
        onPaint(hwnd);
        return 0;
    case WM_CLOSE:
        SendMessageA(viewer().host.hostMain, WM_CLOSE, 0, 0);
        return 0; // closing the viewer closes the host, which destroys us as its owned window
    case WM_NCCALCSIZE:
        return WVR_HREDRAW | WVR_VREDRAW; // the whole window is client area
    case WM_KEYDOWN:
        onKeyDown(w, hwnd, wParam, lParam);
        break;
    case WM_SYSKEYDOWN:
        if (!toggleVisibility(wParam, lParam)) toHost(WM_SYSKEYDOWN, wParam, lParam);
        break;
    case WM_COMMAND:
        onCommand(w, hwnd, LOWORD(wParam));
        break;
    case WM_TIMER:
        onTimer(w, wParam);
        break;
    case WM_INITMENUPOPUP:
        onInitMenuPopup(w, reinterpret_cast<HMENU>(wParam));
        break;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == hwnd && LOWORD(lParam) == HTCLIENT) {
            onSetCursor(w);
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE: {
        Point p = mousePoint(static_cast<uint32_t>(lParam));
        onMouseMove(w, p.x, p.y, wParam);
        break;
    }
    case WM_LBUTTONDOWN: {
        Point p = mousePoint(static_cast<uint32_t>(lParam));
        onLeftButtonDown(w, p.x, p.y);
        break;
    }
    case WM_LBUTTONUP: {
        Point p = mousePoint(static_cast<uint32_t>(lParam));
        onLeftButtonUp(w, p.x, p.y);
        break;
    }
    case WM_LBUTTONDBLCLK: {
        Point p = mousePoint(static_cast<uint32_t>(lParam));
        if (hitTest(p.x, p.y) == ZONE_MOVE) toggleWindowshade(w);
        break;
    }
    case WM_GRAPHIC_ERROR:
        onGraphicError(hwnd);
        return 0;
    case WM_RBUTTONUP:
        onRightButtonUp(w, hwnd);
        break;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd) onCaptureLost(w);
        break;
    case WM_CANCELMODE:
        onCaptureLost(w); // the default procedure then lets the capture go
        break;
    case WM_MOUSEWHEEL:
        onMouseWheel(w, hwnd, wParam, lParam);
        break;
    case WM_DROPFILES:
        onDropFiles(reinterpret_cast<HDROP>(wParam));
        break;
    case WM_CONTENT_READY:
        onContentReady(wParam);
        return 0;
    case WM_DESTROY:
        removeDockLinks(w.docking); // nothing of its record may stay on the host's windows
        if (hwnd == v.window) v.window = nullptr;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        delete state;
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void setViewerVisible(int visible, bool evenWhenHostMinimized) {
    if (ViewerWindowState* w = viewerWindowState()) w->context->state.place.visible = visible;
    if (viewer().window && (evenWhenHostMinimized || !hostIsMinimized()))
        ShowWindow(viewer().window, visible == 1 ? SW_SHOWNOACTIVATE : SW_HIDE);
    markHostMenuItem();
}

void redrawViewer(bool reloadSkinFirst) {
    if (!viewer().window) return;
    if (reloadSkinFirst) reloadSkin();
    // The frame and content are composed with the skin just loaded, and only then copied to the
    // window, so presenting must come last.
    drawFrame(-1);
    renderContent();
    presentNow(viewer().window);
}

void createViewerWindow(ViewerContext& v) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = viewerProc;
    wc.hInstance = pluginModule();
    wc.lpszClassName = VIEWER_CLASS;
    classRegistered = RegisterClassExA(&wc) != 0;
    reloadSkin();
    Rect& r = v.state.place.windowRect;
    // Started rolled up: the strip alone, as it was left.
    int height = v.state.place.windowshade ? WINDOWSHADE_HEIGHT : r.height();
    if (!settings.placeStored) {
        POINT first = firstViewerPlace(r.width(), height);
        r = {first.x, first.y, first.x + r.width(), first.y + r.height()};
    }
    // A place on no screen (a monitor unplugged since, a hand-edited file):
    // back where the user can take hold of it.
    POINT onScreen = placeOnAScreen(RECT{r.left, r.top, r.right, r.top + height});
    if (onScreen.x != r.left || onScreen.y != r.top)
        r = {onScreen.x, onScreen.y, onScreen.x + r.width(), onScreen.y + r.height()};
    // Made as a popup, at its place, and given its style after: an
    // overlapped window is given a caption at its making, and Wine then
    // manages it for good and, with no window manager to answer, waits two
    // seconds when it goes, at every close of the player. A popup has its
    // size from the start (its first WM_SIZE comes at once).
    const Rect place = r;
    HWND hwnd = CreateWindowExA(0, VIEWER_CLASS, PLUGIN_NAME, WS_POPUP, place.left, place.top, place.width(), height,
                                v.host.hostMain, nullptr, pluginModule(), &v);
    if (!hwnd) return;
    SetWindowLongA(hwnd, GWL_STYLE, WS_CLIPSIBLINGS);
    SetWindowLongA(hwnd, GWL_EXSTYLE, WS_EX_ACCEPTFILES);
    MoveWindow(hwnd, place.left, place.top, place.width(), height, TRUE);
    if (v.state.place.visible == 1 && !hostIsMinimized()) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

void destroyViewerWindow() {
    // The host's main window owns the viewer, so it may have been destroyed along with its owner
    // already.
    if (viewer().window && IsWindow(viewer().window)) DestroyWindow(viewer().window);
    // Must follow the destruction, as a class with a window left cannot be unregistered. Left
    // registered, it would keep pointing at viewerProc after the module is unloaded.
    if (classRegistered) UnregisterClassA(VIEWER_CLASS, pluginModule());
    classRegistered = false;
}

void setSlideTimer() {
    // Setting a timer with the same id replaces the running one, so a new slidetime takes effect
    // at once and the count starts over. Without a window nothing is set.
    if (viewer().window) SetTimer(viewer().window, SLIDE_TIMER_ID, slideTimerPeriodMs(settings.slidetime), nullptr);
}

void holdSlideShowUntil(uint32_t until) {
    if (ViewerWindowState* w = viewerWindowState()) w->context->state.slideHoldUntil = until;
}

} // namespace folvane
