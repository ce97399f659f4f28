// The preferences dialog as the host's user meets it: opened from the
// player's Configure entry, Ctrl+P and the popup menu, its tree of six pages,
// each page's controls driven by their own messages, with the setting read
// back from plugin.ini after the player closes and the viewer's reaction read
// from its pixels; the tips, asked as a tooltip asks (TTN_NEEDTEXTA), and the
// relay of the mouse to them through the plug-in's message hook.

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <colordlg.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/content_layout.h"
#include "display/frame_layout.h"
#include "prefs/contact_mail.h"
#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/gdi_count.h"
#include "tests/host/player_suite.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"
#include "tools/imagewrite/image_write.h"

using namespace host;

namespace {

constexpr const char* SECTION = "QUENTARO Folvane";
constexpr const char* kTreeOrder[] = {"Setup", "Advanced", "Substitutions", "Fonts and colours", "Information", "Credits"};

HWND prefsDialog() { return FindWindowA("#32770", "Winamp Folvane Preferences"); }
HWND tree() { return GetDlgItem(prefsDialog(), IDC_PREFS_TREE); }

struct TreeItem {
    std::string title;
    HTREEITEM item;
    HTREEITEM parent;
    LPARAM data;
};

// The items a user sees, top to bottom (only those whose parents are open).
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

std::string selectedTitle() {
    auto sel = reinterpret_cast<HTREEITEM>(SendMessageA(tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    for (const TreeItem& i : visibleItems())
        if (i.item == sel) return i.title;
    return "";
}

struct PageSearch {
    std::vector<HWND> pages;
};
BOOL CALLBACK collectPage(HWND w, LPARAM param) {
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") == 0 && GetParent(w) == prefsDialog())
        reinterpret_cast<PageSearch*>(param)->pages.push_back(w);
    return TRUE;
}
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

// Selects a page by its tree title, as a click on it does; the page shown.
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

// A page's control changed as the user changes it.
void click(HWND page, int id) {
    SendDlgItemMessageA(page, id, BM_CLICK, 0, 0);
    TestHost::pump();
}
// Typed or pasted over the whole text: the box's limit applies and it tells
// its page (a several-line box does not for WM_SETTEXT).
void type(HWND page, int id, const char* text) {
    SendDlgItemMessageA(page, id, EM_SETSEL, 0, -1);
    SendDlgItemMessageA(page, id, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
    TestHost::pump();
}
void choose(HWND page, int id, int position) {
    SendDlgItemMessageA(page, id, CB_SETCURSEL, position, 0);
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

// The tip a page gives when its tooltip asks for a control's text.
std::string tipOf(HWND page, int id) {
    NMTTDISPINFOA info{};
    info.hdr.code = TTN_NEEDTEXTA;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(GetDlgItem(page, id));
    info.uFlags = TTF_IDISHWND;
    info.lpszText = info.szText;
    SendMessageA(page, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
    return info.lpszText ? info.lpszText : "";
}

// The tooltips of the open dialog: a page's is owned by the page's top-level
// window, the dialog, as every window owned by a child is.
BOOL CALLBACK collectTooltip(HWND w, LPARAM param) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0 && GetWindow(w, GW_OWNER) == prefsDialog())
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(w);
    return TRUE;
}
std::vector<HWND> tooltips() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), collectTooltip, reinterpret_cast<LPARAM>(&found));
    auto treesOwn = reinterpret_cast<HWND>(SendMessageA(tree(), TVM_GETTOOLTIPS, 0, 0));
    std::erase(found, treesOwn);
    return found;
}
// The tooltip whose tools are the page's controls.
HWND tooltipOf(HWND page) {
    for (HWND tip : tooltips()) {
        TOOLINFOA ti{};
        ti.cbSize = TTTOOLINFOA_V2_SIZE;
        if (SendMessageA(tip, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&ti)) && ti.hwnd == page) return tip;
    }
    return nullptr;
}

constexpr const char* kSkinText = "[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\nNormalBG=#102030\r\n"
                                  "SelectedBG=#0000C8\r\nFont=Arial\r\n";

// Where the frame's copy list takes the pixel (x, y) of a W x H viewer from.
uint32_t framePixel(int W, int H, bool active, bool hideTitle, int x, int y) {
    uint32_t want = 0xFFFFFFFF;
    std::vector<folvane::Blit> blits = folvane::frameBlits(W, H, active, false, false);
    if (!hideTitle)
        for (const folvane::Blit& b : folvane::titleTextBlits("WINAMP FOLVANE", W)) blits.push_back(b);
    for (const folvane::Blit& b : blits)
        if (x >= b.dstX && x < b.dstX + b.w && y >= b.dstY && y < b.dstY + b.h)
            want = placeColour(b.srcX + x - b.dstX, b.srcY + y - b.dstY);
    return want;
}

folvane::Rect inkBounds(const Capture& shot, bool (*isInk)(uint32_t)) {
    return host::inkBounds(shot, folvane::contentArea(shot.width, shot.height, false), isInk);
}
bool isGreen(uint32_t p) { return colourDistance(p, 0x00FF00) < 100; }

// A song with a tag and no images: the viewer shows its text.
std::string textSong(const char* name) {
    std::string album = tempFolder(name);
    makeSong(album + "\\s.mp3", "Title", "Artist");
    return album + "\\s.mp3";
}


struct BoxSearch {
    const char* skipTitle;
    HWND found;
};
BOOL CALLBACK findCommonDialog(HWND w, LPARAM param) {
    auto* s = reinterpret_cast<BoxSearch*>(param);
    char cls[16] = "", title[128] = "";
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, title, sizeof title);
    if (lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(w) && lstrcmpA(title, s->skipTitle) != 0) s->found = w;
    return TRUE;
}
// The common dialog that the page opened: a visible top-level dialog of the
// thread other than the preferences.
HWND commonDialog() {
    BoxSearch s{"Winamp Folvane Preferences", nullptr};
    EnumThreadWindows(GetCurrentThreadId(), findCommonDialog, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Runs inside(box) in the message loop of the common dialog that open()
// starts: a thread timer ticks in any loop of this thread, and waits at each
// tick until the dialog is up (building it may itself run a loop). Should a
// check fail, the dialog is cancelled so that open() comes back.
std::function<void(HWND)> insideDialog;
DWORD insideDeadline;
void CALLBACK runInsideDialog(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = commonDialog();
    if (!box && GetTickCount() < insideDeadline) return;
    KillTimer(nullptr, id);
    std::function<void(HWND)> f;
    f.swap(insideDialog);
    if (box && f) f(box);
    if (HWND left = commonDialog()) PostMessageA(left, WM_COMMAND, IDCANCEL, 0);
}
bool withCommonDialog(const std::function<void(HWND)>& inside, const std::function<void()>& open) {
    bool seen = false;
    insideDialog = [&](HWND box) {
        seen = true;
        inside(box);
    };
    insideDeadline = GetTickCount() + 10000;
    SetTimer(nullptr, 0, 50, runInsideDialog);
    open();
    insideDialog = nullptr;
    return seen;
}

class Prefs : public testing::Test {
protected:
    void SetUp() override {
        writePluginIni(placedAt(600, 300));
        writeHostIni({{"hilite", "1"}});
    }
    void TearDown() override { removeFile(pluginIniPath()); }
};

// The ways in, under each generation of the player.
class PrefsOpening : public PlayerSuite {
protected:
    void SetUp() override {
        PlayerSuite::SetUp();
        writePluginIni(placedAt(600, 300));
        writeHostIni({{"hilite", "1"}});
    }
    void TearDown() override {
        removeFile(pluginIniPath());
        PlayerSuite::TearDown();
    }
};

} // namespace

// ---- the shell ---------------------------------------------------------------

TEST_P(PrefsOpening, FromEachEntryWithItsTreeAndTheSetupPage) {
    enum How { CONFIG, CTRL_P, MENU_COMMAND };
    struct Case {
        int line;
        How how;
    } kCases[] = {
        {__LINE__, CONFIG},       // the player's Configure button
        {__LINE__, CTRL_P},       // the viewer's key
        {__LINE__, MENU_COMMAND}, // the popup menu's "Preferences..."
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_EQ(prefsDialog(), nullptr);
        if (c.how == CONFIG) h.pluginRecord()->config();
        if (c.how == MENU_COMMAND) SendMessageA(viewer(), WM_COMMAND, CMD_PREFERENCES, 0);
        if (c.how == CTRL_P) {
            // The viewer reads the real state of Ctrl.
            INPUT in[2] = {};
            in[0].type = in[1].type = INPUT_KEYBOARD;
            in[0].ki.wVk = in[1].ki.wVk = VK_CONTROL;
            in[1].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(1, &in[0], sizeof(INPUT));
            TestHost::pump();
            SendMessageA(viewer(), WM_KEYDOWN, 'P', 0);
            SendInput(1, &in[1], sizeof(INPUT));
        }
        TestHost::pump();
        HWND d = prefsDialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(GetWindow(d, GW_OWNER), h.main());
        std::vector<TreeItem> items = visibleItems();
        ASSERT_EQ(items.size(), 6u); // "Advanced" and "Information" are open
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].title, kTreeOrder[i]);
            EXPECT_EQ(items[i].data, static_cast<LPARAM>(i));
        }
        EXPECT_EQ(items[0].parent, nullptr);
        EXPECT_EQ(items[2].parent, items[1].item); // Substitutions and Fonts under Advanced
        EXPECT_EQ(items[3].parent, items[1].item);
        EXPECT_EQ(items[5].parent, items[4].item); // Credits under Information
        EXPECT_EQ(selectedTitle(), "Setup");
        HWND page = shownPage();
        ASSERT_NE(page, nullptr);
        EXPECT_NE(GetDlgItem(page, IDC_SETUP_USE_SKIN), nullptr);
        EXPECT_EQ(pages().size(), 1u); // the other pages are made when first chosen
        // The page stands right of the tree.
        RECT treeRect, pageRect;
        GetWindowRect(tree(), &treeRect);
        GetWindowRect(page, &pageRect);
        EXPECT_GT(pageRect.left, treeRect.right);

        // Asking again brings the same dialog forward.
        h.pluginRecord()->config();
        TestHost::pump();
        EXPECT_EQ(prefsDialog(), d);
        closePreferencesDialog();
        EXPECT_EQ(prefsDialog(), nullptr);
        EXPECT_FALSE(IsWindow(page));
    }
}

FOLVANE_EACH_PLAYER(PrefsOpening);

namespace {

RECT workAreaOf(HWND w) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}
POINT centreOf(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

} // namespace

