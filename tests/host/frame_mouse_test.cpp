// The viewer's frame under the user's mouse: presses, moves and releases
// on the title-bar buttons, drags of the title bar with and without
// snapping, the stepped resize, a click in the content area, the double
// click, and the skin's cursors.

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "display/frame_layout.h"
#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;
using folvane::ButtonImage;

namespace {

// Whether the window shows the button image (a copy from the test skin, whose
// pixels name their own place) at its place in the title bar.
bool shows(ButtonImage image) {
    RECT r = viewerRect();
    folvane::Blit b = folvane::buttonBlit(image, r.right - r.left);
    Capture shot = captureViewer();
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            if (shot.at(b.dstX + x, b.dstY + y) != placeColour(b.srcX + x, b.srcY + y)) return false;
    return true;
}

// Client points of the two buttons, of the title bar and of the content area
// of a 275 x 116 window.
constexpr POINT kShadeButton{259, 7}, kCloseButton{269, 7}, kTitleBar{100, 7}, kContent{137, 60};

class FrameMouse : public testing::Test {
protected:
    void SetUp() override {
        writeHostIni({});
        mouseTo(1270, 1010); // away from every window
    }
    void TearDown() override {
        leftUp();
        setWorkArea(nullptr);
        removeFile(pluginIniPath());
    }
    HostOptions skinned() {
        HostOptions o;
        o.skinFolder = makeTestSkin("mouse-skin");
        return o;
    }
};

} // namespace

TEST_F(FrameMouse, TitleBarButtonsShowPressedUnderTheCursorAndActOnRelease) {
    enum Effect { NOTHING, ROLLED_UP, HIDDEN };
    struct Step {
        POINT at;
        bool shadePressed, closePressed; // what the title bar shows there
    };
    struct Case {
        int line;
        POINT press;
        std::vector<Step> slide;
        Effect effect;
    } kCases[] = {
        // Pressed and released on the button itself.
        {__LINE__, kShadeButton, {}, ROLLED_UP},
        {__LINE__, kCloseButton, {}, HIDDEN},
        // From the close button onto the roll-up button: it shows pressed and acts.
        {__LINE__, kCloseButton, {{kShadeButton, true, false}}, ROLLED_UP},
        // Slid off onto the title bar: both drawn released, nothing happens.
        {__LINE__, kShadeButton, {{kTitleBar, false, false}}, NOTHING},
        {__LINE__, kCloseButton, {{kTitleBar, false, false}}, NOTHING},
        // Off and back again: it acts.
        {__LINE__, kCloseButton, {{kTitleBar, false, false}, {kCloseButton, false, true}}, HIDDEN},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300));
        TestHost h(skinned());
        ASSERT_TRUE(h.loadPlugin());
        RECT before = viewerRect();
        mouseTo(viewer(), c.press.x, c.press.y);
        leftDown();
        bool onShade = c.press.x == kShadeButton.x;
        EXPECT_TRUE(shows(onShade ? ButtonImage::SHADE_PRESSED : ButtonImage::CLOSE_PRESSED));
        for (const Step& s : c.slide) {
            mouseTo(viewer(), s.at.x, s.at.y);
            EXPECT_EQ(shows(ButtonImage::SHADE_PRESSED), s.shadePressed);
            EXPECT_EQ(shows(ButtonImage::CLOSE_PRESSED), s.closePressed);
            if (!s.shadePressed && !s.closePressed) {
                EXPECT_TRUE(shows(ButtonImage::RELEASED));
            }
        }
        leftUp();
        RECT after = viewerRect();
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.bottom - after.top, c.effect == ROLLED_UP ? 14 : 116);
        EXPECT_EQ(IsWindowVisible(viewer()) != FALSE, c.effect != HIDDEN);
        if (c.effect == ROLLED_UP) {
            EXPECT_TRUE(shows(ButtonImage::RELEASED_ROLLED_UP));
        } else if (c.effect == NOTHING) {
            EXPECT_TRUE(shows(ButtonImage::RELEASED));
        }
        EXPECT_EQ(savedOnClose(h, "visible"), c.effect == HIDDEN ? "0" : "1");
        EXPECT_EQ(pluginIniValue("windowshade"), c.effect == ROLLED_UP ? "1" : "0");
    }
}

