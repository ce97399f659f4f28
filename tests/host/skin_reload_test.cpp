// The skin is read again when it has changed: a whole repaint of the
// player's main window (as after a skin change) reloads it only when its
// folder, a file of it or the player's settings changed; F5 always does.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

// The frame's top left corner, which comes from Pledit.bmp.
uint32_t corner() {
    Capture shot = captureViewer();
    return shot.width ? shot.at(2, 2) : 0u;
}

bool shiftWriteTime(const std::string& path, LONGLONG by100ns) {
    HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES | GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    FILETIME t;
    bool ok = GetFileTime(f, nullptr, nullptr, &t);
    ULARGE_INTEGER u{{t.dwLowDateTime, t.dwHighDateTime}};
    u.QuadPart += by100ns;
    t = {u.LowPart, u.HighPart};
    ok = ok && SetFileTime(f, nullptr, nullptr, &t);
    CloseHandle(f);
    return ok;
}

// Rewrites the frame bitmap in one colour, keeping its size and write time:
// only a reload tells it from the old one.
bool repaintFrameBitmapKeepingItsStamp(const std::string& skin, uint32_t rgb) {
    const std::string path = skin + "\\Pledit.bmp";
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    FILETIME before;
    GetFileTime(f, nullptr, nullptr, &before);
    CloseHandle(f);
    if (!makeBmp(path, 280, 186, rgb)) return false;
    ULARGE_INTEGER was{{before.dwLowDateTime, before.dwHighDateTime}};
    HANDLE g = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (g == INVALID_HANDLE_VALUE) return false;
    FILETIME t{was.LowPart, was.HighPart};
    bool ok = SetFileTime(g, nullptr, nullptr, &t);
    CloseHandle(g);
    return ok;
}

void repaintHostWholly(TestHost& h) {
    InvalidateRect(h.main(), nullptr, TRUE);
    UpdateWindow(h.main());
    TestHost::pump();
}

} // namespace

TEST(SkinReload, AWholeRepaintOfThePlayerReloadsTheSkinOnlyWhenItChanged) {
    writeHostIni({});
    removeFile(pluginIniPath());
    const std::string skin = makeTestSkin("skin-reload");
    HostOptions o;
    o.skinFolder = skin;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    const uint32_t fromSkin = corner();
    ASSERT_NE(fromSkin, 0u);
    constexpr uint32_t kFirst = 0x336699, kSecond = 0x996633;

    ASSERT_TRUE(repaintFrameBitmapKeepingItsStamp(skin, kFirst));
    repaintHostWholly(h);
    EXPECT_EQ(corner(), fromSkin) << std::hex << corner() << ": the unchanged skin was read again";

    ASSERT_TRUE(shiftWriteTime(skin + "\\Pledit.bmp", 10000000)); // one second later
    repaintHostWholly(h);
    EXPECT_EQ(corner(), kFirst) << std::hex << corner() << ": a changed file was not read";

    ASSERT_TRUE(repaintFrameBitmapKeepingItsStamp(skin, kSecond));
    SendMessageA(viewer(), WM_KEYDOWN, VK_F5, 0); // the user's reload
    TestHost::pump();
    EXPECT_EQ(corner(), kSecond) << std::hex << corner() << ": F5 did not reload";

    const std::string other = makeTestSkin("skin-reload-other");
    ASSERT_TRUE(repaintFrameBitmapKeepingItsStamp(other, kFirst));
    h.skinFolder = other; // another skin chosen in the player
    repaintHostWholly(h);
    EXPECT_EQ(corner(), kFirst) << std::hex << corner() << ": another skin folder was not read";
}

TEST(SkinReload, SkinFilesLargerThanAnySkinsAreTakenForMissingOnes) {
    writeHostIni({});
    removeFile(pluginIniPath());
    // The built-in look, as drawn with no skin at all.
    uint32_t builtIn;
    {
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        builtIn = corner();
    }
    const std::string skin = makeTestSkin("skin-too-large");
    uint32_t fromSkin;
    {
        HostOptions o;
        o.skinFolder = skin;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        fromSkin = corner();
    }
    ASSERT_NE(fromSkin, builtIn);
    // A frame bitmap wider than any skin's, and a Pledit.txt of 300 KB.
    ASSERT_TRUE(makeBmp(skin + "\\Pledit.bmp", 2100, 186, 0x336699));
    std::string text = "[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\nNormalBG=#FF00FF\r\nSelectedBG=#0000C8\r\n";
    text += std::string(300 * 1024, ';') + "\r\n";
    ASSERT_TRUE(writeFile(skin + "\\Pledit.txt", text));
    HostOptions o;
    o.skinFolder = skin;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    EXPECT_EQ(corner(), builtIn) << std::hex << corner();
    // The text's background is the default black, not the file's magenta.
    Capture shot = captureViewer();
    ASSERT_GT(shot.width, 0);
    EXPECT_NE(shot.at(shot.width / 2, shot.height / 2), 0xFF00FFu);
}