TEST_F(Prefs, TheDialogOpensWhereItWasLeftAndAlwaysWholeOnTheScreen) {
    enum Want { OVER_THE_PLAYER, AT_THE_KEYS, PUSHED_IN };
    struct Case {
        int line;
        IniKeys ini;
        Want want;
    } kCases[] = {
        {__LINE__, {}, OVER_THE_PLAYER}, // never placed
        {__LINE__, {{"preferences x", "200"}, {"preferences y", "150"}}, AT_THE_KEYS},
        {__LINE__, {{"preferences x", "5000"}, {"preferences y", "-300"}}, PUSHED_IN}, // a monitor gone since
        {__LINE__, {{"preferences x", "200"}}, OVER_THE_PLAYER}, // half a place
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, c.ini));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        h.place(MAIN, RECT{300, 200, 575, 316});
        h.pluginRecord()->config();
        TestHost::pump();
        HWND d = prefsDialog();
        ASSERT_NE(d, nullptr);
        RECT r, work = workAreaOf(d);
        GetWindowRect(d, &r);
        EXPECT_GE(r.left, work.left);
        EXPECT_GE(r.top, work.top);
        EXPECT_LE(r.right, work.right);
        EXPECT_LE(r.bottom, work.bottom);
        if (c.want == AT_THE_KEYS) {
            EXPECT_EQ(r.left, 200);
            EXPECT_EQ(r.top, 150);
        }
        if (c.want == PUSHED_IN) {
            EXPECT_EQ(r.right, work.right);
            EXPECT_EQ(r.top, work.top);
        }
        if (c.want == OVER_THE_PLAYER) {
            const POINT mine = centreOf(r), player = centreOf(h.rectOf(MAIN));
            EXPECT_LE(std::abs(mine.x - player.x), 1);
            EXPECT_LE(std::abs(mine.y - player.y), 1);
        }
        // Moved, it opens there again, in this run and the next.
        SetWindowPos(d, nullptr, 230, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        closePreferencesDialog();
        h.pluginRecord()->config();
        TestHost::pump();
        GetWindowRect(prefsDialog(), &r);
        EXPECT_EQ(r.left, 230);
        EXPECT_EQ(r.top, 170);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("preferences x"), "230");
        EXPECT_EQ(pluginIniValue("preferences y"), "170");
    }
}

TEST_F(Prefs, EachWayOfClosingEndsTheDialogAndTheLastPageComesBack) {
    struct Case {
        int line;
        UINT msg;
        WPARAM wParam;
    } kCases[] = {
        {__LINE__, WM_COMMAND, IDC_PREFS_CLOSE}, // "Close"
        {__LINE__, WM_COMMAND, IDCANCEL},        // Esc
        {__LINE__, WM_CLOSE, 0},                 // the caption's close box
    };
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    const char* last = "Setup";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        h.pluginRecord()->config();
        TestHost::pump();
        EXPECT_EQ(selectedTitle(), last);
        HWND shown = shownPage();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(IsWindowVisible(shown));
        last = c.line % 2 ? "Fonts and colours" : "Credits";
        openPage(last);
        SendMessageA(prefsDialog(), c.msg, c.wParam, 0);
        TestHost::pump();
        EXPECT_EQ(prefsDialog(), nullptr);
    }
    h.pluginRecord()->config();
    TestHost::pump();
    EXPECT_EQ(selectedTitle(), last);
    EXPECT_EQ(pages().size(), 1u);
}

namespace {

// A key as the user presses it, with Shift or Alt held around it.
struct Key {
    WORD vk;
    WORD held = 0; // VK_SHIFT, VK_MENU or 0
};
void press(const Key& k) {
    if (k.held) keyDown(k.held);
    keyDown(k.vk);
    keyUp(k.vk);
    if (k.held) keyUp(k.held);
}

// A click with the host's pointer: into a control of the shown page, or
// (id 0) on the tree's empty foot, which gives the tree the focus and keeps
// the page.
void clickOn(HWND page, int id) {
    HWND target = id ? GetDlgItem(page, id) : tree();
    RECT r;
    GetClientRect(target, &r);
    mouseTo(target, id ? 4 : r.right / 2, id ? r.bottom / 2 : r.bottom - 4);
    leftDown();
    leftUp();
}

// Where the keyboard focus is: a control id of the shown page, or of the
// dialog itself (the tree, "Close"), as "page:<id>" or "dialog:<id>".
std::string focusName(HWND page) {
    HWND f = GetFocus();
    if (!f) return "<none>";
    if (GetParent(f) == page) return "page:" + std::to_string(GetDlgCtrlID(f));
    if (GetParent(f) == prefsDialog()) return "dialog:" + std::to_string(GetDlgCtrlID(f));
    return "<elsewhere>";
}
std::string inPage(int id) { return "page:" + std::to_string(id); }
std::string inDialog(int id) { return "dialog:" + std::to_string(id); }

} // namespace

// The player's loop only translates and dispatches: the dialog's keys must
// work all the same.
TEST_F(Prefs, TabShiftTabAndMnemonicsMoveThroughEveryPage) {
    struct Case {
        int line;
        const char* page;
        IniKeys ini;
        int start; // the control clicked first; 0: the tree
        std::vector<Key> keys;
        std::string wantFocus;
    } kCases[] = {
        {__LINE__, "Setup", {}, IDC_SETUP_EMBEDDED_PICTURES, {{VK_TAB}}, inPage(IDC_SETUP_SONG_IMAGES_FIRST)},
        {__LINE__, "Setup", {}, IDC_SETUP_FRONT_COVER_FIRST, {{VK_TAB, VK_SHIFT}},
         inPage(IDC_SETUP_SONG_IMAGES_FIRST)},
        // From the tree over "Close" into the page, and out of its last control.
        {__LINE__, "Setup", {}, 0, {{VK_TAB}}, inDialog(IDC_PREFS_CLOSE)},
        {__LINE__, "Setup", {}, 0, {{VK_TAB}, {VK_TAB}}, inPage(IDC_SETUP_USE_SKIN)},
        {__LINE__, "Setup", {}, IDC_SETUP_SMOOTH_RESIZE, {{VK_TAB}}, inDialog(IDC_PREFS_TREE)},
        {__LINE__, "Setup", {{"auto slideshow", "1"}}, IDC_SETUP_AUTO_PLAY, {{'T', VK_MENU}},
         inPage(IDC_SETUP_SLIDER)}, // a label's mnemonic: the control after it
        {__LINE__, "Advanced", {}, IDC_ADVANCED_AUTO_HIDE, {{VK_TAB}}, inPage(IDC_ADVANCED_HOR)},
        {__LINE__, "Advanced", {}, IDC_ADVANCED_TAB_SIZE, {{'V', VK_MENU}}, inPage(IDC_ADVANCED_VER)},
        {__LINE__, "Substitutions", {}, IDC_SUBST_ART, {{VK_TAB}}, inPage(IDC_SUBST_UNART)},
        {__LINE__, "Substitutions", {}, IDC_SUBST_ART, {{'Y', VK_MENU}}, inPage(IDC_SUBST_YEAR)},
        // The click clears the box, which enables the colour buttons.
        {__LINE__, "Fonts and colours", {}, IDC_FONTS_USE_SKIN_COLOR, {{VK_TAB}}, inPage(IDC_FONTS_TEXT)},
        {__LINE__, "Fonts and colours", {}, IDC_FONTS_USE_SKIN_COLOR, {{'K', VK_MENU}}, inPage(IDC_FONTS_SEL_BG)},
        {__LINE__, "Information", {}, 0, {{VK_TAB, VK_SHIFT}}, inPage(IDC_INFO_TEXT)}, // round to the last
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, c.ini));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, c.page);
        ASSERT_NE(p, nullptr);
        for (HWND each : pages()) EXPECT_NE(GetWindowLongA(each, GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);
        clickOn(p, c.start);
        EXPECT_EQ(focusName(p), c.start ? inPage(c.start) : inDialog(IDC_PREFS_TREE));
        for (const Key& k : c.keys) press(k);
        EXPECT_EQ(focusName(p), c.wantFocus);
        closePreferencesDialog();
    }
}

TEST_F(Prefs, EscCloseAndEnterPressCloseButABoxThatWantsEnterKeepsIt) {
    struct Case {
        int line;
        const char* page;
        int start;
        WORD vk;
        bool wantOpen;
    } kCases[] = {
        {__LINE__, "Setup", IDC_SETUP_EMBEDDED_PICTURES, VK_ESCAPE, false},
        {__LINE__, "Substitutions", IDC_SUBST_ART, VK_ESCAPE, false},
        {__LINE__, "Setup", IDC_SETUP_EMBEDDED_PICTURES, VK_RETURN, false}, // "Close" is the default
        {__LINE__, "Advanced", IDC_ADVANCED_ALT_TEXT, VK_RETURN, true},     // a new line of the text
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"Alternative text", "ab"}}));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, c.page);
        clickOn(p, c.start);
        press({c.vk});
        EXPECT_EQ(prefsDialog() != nullptr, c.wantOpen);
        if (c.wantOpen) { EXPECT_NE(textOf(p, c.start).find("\r\n"), std::string::npos) << textOf(p, c.start); }
        closePreferencesDialog();
    }
}

TEST_F(Prefs, AltAndACheckBoxsLetterTicksIt) {
    struct Case {
        int line;
        const char* page;
        WORD letter;
        int box;
    } kCases[] = {
        {__LINE__, "Setup", 'U', IDC_SETUP_USE_SKIN},
        {__LINE__, "Setup", 'G', IDC_SETUP_EMBEDDED_PICTURES},
        {__LINE__, "Setup", 'E', IDC_SETUP_EXIF_ORIENTATION},
        {__LINE__, "Setup", 'S', IDC_SETUP_DISC_FOLDERS},
        {__LINE__, "Setup", 'I', IDC_SETUP_SONG_IMAGES_FIRST},
        {__LINE__, "Advanced", 'E', IDC_ADVANCED_ENTERS},
        {__LINE__, "Fonts and colours", 'U', IDC_FONTS_USE_SKIN_COLOR}, // letters repeat only across pages
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, c.page);
        clickOn(p, 0);
        const bool was = ticked(p, c.box);
        press({c.letter, VK_MENU});
        EXPECT_EQ(ticked(p, c.box), !was);
        EXPECT_EQ(focusName(p), inPage(c.box));
        closePreferencesDialog();
    }
}

namespace {

// The dialog's font as a dialog sized for another resolution uses it: the
// same face at the height that resolution gives, and the dialog units (which
// follow the font's average width and height) that it makes.
struct DialogFont {
    HFONT font;
    bool owned;
    double unitX, unitY; // pixels per average character width and per line, as dialogs reckon
};
DialogFont dialogFontAt(HFONT shown, int dpi, int shownDpi) {
    LOGFONTA lf{};
    GetObjectA(shown, sizeof lf, &lf);
    HFONT font = shown;
    if (dpi != shownDpi) {
        lf.lfHeight = MulDiv(lf.lfHeight, dpi, shownDpi);
        lf.lfWidth = 0;
        font = CreateFontIndirectA(&lf);
    }
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE abc{};
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &abc);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {font, font != shown, (abc.cx / 26.0 + 1) / 2, static_cast<double>(tm.tmHeight)};
}