TEST_F(FrameMouse, RollUpButtonInTheStripRollsDownToTheStoredHeight) {
    writePluginIni(placedAt(600, 300, {{"height", "174"}}));
    TestHost h(skinned());
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_EQ(viewerRect().bottom - viewerRect().top, 174);
    mouseTo(viewer(), kShadeButton.x, kShadeButton.y);
    leftDown();
    leftUp();
    ASSERT_EQ(viewerRect().bottom - viewerRect().top, 14);
    TestHost::pumpFor(GetDoubleClickTime() + 50); // a second press, not a double click
    mouseTo(viewer(), kShadeButton.x, kShadeButton.y);
    leftDown();
    EXPECT_TRUE(shows(ButtonImage::SHADE_PRESSED_ROLLED_UP));
    leftUp();
    EXPECT_EQ(viewerRect().bottom - viewerRect().top, 174);
    EXPECT_EQ(savedOnClose(h, "normal height"), "174");
}

TEST_F(FrameMouse, DoubleClickOnTheTitleBarRollsUpAndDown) {
    writePluginIni(placedAt(600, 300));
    TestHost h(skinned());
    ASSERT_TRUE(h.loadPlugin());
    for (int want : {14, 116}) {
        mouseTo(viewer(), kTitleBar.x, kTitleBar.y);
        leftDown();
        leftUp();
        leftDown();
        leftUp();
        EXPECT_EQ(viewerRect().bottom - viewerRect().top, want);
        TestHost::pumpFor(GetDoubleClickTime() + 50); // the next pair is a new double click
    }
}

namespace {

// The user drags the viewer, placed at (600, 300), by its title bar towards
// (toX, toY) in four moves, holding the keys given; where it ended. Pressed
// at the title bar's (100, 7): the window's top-left is the cursor minus
// that grab point.
RECT dragTitleBarFrom600x300(int toX, int toY, WPARAM heldKeys = 0) {
    POINT from = kTitleBar;
    std::vector<POINT> path;
    for (int i = 1; i <= 4; ++i) path.push_back({from.x + (toX - 600) * i / 4, from.y + (toY - 300) * i / 4});
    if (heldKeys)
        dragWithKeys(viewer(), from, path, heldKeys);
    else
        dragInWindow(viewer(), from, path);
    return viewerRect();
}

} // namespace

TEST_F(FrameMouse, TitleBarDragFollowsTheCursorAndSnaps) {
    // The viewer starts at (600, 300); the host's windows are the column at
    // x 0 to 275 (main, equalizer, playlist) and the library at (275, 0)-(550, 348).
    struct Case {
        int line;
        std::vector<std::pair<std::string, std::string>> hostIni;
        int toX, toY;   // the top-left the drag proposes
        int wantX, wantY;
        WPARAM heldKeys = 0;
    } kCases[] = {
        // The left edge 4 from the library's right edge: onto it.
        {__LINE__, {}, 554, 300, 550, 300},
        // Beside the library, tops 5 apart: aligned as well.
        {__LINE__, {}, 556, 5, 550, 0},
        // At most the snap distance away snaps: 10 with the default of 10,
        // 11 does not.
        {__LINE__, {}, 560, 300, 550, 300},
        {__LINE__, {}, 561, 300, 561, 300},
        // A longer snap distance reaches further, its own length included.
        {__LINE__, {{"snaplen", "15"}}, 561, 300, 550, 300},
        {__LINE__, {{"snaplen", "15"}}, 565, 300, 550, 300},
        {__LINE__, {{"snaplen", "15"}}, 566, 300, 566, 300},
        // Snapping off, or a distance of 0: exactly where the cursor says.
        {__LINE__, {{"snap", "0"}}, 554, 300, 554, 300},
        {__LINE__, {{"snaplen", "0"}}, 554, 300, 554, 300},
        // The desktop's edges: the left edge and the bottom right corner.
        {__LINE__, {}, 4, 600, 0, 600},
        {__LINE__, {}, 1280 - 275 + 3, 1024 - 116 - 2, 1280 - 275, 1024 - 116},
        // Under the playlist editor, 6 below its bottom and 3 right of its left edge.
        {__LINE__, {}, 3, 354, 0, 348},
        // Shift held: the window follows the cursor without snapping, to the
        // library and to the desktop's edge alike; Ctrl changes nothing.
        {__LINE__, {}, 554, 300, 554, 300, MK_SHIFT},
        {__LINE__, {}, 4, 600, 4, 600, MK_SHIFT},
        {__LINE__, {}, 554, 300, 550, 300, MK_CONTROL},
        {__LINE__, {}, 556, 5, 556, 5, MK_CONTROL | MK_SHIFT},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writeHostIni(c.hostIni);
        writePluginIni(placedAt(600, 300));
        TestHost h(skinned());
        ASSERT_TRUE(h.loadPlugin());
        RECT r = dragTitleBarFrom600x300(c.toX, c.toY, c.heldKeys);
        EXPECT_EQ(r.left, c.wantX);
        EXPECT_EQ(r.top, c.wantY);
        EXPECT_EQ(r.right - r.left, 275);
        EXPECT_EQ(savedOnClose(h, "x"), std::to_string(c.wantX));
    }
}

