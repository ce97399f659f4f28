// The plug-in following the host through its windows: song changes and how
// often they load, the menu item, Alt+B, and auto-hide.

#include <gtest/gtest.h>

#include <string>

#include "tests/host/fixtures.h"
#include "tests/host/player_suite.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

// Each load of a folder holding a damaged JPEG shows the decoder's message
// and waits there for an answer, so boxes count the loads. A newer load
// closes the box of the one it supersedes.
class HostHooks : public PlayerSuite {
protected:
    void SetUp() override {
        PlayerSuite::SetUp();
        writePluginIni({{"x", "600"}});
        writeHostIni({});
    }
    void TearDown() override {
        closeBoxes();
        removeFile(pluginIniPath());
        PlayerSuite::TearDown();
    }
};

} // namespace

TEST_P(HostHooks, SongChangesLoadOnceAndTheSameSongAgainOnlyWhenAsked) {
    std::string album = tempFolder("hooks-loads");
    ASSERT_TRUE(writeFile(album + "\\damaged.jpg", "no JPEG here"));
    ASSERT_TRUE(makeSong(album + "\\a.mp3"));
    TestHost h;
    h.playlist = {{album + "\\a.mp3", "A"}};
    ASSERT_TRUE(h.loadPlugin());

    h.setTitleOnly(0); // a new song: one load
    ASSERT_TRUE(TestHost::pumpUntil([] { return openBoxes() == 1; }));
    HWND first = openBox();
    h.setTitleOnly(0); // the title set again for the same song
    h.sendSongCopyData(); // and the notice that follows the title change
    TestHost::pumpFor(500); // a second load would show its box now: a fixed wait, as none may come
    EXPECT_EQ(openBoxes(), 1);
    EXPECT_TRUE(IsWindow(first) && IsWindowVisible(first)) << "a second load superseded the first";

    h.sendSongCopyData(); // the notice alone, for the song already shown: loaded again
    EXPECT_TRUE(TestHost::pumpUntil([first] { return !IsWindow(first) || !IsWindowVisible(first); }));
    EXPECT_TRUE(TestHost::pumpUntil([first] { HWND b = openBox(); return b && b != first; }));
    closeBoxes();
}

TEST_P(HostHooks, CdTracksGoByTheirTitle) {
    // A CD track's title stands for its path, and having no backslash it is
    // taken whole as a folder below the current one: make such a folder, with
    // a damaged JPEG that shows when it is searched.
    std::string cwd = tempFolder("hooks-cwd");
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(cwd.c_str()));
    CreateDirectoryA("Audio CD Track 03", nullptr);
    ASSERT_TRUE(writeFile(cwd + "\\Audio CD Track 03\\x.jpg", "no JPEG here"));
    {
        TestHost h;
        h.playlist = {{"cda://E,3", "Audio CD Track 03"},
                      {"D:\\Track03.CDA", "Audio CD Track 03"},
                      {"D:\\music\\x.mp3", "Audio CD Track 03"}};
        ASSERT_TRUE(h.loadPlugin());
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            h.play(i);
            if (i < 2) {
                EXPECT_TRUE(TestHost::pumpUntil([] { return openBoxes() == 1; }));
            } else {
                TestHost::pumpFor(300); // no box may come: a fixed wait
                EXPECT_EQ(openBoxes(), 0); // a song file goes by its path
            }
            closeBoxes();
        }
    }
    SetCurrentDirectoryA(before);
}

