// The plug-in's life as the host sees it: the record, init's order, the
// viewer window it makes, plugin.ini through a whole life, and unloading.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "res/version.h"
#include "tests/host/fixtures.h"
#include "tests/host/player_suite.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

class Lifecycle : public PlayerSuite {
protected:
    void SetUp() override {
        PlayerSuite::SetUp();
        removeFile(pluginIniPath());
        writeHostIni({});
    }
    void TearDown() override {
        removeFile(pluginIniPath());
        PlayerSuite::TearDown();
    }
};

// The number comes from the build; the rest of the text is the player's to list.
std::string expectedDescription(const std::string& file) {
    return std::string("Winamp Folvane Plug-in v") + FOLVANE_VERSION_TEXT + " (" + file + ")";
}

} // namespace

TEST_P(Lifecycle, RecordAndDescription) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    PluginRecord* r = h.pluginRecord();
    EXPECT_EQ(r->version, 0x10);
    ASSERT_NE(r->description, nullptr);
    EXPECT_EQ(std::string(r->description), expectedDescription("gen_folvane.dll"));
    EXPECT_NE(r->config, nullptr);
    EXPECT_NE(r->quit, nullptr);
}

TEST_P(Lifecycle, DescriptionNamesAnotherFileName) {
    std::string copy = pluginsFolder() + "\\gen_folvane_copy.dll";
    ASSERT_TRUE(CopyFileA((pluginsFolder() + "\\gen_folvane.dll").c_str(), copy.c_str(), FALSE));
    {
        TestHost h;
        ASSERT_TRUE(h.loadPlugin("gen_folvane_copy.dll"));
        EXPECT_EQ(std::string(h.pluginRecord()->description), expectedDescription("gen_folvane_copy.dll"));
    }
    DeleteFileA(copy.c_str());
}

TEST_P(Lifecycle, DescriptionIsEmptyBeforeInit) {
    HMODULE m = LoadLibraryA((pluginsFolder() + "\\gen_folvane.dll").c_str());
    ASSERT_NE(m, nullptr);
    auto get = reinterpret_cast<PluginRecord* (*)()>(
        reinterpret_cast<void*>(GetProcAddress(m, "winampGetGeneralPurposePlugin")));
    ASSERT_NE(get, nullptr);
    EXPECT_STREQ(get()->description, "");
    EXPECT_EQ(viewer(), nullptr); // asking for the record starts nothing
    FreeLibrary(m);
}

namespace {

// The DLLs the module names in its import table.
std::vector<std::string> importedDlls(HMODULE module) {
    std::vector<std::string> names;
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return names;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        std::string name = reinterpret_cast<const char*>(base + d->Name);
        CharLowerA(name.data());
        names.push_back(name);
    }
    return names;
}

} // namespace

TEST_P(Lifecycle, LoadingTheModuleLoadsNoDialogOrShellLibrary) {
    // The font and colour dialogs, a dropped file and the mail link find
    // their functions when they are first used.
    HMODULE m = LoadLibraryA((pluginsFolder() + "\\gen_folvane.dll").c_str());
    ASSERT_NE(m, nullptr);
    std::vector<std::string> dlls = importedDlls(m);
    FreeLibrary(m);
    EXPECT_FALSE(dlls.empty());
    for (const char* late : {"comdlg32.dll", "shell32.dll"})
        EXPECT_EQ(std::count(dlls.begin(), dlls.end(), late), 0) << late;
}

TEST_P(Lifecycle, ViewerClassAndStyles) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND v = viewer();
    ASSERT_NE(v, nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(h.module(), "Winamp FV", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    EXPECT_EQ(wc.hCursor, nullptr);
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(GetWindowLongA(v, GWL_STYLE) & ~WS_VISIBLE, WS_CLIPSIBLINGS);
    EXPECT_EQ(GetWindowLongA(v, GWL_EXSTYLE), WS_EX_ACCEPTFILES);
    EXPECT_EQ(GetWindow(v, GW_OWNER), h.main());
    char title[64] = "";
    GetWindowTextA(v, title, sizeof title);
    EXPECT_STREQ(title, "Winamp Folvane");
    EXPECT_TRUE(IsWindowVisible(v));
    RECT r = viewerRect();
    // No place stored: under the host's column of main window, equalizer and playlist.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 348);
    EXPECT_EQ(r.right - r.left, 275);
    EXPECT_EQ(r.bottom - r.top, 116);
    // The window is all client area: it draws its own frame.
    RECT c;
    GetClientRect(v, &c);
    EXPECT_EQ(c.right, 275);
    EXPECT_EQ(c.bottom, 116);
}

TEST_P(Lifecycle, HostWithoutLibraryWindowHooksThree) {
    HostOptions o;
    o.al = false;
    TestHost h(o);
    ASSERT_EQ(FindWindowA("Winamp AL", nullptr), nullptr);
    ASSERT_TRUE(h.loadPlugin());
    EXPECT_NE(viewer(), nullptr);
    for (HostWindow w : {MAIN, EQ, PE})
        EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h.window(w), GWLP_WNDPROC)), h.ownProc(w)) << w;
    h.unloadPlugin();
    for (HostWindow w : {MAIN, EQ, PE})
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h.window(w), GWLP_WNDPROC)), h.ownProc(w)) << w;
}