TEST_F(FrameMouse, TitleBarDragSnapsToThePlayersShownWindowsOnly) {
    // The library at (275, 0)-(550, 348), shown or hidden; the drag proposes
    // the viewer's left edge 4 from its right edge.
    struct Case {
        int line;
        bool libraryShown;
        int wantX;
    } kCases[] = {
        {__LINE__, true, 550},
        {__LINE__, false, 554},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300));
        TestHost h(skinned());
        ASSERT_TRUE(h.loadPlugin());
        if (!c.libraryShown) ShowWindow(h.window(AL), SW_HIDE);
        TestHost::pump();
        POINT from = kTitleBar;
        std::vector<POINT> path;
        for (int i = 1; i <= 4; ++i) path.push_back({from.x + (554 - 600) * i / 4, from.y});
        dragInWindow(viewer(), from, path);
        EXPECT_EQ(viewerRect().left, c.wantX);
        EXPECT_EQ(viewerRect().top, 300);
    }
}

TEST_F(FrameMouse, TitleBarDragSnapsToTheWorkAreasEdges) {
    // A taskbar of 24 pixels along the screen's bottom: the work area ends
    // above it, and the viewer snaps there, not to the screen's bottom.
    RECT area{0, 0, 1280, 1000};
    setWorkArea(&area);
    struct Case {
        int line;
        int toX, toY;
        int wantX, wantY;
    } kCases[] = {
        {__LINE__, 4, 600, 0, 600},                        // the left edge
        {__LINE__, 1280 - 275 - 10, 600, 1280 - 275, 600}, // the right edge, 10 away
        {__LINE__, 700, 1000 - 116 + 5, 700, 1000 - 116},  // the work area's bottom
        {__LINE__, 700, 1000 - 116 - 8, 700, 1000 - 116},
        {__LINE__, 700, 1024 - 116 - 3, 700, 1024 - 116 - 3}, // the screen's bottom is under the taskbar
        {__LINE__, 1280 - 275 - 3, 1000 - 116 + 2, 1280 - 275, 1000 - 116}, // the corner
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300));
        TestHost h(skinned());
        ASSERT_TRUE(h.loadPlugin());
        RECT r = dragTitleBarFrom600x300(c.toX, c.toY);
        EXPECT_EQ(r.left, c.wantX);
        EXPECT_EQ(r.top, c.wantY);
    }
}

TEST_F(FrameMouse, ResizeGripResizesInSteps) {
    struct Case {
        int line;
        bool rolledUp;
        int dx, dy;
        int wantW, wantH;
        WPARAM heldKeys = 0;
    } kCases[] = {
        // A step after 2 pixels of travel, the next a whole step later.
        {__LINE__, false, 2, 2, 300, 145},
        {__LINE__, false, 1, 1, 275, 116},
        {__LINE__, false, 26, 30, 300, 145},
        {__LINE__, false, 60, 70, 350, 203},
        {__LINE__, false, -2, 0, 250, 116},
        {__LINE__, false, -200, -100, 150, 116}, // floored at the least size
        // Modifiers change nothing on the grip.
        {__LINE__, false, 60, 70, 350, 203, MK_CONTROL},
        {__LINE__, false, 60, 70, 350, 203, MK_SHIFT},
        // Rolled up the grip is the 9 pixels left of the roll-up button; the height stays 14.
        {__LINE__, true, 55, 40, 350, 14},
        {__LINE__, true, 2, 40, 300, 14},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"windowshade", c.rolledUp ? "1" : "0"}, {"normal height", "116"}}));
        TestHost h(skinned());
        ASSERT_TRUE(h.loadPlugin());
        RECT r = viewerRect();
        int W = r.right - r.left, H = r.bottom - r.top;
        ASSERT_EQ(H, c.rolledUp ? 14 : 116);
        POINT grip = c.rolledUp ? POINT{W - 25, 7} : POINT{W - 8, H - 8};
        std::vector<POINT> path = {{grip.x + c.dx / 2, grip.y + c.dy / 2}, {grip.x + c.dx, grip.y + c.dy}};
        if (c.heldKeys)
            dragWithKeys(viewer(), grip, path, c.heldKeys);
        else
            dragInWindow(viewer(), grip, path);
        r = viewerRect();
        EXPECT_EQ(r.right - r.left, c.wantW);
        EXPECT_EQ(r.bottom - r.top, c.wantH);
        EXPECT_EQ(r.left, 600); // the top-left stays
        EXPECT_EQ(r.top, 300);
    }
}

