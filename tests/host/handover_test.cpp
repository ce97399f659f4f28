// The hand-over of loaded content to the viewer, under the conditions that
// used to break it: a decoder's message box open on the window thread while a
// newer song's result arrives, content-ready messages from somewhere else, a
// viewer that is gone, quit while a loader waits in its box, and an init after
// a quit that had to leave our procedure in the host's chain.

#include <gtest/gtest.h>

#include <string>

#include "tests/host/fixtures.h"
#include "tests/host/gdi_count.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

constexpr UINT CONTENT_READY = WM_APP + 0x46;

class Handover : public testing::Test {
protected:
    void SetUp() override {
        writePluginIni(placedAt(600, 400));
        writeHostIni({});
    }
    void TearDown() override { removeFile(pluginIniPath()); }
};

// Runs inside the modal loop of the F5 load's message box: plays the second
// song, waits until its result has been taken from the queue (the F5 holds
// it back), then closes the box.
struct DuringBox {
    TestHost* host;
    const ContentArrivals* arrived;
    int state;
    DWORD since;
    HWND box;
};
DuringBox duringBox;

void CALLBACK duringBoxTick(HWND, UINT, UINT_PTR, DWORD) {
    DuringBox& d = duringBox;
    switch (d.state) {
    case 0:
        if ((d.box = openBox())) {
            d.host->play(1);
            d.since = GetTickCount();
            d.state = 1;
        }
        break;
    case 1:
        if (d.arrived->count() > 0 || GetTickCount() - d.since > 5000) {
            PostMessageA(d.box, WM_COMMAND, IDOK, 0);
            d.state = 2;
        }
        break;
    default:
        break;
    }
}

} // namespace

TEST_F(Handover, SongChangeDuringAnF5BoxIsNotOverwrittenByTheOlderReload) {
    std::string a = tempFolder("f5a"), b = tempFolder("f5b");
    ASSERT_TRUE(writeFile(a + "\\broken.jpg", "this is not a JPEG file at all"));
    ASSERT_TRUE(makeSong(a + "\\1.mp3", "One", "Artist"));
    ASSERT_TRUE(makeJpeg(b + "\\b.jpg", 16, 16, 0x0000FF));
    ASSERT_TRUE(makeSong(b + "\\2.mp3"));
    TestHost h;
    h.playlist = {{a + "\\1.mp3", "one"}, {b + "\\2.mp3", "two"}};
    ASSERT_TRUE(h.loadPlugin());
    {
        ContentArrivals first;
        h.play(0);
        ASSERT_TRUE(TestHost::pumpUntil([] { return openBox() != nullptr; })); // the loader's box
        closeBoxes();
        ASSERT_TRUE(TestHost::pumpUntil([&] { return first.count() > 0; })); // and then its text
    }

    // F5 reloads the first song on the window thread and stops in its box;
    // the second song is played and loaded meanwhile.
    ContentArrivals second;
    duringBox = {&h, &second, 0, 0, nullptr};
    UINT_PTR timer = SetTimer(nullptr, 0, 20, duringBoxTick);
    PostMessageA(viewer(), WM_KEYDOWN, VK_F5, 0);
    EXPECT_TRUE(TestHost::pumpUntil([] { return duringBox.state == 2 && !openBox(); }, 8000));
    KillTimer(nullptr, timer);
    EXPECT_GT(second.count(), 0) << "the second song's result did not arrive while the box was open";
    TestHost::pumpFor(200); // the older reload must not show now: a fixed wait
    EXPECT_LT(colourDistance(viewerCentre(), 0x0000FF), 40) << std::hex << viewerCentre();
    h.unloadPlugin();
}

TEST(Isolated, ForeignContentReadyMessages) {
    removeFile(pluginIniPath());
    std::string a = tempFolder("foreign");
    if (!makeJpeg(a + "\\a.jpg", 16, 16, 0xFF0000) || !makeSong(a + "\\1.mp3")) ADD_FAILURE();
    TestHost h;
    h.playlist = {{a + "\\1.mp3", "one"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), 0xFF0000) < 40; }));
    // Any process may post to the viewer: whatever generation it guesses and
    // whatever it puts in lParam, nothing of ours may be freed or read.
    for (WPARAM gen = 0; gen < 64; ++gen) {
        PostMessageA(viewer(), CONTENT_READY, gen, 0x10);
        PostMessageA(viewer(), CONTENT_READY, gen, reinterpret_cast<LPARAM>(&h));
    }
    TestHost::pumpFor(200); // nothing may happen: a fixed wait
    EXPECT_LT(colourDistance(viewerCentre(), 0xFF0000), 40);
    EXPECT_TRUE(playAndWait(h, 0));
    EXPECT_LT(colourDistance(viewerCentre(), 0xFF0000), 40);
    h.unloadPlugin();
}

TEST_F(Handover, ForeignContentReadyMessagesTouchNothing) { EXPECT_EQ(runIsolated("ForeignContentReadyMessages"), 0); }

TEST_F(Handover, SongChangesWithTheViewerGoneLeakNoBitmaps) {
    std::string a = tempFolder("gone");
    ASSERT_TRUE(makeJpeg(a + "\\a.jpg", 16, 16, 0xFF0000));
    ASSERT_TRUE(makeSong(a + "\\1.mp3"));
    ASSERT_TRUE(makeSong(a + "\\2.mp3"));
    TestHost h;
    h.playlist = {{a + "\\1.mp3", "one"}, {a + "\\2.mp3", "two"}};
    ASSERT_TRUE(h.loadPlugin());
    DestroyWindow(viewer());
    ASSERT_EQ(viewer(), nullptr);
    // Each load decodes one bitmap that nobody can take.
    const long before = liveGdiObjects();
    for (int i = 0; i < 20; ++i) {
        BackgroundWork load;
        h.play(i % 2);
        ASSERT_TRUE(TestHost::pumpUntil([&] { return load.done(); })); // it ends before the next supersedes it
    }
    EXPECT_EQ(liveGdiObjects(), before);
    h.unloadPlugin();
    EXPECT_EQ(liveGdiObjects(), 0);
}

TEST(Isolated, QuitWhileALoaderWaitsInItsBox) {
    removeFile(pluginIniPath());
    std::string a = tempFolder("quitbox");
    if (!writeFile(a + "\\broken.jpg", "this is not a JPEG file at all") || !makeSong(a + "\\1.mp3")) ADD_FAILURE();
    TestHost h;
    h.playlist = {{a + "\\1.mp3", "one"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return openBox() != nullptr; }));
    h.unloadPlugin(); // nobody closes the box
    EXPECT_EQ(GetModuleHandleA("gen_folvane.dll"), nullptr) << "quit gave up on the loader and pinned the module";
    EXPECT_TRUE(TestHost::pumpUntil([] { return openBox() == nullptr; }, 1000));
}

TEST_F(Handover, QuitClosesTheBoxALoaderWaitsInAndTheModuleLeaves) {
    EXPECT_EQ(runIsolated("QuitWhileALoaderWaitsInItsBox"), 0);
}