std::string withoutMnemonics(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

struct TextFit {
    std::string name; // the control's text, for the report
    int need, room;   // pixels, across; for a text of several lines, down
};

// How a control's text fits it: the text measured with the control's own
// font in its own DC, against the room its kind leaves (the box of a check
// box or radio button, a group box's ends, a button's edges); a label that
// breaks into lines against its height. At a resolution other than the
// one shown, the control and its text are reckoned as a dialog made there
// would make them.
std::vector<TextFit> textFits(HWND control, int dpi, int shownDpi, const DialogFont& shownUnits) {
    char cls[32] = "", raw[512] = "";
    GetClassNameA(control, cls, sizeof cls);
    GetWindowTextA(control, raw, sizeof raw);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    const bool label = lstrcmpiA(cls, "Static") == 0;
    const bool button = lstrcmpiA(cls, "Button") == 0;
    if (!raw[0] || (!label && !button)) return {};
    if (button && (style & 0x0F) == BS_OWNERDRAW) return {};
    const std::string text = (label && (style & SS_NOPREFIX)) ? raw : withoutMnemonics(raw);
    auto shownFont = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    DialogFont f = dialogFontAt(shownFont, dpi, shownDpi);
    RECT r;
    GetClientRect(control, &r);
    const int width = static_cast<int>(r.right * f.unitX / shownUnits.unitX);
    const int height = static_cast<int>(r.bottom * f.unitY / shownUnits.unitY);
    const int scale100 = MulDiv(100, dpi, 96);
    int room = width;
    if (button) {
        const int kind = style & 0x0F;
        if (kind == BS_GROUPBOX) room = width - 2 * 10 * scale100 / 100;
        else if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE)) room = width - 2 * 4 * scale100 / 100;
        else room = width - (13 + 6) * scale100 / 100; // the box and the gap beside it
    }
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, f.font);
    std::vector<TextFit> out;
    const bool lines = label && !(style & SS_LEFTNOWORDWRAP) && ((style & SS_TYPEMASK) == SS_LEFT);
    SIZE one{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &one);
    if (lines && (one.cx > room || text.find('\n') != std::string::npos)) {
        RECT need{0, 0, room, 0};
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        out.push_back({text + " (down)", need.bottom, height});
    } else {
        // Room to spare: a tenth more than the text itself.
        out.push_back({text, one.cx + one.cx / 10, room});
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    if (f.owned) DeleteObject(f.font);
    return out;
}

struct ChildList {
    HWND parent;
    std::vector<HWND> children;
};
BOOL CALLBACK collectChild(HWND w, LPARAM param) {
    auto* list = reinterpret_cast<ChildList*>(param);
    if (GetParent(w) == list->parent) list->children.push_back(w);
    return TRUE;
}

} // namespace

TEST_F(Prefs, EveryTextFitsItsControlWithRoomToSpareAt96And120Dpi) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    h.pluginRecord()->config();
    TestHost::pump();
    HDC screen = GetDC(nullptr);
    const int shownDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    for (const char* title : kTreeOrder) openPage(title);
    std::vector<HWND> windows = pages();
    windows.push_back(prefsDialog()); // "Close"
    ASSERT_EQ(windows.size(), 7u);
    int measured = 0;
    for (int dpi : {96, 120}) {
        SCOPED_TRACE(dpi);
        for (HWND w : windows) {
            ChildList list{w, {}};
            EnumChildWindows(w, collectChild, reinterpret_cast<LPARAM>(&list));
            for (HWND control : list.children) {
                char cls[32] = "";
                GetClassNameA(control, cls, sizeof cls);
                if (GetWindowTextLengthA(control) == 0 || (lstrcmpiA(cls, "Static") != 0 && lstrcmpiA(cls, "Button") != 0))
                    continue;
                auto shownFont = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
                ASSERT_NE(shownFont, nullptr);
                DialogFont shownUnits = dialogFontAt(shownFont, shownDpi, shownDpi);
                for (const TextFit& fit : textFits(control, dpi, shownDpi, shownUnits)) {
                    ++measured;
                    EXPECT_LE(fit.need, fit.room) << "\"" << fit.name << "\"";
                }
            }
        }
        // The tree's titles, whole in the tree.
        RECT client;
        GetClientRect(tree(), &client);
        for (const TreeItem& i : visibleItems()) {
            RECT r{};
            std::memcpy(&r, &i.item, sizeof i.item); // the item goes in, its text's box comes out
            SendMessageA(tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
            EXPECT_LE(r.right + (r.right - r.left) / 10, client.right) << i.title;
        }
    }
    EXPECT_GT(measured, 2 * 40); // every page's labels and boxes
}

TEST_F(Prefs, APageIsMadeOnceAndKeepsWhatItShowsUntilTheDialogCloses) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND setup = openPreferences(h, "Setup");
    type(setup, IDC_SETUP_SLIDE_TIME, "7,5");
    HWND advanced = openPage("Advanced");
    EXPECT_FALSE(IsWindowVisible(setup));
    EXPECT_NE(advanced, setup);
    EXPECT_EQ(openPage("Setup"), setup); // the same window, not made again
    EXPECT_EQ(textOf(setup, IDC_SETUP_SLIDE_TIME), "7,5");
    EXPECT_EQ(pages().size(), 2u);
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("slidetime"), "75");
}

TEST_F(Prefs, TipsComeFromTheirPagesRowsAndControlsWithoutOneHaveNone) {
    const std::string alternativeTip =
        "The text that the viewer shows for a song without pictures.\r\n"
        "These words in it are replaced from the song's tag:\r\n ART - the artist\r\n"
        " ALB - the album\r\n SNG - the song title\r\n YEAR - the year\r\n"
        " CMT - the comment\r\n TRK - the track number\r\n\r\n"
        " %ART, %ALB and the others - what their boxes on the Substitutions page make of them";
    const std::string mailTip =
        std::string("The plug-in's release history. Problems or ideas? Write to ") + folvane::CONTACT_MAIL + ".";
    struct Case {
        int line;
        const char* page;
        int id;
        std::string tip; // empty: no tip
    } kCases[] = {
        {__LINE__, "Setup", IDC_SETUP_USE_SKIN,
         "Draw the viewer's frame from Winamp's skin; clear it for the built-in frame."},
        // 1047 is also a box on Substitutions: each page answers for its own.
        {__LINE__, "Setup", IDC_SETUP_HIDE_TITLE,
         "Leave out the title in the middle of the viewer's title bar (Winamp's skin only)."},
        {__LINE__, "Substitutions", IDC_SUBST_TRK,
         "What %TRK becomes when the tag has the track number; TRK in it is the number."},
        // 1016 likewise on Setup and Fonts.
        {__LINE__, "Setup", IDC_SETUP_AUTO_PLAY, "Start playing when Winamp starts, as the Play button does."},
        {__LINE__, "Fonts and colours", IDC_FONTS_USE_SKIN_COLOR,
         "Use the skin's colours for the text; clear it to choose your own below."},
        // 1024 likewise on Advanced and Fonts.
        {__LINE__, "Advanced", IDC_ADVANCED_HOR, "Where the text stands across the viewer: left, centre or right."},
        {__LINE__, "Fonts and colours", IDC_FONTS_SEL_TEXT, "Choose the colour of selected text."},
        {__LINE__, "Setup", IDC_SETUP_SLIDER, "How long each picture of the slide show stays: 0.1 to 30 seconds."},
        {__LINE__, "Setup", IDC_SETUP_SLIDE_LABEL, ""},    // a label
        {__LINE__, "Setup", IDC_SETUP_GROUP, ""},          // a group box
        {__LINE__, "Advanced", IDC_ADVANCED_ALT_TEXT, alternativeTip}, // several lines
        {__LINE__, "Substitutions", IDC_SUBST_UNYEAR, "What %YEAR becomes when the tag has no year."},
        {__LINE__, "Fonts and colours", IDC_FONTS_TEXT_LABEL, ""},
        {__LINE__, "Information", IDC_INFO_TEXT, mailTip}, // names the build's contact e-mail
    };
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    h.pluginRecord()->config();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        HWND page = openPage(c.page);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(GetDlgItem(page, c.id), nullptr);
        EXPECT_EQ(tipOf(page, c.id), c.tip);
    }
}

namespace {

struct PageControls {
    HWND page;
    std::vector<int> ids;
};
// The controls of a page that its user handles: all but labels and group boxes.
BOOL CALLBACK collectControl(HWND w, LPARAM param) {
    auto* found = reinterpret_cast<PageControls*>(param);
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    const bool group = lstrcmpiA(cls, "Button") == 0 && (GetWindowLongA(w, GWL_STYLE) & 0x0F) == BS_GROUPBOX;
    if (GetParent(w) == found->page && lstrcmpiA(cls, "Static") != 0 && !group) found->ids.push_back(GetDlgCtrlID(w));
    return TRUE;
}

} // namespace

TEST_F(Prefs, EveryControlOfEveryPageHasATipOfItsOwnAboutPictures) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    h.pluginRecord()->config();
    size_t seen = 0;
    std::vector<std::string> all;
    for (const char* title : kTreeOrder) {
        SCOPED_TRACE(title);
        HWND page = openPage(title);
        ASSERT_NE(page, nullptr);
        PageControls controls{page, {}};
        EnumChildWindows(page, collectControl, reinterpret_cast<LPARAM>(&controls));
        for (int id : controls.ids) {
            SCOPED_TRACE(id);
            const std::string tip = tipOf(page, id);
            EXPECT_GT(tip.size(), 10u);
            std::string lower = tip;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
            for (const char* foreign : {"lyric", "substituion", "winamp skin,", "null"})
                EXPECT_EQ(lower.find(foreign), std::string::npos) << tip;
            EXPECT_EQ(std::count(all.begin(), all.end(), tip), 0) << tip; // no two controls share one
            all.push_back(tip);
        }
        seen += controls.ids.size();
    }
    EXPECT_EQ(seen, 16u + 6u + 13u + 6u + 1u); // Setup, Advanced, Substitutions, Fonts, Information
}

namespace {

// Counts a page's controls that are not labels: those its tooltip knows.
BOOL CALLBACK countTools(HWND w, LPARAM count) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") != 0) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

std::vector<UINT> relayed;
WNDPROC tooltipProc;
LRESULT CALLBACK recordRelay(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == TTM_RELAYEVENT) relayed.push_back(reinterpret_cast<const MSG*>(lParam)->message);
    return CallWindowProcA(tooltipProc, w, msg, wParam, lParam);
}

} // namespace

