/*
 * Helps the preference pages and the jump dialog with their windows and with the viewer. Placement
 * runs in two steps: centreOver works out a corner, placeOnScreen then clamps it to a monitor.
 */
#include "prefs/page_support_win.h"

#include <commctrl.h>

#include <algorithm>

#include "content/loader/content_loader_win.h"
#include "display/draw_win.h"
#include "core/gdi_win.h"
#include "ground/shell_state_win.h"
#include "prefs/page_tips.h"

namespace folvane {

INT_PTR answerTipRequest(int page, LPARAM lParam) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || hdr->code != TTN_NEEDTEXTA) return FALSE;
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    // The tools are registered by window, so idFrom is the control's handle.
    int id = GetDlgCtrlID(reinterpret_cast<HWND>(hdr->idFrom));
    // The tooltip gets the pointer itself, not a copy, so the tip must outlive this call.
    if (const char* tip = pageTip(page, id)) info->lpszText = const_cast<char*>(tip);
    return FALSE;
}

// The buffer needs maxChars + 1 bytes, the last for the terminator.
int controlText(HWND page, int id, char* buffer, int maxChars) {
    buffer[0] = '\0';
    int n = GetDlgItemTextA(page, id, buffer, maxChars + 1);
    buffer[maxChars] = '\0';
    return n;
}

void placeOnScreen(HWND window, int x, int y) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The monitor is chosen by the window's centre at the requested place, not where it stands
    // now.
    if (!GetMonitorInfoA(MonitorFromPoint(POINT{x + w / 2, y + h / 2}, MONITOR_DEFAULTTONEAREST), &info)) return;
    const RECT& work = info.rcWork;
    // Too large a dialog keeps its top left corner (its caption) in sight.
    x = std::max<int>(work.left, std::min<int>(x, work.right - w));
    // In a work area from 0 to 1040, y = 900 with h = 300 becomes 740; with h = 1200 min gives
    // -160 and max restores 0.
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void centreOver(HWND window, HWND over) {
    RECT r{}, o{};
    if (!GetWindowRect(window, &r)) return;
    if (!over || !GetWindowRect(over, &o)) {
        // With no window to centre over, the primary monitor's work area stands in.
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &o, 0);
    }
    placeOnScreen(window, (o.left + o.right - (r.right - r.left)) / 2, (o.top + o.bottom - (r.bottom - r.top)) / 2);
}

void refreshContent() { loadContent(viewer().state.currentSongPath, 0); }

void refreshFrame() {
    if (!viewer().window) return;
    drawFrame(0);
    WindowDc dc(viewer().window);
    presentBackBuffer(dc.get());
}

} // namespace folvane
