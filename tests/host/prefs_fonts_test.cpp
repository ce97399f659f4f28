// The Fonts and colours page: the colour buttons and the platform's colour
// and font dialogs that they open, driven from inside those dialogs' own
// message loops, and the viewer's text drawn in what was chosen.

#include <windows.h>
#include <commdlg.h>
#include <colordlg.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/prefs_fixture.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;
using namespace host::prefs;

namespace {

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