TEST_F(Prefs, EveryPageHasATooltipThatKnowsItsControls) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    h.pluginRecord()->config();
    for (const char* title : kTreeOrder) {
        SCOPED_TRACE(title);
        HWND page = openPage(title);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(tooltips().size(), pages().size()); // one made with each page, Credits' too
        int controls = 0;
        EnumChildWindows(page, countTools, reinterpret_cast<LPARAM>(&controls));
        if (controls == 0) continue; // Credits: nothing to register
        HWND tip = tooltipOf(page);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), controls);
        EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 550);
        EXPECT_EQ(GetWindowLongA(tip, GWL_STYLE) & TTS_ALWAYSTIP, TTS_ALWAYSTIP);
    }
    EXPECT_EQ(pages().size(), 6u);
}

TEST_F(Prefs, TheMouseReachesTheShownPagesTooltipThroughTheHookButNoDoubleClick) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND setup = openPreferences(h, "Setup");
    HWND tip = tooltipOf(setup);
    ASSERT_NE(tip, nullptr);
    tooltipProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recordRelay)));
    HWND box = GetDlgItem(setup, IDC_SETUP_USE_SKIN);
    struct Case {
        int line;
        HWND target;
        UINT msg;
        bool relayed;
    } kCases[] = {
        {__LINE__, box, WM_MOUSEMOVE, true},
        {__LINE__, box, WM_LBUTTONDOWN, true},
        {__LINE__, box, WM_LBUTTONUP, true},
        {__LINE__, box, WM_LBUTTONDBLCLK, false}, // the presses around it are relayed
        {__LINE__, box, WM_RBUTTONDOWN, true},
        {__LINE__, box, WM_RBUTTONUP, true},
        {__LINE__, box, WM_MBUTTONDOWN, false},
        {__LINE__, box, WM_KEYDOWN, false},
        {__LINE__, tree(), WM_MOUSEMOVE, false}, // not on the page
        {__LINE__, viewer(), WM_MOUSEMOVE, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        relayed.clear();
        PostMessageA(c.target, c.msg, 0, MAKELPARAM(3, 3)); // retrieved by the thread: the hook sees it
        TestHost::pump();
        std::vector<UINT> want;
        if (c.relayed) want.push_back(c.msg);
        EXPECT_EQ(relayed, want);
    }
    // A page that is hidden relays nothing: its tooltip is not the current one.
    openPage("Advanced");
    relayed.clear();
    PostMessageA(box, WM_MOUSEMOVE, 0, 0);
    TestHost::pump();
    EXPECT_TRUE(relayed.empty());
    SetWindowLongPtrA(tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tooltipProc));
}

// ---- Setup -------------------------------------------------------------------

// Every check box of every page, clicked as the user clicks it, changes its
// own key and no other box's: a box that read a neighbour's id, or a handler
// that wrote a neighbour's setting, shows here.
TEST_F(Prefs, EveryCheckBoxOfEveryPageStoresItsOwnKey) {
    struct Box {
        int line;
        const char* page;
        int id;
        const char* key;
        const char* before; // chosen so that every box is enabled
    } kBoxes[] = {
        {__LINE__, "Setup", IDC_SETUP_USE_SKIN, "use Winamp skin", "1"}, // so "hide title" is enabled
        {__LINE__, "Setup", IDC_SETUP_HIDE_TITLE, "hide title", "0"},
        {__LINE__, "Setup", IDC_SETUP_AUTO_PLAY, "auto play", "1"},
        {__LINE__, "Setup", IDC_SETUP_AUTO_SLIDESHOW, "auto slideshow", "0"},
        {__LINE__, "Setup", IDC_SETUP_KEEP_RATIO, "keep ratio", "0"},
        {__LINE__, "Setup", IDC_SETUP_SMOOTH_RESIZE, "smooth resize", "1"},
        {__LINE__, "Setup", IDC_SETUP_EMBEDDED_PICTURES, "embedded pictures", "0"},
        {__LINE__, "Setup", IDC_SETUP_FRONT_COVER_FIRST, "front cover first", "1"},
        {__LINE__, "Setup", IDC_SETUP_EXIF_ORIENTATION, "exif orientation", "1"},
        {__LINE__, "Setup", IDC_SETUP_DISC_FOLDERS, "disc folders", "0"},
        {__LINE__, "Setup", IDC_SETUP_SONG_IMAGES_FIRST, "song images first", "1"},
        {__LINE__, "Advanced", IDC_ADVANCED_AUTO_HIDE, "auto hide window", "0"},
        {__LINE__, "Advanced", IDC_ADVANCED_ENTERS, "enters on one line", "0"},
        {__LINE__, "Fonts and colours", IDC_FONTS_USE_SKIN_COLOR, "use skin color", "1"},
    };
    for (const Box& c : kBoxes) {
        SCOPED_TRACE(c.line);
        IniKeys ini = {{"fit image", "1"}}; // "keep ratio" enabled
        for (const Box& b : kBoxes)
            if (std::string(b.key) != c.key) ini.push_back({b.key, b.before});
        ini.push_back({c.key, c.before});
        writePluginIni(placedAt(600, 300, ini));
        HostOptions o;
        o.skinFolder = makeTestSkin("prefs-every-box", kSkinText); // so "hide title" is enabled
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, c.page);
        ASSERT_NE(p, nullptr);
        const bool was = c.before[0] == '1';
        EXPECT_EQ(ticked(p, c.id), was);
        ASSERT_TRUE(enabled(p, c.id));
        clickOn(p, c.id);
        EXPECT_EQ(ticked(p, c.id), !was);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue(c.key), was ? "0" : "1");
        for (const Box& other : kBoxes)
            if (std::string(other.key) != c.key) { EXPECT_EQ(pluginIniValue(other.key), other.before) << other.key; }
    }
}


TEST_F(Prefs, SetupShowsTheStoredSettingsAndTheirEnabledStates) {
    struct Case {
        int line;
        const char* useSkin;
        const char* slideshow;
        const char* fit;
        const char* slidetime;
        const char* wantTimeText;
        const char* wantSavedTime; // the page brings the time into the slider's range
    } kCases[] = {
        {__LINE__, "1", "1", "1", "50", "5.0", "50"},
        {__LINE__, "0", "0", "0", "5", "0.5", "5"},       // greyed controls still hold the time
        {__LINE__, "1", "0", "1", "0", "0.1", "1"},       // below the slider: its left end
        {__LINE__, "1", "1", "1", "1000", "30.0", "300"}, // above it: its right end
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300,
                                {{"use Winamp skin", c.useSkin}, {"auto slideshow", c.slideshow}, {"fit image", c.fit},
                                 {"slidetime", c.slidetime}, {"hide title", "1"}, {"subfolders to search", "1000"}}));
        HostOptions o;
        o.skinFolder = makeTestSkin("prefs-stored", kSkinText); // the title can be hidden from it
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Setup");
        const bool skin = c.useSkin[0] == '1', show = c.slideshow[0] == '1', fit = c.fit[0] == '1';
        EXPECT_EQ(ticked(p, IDC_SETUP_USE_SKIN), skin);
        EXPECT_TRUE(ticked(p, IDC_SETUP_HIDE_TITLE));
        EXPECT_EQ(enabled(p, IDC_SETUP_HIDE_TITLE), skin);
        EXPECT_EQ(ticked(p, IDC_SETUP_AUTO_SLIDESHOW), show);
        for (int id : {IDC_SETUP_SLIDE_LABEL, IDC_SETUP_SLIDER, IDC_SETUP_SLIDE_TIME, IDC_SETUP_SEC_LABEL})
            EXPECT_EQ(enabled(p, id), show) << id;
        EXPECT_EQ(ticked(p, IDC_SETUP_FIT), fit);
        EXPECT_EQ(ticked(p, IDC_SETUP_DONT_FIT), !fit);
        EXPECT_EQ(enabled(p, IDC_SETUP_KEEP_RATIO), fit);
        EXPECT_EQ(textOf(p, IDC_SETUP_SLIDE_TIME), c.wantTimeText);
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SLIDER, TBM_GETRANGEMIN, 0, 0), 1);
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SLIDER, TBM_GETRANGEMAX, 0, 0), 300);
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SLIDER, TBM_GETLINESIZE, 0, 0), 10);
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SLIDER, TBM_GETPAGESIZE, 0, 0), 30);
        // A depth the three-digit box cannot take is shown and kept while untouched.
        EXPECT_EQ(textOf(p, IDC_SETUP_SUBFOLDERS), "1000");
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SUBFOLDERS, EM_GETLIMITTEXT, 0, 0), 3);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("slidetime"), c.wantSavedTime);
        EXPECT_EQ(pluginIniValue("subfolders to search"), "1000");
    }
}

TEST_F(Prefs, SetupSlideTimeFromTheBoxAndTheSlider) {
    struct Case {
        int line;
        const char* typed; // null: the slider is moved instead
        int sliderKey;
        const char* wantTime; // "slidetime" afterwards
        int wantSlider;
        const char* wantText; // the box afterwards
    } kCases[] = {
        {__LINE__, "2,5", 0, "25", 25, "2,5"},             // a decimal comma
        {__LINE__, "2.35", 0, "23", 23, "2.35"},           // tenths cut toward zero
        {__LINE__, "0", 0, "50", 50, "0"},                 // below a tenth: nothing changes
        {__LINE__, "abc", 0, "50", 50, "abc"},             // no number: nothing changes
        {__LINE__, "", 0, "50", 50, ""},                   // an emptied box: nothing changes
        {__LINE__, "45", 0, "450", 300, "45"},             // past the slider: it stands at its end
        {__LINE__, "3 sec", 0, "30", 30, "3 sec"},         // the rest after the number is ignored
        {__LINE__, "99999999", 0, "50", 50, "99999999"},   // a period past 32 bits is refused
        {__LINE__, nullptr, VK_RIGHT, "60", 60, "6.0"},    // one second per arrow key
        {__LINE__, nullptr, VK_NEXT, "80", 80, "8.0"},     // three seconds per page key
        {__LINE__, nullptr, VK_HOME, "1", 1, "0.1"},       // the left end shows 0.1
        {__LINE__, nullptr, VK_END, "300", 300, "30.0"},   // the right end 30.0
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"auto slideshow", "1"}}));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Setup");
        if (c.typed) {
            type(p, IDC_SETUP_SLIDE_TIME, c.typed);
        } else {
            // The slider moves by its keys and tells the page with WM_HSCROLL.
            SendDlgItemMessageA(p, IDC_SETUP_SLIDER, WM_KEYDOWN, c.sliderKey, 0);
            SendDlgItemMessageA(p, IDC_SETUP_SLIDER, WM_KEYUP, c.sliderKey, 0);
            TestHost::pump();
        }
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SLIDER, TBM_GETPOS, 0, 0), c.wantSlider);
        EXPECT_EQ(textOf(p, IDC_SETUP_SLIDE_TIME), c.wantText);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("slidetime"), c.wantTime);
    }
}