TEST_P(Lifecycle, AutoPlaySendsOnePlayCommandAfterTheViewerAndTheHooks) {
    writePluginIni({{"auto play", "1"}});
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    int plays = 0;
    for (const Recorded& r : h.recorded(WM_COMMAND)) {
        if (r.wParam != 40045) continue;
        ++plays;
        EXPECT_EQ(r.lParam, 0);
        EXPECT_TRUE(r.viewerExisted);
        EXPECT_TRUE(r.mainSubclassed);
    }
    EXPECT_EQ(plays, 1);
}

TEST_P(Lifecycle, NoPlayCommandWithoutAutoPlay) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    for (const Recorded& r : h.recorded(WM_COMMAND)) EXPECT_NE(r.wParam, 40045u);
}

TEST_P(Lifecycle, ViewerStartsHiddenWhileTheHostIsMinimised) {
    HostOptions o;
    o.startMinimized = true;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_NE(viewer(), nullptr);
    EXPECT_FALSE(IsWindowVisible(viewer()));
    // Restored and activated, the host brings the wanted viewer back.
    ShowWindow(h.main(), SW_RESTORE);
    SendMessageA(h.main(), WM_ACTIVATE, WA_ACTIVE, 0);
    TestHost::pump();
    EXPECT_TRUE(IsWindowVisible(viewer()));
}

TEST_P(Lifecycle, PluginIniThroughAWholeLife) {
    writePluginIni(placedAt(40, 30, {{"width", "310"}, {"height", "150"}, {"Normal", "0x00FF00"},
                                     {"Alternative text", "one\\ntwo"}}));
    {
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        RECT r = viewerRect();
        EXPECT_EQ(r.left, 40);
        EXPECT_EQ(r.top, 30);
        EXPECT_EQ(r.right - r.left, 300); // on the grid
        EXPECT_EQ(r.bottom - r.top, 145);
        // A change in memory: the viewer is moved and resized.
        MoveWindow(viewer(), 60, 70, 325, 174, TRUE);
        TestHost::pump();
        EXPECT_EQ(pluginIniValue("x"), "40"); // nothing is written before the close
        closePlayer(h);
        EXPECT_EQ(h.recorded(WM_CLOSE).size(), 1u); // the host still gets its close
    }
    EXPECT_EQ(pluginIniValue("x"), "60");
    EXPECT_EQ(pluginIniValue("y"), "70");
    EXPECT_EQ(pluginIniValue("width"), "325");
    EXPECT_EQ(pluginIniValue("height"), "174");
    EXPECT_EQ(pluginIniValue("Normal"), "0x00FF00"); // unchanged: in the file's own form
    EXPECT_EQ(pluginIniValue("NormalBG"), "0");       // new to the file: in ours
    EXPECT_EQ(pluginIniValue("Alternative text"), "one\\ntwo");
    EXPECT_EQ(pluginIniValue("slidetime"), "50");
    EXPECT_EQ(pluginIniValue("%ALB"), "ALB - "); // its trailing blank survives
    {
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        RECT r = viewerRect();
        EXPECT_EQ(r.left, 60);
        EXPECT_EQ(r.top, 70);
        EXPECT_EQ(r.right - r.left, 325);
        EXPECT_EQ(r.bottom - r.top, 174);
    }
}

TEST_P(Lifecycle, CloseInFullScreenSavesThePreviousRectangle) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    MoveWindow(viewer(), 20, 25, 300, 145, TRUE);
    SendMessageA(viewer(), WM_COMMAND, 40015, 0); // full screen on
    TestHost::pump();
    RECT r = viewerRect();
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    closePlayer(h);
    h.unloadPlugin();
    EXPECT_EQ(pluginIniValue("x"), "20");
    EXPECT_EQ(pluginIniValue("y"), "25");
    EXPECT_EQ(pluginIniValue("width"), "300");
    EXPECT_EQ(pluginIniValue("height"), "145");
}