TEST_F(FrameMouse, ClickInTheContentAreaShowsTheNextImage) {
    std::string album = tempFolder("click-album");
    ASSERT_TRUE(makeBmp(album + "\\1.bmp", 40, 40, 0xFF0000));
    ASSERT_TRUE(makeBmp(album + "\\2.bmp", 40, 40, 0x0000FF));
    ASSERT_TRUE(makeSong(album + "\\song.mp3"));
    struct Case {
        int line;
        bool rolledUp;
        uint32_t want;
    } kCases[] = {
        {__LINE__, false, 0x0000FF},
        {__LINE__, true, 0xFF0000}, // the strip has no content zone
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300));
        TestHost h(skinned());
        h.playlist = {{album + "\\song.mp3", "song"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        ASSERT_TRUE(TestHost::pumpUntil([&] { return colourDistance(viewerCentre(), 0xFF0000) < 40; }));
        if (c.rolledUp) {
            keyDown(VK_CONTROL);
            SendMessageA(viewer(), WM_KEYDOWN, 'W', 0);
            keyUp(VK_CONTROL);
            ASSERT_EQ(viewerRect().bottom - viewerRect().top, 14);
            mouseTo(viewer(), kContent.x, 7);
        } else {
            mouseTo(viewer(), kContent.x, kContent.y);
        }
        leftDown();
        leftUp();
        if (c.rolledUp) {
            keyDown(VK_CONTROL);
            SendMessageA(viewer(), WM_KEYDOWN, 'W', 0);
            keyUp(VK_CONTROL);
        }
        if (c.rolledUp)
            TestHost::pumpFor(100); // nothing may change: a fixed wait
        else
            TestHost::pumpUntil([&] { return colourDistance(viewerCentre(), c.want) < 40; });
        EXPECT_LT(colourDistance(viewerCentre(), c.want), 40) << std::hex << viewerCentre();
    }
}

