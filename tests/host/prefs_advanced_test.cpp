// The Advanced page: the text's alignment, the hiding of a viewer that shows
// text, the boxes and their limits, and the alternative text, with the
// setting read back from plugin.ini and the viewer's reaction from its pixels.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "display/content_layout.h"
#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/prefs_fixture.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;
using namespace host::prefs;

// Drives the real page inside a TestHost and judges it from outside: by its controls, by the
// viewer's pixels and by the stored keys. A test may first write plugin.ini, since the plug-in
// must find its settings when it loads; it then opens the page and works its controls. Wherever a
// stored key is checked, the dialog and then the player are closed first, so the value read is the
// one left after a full run. In the tests with a table, each case gets its own host, and
// SCOPED_TRACE adds the case's line to a failure.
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
        // Only hor is tested for null, so a case gives both values or neither.
        if (c.hor) keys = {{"text alignment hor", c.hor}, {"text alignment ver", c.ver}};
        writePluginIni(placedAt(600, 300, keys));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Advanced");
        EXPECT_EQ(listText(p, IDC_ADVANCED_HOR), c.wantHor);
        EXPECT_EQ(listText(p, IDC_ADVANCED_VER), c.wantVer);
        // Three entries in every case: a stored 5 leaves the list without a selection but adds no
        // fourth entry for itself.
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_ADVANCED_VER, CB_GETCOUNT, 0, 0), 3);
        closePreferencesDialog();
        closePlayer(h);
        // Opening and closing the page must not replace a value the list can't show: 5 comes back
        // as 5. With no key at the start, the default 4 is expected in the file.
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
    // The text has to be on screen before its bounds mean anything, so wait for the first green
    // ink.
    ASSERT_TRUE(TestHost::pumpUntil([] { return inkBounds(captureViewer(), isGreen).right > 0; }));
    HWND p = openPreferences(h, "Advanced");
    folvane::Rect area = folvane::contentArea(275, 116, false);
    choose(p, IDC_ADVANCED_HOR, 2); // Right
    // A glyph's ink need not touch the edge of its cell, so the bounds are compared with a few
    // pixels of slack.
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
    // The text now stands at the top left, so this pixel near the bottom left is plain background
    // and any redraw would wipe out its red. FillRect leaves out the bottom row of the rectangle,
    // so bottom - 2 lies within the painted part.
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
        // The picture goes into the song's own folder, the path up to its last backslash.
        if (c.images) makeBmp(song.substr(0, song.rfind('\\')) + "\\a.bmp", 20, 20, 0xFF0000);
        writePluginIni(placedAt(600, 300));
        TestHost h;
        h.playlist = {{song, "s"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        // Without this, a viewer that never appeared would pass as hidden.
        ASSERT_TRUE(IsWindowVisible(viewer()));
        HWND p = openPreferences(h, "Advanced");
        click(p, IDC_ADVANCED_AUTO_HIDE);
        EXPECT_TRUE(ticked(p, IDC_ADVANCED_AUTO_HIDE));
        EXPECT_EQ(IsWindowVisible(viewer()) != FALSE, c.wantVisible);
        click(p, IDC_ADVANCED_AUTO_HIDE); // clearing it shows nothing again
        EXPECT_FALSE(ticked(p, IDC_ADVANCED_AUTO_HIDE));
        EXPECT_EQ(IsWindowVisible(viewer()) != FALSE, c.wantVisible);
        // A third click leaves the box ticked, so that 1 is what gets stored.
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
        // A line break is stored as a backslash and an n, which keeps the value on one line of the
        // file.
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
    // 2 + 2 + 250 makes 254 characters, 54 more than the box takes.
    std::string paste = "ab\r\n" + std::string(250, 'x');
    // EM_REPLACESEL obeys the edit control's limit as a paste does; WM_SETTEXT would ignore it.
    SendDlgItemMessageA(p, IDC_ADVANCED_ALT_TEXT, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(paste.c_str()));
    TestHost::pump();
    EXPECT_EQ(textOf(p, IDC_ADVANCED_ALT_TEXT).size(), 200u);
    closePreferencesDialog();
    closePlayer(h);
    // Of the 200 characters kept, "ab" and the break use four, which leaves 196 of the x's.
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
        // Taken with the page already open, so that only the typing can account for a difference.
        Capture before = captureViewer();
        type(p, IDC_ADVANCED_ALT_TEXT, "WWWWWWWWWWWW");
        EXPECT_EQ(captureViewer().pixels != before.pixels, c.wantChange);
    }
}
