// The plug-in following the host through its windows: song changes and how
// often they load, the menu item, Alt+B, and auto-hide.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "content/loader/content_loader_win.h"
#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/gdi_count.h"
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

// The shown control of the Setup page whose box reads embedded pictures.
BOOL CALLBACK shownEmbeddedPicturesBox(HWND child, LPARAM out) {
    if (GetDlgCtrlID(child) != IDC_SETUP_EMBEDDED_PICTURES || !IsWindowVisible(child)) return TRUE;
    *reinterpret_cast<HWND*>(out) = child;
    return FALSE;
}

// Two songs' folders: the first's two scans in the order they are listed, a
// damaged one and then a red one that loads, beside a.mp3; the second's green
// cover beside b.mp3.
void makeDamagedThenGoodAlbums(const std::string& first, const std::string& second, std::vector<std::string>& order) {
    ASSERT_TRUE(writeFile(first + "\\a.jpg", "x"));
    ASSERT_TRUE(writeFile(first + "\\b.jpg", "x"));
    order = listedJpegs(first);
    ASSERT_EQ(order.size(), 2u);
    ASSERT_TRUE(writeFile(order[0], "no JPEG here"));
    ASSERT_TRUE(makeJpeg(order[1], 16, 16, 0xE01010));
    ASSERT_TRUE(makeSong(first + "\\a.mp3"));
    ASSERT_TRUE(makeBmp(second + "\\cover.bmp", 16, 16, 0x10E010));
    ASSERT_TRUE(makeSong(second + "\\b.mp3"));
}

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

TEST_P(HostHooks, ALoadSupersededAsItsResultGoesOutShowsNoBox) {
    // The first song's folder: a damaged scan, then one that loads. Its
    // loader has the result on its way to the viewer when the second song
    // is asked for (the loader is held at its post until the song change has
    // been handled): the load is superseded, and its box about the damaged
    // scan no longer comes.
    std::string first = tempFolder("hooks-superseded"), second = tempFolder("hooks-superseding");
    std::vector<std::string> order;
    ASSERT_NO_FATAL_FAILURE(makeDamagedThenGoodAlbums(first, second, order));
    TestHost h;
    h.playlist = {{first + "\\a.mp3", "A"}, {second + "\\b.mp3", "B"}};
    ASSERT_TRUE(h.loadPlugin());
    const HWND v = viewer();
    OnWindowThread player;
    std::atomic<DWORD> loader{0};
    std::atomic<bool> superseded{false};
    const DWORD windowThread = GetCurrentThreadId();
    ModuleCallWatch watch({}, [&](HWND hwnd, UINT msg, WPARAM, LPARAM) {
        if (hwnd != v || msg != folvane::WM_CONTENT_READY || GetCurrentThreadId() == windowThread || loader) return;
        loader = GetCurrentThreadId();
        superseded = player.runAndWait([&] { h.play(1); });
    });
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([&] { return loader.load() != 0; })) << "the first song's result never went out";
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, loader);
    // The first loader ends, or waits in a box that nobody closes.
    EXPECT_TRUE(TestHost::pumpUntil([&] {
        return openBoxes() > 0 || !thread || WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    }));
    if (thread) CloseHandle(thread);
    EXPECT_TRUE(superseded) << "the song change was not handled while the result went out";
    EXPECT_EQ(openBoxes(), 0) << "the superseded load showed its box";
    EXPECT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), 0x10E010) < 40; }))
        << std::hex << viewerCentre();
}

namespace {

// The boxes that opened in a modal loop of the window thread, each answered.
int boxesSeen;
void CALLBACK answerBoxes(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = openBox()) {
        ++boxesSeen;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
}

} // namespace

