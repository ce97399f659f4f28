// The Substitutions page: the boxes of the six fields and their defaults,
// the tag version, and the text that the viewer builds from them.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/prefs_fixture.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;
using namespace host::prefs;

// Each row runs in a host of its own, with an ini that holds only the placement. The page must
// therefore show its built-in default, and the value read back after the player closes can only
// come from this row's paste.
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
        // Starting with the row's own key makes each paste different, so a box that stored under
        // another's key would show. For "%ART" the 64 characters are cut to "%ART" and 46 q's.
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
        // Read before the choice is made, so wantShown belongs to the stored value and not to the
        // chosen one.
        EXPECT_EQ(listText(p, IDC_SUBST_TAG), c.wantShown);
        // Position -1 must not reach choose(): it would clear the selection and still send the
        // page CBN_SELCHANGE.
        if (c.chosen >= 0) choose(p, IDC_SUBST_TAG, c.chosen);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("used tag"), c.wantSaved);
    }
}

// The captures follow each choice without waiting, so the viewer must have redrawn by the time
// choose() has pumped the messages.
TEST_F(Prefs, SubstitutionsAnotherTagVersionRebuildsTheShownText) {
    writePluginIni(placedAt(600, 300, {{"Alternative text", "ART"}}));
    TestHost h;
    h.playlist = {{textSong("prefs-tag"), "s"}}; // an ID3v2 tag only
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    HWND p = openPreferences(h, "Substitutions");
    // The baseline is drawn under the default, position 2, which takes either tag version.
    const Capture fromV2 = captureViewer();
    choose(p, IDC_SUBST_TAG, 1); // ID3v2 only: the same tag, the same text
    EXPECT_EQ(captureViewer().pixels, fromV2.pixels);
    choose(p, IDC_SUBST_TAG, 0); // ID3v1: there is none, so the text is another
    EXPECT_NE(captureViewer().pixels, fromV2.pixels);
    // Going back from the differing ID3v1 text proves a second rebuild, which the step to position
    // 1 could not show.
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
        // "%ART" takes its text from the box under test; a plain "ART" would be replaced by the
        // artist directly and ignore the typing.
        writePluginIni(placedAt(600, 300, {{"Alternative text", "%ART"}}));
        TestHost h;
        h.playlist = {{song, "s"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        HWND p = openPreferences(h, "Substitutions");
        Capture before = captureViewer();
        type(p, IDC_SUBST_ART, "WWWWWWWWWW ART");
        // Compared as a bool, so the image row also fails if any pixel changes.
        EXPECT_EQ(captureViewer().pixels != before.pixels, c.wantChange);
    }
}