namespace {

// Typed with real keys: lower-case letters, digits, point and comma.
void typeKeys(const char* text) {
    for (const char* c = text; *c; ++c) {
        WORD vk = *c == ',' ? VK_OEM_COMMA : *c == '.' ? VK_OEM_PERIOD : static_cast<WORD>(std::toupper(*c));
        press({vk});
    }
}

BOOL CALLBACK findShownBalloon(HWND w, LPARAM param) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0 && (GetWindowLongA(w, GWL_STYLE) & TTS_BALLOON) && IsWindowVisible(w))
        *reinterpret_cast<HWND*>(param) = w;
    return TRUE;
}
// The balloon tooltip that the thread shows, if any.
HWND shownBalloon() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findShownBalloon, reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

TEST_F(Prefs, SetupTypedTextThatIsNoTimeIsRefusedAndTheTimeInForceComesBack) {
    struct Case {
        int line;
        const char* typed;
        bool wantBalloon;
        const char* wantTime; // "slidetime" afterwards
        const char* wantShownAfter; // the box once the focus has left it
    } kCases[] = {
        {__LINE__, "abc", true, "50", "5.0"},
        // Taken up to six nines; the seventh makes it too long for the timer.
        {__LINE__, "99999999", true, "9999990", "999999.0"},
        {__LINE__, "0,", false, "50", "5.0"},      // not yet a time: no complaint while typing
        {__LINE__, "2,5", false, "25", "2.5"},     // taken, and shown as the slider shows it
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"auto slideshow", "1"}, {"slidetime", "50"}}));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Setup");
        clickOn(p, IDC_SETUP_SLIDE_TIME);
        press({VK_HOME});
        press({VK_END, VK_SHIFT});
        typeKeys(c.typed);
        EXPECT_EQ(textOf(p, IDC_SETUP_SLIDE_TIME), c.typed); // the box keeps what is typed meanwhile
        HWND balloon = shownBalloon();
        EXPECT_EQ(balloon != nullptr, c.wantBalloon);
        if (balloon) {
            // It points at the box.
            RECT b, box;
            GetWindowRect(balloon, &b);
            GetWindowRect(GetDlgItem(p, IDC_SETUP_SLIDE_TIME), &box);
            EXPECT_LT(std::abs((b.top + b.bottom) / 2 - box.bottom), 80);
        }
        press({VK_TAB, VK_SHIFT}); // back to the slider
        EXPECT_EQ(focusName(p), inPage(IDC_SETUP_SLIDER));
        EXPECT_EQ(textOf(p, IDC_SETUP_SLIDE_TIME), c.wantShownAfter);
        EXPECT_EQ(shownBalloon(), nullptr);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("slidetime"), c.wantTime);
    }
}

TEST_F(Prefs, SetupTypedSlideTimeReArmsTheRunningSlideShow) {
    std::string album = tempFolder("prefs-slides");
    makeBmp(album + "\\a.bmp", 40, 40, 0xFF0000);
    makeBmp(album + "\\b.bmp", 40, 40, 0x0000FF);
    makeSong(album + "\\s.mp3");
    writePluginIni(placedAt(600, 300, {{"auto slideshow", "1"}, {"slidetime", "300"}})); // 30 seconds
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return captureViewer().at(137, 60) != 0; }));
    const uint32_t first = captureViewer().at(137, 60);
    HWND p = openPreferences(h, "Setup");
    type(p, IDC_SETUP_SLIDE_TIME, "0,2");
    // At the old period nothing would step for half a minute.
    EXPECT_TRUE(TestHost::pumpUntil([&] { return captureViewer().at(137, 60) != first; }, 10000));
}

TEST_F(Prefs, SetupCheckBoxesAreStoredAndGreyTheirDependants) {
    struct Case {
        int line;
        int id;
        const char* key;
        const char* before;
        int dependant; // greyed when the box is cleared, or 0
    } kCases[] = {
        {__LINE__, IDC_SETUP_USE_SKIN, "use Winamp skin", "1", IDC_SETUP_HIDE_TITLE},
        {__LINE__, IDC_SETUP_AUTO_PLAY, "auto play", "0", 0},
        {__LINE__, IDC_SETUP_AUTO_SLIDESHOW, "auto slideshow", "0", IDC_SETUP_SLIDER},
        {__LINE__, IDC_SETUP_KEEP_RATIO, "keep ratio", "1", 0},
        {__LINE__, IDC_SETUP_SMOOTH_RESIZE, "smooth resize", "1", 0},
        {__LINE__, IDC_SETUP_EMBEDDED_PICTURES, "embedded pictures", "1", 0},
        {__LINE__, IDC_SETUP_FRONT_COVER_FIRST, "front cover first", "0", 0},
        {__LINE__, IDC_SETUP_EXIF_ORIENTATION, "exif orientation", "1", 0},
        {__LINE__, IDC_SETUP_DISC_FOLDERS, "disc folders", "1", 0},
        {__LINE__, IDC_SETUP_SONG_IMAGES_FIRST, "song images first", "0", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{c.key, c.before}}));
        HostOptions o;
        o.skinFolder = makeTestSkin("prefs-boxes", kSkinText);
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Setup");
        const bool was = c.before[0] == '1';
        EXPECT_EQ(ticked(p, c.id), was);
        click(p, c.id);
        EXPECT_EQ(ticked(p, c.id), !was);
        if (c.dependant) { EXPECT_EQ(enabled(p, c.dependant), !was); }
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue(c.key), was ? "0" : "1");
    }
}

TEST_F(Prefs, SetupHideTitleIsGreyedWhereverTheFrameIsNotTheSkins) {
    struct Case {
        int line;
        bool playerSkin; // the player has a skin of its own
        const char* useSkin;
        bool wantEnabled;
        bool wantAfterClick; // after a click on "Use Winamp's skin"
    } kCases[] = {
        {__LINE__, true, "1", true, false},
        {__LINE__, true, "0", false, true},
        {__LINE__, false, "1", false, false}, // the built-in frame either way: no title to hide
        {__LINE__, false, "0", false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"use Winamp skin", c.useSkin}}));
        HostOptions o;
        if (c.playerSkin) o.skinFolder = makeTestSkin("prefs-title-skin", kSkinText);
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Setup");
        EXPECT_EQ(enabled(p, IDC_SETUP_HIDE_TITLE), c.wantEnabled);
        clickOn(p, IDC_SETUP_USE_SKIN);
        EXPECT_EQ(enabled(p, IDC_SETUP_HIDE_TITLE), c.wantAfterClick);
    }
}

TEST_F(Prefs, SetupGeneralBoxesStandInOneColumnAndReadAsEnglish) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Setup");
    EXPECT_EQ(textOf(p, IDC_SETUP_AUTO_PLAY), "Auto &play a song when Winamp starts");
    RECT first;
    GetWindowRect(GetDlgItem(p, IDC_SETUP_USE_SKIN), &first);
    for (int id : {IDC_SETUP_HIDE_TITLE, IDC_SETUP_AUTO_PLAY, IDC_SETUP_AUTO_SLIDESHOW}) {
        SCOPED_TRACE(id);
        RECT r;
        GetWindowRect(GetDlgItem(p, id), &r);
        EXPECT_EQ(r.left, first.left);
        EXPECT_EQ(r.right, first.right); // their boxes, on the right, line up too
        EXPECT_EQ(r.bottom - r.top, first.bottom - first.top);
    }
}

TEST_F(Prefs, SetupSkinAndTitleBoxesRedrawTheFrame) {
    const std::string skin = makeTestSkin("prefs-skin", kSkinText);
    writePluginIni(placedAt(600, 300, {{"use Winamp skin", "0"}, {"hide title", "0"}}));
    HostOptions o;
    o.skinFolder = skin;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Setup");
    const int W = 275, H = 116;
    // A pixel of the title bar's middle, where the viewer's name stands unless hidden.
    int tx = -1, ty = folvane::TITLE_TEXT_Y + 2;
    for (int x = 0; x < W && tx < 0; ++x)
        if (framePixel(W, H, false, false, x, ty) != framePixel(W, H, false, true, x, ty)) tx = x;
    ASSERT_GE(tx, 0);
    EXPECT_NE(captureViewer().at(0, 0), placeColour(0, 21)); // our own frame
    EXPECT_FALSE(enabled(p, IDC_SETUP_HIDE_TITLE));

    click(p, IDC_SETUP_USE_SKIN);
    EXPECT_TRUE(enabled(p, IDC_SETUP_HIDE_TITLE));
    Capture shot = captureViewer();
    EXPECT_EQ(shot.at(0, 0), placeColour(0, 21)); // the skin's inactive corner
    EXPECT_EQ(shot.at(tx, ty), framePixel(W, H, false, false, tx, ty));

    click(p, IDC_SETUP_HIDE_TITLE);
    EXPECT_EQ(captureViewer().at(tx, ty), framePixel(W, H, false, true, tx, ty));
    click(p, IDC_SETUP_HIDE_TITLE);
    EXPECT_EQ(captureViewer().at(tx, ty), framePixel(W, H, false, false, tx, ty));
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("use Winamp skin"), "1");
    EXPECT_EQ(pluginIniValue("hide title"), "0");
}

TEST_F(Prefs, SetupFitChoicesRedrawTheImage) {
    std::string album = tempFolder("prefs-fit");
    makeBmp(album + "\\img.bmp", 50, 20, 0x40C040);
    makeSong(album + "\\s.mp3");
    writePluginIni(placedAt(600, 300, {{"fit image", "1"}, {"keep ratio", "1"}}));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return captureViewer().at(137, 60) != 0; }));
    HWND p = openPreferences(h, "Setup");
    auto drawnWidth = [] {
        folvane::Rect b = inkBounds(captureViewer(), notBlack);
        return b.right - b.left;
    };
    EXPECT_EQ(drawnWidth(), 200); // kept ratio: 80 high, so 200 wide
    struct Step {
        int line;
        int id;
        int wantWidth;
        bool ratioEnabled;
    } kSteps[] = {
        {__LINE__, IDC_SETUP_DONT_FIT, 50, false},    // its own size; ratio greyed
        {__LINE__, IDC_SETUP_FIT, 200, true},         // fitted again with the ratio
        {__LINE__, IDC_SETUP_KEEP_RATIO, 242, true},  // stretched over the area
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.line);
        click(p, s.id);
        EXPECT_EQ(drawnWidth(), s.wantWidth);
        EXPECT_EQ(enabled(p, IDC_SETUP_KEEP_RATIO), s.ratioEnabled);
    }
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("fit image"), "1");
    EXPECT_EQ(pluginIniValue("keep ratio"), "0");
}

