// The plug-in follows the host through replaced window procedures on the
// host's four windows: song changes, the save at close, visibility, Alt+B,
// Ctrl+Tab and the docking messages. Every message goes on to the host's own procedure except Ctrl+Tab.

#include "plugin/host_hooks_win.h"

#include <cstring>

#include "content/loader/content_loader_win.h"
#include "core/utf8_win.h"
#include "display/skin_win.h"
#include "display/snapping_win.h"
#include "display/viewer_window_state_win.h"
#include "ground/host_interface.h"
#include "ground/player_ipc_win.h"
#include "ground/settings.h"
#include "ground/settings_store_win.h"
#include "ground/shell_state_win.h"
#include "ground/subclass_chain_win.h"
#include "plugin/viewer_window_win.h"
#include "prefs/preferences_win.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

// The hooks' state is file-wide: it goes with the host's windows, menu and
// thread, which are not ours to hang a record on, and there is one host.
HHOOK messageHook;
int menuItemInserted;
HMENU menuWithItem; // the menu that holds our item while menuItemInserted
bool hooksActive;     // false once quit has run: the procedures then only pass on
ViewerContext* context; // the entry's, from init: the hooks write the song, the minimised state and mainProc
int loadedByTitleChange;

LRESULT CALLBACK hostMainProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK hostSideProc(HWND, UINT, WPARAM, LPARAM);

bool ctrlDown() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

// The viewer window's docking, which the docking handlers are handed; none
// while there is no viewer window.
Docking* viewerDocking() {
    ViewerWindowState* w = viewerWindowState();
    return w ? &w->docking : nullptr;
}

void onSongChange(UINT msg) {
    std::string path;
    bool copyData = msg == WM_COPYDATA;
    if (!querySongPath(path)) {
        if (copyData) loadedByTitleChange = 0;
        return;
    }
    if (lstrcmpiW(wideFromUtf8(path).c_str(), wideFromUtf8(viewer().state.currentSongPath).c_str()) == 0) {
        if (!copyData) return;
        if (loadedByTitleChange) {
            loadedByTitleChange = 0;
            return;
        }
    } else if (!copyData) {
        loadedByTitleChange = 1;
    }
    lstrcpynA(context->state.currentSongPath, path.c_str(), SONG_PATH_BYTES);
    startContentLoad(context->state.currentSongPath);
    if (copyData) loadedByTitleChange = 0;
}

void checkMenuItem(HMENU menu) {
    CheckMenuItem(menu, HOST_MENU_ITEM_ID, viewer().state.place.visible == 1 ? MF_CHECKED : MF_UNCHECKED);
}

// Puts "Folvane" right after the anchor item; a menu without the anchor gets
// it at the end.
void insertMenuItem(HMENU menu) {
    int count = GetMenuItemCount(menu);
    int at = count;
    for (int i = 0; i < count; ++i)
        if (GetMenuItemID(menu, i) == HOST_MENU_ANCHOR_ITEM) {
            at = i + 1;
            break;
        }
    InsertMenuA(menu, at, MF_BYPOSITION, HOST_MENU_ITEM_ID, "Folvane\tAlt+B");
    menuItemInserted = 1;
    menuWithItem = menu;
}

bool isHostMainMenu(HMENU menu) { return menu && GetMenuItemID(menu, 0) == HOST_MENU_FIRST_ITEM; }

void onInitMenu(HMENU menu) {
    if (!menuItemInserted && isHostMainMenu(menu)) insertMenuItem(menu);
    checkMenuItem(menu);
}

void onInitMenuPopup(HMENU menu, LPARAM lParam) {
    if (menuItemInserted) {
        checkMenuItem(menu);
        return;
    }
    HMENU sub = GetSubMenu(menu, LOWORD(lParam));
    if (isHostMainMenu(sub)) insertMenuItem(sub);
    if (sub) checkMenuItem(sub);
}

void onUninitMenuPopup(HMENU menu) {
    if (!isHostMainMenu(menu)) return;
    DeleteMenu(menu, HOST_MENU_ITEM_ID, MF_BYCOMMAND);
    menuItemInserted = 0;
    menuWithItem = nullptr;
}

// A repaint of the whole host window (as after a skin change) redraws the
// viewer with the skin reloaded, when the skin has changed.
void onHostPaint(HWND hwnd) {
    RECT u{}, r{};
    GetUpdateRect(hwnd, &u, FALSE); // none: an empty rectangle at (0, 0)
    if (!GetWindowRect(hwnd, &r)) return;
    bool full = (u.left == 0 && u.top == 0) || (u.right == r.right - r.left && u.bottom == r.bottom - r.top);
    if (full && reloadSkinIfChanged()) redrawViewer(false);
}