TEST_F(FrameMouse, InFullScreenTheButtonsPlacesAreThePictures) {
    // Full screen has no title bar: a press and release where its buttons
    // would be draws no button over the picture and neither hides nor rolls
    // up the viewer.
    std::string album = tempFolder("full-screen-buttons");
    ASSERT_TRUE(makeBmp(album + "\\1.bmp", 40, 40, 0xFF0000));
    ASSERT_TRUE(makeSong(album + "\\song.mp3"));
    for (ButtonImage pressed : {ButtonImage::CLOSE_PRESSED, ButtonImage::SHADE_PRESSED}) {
        SCOPED_TRACE(pressed == ButtonImage::CLOSE_PRESSED ? "close" : "roll-up");
        writePluginIni(placedAt(600, 300));
        TestHost h(skinned());
        h.playlist = {{album + "\\song.mp3", "song"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        ASSERT_TRUE(TestHost::pumpUntil([&] { return colourDistance(viewerCentre(), 0xFF0000) < 40; }));
        SendMessageA(viewer(), WM_COMMAND, 40015, 0); // full screen
        TestHost::pump();
        const RECT full = viewerRect();
        const int W = full.right - full.left;
        ASSERT_EQ(W, GetSystemMetrics(SM_CXSCREEN));
        const folvane::Blit b = folvane::buttonBlit(pressed, W);
        auto spot = [&] {
            Capture shot = captureViewer();
            std::vector<uint32_t> out;
            for (int y = 0; y < b.h; ++y)
                for (int x = 0; x < b.w; ++x) out.push_back(shot.at(b.dstX + x, b.dstY + y));
            return out;
        };
        const std::vector<uint32_t> before = spot();
        mouseTo(viewer(), b.dstX + b.w / 2, b.dstY + b.h / 2);
        leftDown();
        EXPECT_FALSE(shows(pressed));
        EXPECT_EQ(spot(), before) << "the press drew over the picture";
        leftUp();
        EXPECT_EQ(spot(), before) << "the release drew over the picture";
        EXPECT_TRUE(IsWindowVisible(viewer()));
        const RECT after = viewerRect();
        EXPECT_EQ(after.bottom - after.top, full.bottom - full.top);
        SendMessageA(viewer(), WM_COMMAND, 40015, 0); // and back
        TestHost::pump();
    }
}

namespace {

// A 32 x 32 monochrome cursor file with its hot spot at (hx, hy).
std::string cursorFile(int hx, int hy) {
    std::string f;
    auto u16 = [&](int v) { f += static_cast<char>(v & 0xFF); f += static_cast<char>(v >> 8 & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    u16(0); u16(2); u16(1);                                      // a cursor file with one image
    f += static_cast<char>(32); f += static_cast<char>(32); f += '\0'; f += '\0';
    u16(hx); u16(hy); u32(40 + 8 + 128 + 128); u32(22);
    u32(40); u32(32); u32(64); u16(1); u16(1); u32(0); u32(256); u32(0); u32(0); u32(0); u32(0);
    u32(0x000000); u32(0xFFFFFF);                                // black and white
    for (int i = 0; i < 128; ++i) f += static_cast<char>(i % 8 < 4 ? 0xF0 : 0x0F); // image
    for (int i = 0; i < 128; ++i) f += '\0';                                       // mask: all shown
    return f;
}

} // namespace

TEST_F(FrameMouse, SkinCursorsAreLoadedOncePerSkin) {
    writeHostIni({{"usecursors", "1"}});
    writePluginIni(placedAt(600, 300));
    HostOptions o = skinned();
    const char* files[] = {"normal.cur", "titlebar.cur", "close.cur", "psize.cur", "pwsnorm.cur"};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(writeFile(o.skinFolder + "\\" + files[i], cursorFile(i, i)));
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    std::set<HCURSOR> seen;
    auto crossFrame = [&](int times) {
        for (int i = 0; i < times; ++i) {
            const POINT stops[] = {kTitleBar, kCloseButton, kContent, {268, 108}};
            for (POINT p : stops) {
                mouseTo(viewer(), p.x, p.y);
                seen.insert(GetCursor());
            }
        }
    };
    crossFrame(25);
    // One cursor per zone's file, not one per crossing.
    EXPECT_GE(seen.size(), 3u);
    EXPECT_LE(seen.size(), 5u);
    // The skin reloaded (F5) loads them afresh, once more.
    SendMessageA(viewer(), WM_KEYDOWN, VK_F5, 0);
    crossFrame(25);
    EXPECT_LE(seen.size(), 10u);
    // None is left behind by the module.
    h.unloadPlugin();
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    int alive = 0;
    for (HCURSOR c : seen) {
        ICONINFO info{};
        if (c && c != arrow && GetIconInfo(c, &info)) {
            ++alive;
            if (info.hbmMask) DeleteObject(info.hbmMask);
            if (info.hbmColor) DeleteObject(info.hbmColor);
        }
    }
    EXPECT_EQ(alive, 0);
}

namespace {

// The hot spot's x of the cursor shown, which names the test's cursor file;
// -1 for the system's arrow.
int shownCursor() {
    HCURSOR c = GetCursor();
    if (c == LoadCursorA(nullptr, IDC_ARROW)) return -1;
    ICONINFO info{};
    if (!c || !GetIconInfo(c, &info)) return -2;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return static_cast<int>(info.xHotspot);
}

} // namespace

TEST_F(FrameMouse, EveryZoneShowsItsCursorAgainAfterAnotherWindowsCursor) {
    // The hot spot of each file tells it: normal 1, title bar 2, close 3, resize 4.
    constexpr int kArrow = -1;
    const std::pair<const char*, int> kFiles[] = {{"normal.cur", 1}, {"titlebar.cur", 2}, {"close.cur", 3}, {"psize.cur", 4}};
    struct Case {
        int line;
        std::vector<std::pair<std::string, std::string>> hostIni;
        bool skinCursors;
    } kCases[] = {
        // The player takes the skin's cursors unless "usecursors" is 0.
        {__LINE__, {}, true},
        {__LINE__, {{"usecursors", "1"}}, true},
        {__LINE__, {{"usecursors", "0"}}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writeHostIni(c.hostIni);
        writePluginIni(placedAt(600, 300));
        HostOptions o = skinned();
        for (auto& [file, hot] : kFiles) ASSERT_TRUE(writeFile(o.skinFolder + "\\" + file, cursorFile(hot, hot)));
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        struct Stop {
            POINT at;
            int cursor; // with the skin's cursors
        };
        // Between two visits of a zone the host's main window shows its arrow.
        const Stop kStops[] = {{kTitleBar, 2}, {kCloseButton, 3}, {kTitleBar, 2}, {kContent, 1},
                               {kContent, 1},  {{268, 108}, 4},   {{268, 108}, 4}};
        for (const Stop& s : kStops) {
            SCOPED_TRACE(testing::Message() << "at " << s.at.x << ", " << s.at.y);
            mouseTo(h.main(), 100, 50);
            EXPECT_EQ(shownCursor(), kArrow);
            mouseTo(viewer(), s.at.x, s.at.y);
            EXPECT_EQ(shownCursor(), c.skinCursors ? s.cursor : kArrow);
        }
    }
}