namespace {

uint32_t checkerboard(int x, int y) { return (x + y) % 2 ? 0xFFFFFF : 0x000000; }

// The pixels of the viewer's picture that are neither black nor white: an
// averaged reduction of a checkerboard is grey, one by the nearest pixel is not.
int greyPixels() {
    Capture shot = captureViewer();
    folvane::Rect area = folvane::contentArea(shot.width, shot.height, false);
    int grey = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t g = shot.at(x, y) >> 8 & 0xFF;
            grey += g > 0x30 && g < 0xD0;
        }
    return grey;
}

} // namespace

TEST_F(Prefs, SetupSmoothResizeShowsAtOnceOnAPictureReducedAsItWasRead) {
    std::string album = tempFolder("prefs-smooth");
    makeBmp(album + "\\board.bmp", 800, 400, checkerboard); // reduced to the viewer as it is read
    makeSong(album + "\\s.mp3");
    writePluginIni(placedAt(600, 300, {{"fit image", "1"}, {"keep ratio", "1"}, {"smooth resize", "1"}}));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return greyPixels() > 1000; }));
    HWND p = openPreferences(h, "Setup");
    clickOn(p, IDC_SETUP_SMOOTH_RESIZE); // the nearest pixels: black and white only
    EXPECT_TRUE(TestHost::pumpUntil([] { return greyPixels() == 0; })) << greyPixels();
    clickOn(p, IDC_SETUP_SMOOTH_RESIZE); // averaged again
    EXPECT_TRUE(TestHost::pumpUntil([] { return greyPixels() > 1000; })) << greyPixels();
}

TEST_F(Prefs, SetupSubfolderDepthSearchesTheSongAgain) {
    std::string album = tempFolder("prefs-depth");
    CreateDirectoryA((album + "\\scans").c_str(), nullptr);
    makeBmp(album + "\\scans\\a.bmp", 40, 40, 0x0000FF);
    makeSong(album + "\\s.mp3", "Title", "Artist");
    writePluginIni(placedAt(600, 300, {{"subfolders to search", "0"}}));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] {
        Capture s = captureViewer();
        return std::any_of(s.pixels.begin(), s.pixels.end(), isGreen); // the text: no image at depth 0
    }));
    HWND p = openPreferences(h, "Setup");
    EXPECT_EQ(textOf(p, IDC_SETUP_SUBFOLDERS), "0");
    EXPECT_NE(GetWindowLongA(GetDlgItem(p, IDC_SETUP_SUBFOLDERS), GWL_STYLE) & ES_NUMBER, 0);
    type(p, IDC_SETUP_SUBFOLDERS, "1");
    EXPECT_TRUE(TestHost::pumpUntil([] { return captureViewer().at(137, 60) == 0x0000FF; }));
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("subfolders to search"), "1");
}

TEST_F(Prefs, SetupExifOrientationTurnsTheShownPictureAtOnce) {
    // Stored 200 x 100, red left and blue right, with a record that says the
    // camera was turned: upright it is 100 x 200, narrower than the area.
    std::vector<uint32_t> colours(200 * 100);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = i % 200 < 100 ? 0xFF0000 : 0x0000FF;
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    folvane::imagewrite::JpegOptions options;
    options.app1 = {folvane::imagewrite::exifApp1(folvane::imagewrite::exifOrientationTiff(6))};
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(folvane::imagewrite::encodeJpeg({200, 100, 3, rows.data()}, options, jpeg, error)) << error;
    std::string album = tempFolder("prefs-exif");
    ASSERT_TRUE(writeFile(album + "\\phone.jpg", std::string(jpeg.begin(), jpeg.end())));
    makeSong(album + "\\s.mp3");
    writePluginIni(placedAt(600, 300, {{"fit image", "1"}, {"keep ratio", "1"}}));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    // Left of the centre: the background beside the upright picture, or the
    // red half of the picture as stored, drawn wide.
    const auto leftOfCentre = [] { return captureViewer().at(137 - 50, 60); };
    const uint32_t background = captureViewer().at(30, 60);
    EXPECT_EQ(leftOfCentre(), background);
    const uint32_t upper = captureViewer().at(137, 60 - 20); // the stored left is the top
    EXPECT_LT(colourDistance(upper, 0xFF0000), 40) << std::hex << upper;
    HWND p = openPreferences(h, "Setup");
    ASSERT_TRUE(ticked(p, IDC_SETUP_EXIF_ORIENTATION));
    clickOn(p, IDC_SETUP_EXIF_ORIENTATION);
    EXPECT_TRUE(TestHost::pumpUntil([&] { return colourDistance(leftOfCentre(), 0xFF0000) < 40; }))
        << std::hex << leftOfCentre();
    clickOn(p, IDC_SETUP_EXIF_ORIENTATION);
    EXPECT_TRUE(TestHost::pumpUntil([&] { return leftOfCentre() == background; })) << std::hex << leftOfCentre();
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("exif orientation"), "1");
}

// ---- Advanced ----------------------------------------------------------------

TEST_F(Prefs, AdvancedListsShowTheStoredAlignmentsOrNone) {
    struct Case {
        int line;
        const char* hor;
        const char* ver;
        const char* wantHor;
        const char* wantVer;
    } kCases[] = {
        {__LINE__, nullptr, nullptr, "Center", "Center"}, // the defaults, 1 and 4
        {__LINE__, "2", "8", "Right", "Bottom"},
        {__LINE__, "0", "5", "Left", "<none>"}, // 5 is no choice: no selection, and it stays 5
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        IniKeys keys;
        if (c.hor) keys = {{"text alignment hor", c.hor}, {"text alignment ver", c.ver}};
        writePluginIni(placedAt(600, 300, keys));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Advanced");
        EXPECT_EQ(listText(p, IDC_ADVANCED_HOR), c.wantHor);
        EXPECT_EQ(listText(p, IDC_ADVANCED_VER), c.wantVer);
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_ADVANCED_VER, CB_GETCOUNT, 0, 0), 3);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("text alignment ver"), c.ver ? c.ver : "4");
    }
}

TEST_F(Prefs, AdvancedAlignmentMovesTheTextAndTheSameChoiceDrawsNothing) {
    const std::string skin = makeTestSkin("prefs-align", kSkinText);
    HostOptions o;
    o.skinFolder = skin;
    TestHost h(o);
    h.playlist = {{textSong("prefs-align-song"), "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return inkBounds(captureViewer(), isGreen).right > 0; }));
    HWND p = openPreferences(h, "Advanced");
    folvane::Rect area = folvane::contentArea(275, 116, false);
    choose(p, IDC_ADVANCED_HOR, 2); // Right
    EXPECT_GE(inkBounds(captureViewer(), isGreen).right, area.right - 3);
    choose(p, IDC_ADVANCED_HOR, 0); // Left
    EXPECT_LE(inkBounds(captureViewer(), isGreen).left, area.left + 3);
    choose(p, IDC_ADVANCED_VER, 0); // Top
    EXPECT_LE(inkBounds(captureViewer(), isGreen).top, area.top + 4);

    // Choosing what is chosen draws nothing: paint over the viewer and look.
    HDC dc = GetDC(viewer());
    RECT r{area.left, area.top, area.right, area.bottom};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    ReleaseDC(viewer(), dc);
    choose(p, IDC_ADVANCED_VER, 0);
    EXPECT_EQ(captureViewer().at(area.left + 1, area.bottom - 2), 0xFF0000u);
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("text alignment hor"), "0");
    EXPECT_EQ(pluginIniValue("text alignment ver"), "0");
}

TEST_F(Prefs, AdvancedAutoHideHidesAViewerThatShowsText) {
    struct Case {
        int line;
        bool images;
        bool wantVisible;
    } kCases[] = {
        {__LINE__, false, false}, // text: hidden at once
        {__LINE__, true, true},   // an image: it stays
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string song = textSong("prefs-hide");
        if (c.images) makeBmp(song.substr(0, song.rfind('\\')) + "\\a.bmp", 20, 20, 0xFF0000);
        writePluginIni(placedAt(600, 300));
        TestHost h;
        h.playlist = {{song, "s"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        ASSERT_TRUE(IsWindowVisible(viewer()));
        HWND p = openPreferences(h, "Advanced");
        click(p, IDC_ADVANCED_AUTO_HIDE);
        EXPECT_TRUE(ticked(p, IDC_ADVANCED_AUTO_HIDE));
        EXPECT_EQ(IsWindowVisible(viewer()) != FALSE, c.wantVisible);
        click(p, IDC_ADVANCED_AUTO_HIDE); // clearing it shows nothing again
        EXPECT_FALSE(ticked(p, IDC_ADVANCED_AUTO_HIDE));
        EXPECT_EQ(IsWindowVisible(viewer()) != FALSE, c.wantVisible);
        click(p, IDC_ADVANCED_AUTO_HIDE);
        EXPECT_TRUE(ticked(p, IDC_ADVANCED_AUTO_HIDE));
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("auto hide window"), "1");
    }
}

TEST_F(Prefs, AdvancedBoxesAreStored) {
    struct Case {
        int line;
        int id;
        const char* typed;
        const char* key;
        const char* want;
    } kCases[] = {
        {__LINE__, IDC_ADVANCED_TAB_SIZE, "12", "tab size", "12"},
        {__LINE__, IDC_ADVANCED_TAB_SIZE, "", "tab size", "0"}, // an emptied box is 0
        {__LINE__, IDC_ADVANCED_ALT_TEXT, "one\r\ntwo", "Alternative text", "one\\ntwo"},
        {__LINE__, IDC_ADVANCED_ALT_TEXT, "", "Alternative text", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Advanced");
        type(p, c.id, c.typed);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue(c.key), c.want);
    }
}

TEST_F(Prefs, AdvancedBoxLimitsAndStyles) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Advanced");
    EXPECT_EQ(SendDlgItemMessageA(p, IDC_ADVANCED_TAB_SIZE, EM_GETLIMITTEXT, 0, 0), 3);
    EXPECT_NE(GetWindowLongA(GetDlgItem(p, IDC_ADVANCED_TAB_SIZE), GWL_STYLE) & ES_NUMBER, 0);
    EXPECT_EQ(SendDlgItemMessageA(p, IDC_ADVANCED_ALT_TEXT, EM_GETLIMITTEXT, 0, 0), 200);
    // A paste longer than the box takes is cut; a line break counts two.
    type(p, IDC_ADVANCED_ALT_TEXT, "");
    std::string paste = "ab\r\n" + std::string(250, 'x');
    SendDlgItemMessageA(p, IDC_ADVANCED_ALT_TEXT, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(paste.c_str()));
    TestHost::pump();
    EXPECT_EQ(textOf(p, IDC_ADVANCED_ALT_TEXT).size(), 200u);
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("Alternative text"), "ab\\n" + std::string(196, 'x'));
}