TEST_P(Lifecycle, FiveLoadsAndUnloadsLeaveTheHostAsItWas) {
    TestHost h;
    h.playlist = {{"C:\\nowhere\\a.mp3", "A"}};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_NE(viewer(), nullptr);
        h.play(0); // a loader thread runs at the moment of the unload
        h.unloadPlugin();
        EXPECT_EQ(GetModuleHandleA("gen_folvane.dll"), nullptr) << "the module stayed loaded";
        EXPECT_EQ(viewer(), nullptr);
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        EXPECT_FALSE(GetClassInfoExA(GetModuleHandleA(nullptr), "Winamp FV", &wc));
        for (int w = 0; w < WINDOW_COUNT; ++w)
            EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h.window(HostWindow(w)), GWLP_WNDPROC)),
                      h.ownProc(HostWindow(w)));
        // The host's windows still work: messages, painting, a timer tick's worth of pumping.
        h.position = 0;
        EXPECT_EQ(SendMessageA(h.main(), WM_USER, 0, 125), 0);
        h.clearRecord();
        SendMessageA(h.main(), WM_COMMAND, 40045, 0);
        EXPECT_EQ(h.recorded(WM_COMMAND).size(), 1u);
        InvalidateRect(h.main(), nullptr, TRUE);
        TestHost::pumpFor(30);
    }
}

TEST(Isolated, SubclassedAfterUs) {
    removeFile(pluginIniPath());
    // Another plug-in replaces the main window's procedure after ours: ours
    // cannot be taken out of the chain, so the module must not go away.
    static WNDPROC below;
    static int seen;
    seen = 0;
    struct Other {
        static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_USER + 77) ++seen;
            return CallWindowProcA(below, w, m, wp, lp);
        }
    };
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    below = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(h.main(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Other::proc)));
    h.unloadPlugin();
    SendMessageA(h.main(), WM_USER + 77, 0, 0);
    EXPECT_EQ(seen, 1);
    h.clearRecord();
    SendMessageA(h.main(), WM_COMMAND, 40045, 0); // passes through our old procedure to the host's
    EXPECT_EQ(h.recorded(WM_COMMAND).size(), 1u);
    EXPECT_NE(GetModuleHandleA("gen_folvane.dll"), nullptr); // pinned, since our procedure is still called

    // The plug-in started again over the chain it left: it must not save the
    // other procedure, which calls ours, as the one to pass on to.
    ASSERT_TRUE(h.loadPlugin());
    SendMessageA(h.main(), WM_USER + 77, 0, 0);
    EXPECT_EQ(seen, 2);
    h.clearRecord();
    SendMessageA(h.main(), WM_COMMAND, 40045, 0);
    EXPECT_EQ(h.recorded(WM_COMMAND).size(), 1u);
    h.playlist = {{"C:\\nowhere\\a.mp3", "A"}};
    h.play(0); // a song change runs through our procedure again
    EXPECT_EQ(h.recorded(WM_COPYDATA).size(), 1u);
    EXPECT_NE(viewer(), nullptr);
    h.unloadPlugin();
    SendMessageA(h.main(), WM_USER + 77, 0, 0);
    EXPECT_EQ(seen, 3);
    SetWindowLongPtrA(h.main(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(below));
}

TEST_P(Lifecycle, SubclassedAfterUsTheModuleStaysAndTheChainWorks) {
    EXPECT_EQ(runIsolated("SubclassedAfterUs"), 0);
}

// A whole session in a child, so that a crash is told apart from a failed
// check: the player starts with the plug-in, plays a song whose folder has a
// scan, shows the title of a song without one, and closes.
TEST(Isolated, ASessionFromStartToClose) {
    writePluginIni({{"x", "600"}});
    writeHostIni({});
    std::string album = tempFolder("session-album"), plain = tempFolder("session-plain");
    ASSERT_TRUE(makeJpeg(album + "\\scan.jpg", 16, 16, 0x00FF00));
    ASSERT_TRUE(makeSong(album + "\\a.mp3", "Song", "Artist"));
    ASSERT_TRUE(makeSong(plain + "\\b.mp3", "Other", "Artist"));
    TestHost h;
    h.playlist = {{album + "\\a.mp3", "Artist - Song"}, {plain + "\\b.mp3", "Artist - Other"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    EXPECT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), 0x00FF00) < 40; }))
        << std::hex << viewerCentre();
    h.play(1);
    EXPECT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), 0x00FF00) >= 40; }))
        << std::hex << viewerCentre();
    EXPECT_EQ(savedOnClose(h, "x"), "600");
    h.unloadPlugin();
    EXPECT_EQ(GetModuleHandleA("gen_folvane.dll"), nullptr);
}

TEST_P(Lifecycle, ASessionFromStartToCloseEndsWithoutACrash) {
    EXPECT_EQ(runIsolated("ASessionFromStartToClose"), 0) << "the child crashed, hung or failed (see above)";
}

FOLVANE_EACH_PLAYER(Lifecycle);
