#include "prefs/page_support_win.h"

#include <commctrl.h>

#include "content/loader/content_loader_win.h"
#include "display/draw_win.h"
#include "core/gdi_win.h"
#include "ground/shell_state_win.h"
#include "prefs/page_tips.h"

namespace folvane {

INT_PTR runPage(const PageHandlers& h, HWND page, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    return guarded([&]() -> INT_PTR {
        if (*h.initialising) return FALSE;
        switch (msg) {
        case WM_INITDIALOG:
            return h.init ? h.init(page) : TRUE;
        case WM_COMMAND:
            return h.command ? h.command(page, LOWORD(wParam), HIWORD(wParam)) : FALSE;
        case WM_NOTIFY:
            return answerTipRequest(h.page, lParam);
        default:
            return h.other ? h.other(page, msg, wParam, lParam) : FALSE;
        }
    });
}

INT_PTR answerTipRequest(int page, LPARAM lParam) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || hdr->code != TTN_NEEDTEXTA) return FALSE;
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    // The tools are registered by window, so idFrom is the control's handle.
    int id = GetDlgCtrlID(reinterpret_cast<HWND>(hdr->idFrom));
    if (const char* tip = pageTip(page, id)) info->lpszText = const_cast<char*>(tip);
    return FALSE;
}

int controlText(HWND page, int id, char* buffer, int maxChars) {
    buffer[0] = '\0';
    int n = GetDlgItemTextA(page, id, buffer, maxChars + 1);
    buffer[maxChars] = '\0';
    return n;
}

void refreshContent() { loadContent(viewer().state.currentSongPath, 0); }

void refreshFrame() {
    if (!viewer().window) return;
    drawFrame(0);
    WindowDc dc(viewer().window);
    presentBackBuffer(dc.get());
}

} // namespace folvane
