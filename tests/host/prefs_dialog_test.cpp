// The preferences dialog as the host's user meets it: opened from the
// player's Configure entry, Ctrl+P and the popup menu, its tree of six pages,
// its place, its closing, its keys, the fit of every text, and what all the
// pages share: a check box per key, the tips, asked as a tooltip asks
// (TTN_NEEDTEXTA), and the relay of the mouse to them through the plug-in's
// message hook.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "prefs/contact_mail.h"
#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/player_suite.h"
#include "tests/host/prefs_fixture.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;
using namespace host::prefs;

namespace {

constexpr const char* kTreeOrder[] = {"Setup", "Advanced", "Substitutions", "Fonts and colours", "Information", "Credits"};

std::string selectedTitle() {
    auto sel = reinterpret_cast<HTREEITEM>(SendMessageA(tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    for (const TreeItem& i : visibleItems())
        if (i.item == sel) return i.title;
    return "";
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
        // The colour box after the turn, before the search's column.
        {__LINE__, "Setup", {}, IDC_SETUP_EXIF_ORIENTATION, {{VK_TAB}}, inPage(IDC_SETUP_COLOUR_MANAGEMENT)},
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
        {__LINE__, "Setup", 'C', IDC_SETUP_COLOUR_MANAGEMENT},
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
    EXPECT_EQ(seen, 17u + 6u + 13u + 6u + 1u); // Setup, Advanced, Substitutions, Fonts, Information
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
        {__LINE__, "Setup", IDC_SETUP_COLOUR_MANAGEMENT, "colour management", "0"},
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
