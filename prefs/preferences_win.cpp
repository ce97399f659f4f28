// The preferences dialog: one modeless window with a tree of six pages on the
// left and the selected page on the right. There is no OK or Apply: each page
// writes a change into the settings at once and shows it in the viewer; the
// settings reach plugin.ini when the host's main window closes.
//
// A page is made on its first selection in an opening of the dialog and then
// only hidden and shown, so it keeps what it shows until the dialog closes.
// The page shown last is selected again at the next opening. The tooltips of
// a page see the mouse only through relayPageTooltipEvent, which the message
// hook on the host's thread calls.
//
// The dialog is modeless and the player's message loop knows nothing of it,
// so its keys (Tab, Esc, Enter, the mnemonics) reach the dialog manager only
// through takePreferencesKey, from the same hook. The pages are control
// parents, so that Tab walks from the tree and "Close" into the shown page.

#include "prefs/preferences_win.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdint>
#include <new>

#include "ground/settings.h"
#include "ground/shell_state_win.h"
#include "prefs/jump_dialog_win.h"
#include "prefs/page_support_win.h"
#include "prefs/page_tips.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

constexpr int PAGE_OFFSET_X = 8; // from the tree's right edge
constexpr int PAGE_TOP = 11;
constexpr int TIP_WIDTH = 550;
constexpr int CLASS_NAME_CHARS = 64;

struct PageEntry {
    HWND page;
    HWND tooltip;
    uint16_t templateId;
    DLGPROC procedure;
};

struct PageRow {
    const char* title;
    int level;
    uint16_t templateId;
    DLGPROC procedure;
};

constexpr PageRow kPageRows[PAGE_COUNT] = {
    {"Setup", 1, IDD_PAGE_SETUP, setupPageProc},
    {"Advanced", 1, IDD_PAGE_ADVANCED, advancedPageProc},
    {"Substitutions", 2, IDD_PAGE_SUBSTITUTIONS, substitutionsPageProc},
    {"Fonts and colours", 2, IDD_PAGE_FONTS_COLOURS, fontsPageProc},
    {"Information", 1, IDD_PAGE_INFORMATION, informationPageProc},
    {"Credits", 2, IDD_PAGE_CREDITS, creditsPageProc},
};

// The open dialog's own state, on its window from WM_INITDIALOG to
// WM_NCDESTROY.
struct PreferencesDialog {
    PageEntry pages[PAGE_COUNT];
    bool closing; // the tree's selection notices while it is taken down are not page switches
    bool placed;  // from here on, a move of the dialog is the place it is kept at
};

// The one open dialog, which the shell brings forward, closes at quit and
// hands keys and the mouse to.
HWND preferencesWindow;
// Outlives the dialog: the page shown last is selected again at the next
// opening (zero at load, so the first shows Setup).
int currentPage;

// The items that the next ones of a lower level go under, while the tree is filled.
struct TreeLevels {
    HTREEITEM level1;
    HTREEITEM level2;
};

HTREEITEM addTreeItem(HWND tree, int index, TreeLevels& levels) {
    const PageRow& row = kPageRows[index];
    TVINSERTSTRUCTA ins{};
    ins.hParent = row.level == 1 ? TVI_ROOT : row.level == 2 ? levels.level1 : levels.level2;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<char*>(row.title);
    ins.item.cchTextMax = static_cast<int>(lstrlenA(row.title));
    ins.item.lParam = index;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
    if (row.level == 1) levels.level1 = item;
    if (row.level == 2) levels.level2 = item;
    return item;
}

struct ToolWalk {
    HWND page;
    HWND tooltip;
};

BOOL CALLBACK addTool(HWND control, LPARAM param) {
    auto* walk = reinterpret_cast<ToolWalk*>(param);
    char cls[CLASS_NAME_CHARS + 1] = "";
    GetClassNameA(control, cls, CLASS_NAME_CHARS + 1);
    if (lstrcmpiA(cls, "STATIC") == 0) return TRUE;
    TOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V2_SIZE; // what every version of the control takes
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = walk->page;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(walk->tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageA(walk->tooltip, TTM_SETMAXTIPWIDTH, 0, TIP_WIDTH);
    return TRUE;
}

bool createPageTooltips(PageEntry& entry) {
    entry.tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, entry.page, nullptr, pluginModule(), nullptr);
    if (!entry.tooltip) return false;
    ToolWalk walk{entry.page, entry.tooltip};
    EnumChildWindows(entry.page, addTool, reinterpret_cast<LPARAM>(&walk));
    return true;
}