TEST_P(HostHooks, MenuItemAfterMainWindowEachTimeTheMenuOpens) {
    // Players that have "Main Window" (40298) get the item right after it,
    // the others at the end of the menu.
    const bool anchor = GetParam().mainWindowItem;
    for (bool throughPopup : {false, true}) { // WM_INITMENUPOPUP on the menu that holds it, or WM_INITMENU
        SCOPED_TRACE(throughPopup ? "WM_INITMENUPOPUP" : "WM_INITMENU");
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HMENU menu = h.mainMenu();
        HMENU bar = CreatePopupMenu();
        AppendMenuA(bar, MF_STRING, 100, "Other");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "Winamp");
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            if (throughPopup)
                SendMessageA(h.main(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(bar), MAKELPARAM(1, FALSE));
            else
                SendMessageA(h.main(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
            int at = -1, seen = 0;
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                if (GetMenuItemID(menu, i) == 1977) at = i, ++seen;
            EXPECT_EQ(seen, 1);
            ASSERT_GT(at, 0);
            if (anchor) {
                EXPECT_EQ(GetMenuItemID(menu, at - 1), 40298u);
            } else {
                EXPECT_EQ(at, GetMenuItemCount(menu) - 1);
            }
            char text[64] = "";
            GetMenuStringA(menu, 1977, text, sizeof text, MF_BYCOMMAND);
            EXPECT_STREQ(text, "Folvane\tAlt+B");
            EXPECT_EQ(GetMenuState(menu, 1977, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
            SendMessageA(h.main(), WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
            EXPECT_EQ(GetMenuState(menu, 1977, MF_BYCOMMAND), static_cast<UINT>(-1)); // gone again
        }
        RemoveMenu(bar, 1, MF_BYPOSITION); // the host's own menu is not the bar's to destroy
        DestroyMenu(bar);
    }
}

TEST_P(HostHooks, MenuCommandFlipsVisibilityAndLeavesAMinimisedHostAlone) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(IsWindowVisible(viewer()));
    SendMessageA(h.main(), WM_COMMAND, 1977, 0);
    EXPECT_FALSE(IsWindowVisible(viewer()));
    SendMessageA(h.main(), WM_SYSCOMMAND, 1977, 0);
    EXPECT_TRUE(IsWindowVisible(viewer()));

    ShowWindow(h.main(), SW_MINIMIZE);
    TestHost::pump();
    bool shownBefore = IsWindowVisible(viewer());
    SendMessageA(h.main(), WM_COMMAND, 1977, 0);
    EXPECT_EQ(IsWindowVisible(viewer()), shownBefore); // the window is left as it is
    EXPECT_EQ(savedOnClose(h, "visible"), "0");       // but the wish has changed
}

TEST_P(HostHooks, AltBInTheEqualizerTogglesTheViewerAndReachesTheEqualizer) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    h.clearRecord();
    SendMessageA(h.window(EQ), WM_SYSKEYDOWN, 'B', 0x20000000);
    EXPECT_FALSE(IsWindowVisible(viewer()));
    auto keys = h.recorded(WM_SYSKEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].hwnd, h.window(EQ));
    SendMessageA(h.window(PE), WM_SYSKEYDOWN, 'B', 0x20000000);
    EXPECT_TRUE(IsWindowVisible(viewer()));
    SendMessageA(h.window(PE), WM_SYSKEYDOWN, 'B', 0); // B without Alt: nothing
    EXPECT_TRUE(IsWindowVisible(viewer()));
}

TEST_P(HostHooks, AutoHideHidesTheViewerWhileTheTextIsShown) {
    writePluginIni({{"x", "600"}, {"auto hide window", "1"}});
    std::string withImages = tempFolder("autohide-images"), without = tempFolder("autohide-text");
    ASSERT_TRUE(makeBmp(withImages + "\\cover.bmp", 20, 20, 0x336699));
    ASSERT_TRUE(makeSong(withImages + "\\1.mp3"));
    ASSERT_TRUE(makeSong(without + "\\2.mp3", "Title", "Artist"));
    TestHost h;
    h.playlist = {{withImages + "\\1.mp3", "one"}, {without + "\\2.mp3", "two"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    EXPECT_TRUE(TestHost::pumpUntil([] { return IsWindowVisible(viewer()) != FALSE; }));
    h.play(1);
    EXPECT_TRUE(TestHost::pumpUntil([] { return !IsWindowVisible(viewer()); }));
    h.play(0);
    EXPECT_TRUE(TestHost::pumpUntil([] { return IsWindowVisible(viewer()) != FALSE; }));
}

FOLVANE_EACH_PLAYER(HostHooks);
