/*
 * Drives the preferences dialog for the tests through window messages and host pointer and key
 * events, and reads back what it shows. The dialog, tree and pages are looked up afresh at each
 * use, so no handle is stored between calls. A test usually calls openPreferences, passes the page
 * it returns to the helpers that change or read controls, and ends with closePreferencesDialog.
 * Helpers that send a change pump messages afterwards, so that posted work is handled before the
 * test looks.
 */
#include "tests/host/prefs_fixture.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "display/content_layout.h"
#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/viewer_fixture.h"

namespace host::prefs {

HWND prefsDialog() { return FindWindowA("#32770", "Winamp Folvane Preferences"); }
HWND tree() { return GetDlgItem(prefsDialog(), IDC_PREFS_TREE); }

// Walks from the root by next visible item, which also steps into open branches. Titles are cut at
// 63 characters by the buffer.
std::vector<TreeItem> visibleItems() {
    std::vector<TreeItem> out;
    HWND t = tree();
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(t, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    while (item) {
        char text[64] = "";
        TVITEMA tv{};
        tv.mask = TVIF_TEXT | TVIF_PARAM | TVIF_HANDLE;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        SendMessageA(t, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        auto parent = reinterpret_cast<HTREEITEM>(
            SendMessageA(t, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
        out.push_back({text, item, parent, tv.lParam});
        item = reinterpret_cast<HTREEITEM>(
            SendMessageA(t, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
    }
    return out;
}

namespace {

struct PageSearch {
    std::vector<HWND> pages;
};
BOOL CALLBACK collectPage(HWND w, LPARAM param) {
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    // EnumChildWindows also reports deeper descendants, so the parent check keeps only dialogs
    // directly under the preferences.
    if (lstrcmpA(cls, "#32770") == 0 && GetParent(w) == prefsDialog())
        reinterpret_cast<PageSearch*>(param)->pages.push_back(w);
    return TRUE;
}

} // namespace

std::vector<HWND> pages() {
    PageSearch s;
    EnumChildWindows(prefsDialog(), collectPage, reinterpret_cast<LPARAM>(&s));
    return s.pages;
}
HWND shownPage() {
    for (HWND p : pages())
        if (IsWindowVisible(p)) return p;
    return nullptr;
}

// A title that is not among the visible items selects nothing, and the page already showing is
// returned, or null if there is none.
HWND openPage(const char* title) {
    for (const TreeItem& i : visibleItems())
        if (i.title == title) SendMessageA(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(i.item));
    TestHost::pump();
    return shownPage();
}

HWND openPreferences(TestHost& h, const char* title) {
    h.pluginRecord()->config();
    TestHost::pump();
    return openPage(title);
}

void closePreferencesDialog() {
    if (HWND d = prefsDialog()) SendMessageA(d, WM_COMMAND, IDC_PREFS_CLOSE, 0);
    TestHost::pump();
}

void click(HWND page, int id) {
    // BM_CLICK is sent, not posted: if the page opens a modal dialog in response, this call
    // returns only after that dialog has closed.
    SendDlgItemMessageA(page, id, BM_CLICK, 0, 0);
    TestHost::pump();
}
void type(HWND page, int id, const char* text) {
    SendDlgItemMessageA(page, id, EM_SETSEL, 0, -1);
    SendDlgItemMessageA(page, id, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
    TestHost::pump();
}
void choose(HWND page, int id, int position) {
    SendDlgItemMessageA(page, id, CB_SETCURSEL, position, 0);
    // CB_SETCURSEL does not raise CBN_SELCHANGE by itself, so the page is told here.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    TestHost::pump();
}
std::string textOf(HWND page, int id) {
    char buf[512] = "";
    GetDlgItemTextA(page, id, buf, sizeof buf);
    return buf;
}
bool ticked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
bool enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
std::string listText(HWND page, int id) {
    LRESULT sel = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    if (sel == CB_ERR) return "<none>";
    char buf[64] = "";
    SendDlgItemMessageA(page, id, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(buf));
    return buf;
}

folvane::Rect inkBounds(const Capture& shot, bool (*isInk)(uint32_t)) {
    return host::inkBounds(shot, folvane::contentArea(shot.width, shot.height, false), isInk);
}
bool isGreen(uint32_t p) { return colourDistance(p, 0x00FF00) < 100; }

std::string textSong(const char* name) {
    std::string album = tempFolder(name);
    makeSong(album + "\\s.mp3", "Title", "Artist");
    return album + "\\s.mp3";
}

void press(const Key& k) {
    // The held key goes down first and comes up last, so that it spans the whole stroke of vk.
    if (k.held) keyDown(k.held);
    keyDown(k.vk);
    keyUp(k.vk);
    if (k.held) keyUp(k.held);
}

void clickOn(HWND page, int id) {
    HWND target = id ? GetDlgItem(page, id) : tree();
    RECT r;
    GetClientRect(target, &r);
    // A control is hit 4 pixels from its left edge at half height, the tree at half width 4 pixels
    // above its bottom: a 120 by 200 tree is clicked at (60, 196).
    mouseTo(target, id ? 4 : r.right / 2, id ? r.bottom / 2 : r.bottom - 4);
    leftDown();
    leftUp();
}

// Only direct children count: focus in the edit field inside a combo box gives "<elsewhere>", as
// its parent is the combo box.
std::string focusName(HWND page) {
    HWND f = GetFocus();
    if (!f) return "<none>";
    if (GetParent(f) == page) return "page:" + std::to_string(GetDlgCtrlID(f));
    if (GetParent(f) == prefsDialog()) return "dialog:" + std::to_string(GetDlgCtrlID(f));
    return "<elsewhere>";
}
// Builds the text that focusName is expected to return.
std::string inPage(int id) { return "page:" + std::to_string(id); }
std::string inDialog(int id) { return "dialog:" + std::to_string(id); }

} // namespace host::prefs