// Ctrl+Tab and Alt+B, the same in all four windows. True when the message is
// used up (Ctrl+Tab does not reach the host).
bool onSharedKey(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN && wParam == VK_TAB && ctrlDown()) {
        cycleWindows(hwnd);
        return true;
    }
    if (msg == WM_SYSKEYDOWN) toggleVisibility(wParam, lParam);
    return false;
}

LRESULT CALLBACK hostMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hooksActive) {
        if (onSharedKey(hwnd, msg, wParam, lParam)) return 0;
        switch (msg) {
        case WM_SIZE:
            context->state.hostMinimized = wParam == SIZE_MINIMIZED ? 1 : 0;
            break;
        case WM_ACTIVATE:
            if (!viewer().state.hostMinimized && !hostIsMinimized()) setViewerVisible(viewer().state.place.visible);
            break;
        case WM_SETTEXT:
            onSongChange(msg);
            break;
        case WM_COPYDATA: {
            auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            if (cds && cds->dwData == SONG_CHANGE_COPYDATA)
                onSongChange(msg);
            else
                loadedByTitleChange = 0;
            break;
        }
        case WM_PAINT:
            onHostPaint(hwnd);
            break;
        case WM_CLOSE:
            saveSettingsToFile();
            break;
        case WM_INITMENU:
            onInitMenu(reinterpret_cast<HMENU>(wParam));
            break;
        case WM_INITMENUPOPUP:
            onInitMenuPopup(reinterpret_cast<HMENU>(wParam), lParam);
            break;
        case WM_UNINITMENUPOPUP:
            onUninitMenuPopup(reinterpret_cast<HMENU>(wParam));
            break;
        case WM_COMMAND:
        case WM_SYSCOMMAND:
            if (LOWORD(wParam) == HOST_MENU_ITEM_ID) setViewerVisible(1 - viewer().state.place.visible);
            break;
        case WM_WINDOWPOSCHANGING:
            if (Docking* d = viewerDocking())
                onHostWindowPosChanging(*d, hwnd, reinterpret_cast<const WINDOWPOS*>(lParam));
            break;
        case WM_LBUTTONDOWN:
            if (Docking* d = viewerDocking()) onHostLeftButtonDown(*d, hwnd);
            break;
        case WM_LBUTTONUP:
            if (Docking* d = viewerDocking()) onHostLeftButtonUp(*d, hwnd, wParam, lParam);
            break;
        case WM_CAPTURECHANGED:
            if (Docking* d = viewerDocking()) onHostCaptureChanged(*d, hwnd, wParam, lParam);
            break;
        default:
            break;
        }
    }
    return passOnInChain(hwnd, hostMainProc, msg, wParam, lParam);
}

LRESULT CALLBACK hostSideProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hooksActive) {
        if (onSharedKey(hwnd, msg, wParam, lParam)) return 0;
        switch (msg) {
        case WM_WINDOWPOSCHANGING:
            if (Docking* d = viewerDocking()) {
                snapDraggedHostWindow(*d, hwnd, reinterpret_cast<WINDOWPOS*>(lParam));
                onHostWindowPosChanging(*d, hwnd, reinterpret_cast<const WINDOWPOS*>(lParam));
            }
            break;
        case WM_LBUTTONDOWN:
            if (Docking* d = viewerDocking()) onSideLeftButtonDown(*d, hwnd);
            break;
        case WM_MOUSEMOVE:
            if (Docking* d = viewerDocking()) onSideMouseMove(*d, hwnd, wParam);
            break;
        case WM_LBUTTONUP:
            if (Docking* d = viewerDocking()) onHostLeftButtonUp(*d, hwnd, wParam, lParam);
            break;
        case WM_CAPTURECHANGED:
            if (Docking* d = viewerDocking()) onSideDragEnd(*d, hwnd);
            break;
        default:
            break;
        }
    }
    return passOnInChain(hwnd, hostSideProc, msg, wParam, lParam);
}