void switchToPage(HWND dialog, PreferencesDialog& prefs, int n) {
    PageEntry& entry = prefs.pages[n];
    if (!entry.page) {
        RECT tree{}, frame{};
        GetWindowRect(GetDlgItem(dialog, IDC_PREFS_TREE), &tree);
        GetWindowRect(dialog, &frame);
        entry.page = CreateDialogParamA(pluginModule(), MAKEINTRESOURCEA(entry.templateId), dialog, entry.procedure, 0);
        if (!entry.page) return;
        LONG ex = GetWindowLongA(entry.page, GWL_EXSTYLE);
        if (!(ex & WS_EX_CONTROLPARENT)) SetWindowLongA(entry.page, GWL_EXSTYLE, ex | WS_EX_CONTROLPARENT);
        SetWindowPos(entry.page, nullptr, tree.right - frame.left + PAGE_OFFSET_X, PAGE_TOP, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        createPageTooltips(entry);
    }
    if (prefs.pages[currentPage].page) ShowWindow(prefs.pages[currentPage].page, SW_HIDE);
    currentPage = n;
    ShowWindow(entry.page, SW_SHOWNORMAL);
}

// The dialog's place as the settings keep it, for the next opening and the
// next start.
void keepPlace(HWND dialog, const PreferencesDialog& prefs) {
    RECT r{};
    if (!prefs.placed || preferencesWindow != dialog || IsIconic(dialog) || !GetWindowRect(dialog, &r)) return;
    settings.preferencesX = r.left;
    settings.preferencesY = r.top;
}

// Where it was last, else over the player's main window; on the screen either way.
void placeDialog(HWND dialog, PreferencesDialog& prefs) {
    if (settings.preferencesX != PLACE_UNSET && settings.preferencesY != PLACE_UNSET)
        placeOnScreen(dialog, settings.preferencesX, settings.preferencesY);
    else
        centreOver(dialog, viewer().host.hostMain);
    prefs.placed = true;
    keepPlace(dialog, prefs);
}

INT_PTR onInitDialog(HWND dialog) {
    auto* prefs = new (std::nothrow) PreferencesDialog{};
    if (!prefs) {
        DestroyWindow(dialog); // out of memory: no dialog
        return FALSE;
    }
    setWindowState(dialog, prefs);
    preferencesWindow = dialog;
    for (int i = 0; i < PAGE_COUNT; ++i)
        prefs->pages[i] = {nullptr, nullptr, kPageRows[i].templateId, kPageRows[i].procedure};
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s Preferences", PLUGIN_NAME);
    SetWindowTextA(dialog, caption);
    HWND tree = GetDlgItem(dialog, IDC_PREFS_TREE);
    if (!tree) return FALSE;
    HTREEITEM items[PAGE_COUNT] = {};
    TreeLevels levels{};
    for (int i = 0; i < PAGE_COUNT; ++i) {
        items[i] = addTreeItem(tree, i, levels);
        if (i == currentPage) {
            SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[i]));
            if (HWND page = prefs->pages[i].page) ShowWindow(page, SW_SHOWNORMAL);
        }
    }
    for (int i = 0; i + 1 < PAGE_COUNT; ++i)
        if (kPageRows[i + 1].level == kPageRows[i].level + 1)
            SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(items[i]));
    placeDialog(dialog, *prefs);
    return TRUE;
}

INT_PTR onNotify(HWND dialog, PreferencesDialog& prefs, LPARAM lParam) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // The A and W records of the notice place the new item alike.
    if (prefs.closing || (hdr->code != TVN_SELCHANGEDA && hdr->code != TVN_SELCHANGEDW)) return FALSE;
    auto* change = reinterpret_cast<NMTREEVIEWA*>(lParam);
    if (!change->itemNew.hItem) return FALSE;
    LPARAM n = change->itemNew.lParam;
    if (n < 0 || n >= PAGE_COUNT) return FALSE;
    switchToPage(dialog, prefs, static_cast<int>(n));
    return TRUE;
}

// The dialog taken for closed from here on; the current page stays for the
// next opening.
void forgetDialog(HWND dialog, PreferencesDialog& prefs) {
    prefs.closing = true;
    if (preferencesWindow == dialog) preferencesWindow = nullptr;
}

INT_PTR dispatch(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) return onInitDialog(dialog);
    PreferencesDialog* prefs = windowState<PreferencesDialog>(dialog);
    if (!prefs) return FALSE;
    switch (msg) {
    case WM_NOTIFY:
        return onNotify(dialog, *prefs, lParam);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PREFS_CLOSE || LOWORD(wParam) == IDCANCEL) {
            SendMessageA(dialog, WM_CLOSE, 0, 0);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        forgetDialog(dialog, *prefs);
        DestroyWindow(dialog); // the pages and their tooltips go with it, and the record
        return TRUE;
    case WM_MOVE:
        keepPlace(dialog, *prefs);
        return FALSE;
    case WM_DESTROY:
        // Also when its owner, the host's main window, takes it down: no
        // handle of it may stay behind for the relay to use.
        forgetDialog(dialog, *prefs);
        return FALSE;
    case WM_NCDESTROY:
        setWindowState<PreferencesDialog>(dialog, nullptr);
        delete prefs;
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK preferencesProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return guarded([&] { return dispatch(dialog, msg, wParam, lParam); });
}

} // namespace

void showPreferences() {
    if (preferencesWindow && IsWindow(preferencesWindow)) {
        SetForegroundWindow(preferencesWindow);
        return;
    }
    preferencesWindow = nullptr;
    CreateDialogParamA(pluginModule(), MAKEINTRESOURCEA(IDD_PREFERENCES), viewer().host.hostMain, preferencesProc, 0);
}

void closePreferences() {
    if (preferencesWindow && IsWindow(preferencesWindow)) SendMessageA(preferencesWindow, WM_CLOSE, 0, 0);
    preferencesWindow = nullptr;
    closeJumpDialog();
    freeCreditsPicture();
}

bool takePreferencesKey(const MSG& m) {
    if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST) return false;
    HWND d = preferencesWindow;
    if (!d || !m.hwnd || !IsWindow(d) || (m.hwnd != d && !IsChild(d, m.hwnd))) return false;
    MSG copy = m;
    return IsDialogMessageA(d, &copy) != FALSE;
}

void relayPageTooltipEvent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const PreferencesDialog* prefs = preferencesWindow ? windowState<PreferencesDialog>(preferencesWindow) : nullptr;
    if (!prefs) return;
    const PageEntry& entry = prefs->pages[currentPage];
    if (!entry.page || !IsWindow(entry.page) || !IsChild(entry.page, hwnd)) return;
    switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        break;
    default:
        return; // a double click is not relayed as one
    }
    if (!entry.tooltip) return;
    MSG copy{hwnd, msg, wParam, lParam, 0, {0, 0}};
    SendMessageA(entry.tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
}

} // namespace folvane
