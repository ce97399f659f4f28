// "Jump to image": a small modal dialog that lists the shown song's images by
// name. Selecting an entry shows that image at once; OK (Enter) or a double
// click keeps it, Cancel goes back to the image shown before. The dialog is
// made wide, so that its list shows names in any script as they are written. The slide show waits
// while the dialog is open, and the list follows the content whenever it is
// loaded again (a song change included), which also makes the new current
// image the one that Cancel goes back to.

#include "prefs/jump_dialog_win.h"

#include <windows.h>

#include <cstdint>
#include <new>
#include <string>

#include "content/loader/content_loader_win.h"
#include "core/utf8_win.h"
#include "display/draw_win.h"
#include "ground/shell_state_win.h"
#include "ground/slide_hold.h"
#include "prefs/page_support_win.h"
#include "prefs/preferences_win.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

// The one open dialog, which a new load of the content refills and quit ends.
HWND jumpDialog;

// The open dialog's own state, on its window from WM_INITDIALOG to
// WM_NCDESTROY.
struct JumpDialog {
    uint16_t indexToRestore; // the image that Cancel goes back to
};

void refillList(HWND dialog, JumpDialog& jump) {
    HWND list = GetDlgItem(dialog, IDC_JUMP_LIST);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // A list position is the index of the image it names.
    for (uint16_t i = 0; i < imageList.count && i < imageList.paths.size(); ++i) {
        std::wstring name = wideFromUtf8(imageDisplayName(imageList.paths[i]));
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (i == imageList.current) {
            SendMessageA(list, LB_SETCURSEL, i, 0);
            jump.indexToRestore = i;
        }
    }
}

void endJump(HWND dialog) {
    notifySlideShowHeld(slideHoldEnd(GetTickCount(), 0)); // the next tick may step
    jumpDialog = nullptr;
    EndDialog(dialog, 0);
}

void onCommand(HWND dialog, const JumpDialog& jump, WORD id, WORD code) {
    switch (id) {
    case IDC_JUMP_LIST:
        if (code == LBN_SELCHANGE) {
            LRESULT sel = SendDlgItemMessageA(dialog, IDC_JUMP_LIST, LB_GETCURSEL, 0, 0);
            if (sel != LB_ERR) {
                stepImage(static_cast<uint16_t>(sel));
                renderContent();
            }
        } else if (code == LBN_DBLCLK) {
            endJump(dialog);
        }
        break;
    case IDOK:
        endJump(dialog);
        break;
    case IDCANCEL:
        if (jump.indexToRestore != imageList.current) {
            stepImage(jump.indexToRestore);
            renderContent();
        }
        endJump(dialog);
        break;
    default:
        break;
    }
}

INT_PTR onInitDialog(HWND dialog) {
    auto* jump = new (std::nothrow) JumpDialog{};
    if (!jump) {
        EndDialog(dialog, 0); // out of memory: no dialog
        return FALSE;
    }
    setWindowState(dialog, jump);
    // Over the viewer that opened it, where the eyes are.
    centreOver(dialog, GetWindow(dialog, GW_OWNER));
    jumpDialog = dialog;
    notifySlideShowHeld(HOLD_FOREVER);
    SendMessageA(dialog, WM_JUMP_REFILL_LIST, 0, 0);
    return TRUE;
}

INT_PTR dispatch(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) return onInitDialog(dialog);
    JumpDialog* jump = windowState<JumpDialog>(dialog);
    if (!jump) return FALSE;
    switch (msg) {
    case WM_JUMP_REFILL_LIST:
        refillList(dialog, *jump);
        return TRUE;
    case WM_COMMAND:
        onCommand(dialog, *jump, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        // Taken down with its owner, the viewer, before it ended: the slide
        // show must not stay held.
        if (jumpDialog == dialog) {
            notifySlideShowHeld(slideHoldEnd(GetTickCount(), 0));
            jumpDialog = nullptr;
        }
        return FALSE;
    case WM_NCDESTROY:
        setWindowState<JumpDialog>(dialog, nullptr);
        delete jump;
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK jumpProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return guarded([&] { return dispatch(dialog, msg, wParam, lParam); });
}

} // namespace

void showJumpDialog(HWND owner) {
    if (jumpDialog) return; // one at a time
    DialogBoxParamW(pluginModule(), MAKEINTRESOURCEW(IDD_JUMP_TO_IMAGE), owner, jumpProc, 0);
}

void refillJumpDialog() {
    if (jumpDialog) SendMessageA(jumpDialog, WM_JUMP_REFILL_LIST, 0, 0);
}

void closeJumpDialog() {
    if (jumpDialog) endJump(jumpDialog);
}

} // namespace folvane