TEST_P(HostHooks, AnF5LoadSupersededBeforeItEndsShowsNoBox) {
    // F5 over a damaged scan and one that loads: the refresh's build is held
    // at the second file until a song change has been handled (in the wait
    // of the refresh). The refresh, superseded, shows no box about the first.
    std::string first = tempFolder("hooks-f5-superseded"), second = tempFolder("hooks-f5-superseding");
    std::vector<std::string> order;
    ASSERT_NO_FATAL_FAILURE(makeDamagedThenGoodAlbums(first, second, order));
    TestHost h;
    h.playlist = {{first + "\\a.mp3", "A"}, {second + "\\b.mp3", "B"}};
    ASSERT_TRUE(h.loadPlugin());
    {
        BackgroundWork load;
        h.play(0);
        ASSERT_TRUE(TestHost::pumpUntil([] { return openBoxes() == 1; })) << "the damaged scan showed no box";
        closeBoxes();
        ASSERT_TRUE(TestHost::pumpUntil([&] { return load.done(); }));
    }
    ASSERT_LT(colourDistance(viewerCentre(), 0xE01010), 40) << std::hex << viewerCentre();
    OnWindowThread player;
    const std::wstring held(order[1].begin(), order[1].end());
    std::atomic<bool> superseded{false};
    ModuleCallWatch watch([&](FileCall call, const std::wstring& path) {
        if (call != FileCall::OPEN || lstrcmpiW(path.c_str(), held.c_str()) != 0 || superseded) return;
        superseded = player.runAndWait([&] { h.play(1); });
    });
    boxesSeen = 0;
    const UINT_PTR answering = SetTimer(nullptr, 0, 50, answerBoxes);
    SendMessageA(viewer(), WM_KEYDOWN, VK_F5, 1);
    KillTimer(nullptr, answering);
    EXPECT_TRUE(superseded) << "the song change was not handled while the refresh was built";
    EXPECT_EQ(boxesSeen, 0) << "the superseded refresh showed its box";
    EXPECT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), 0x10E010) < 40; }))
        << std::hex << viewerCentre();
    EXPECT_EQ(openBoxes(), 0);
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

TEST_P(HostHooks, OnActivationTheViewerComesBackUnlessTheLastSizeWasAMinimise) {
    // Each size change of the main window tells whether it is minimised now;
    // an activation then shows the viewer as the settings want, unless the
    // last size change was to minimised. Each case starts from a hidden viewer.
    struct Case {
        int line;
        std::vector<WPARAM> sizes; // WM_SIZE's wParams, in order
        bool shown;
    } const kCases[] = {
        {__LINE__, {SIZE_RESTORED}, true},
        {__LINE__, {SIZE_MINIMIZED}, false},
        {__LINE__, {SIZE_MAXIMIZED}, true},
        {__LINE__, {SIZE_MAXSHOW}, true},
        {__LINE__, {SIZE_MAXHIDE}, true},
        {__LINE__, {SIZE_MINIMIZED, SIZE_RESTORED}, true},
        {__LINE__, {SIZE_MINIMIZED, SIZE_MAXIMIZED}, true},
        {__LINE__, {SIZE_MINIMIZED, SIZE_MAXSHOW}, true},
        {__LINE__, {SIZE_RESTORED, SIZE_MINIMIZED}, false},
    };
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(IsWindowVisible(viewer()));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        ShowWindow(viewer(), SW_HIDE);
        for (WPARAM size : c.sizes) SendMessageA(h.main(), WM_SIZE, size, MAKELPARAM(275, 116));
        SendMessageA(h.main(), WM_ACTIVATE, WA_ACTIVE, 0);
        EXPECT_EQ(IsWindowVisible(viewer()) != FALSE, c.shown);
    }
    // The system's own minimise and restore.
    ShowWindow(h.main(), SW_MINIMIZE);
    TestHost::pump();
    ShowWindow(viewer(), SW_HIDE);
    SendMessageA(h.main(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(IsWindowVisible(viewer()));
    ShowWindow(h.main(), SW_RESTORE);
    TestHost::pump();
    SendMessageA(h.main(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(IsWindowVisible(viewer()));
}

TEST_P(HostHooks, ADialogKeyThatTheLoopPeeksAtBeforeTakingItActsOnce) {
    // A player's loop may look at a message before it takes it (a peek that
    // leaves it in the queue): the preferences' Tab moves the focus when
    // the message leaves the queue, and once.
    writePluginIni(placedAt(600, 300));
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    h.pluginRecord()->config();
    TestHost::pump();
    HWND dialog = FindWindowA("#32770", "Winamp Folvane Preferences");
    ASSERT_NE(dialog, nullptr);
    HWND from = nullptr;
    EnumChildWindows(dialog, shownEmbeddedPicturesBox, reinterpret_cast<LPARAM>(&from));
    ASSERT_NE(from, nullptr) << "the Setup page is not shown";
    RECT r;
    GetClientRect(from, &r);
    mouseTo(from, 4, r.bottom / 2);
    leftDown();
    leftUp();
    ASSERT_EQ(GetFocus(), from);
    PostMessageA(from, WM_KEYDOWN, VK_TAB, 0x000F0001);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(GetFocus(), from) << "a peek moved the focus";
    TestHost::pump();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_SETUP_SONG_IMAGES_FIRST); // the next box, once
    PostMessageA(GetFocus(), WM_KEYUP, VK_TAB, 0xC00F0001);
    TestHost::pump();
    SendMessageA(dialog, WM_COMMAND, IDC_PREFS_CLOSE, 0);
    TestHost::pump();
    EXPECT_EQ(FindWindowA("#32770", "Winamp Folvane Preferences"), nullptr);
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