TEST_F(Prefs, AdvancedAlternativeTextFollowsEachKeystrokeOnlyWhileTextShows) {
    struct Case {
        int line;
        bool images;
        bool wantChange;
    } kCases[] = {
        {__LINE__, false, true},  // the text is built again at once
        {__LINE__, true, false},  // an image shows: nothing visible changes
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string song = textSong("prefs-alt");
        if (c.images) makeBmp(song.substr(0, song.rfind('\\')) + "\\a.bmp", 20, 20, 0xFF0000);
        writePluginIni(placedAt(600, 300, {{"Alternative text", "W"}}));
        TestHost h;
        h.playlist = {{song, "s"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        HWND p = openPreferences(h, "Advanced");
        Capture before = captureViewer();
        type(p, IDC_ADVANCED_ALT_TEXT, "WWWWWWWWWWWW");
        EXPECT_EQ(captureViewer().pixels != before.pixels, c.wantChange);
    }
}

// ---- Substitutions -----------------------------------------------------------

TEST_F(Prefs, SubstitutionsShowTheDefaultsAndStoreEachBox) {
    struct Case {
        int line;
        int id;
        const char* key;
        const char* wantShown; // the default
    } kCases[] = {
        {__LINE__, IDC_SUBST_ART, "%ART", "ART -"},
        {__LINE__, IDC_SUBST_UNART, "UNART", "Unknown Artist -"},
        {__LINE__, IDC_SUBST_ALB, "%ALB", "ALB - "},
        {__LINE__, IDC_SUBST_UNALB, "UNALB", "Unknown Album -"},
        {__LINE__, IDC_SUBST_SNG, "%SNG", "SNG"},
        {__LINE__, IDC_SUBST_UNSNG, "UNSNG", "Unknown Song"},
        {__LINE__, IDC_SUBST_YEAR, "%YEAR", "YEAR - "},
        {__LINE__, IDC_SUBST_UNYEAR, "UNYEAR", "???? -"},
        {__LINE__, IDC_SUBST_CMT, "%CMT", "(CMT)"},
        {__LINE__, IDC_SUBST_UNCMT, "UNCMT", "(No Comment)"},
        {__LINE__, IDC_SUBST_TRK, "%TRK", "TRK -"},
        {__LINE__, IDC_SUBST_UNTRK, "UNTRK", "? -"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Substitutions");
        EXPECT_EQ(listText(p, IDC_SUBST_TAG), "ID3v2 or ID3v1");
        EXPECT_EQ(textOf(p, c.id), c.wantShown);
        EXPECT_EQ(SendDlgItemMessageA(p, c.id, EM_GETLIMITTEXT, 0, 0), 50);
        // A paste longer than the box takes is cut to 50.
        type(p, c.id, "");
        std::string paste = std::string(c.key) + std::string(60, 'q');
        SendDlgItemMessageA(p, c.id, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(paste.c_str()));
        TestHost::pump();
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue(c.key), paste.substr(0, 50));
    }
}

TEST_F(Prefs, SubstitutionsTagVersionStoredOnlyWhenAnotherIsChosen) {
    struct Case {
        int line;
        const char* stored;
        int chosen; // -1: none chosen
        const char* wantShown;
        const char* wantSaved;
    } kCases[] = {
        {__LINE__, "3", -1, "<none>", "3"}, // no choice shows none and stays until one is chosen
        {__LINE__, "3", 0, "<none>", "0"},
        {__LINE__, "1", 1, "ID3v2", "1"},   // the same version again changes nothing
        {__LINE__, "2", 0, "ID3v2 or ID3v1", "0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"used tag", c.stored}}));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Substitutions");
        EXPECT_EQ(listText(p, IDC_SUBST_TAG), c.wantShown);
        if (c.chosen >= 0) choose(p, IDC_SUBST_TAG, c.chosen);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("used tag"), c.wantSaved);
    }
}

TEST_F(Prefs, SubstitutionsAnotherTagVersionRebuildsTheShownText) {
    writePluginIni(placedAt(600, 300, {{"Alternative text", "ART"}}));
    TestHost h;
    h.playlist = {{textSong("prefs-tag"), "s"}}; // an ID3v2 tag only
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    HWND p = openPreferences(h, "Substitutions");
    const Capture fromV2 = captureViewer();
    choose(p, IDC_SUBST_TAG, 1); // ID3v2 only: the same tag, the same text
    EXPECT_EQ(captureViewer().pixels, fromV2.pixels);
    choose(p, IDC_SUBST_TAG, 0); // ID3v1: there is none, so the text is another
    EXPECT_NE(captureViewer().pixels, fromV2.pixels);
    choose(p, IDC_SUBST_TAG, 2);
    EXPECT_EQ(captureViewer().pixels, fromV2.pixels);
}

TEST_F(Prefs, SubstitutionsTextShowsAtOnceWhileTheViewerShowsText) {
    struct Case {
        int line;
        bool images;
        bool wantChange;
    } kCases[] = {
        {__LINE__, false, true},
        {__LINE__, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string song = textSong("prefs-subst");
        if (c.images) makeBmp(song.substr(0, song.rfind('\\')) + "\\a.bmp", 20, 20, 0xFF0000);
        writePluginIni(placedAt(600, 300, {{"Alternative text", "%ART"}}));
        TestHost h;
        h.playlist = {{song, "s"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        HWND p = openPreferences(h, "Substitutions");
        Capture before = captureViewer();
        type(p, IDC_SUBST_ART, "WWWWWWWWWW ART");
        EXPECT_EQ(captureViewer().pixels != before.pixels, c.wantChange);
    }
}

// ---- Fonts and colours -------------------------------------------------------

namespace {

// The middle of a colour button's swatch, as the page shows it.
uint32_t swatchColour(HWND page, int id) {
    HWND b = GetDlgItem(page, id);
    InvalidateRect(b, nullptr, TRUE);
    UpdateWindow(b);
    Capture c = captureWindow(b);
    return c.at(c.width / 2, c.height / 2);
}

uint32_t rgbOf(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }
// Half way from one 0x00RRGGBB colour to another, channel by channel.
uint32_t greyed(uint32_t colour, uint32_t face) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) out |= (((colour >> shift & 0xFF) + (face >> shift & 0xFF)) / 2) << shift;
    return out;
}

} // namespace

TEST_F(Prefs, FontsColourControlsFollowTheSkinColoursBox) {
    const std::string skin = makeTestSkin("prefs-colours", kSkinText);
    // The user's background, 0x00BBGGRR.
    writePluginIni(placedAt(600, 300, {{"NormalBG", "304050"}, {"Alternative text", "x"}}));
    HostOptions o;
    o.skinFolder = skin;
    TestHost h(o);
    h.playlist = {{textSong("prefs-colours-song"), "s"}};
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    HWND p = openPreferences(h, "Fonts and colours");
    const int colourIds[] = {IDC_FONTS_COLOR_GROUP, IDC_FONTS_TEXT_LABEL, IDC_FONTS_BG_LABEL,
                             IDC_FONTS_SEL_TEXT_LABEL, IDC_FONTS_SEL_BG_LABEL, IDC_FONTS_TEXT, IDC_FONTS_BG,
                             IDC_FONTS_SEL_TEXT, IDC_FONTS_SEL_BG};
    EXPECT_TRUE(ticked(p, IDC_FONTS_USE_SKIN_COLOR));
    for (int id : colourIds) EXPECT_FALSE(enabled(p, id)) << id;
    const uint32_t face = rgbOf(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(swatchColour(p, IDC_FONTS_BG), greyed(0x504030u, face)); // greyed, the colour still shows
    EXPECT_EQ(captureViewer().at(14, 22), 0x102030u); // the skin's NormalBG

    click(p, IDC_FONTS_USE_SKIN_COLOR);
    for (int id : colourIds) EXPECT_TRUE(enabled(p, id)) << id;
    EXPECT_EQ(swatchColour(p, IDC_FONTS_BG), 0x504030u);
    EXPECT_EQ(captureViewer().at(14, 22), 0x504030u); // the user's
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("use skin color"), "0");
}

TEST_F(Prefs, FontsColourDialogPicksOrLeavesTheRowsColour) {
    struct Case {
        int line;
        bool ok;
        COLORREF want; // the row's colour afterwards
    } kCases[] = {
        {__LINE__, true, RGB(10, 200, 30)},
        {__LINE__, false, RGB(0x50, 0x40, 0x30)}, // cancelled: as it was
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(
            placedAt(600, 300, {{"use skin color", "0"}, {"NormalBG", "304050"}, {"Alternative text", "x"}}));
        TestHost h;
        h.playlist = {{textSong("prefs-pick"), "s"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        HWND p = openPreferences(h, "Fonts and colours");
        EXPECT_TRUE(withCommonDialog(
            [&](HWND box) {
                // While it is open its row is greyed and the others are not.
                EXPECT_FALSE(enabled(p, IDC_FONTS_BG));
                EXPECT_FALSE(enabled(p, IDC_FONTS_BG_LABEL));
                EXPECT_TRUE(enabled(p, IDC_FONTS_TEXT));
                // The preferences own it: above them and the viewer.
                EXPECT_EQ(GetWindow(box, GW_OWNER), prefsDialog());
                // It opens on the row's colour.
                EXPECT_EQ(GetDlgItemInt(box, COLOR_RED, nullptr, FALSE), 0x50u);
                EXPECT_EQ(GetDlgItemInt(box, COLOR_BLUE, nullptr, FALSE), 0x30u);
                if (c.ok) {
                    SetDlgItemInt(box, COLOR_RED, GetRValue(c.want), FALSE);
                    SetDlgItemInt(box, COLOR_GREEN, GetGValue(c.want), FALSE);
                    SetDlgItemInt(box, COLOR_BLUE, GetBValue(c.want), FALSE);
                }
                PostMessageA(box, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
            },
            [&] { click(p, IDC_FONTS_BG); }));
        EXPECT_TRUE(enabled(p, IDC_FONTS_BG));
        EXPECT_TRUE(enabled(p, IDC_FONTS_BG_LABEL));
        EXPECT_EQ(GetFocus(), GetDlgItem(p, IDC_FONTS_BG));
        EXPECT_EQ(captureViewer().at(14, 22), rgbOf(c.want));
        closePreferencesDialog();
        closePlayer(h);
        char want[16];
        std::snprintf(want, sizeof want, "%lx", static_cast<unsigned long>(c.want));
        EXPECT_EQ(pluginIniValue("NormalBG"), want);
    }
}

TEST_F(Prefs, FontsCustomColoursOfOneColourDialogAreOfferedByTheNext) {
    writePluginIni(placedAt(600, 300, {{"use skin color", "0"}}));
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Fonts and colours");
    const COLORREF custom = RGB(0x13, 0x57, 0x9B); // in no other place of the dialog
    auto showsCustom = [&](HWND box) {
        UpdateWindow(box);
        TestHost::pump();
        RECT r;
        GetWindowRect(box, &r);
        Capture shot = captureScreen(r);
        return std::count(shot.pixels.begin(), shot.pixels.end(), rgbOf(custom)) > 20;
    };
    EXPECT_TRUE(withCommonDialog(
        [&](HWND box) {
            EXPECT_FALSE(showsCustom(box)); // sixteen blacks at first
            SetDlgItemInt(box, COLOR_RED, GetRValue(custom), FALSE);
            SetDlgItemInt(box, COLOR_GREEN, GetGValue(custom), FALSE);
            SetDlgItemInt(box, COLOR_BLUE, GetBValue(custom), FALSE);
            SendDlgItemMessageA(box, COLOR_ADD, BM_CLICK, 0, 0); // "Add to Custom Colors"
            PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        },
        [&] { click(p, IDC_FONTS_BG); }));
    // Another row's dialog offers it; the host keeps them until it exits.
    bool offered = false;
    EXPECT_TRUE(withCommonDialog(
        [&](HWND box) {
            offered = showsCustom(box);
            PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        },
        [&] { click(p, IDC_FONTS_SEL_TEXT); }));
    EXPECT_TRUE(offered);
}

TEST_F(Prefs, FontsColourButtonHeldDownIsDrawnSunkenAndShifted) {
    writePluginIni(placedAt(600, 300, {{"use skin color", "0"}, {"Normal", "ff"}})); // red text colour
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Fonts and colours");
    HWND b = GetDlgItem(p, IDC_FONTS_TEXT);
    RECT r;
    GetClientRect(b, &r);
    // Drawn as the page draws it, into a bitmap of our own, for each state.
    auto draw = [&](UINT state) {
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, r.right, r.bottom);
        HGDIOBJ old = SelectObject(mem, bmp);
        DRAWITEMSTRUCT dis{ODT_BUTTON, IDC_FONTS_TEXT, 0, ODA_DRAWENTIRE, state, b, mem, r, 0};
        SendMessageA(p, WM_DRAWITEM, IDC_FONTS_TEXT, reinterpret_cast<LPARAM>(&dis));
        Capture c = captureDc(mem, r.right, r.bottom);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
        return c;
    };
    const uint32_t face = rgbOf(GetSysColor(COLOR_BTNFACE));
    Capture up = draw(0), held = draw(ODS_SELECTED), off = draw(ODS_DISABLED);
    EXPECT_EQ(up.at(5, 5), 0xFF0000u);   // the swatch starts five pixels in
    EXPECT_EQ(up.at(4, 4), face);
    EXPECT_EQ(held.at(5, 5), face);      // held: one pixel right and down
    EXPECT_EQ(held.at(6, 6), 0xFF0000u);
    EXPECT_EQ(held.at(r.right - 5, r.bottom - 5), 0xFF0000u);
    // Disabled: the colour greyed half way to the face, framed in the shadow.
    EXPECT_EQ(off.at(r.right / 2, r.bottom / 2), greyed(0xFF0000u, face));
    EXPECT_EQ(off.at(5, r.bottom / 2), rgbOf(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(off.at(4, 4), face);
}

TEST_F(Prefs, FontsFontButtonChoosesTheUsersFontAndItComesBackUnchanged) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Fonts and colours");
    EXPECT_EQ(textOf(p, IDC_FONTS_FONT), "Skin's font");
    EXPECT_FALSE(ticked(p, IDC_FONTS_FONT));
    // The faces differ from machine to machine: whatever the dialog shows is
    // taken as it is, twice, and must come back the same the second time.
    std::string face[2], size[2], buttonText[2];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(withCommonDialog(
            [&](HWND box) {
                EXPECT_EQ(GetWindow(box, GW_OWNER), prefsDialog()); // above the preferences and the viewer
                EXPECT_FALSE(enabled(p, IDC_FONTS_FONT)); // while the dialog is open
                face[round] = textOf(box, cmb1);
                size[round] = textOf(box, cmb3);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            },
            [&] { click(p, IDC_FONTS_FONT); }));
        EXPECT_TRUE(enabled(p, IDC_FONTS_FONT));
        EXPECT_TRUE(ticked(p, IDC_FONTS_FONT)); // it stays pushed
        char start[64];
        std::snprintf(start, sizeof start, "%s  - %2d", face[round].c_str(), std::atoi(size[round].c_str()));
        buttonText[round] = textOf(p, IDC_FONTS_FONT);
        EXPECT_EQ(buttonText[round].rfind(std::string(start) + "pt. - ", 0), 0u) << buttonText[round];
        click(p, IDC_FONTS_FONT); // released: the skin's font at once
        EXPECT_EQ(textOf(p, IDC_FONTS_FONT), "Skin's font");
    }
    EXPECT_EQ(face[1], face[0]); // the dialog opens on the font chosen before
    EXPECT_EQ(size[1], size[0]); // points to pixels and back
    EXPECT_EQ(buttonText[1], buttonText[0]);
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("use skin font"), "1");
    EXPECT_EQ(pluginIniValue("Font name"), face[0]); // kept for the next time
    EXPECT_EQ(pluginIniValue("Font size"), std::to_string(std::atoi(size[0].c_str())));
}

TEST_F(Prefs, FontsCancelledFontDialogFallsBackToTheSkinsFont) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Fonts and colours");
    EXPECT_TRUE(withCommonDialog([&](HWND box) { PostMessageA(box, WM_COMMAND, IDCANCEL, 0); },
                                 [&] { click(p, IDC_FONTS_FONT); }));
    EXPECT_FALSE(ticked(p, IDC_FONTS_FONT));
    EXPECT_TRUE(enabled(p, IDC_FONTS_FONT));
    EXPECT_EQ(textOf(p, IDC_FONTS_FONT), "Skin's font");
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("use skin font"), "1");
    EXPECT_EQ(pluginIniValue("Font name"), "Arial"); // the stored font is left as it was
}

TEST_F(Prefs, FontsButtonTextNamesTheStoredUsersFont) {
    struct Case {
        int line;
        const char* bold;
        const char* italic;
        const char* size;
        const char* want;
    } kCases[] = {
        {__LINE__, "400", "0", "9", "Tahoma  -  9pt. - Regular"}, // a one-digit size is padded
        {__LINE__, "400", "1", "12", "Tahoma  - 12pt. - Italic"},
        {__LINE__, "700", "0", "12", "Tahoma  - 12pt. - Bold"},
        {__LINE__, "401", "1", "12", "Tahoma  - 12pt. - Bold Italic"}, // above 400 is bold
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300,
                                {{"use skin font", "0"}, {"Font name", "Tahoma"}, {"Font Bold", c.bold},
                                 {"Font Italic", c.italic}, {"Font size", c.size}}));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Fonts and colours");
        EXPECT_TRUE(ticked(p, IDC_FONTS_FONT));
        EXPECT_EQ(textOf(p, IDC_FONTS_FONT), c.want);
    }
}