LRESULT CALLBACK messageHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && hooksActive) {
        MSG* m = reinterpret_cast<MSG*>(lParam);
        if (m) {
            relayPageTooltipEvent(m->hwnd, m->message, m->wParam, m->lParam);
            // Only a message that leaves the queue: a peek that keeps it would
            // have the dialog act on it twice. What the dialog took, the
            // player's loop must not see again.
            if (wParam == PM_REMOVE && takePreferencesKey(*m)) {
                m->message = WM_NULL;
                m->wParam = 0;
                m->lParam = 0;
            }
        }
    }
    return CallNextHookEx(messageHook, code, wParam, lParam);
}

} // namespace

bool hostIsMinimized() {
    return (GetWindowLongA(viewer().host.hostMain, GWL_STYLE) & WS_MINIMIZE) != 0;
}

void subclassHostWindows(ViewerContext& v) {
    context = &v;
    hooksActive = true;
    loadedByTitleChange = 0;
    menuItemInserted = 0;
    menuWithItem = nullptr;
    if (chainIn(v.host.hostMain, hostMainProc)) v.host.mainProc = chainedPrevious(v.host.hostMain, hostMainProc);
    for (HWND side : {v.host.hostEq, v.host.hostPe, v.host.hostAl}) chainIn(side, hostSideProc);
}

// A procedure of ours that cannot come out stays in its chain, and the
// chain keeps the module loaded for it.
void restoreHostWindows() {
    hooksActive = false;
    chainOut(viewer().host.hostMain, hostMainProc);
    for (HWND side : {viewer().host.hostEq, viewer().host.hostPe, viewer().host.hostAl}) chainOut(side, hostSideProc);
}

void installMessageHook() {
    messageHook = SetWindowsHookExA(WH_GETMESSAGE, messageHookProc, pluginModule(), GetCurrentThreadId());
}

void removeMessageHook() {
    if (messageHook) UnhookWindowsHookEx(messageHook);
    messageHook = nullptr;
}

// The entry's path in UTF-8: the wide form on players that give it, as long
// as the system's paths reach, else the ANSI one, of at most MAX_PATH - 1
// characters; the title for a CD track, likewise.
int querySongPath(std::string& path) {
    WPARAM pos = static_cast<WPARAM>(askPlayer(IPC_GET_POSITION));
    // Each text is copied before the next question: up to 2.x the file name
    // and the title come in the same static buffer.
    std::string file;
    if (const wchar_t* wide = askPlayerForWideText(IPC_GET_WIDE_FILE_NAME, pos)) {
        file = utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide), wcsnlen(wide, MAX_LONG_PATH_CHARS)));
    } else {
        const char* name = askPlayerForText(IPC_GET_FILE_NAME, pos);
        if (!name) return 0;
        file = utf8FromAnsi(std::string_view(name, strnlen(name, MAX_PATH - 1)));
    }
    const char* title = askPlayerForText(IPC_GET_TITLE, pos);
    if (!title) return 0;
    std::string titleText = utf8FromAnsi(std::string_view(title, strnlen(title, MAX_PATH - 1)));

    size_t dot = file.rfind('.');
    bool cdTrack = CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, file.c_str(),
                                  static_cast<int>(strnlen(file.c_str(), 6)), "cda://", 6) == CSTR_EQUAL ||
                   (dot != std::string::npos && lstrcmpiA(file.c_str() + dot, ".cda") == 0);
    path = cdTrack ? titleText : file; // each within SONG_PATH_BYTES by its count of units
    return 1;
}

int toggleVisibility(WPARAM wParam, LPARAM lParam) {
    if (wParam != 'B' || !(lParam & 0x20000000)) return 0;
    setViewerVisible(1 - viewer().state.place.visible, true);
    return 1;
}

void cycleWindows(HWND from) {
    HWND ring[5] = {viewer().host.hostMain, viewer().host.hostEq, viewer().host.hostPe, viewer().host.hostAl, viewer().window};
    int at = -1;
    for (int i = 0; i < 5; ++i)
        if (from && ring[i] == from) at = i;
    if (at < 0) return;
    for (int step = 1; step <= 5; ++step) {
        HWND w = ring[(at + step) % 5];
        if (!w || !(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE)) continue;
        if (w == viewer().host.hostMain) {
            RECT r;
            if (GetWindowRect(w, &r) && isParkedHostWindow(r.left, r.top)) continue;
        }
        SetForegroundWindow(w);
        return;
    }
}

void applyAutoHide() { setViewerVisible(settings.autoHideWindow == 0 ? 1 : 1 - viewer().state.textMode); }

void markHostMenuItem() {
    if (menuItemInserted && menuWithItem) checkMenuItem(menuWithItem);
}

} // namespace folvane