// ---- Information and Credits -------------------------------------------------

TEST_F(Prefs, InformationShowsTheWholeReleaseHistoryReadOnly) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HRSRC found = FindResourceA(h.module(), MAKEINTRESOURCEA(IDR_RELEASE_HISTORY), "Info");
    ASSERT_NE(found, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(h.module(), found)));
    const std::string resource(bytes, SizeofResource(h.module(), found));
    EXPECT_GT(resource.size(), 1000u);
    EXPECT_NE(resource.find("\r\n"), std::string::npos);
    HWND p = openPreferences(h, "Information");
    HWND box = GetDlgItem(p, IDC_INFO_TEXT);
    std::string shown(resource.size() + 16, '\0');
    shown.resize(GetWindowTextA(box, shown.data(), static_cast<int>(shown.size())));
    EXPECT_EQ(shown, resource); // whole, and nothing read past its end
    EXPECT_NE(GetWindowLongA(box, GWL_STYLE) & ES_READONLY, 0);
    EXPECT_NE(GetWindowLongA(box, GWL_STYLE) & WS_VSCROLL, 0);
}

TEST_F(Prefs, CreditsHandCursorExactlyOverTheMailLink) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Credits");
    ASSERT_NE(p, nullptr);
    UpdateWindow(p);
    // The link's box from the fonts it is drawn in.
    HDC dc = GetDC(p);
    auto extent = [&](int weight, const char* text) {
        HFONT f = CreateFontA(-10, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "ms sans serif");
        HGDIOBJ old = SelectObject(dc, f);
        SIZE s{};
        GetTextExtentPoint32A(dc, text, lstrlenA(text), &s);
        SelectObject(dc, old);
        DeleteObject(f);
        return s;
    };
    const SIZE prompt = extent(FW_NORMAL, "Please mail to: ");
    const SIZE mail = extent(FW_BOLD, folvane::CONTACT_MAIL);
    ReleaseDC(p, dc);
    const int left = 5 + prompt.cx, right = left + mail.cx, top = 5, bottom = 5 + mail.cy;
    // The link is drawn there, in its blue.
    Capture shot = captureWindow(p);
    int linkInk = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) linkInk += colourDistance(shot.at(x, y), 0x6464FF) < 30;
    EXPECT_GT(linkInk, 10);
    struct Case {
        int line;
        int x, y;
        bool hand;
    } kCases[] = {
        {__LINE__, (left + right) / 2, (top + bottom) / 2, true},
        {__LINE__, left, top, true},
        {__LINE__, right, bottom, true}, // the right and bottom edges belong to it
        {__LINE__, right + 1, top, false},
        {__LINE__, left, bottom + 1, false},
        {__LINE__, 8, 8, false}, // over "Please mail to: "
    };
    const HCURSOR hand = LoadCursorA(nullptr, MAKEINTRESOURCEA(32649));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        SendMessageA(p, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(GetCursor() == hand, c.hand);
    }
}

TEST_F(Prefs, CreditsPictureIsMadeOnceAndGivenBackAtQuit) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    const long atStart = liveGdiObjects();
    openPreferences(h, "Credits");
    UpdateWindow(shownPage());
    closePreferencesDialog();
    const long afterFirst = liveGdiObjects();
    EXPECT_GT(afterFirst, atStart); // the picture stays for the next opening
    for (int i = 0; i < 2; ++i) {
        openPreferences(h, "Credits");
        UpdateWindow(shownPage());
        openPage("Setup");
        openPage("Credits");
        closePreferencesDialog();
    }
    EXPECT_EQ(liveGdiObjects(), afterFirst);
    h.unloadPlugin();
    EXPECT_EQ(liveGdiObjects(), 0); // nothing of ours is left behind
}
