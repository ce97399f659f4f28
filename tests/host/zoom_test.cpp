// Zooming into a scan and panning it, as the user does it: Ctrl+wheel over
// the picture (through the host's pointer), a drag with the left button, a
// click, the keys and the popup menu's commands, read back from the
// viewer's pixels and from what reached the player's window.
//
// The scan is 1200 x 800 in 4 x 4 cells of their own colours (the top-left
// cell in columns one pixel wide, black and white), which the default
// viewer fits to 120 x 80 at (73, 20): a fitted cell is 30 x 20.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/pictures/image_fitting.h"
#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

constexpr UINT CMD_ZOOM_IN = 40021, CMD_ZOOM_OUT = 40022, CMD_FIT_AGAIN = 40023, CMD_FULL_SCREEN = 40015;

uint32_t cellColour(int c, int r) {
    return uint32_t(40 + 60 * c) << 16 | uint32_t(40 + 60 * r) << 8 | uint32_t(0xF0 - 60 * ((c + r) % 3));
}
uint32_t scanAt(int x, int y) {
    const int c = x / 300, r = y / 200;
    if (c == 0 && r == 0) return x % 2 ? 0xFFFFFF : 0x000000;
    return cellColour(c, r);
}
// The next image: 600 x 400, red on the left half, blue on the right.
uint32_t halvesAt(int x, int) { return x < 300 ? 0xFF0000 : 0x0000FF; }

bool alike(uint32_t a, uint32_t b) { return colourDistance(a, b) < 24; }

// In the fitted scan: a point of cell (1, 2) 5 pixels left of and above its
// corner, points across its right edge and its bottom edge near it and further.
constexpr POINT P{128, 75};
constexpr POINT ACROSS_RIGHT{137, 75}, FAR_RIGHT{143, 75};
constexpr POINT ACROSS_BELOW{128, 84}, FAR_BELOW{128, 92};
// Beside the fitted picture, in the area's background.
constexpr POINT BESIDE{60, 60};

uint32_t pixel(POINT p) {
    Capture shot = captureViewer();
    return shot.width > p.x && shot.height > p.y ? shot.at(p.x, p.y) : 0u;
}

// The area's background, as the fitted scan leaves it beside itself.
uint32_t background = 0x123456;

class Zoom : public testing::Test {
protected:
    void SetUp() override {
        writeHostIni({});
        folder_ = tempFolder("zoom");
        makeBmp(folder_ + "\\scan.bmp", 1200, 800, scanAt);
        makeBmp(folder_ + "\\halves.bmp", 600, 400, halvesAt);
        makeSong(folder_ + "\\a.mp3");
        makeSong(folder_ + "\\b.mp3");
    }
    void TearDown() override { removeFile(pluginIniPath()); }

    // Plays the album and brings the scan up (the listing's order is the
    // file system's); true when it shows, fitted.
    bool showScan(TestHost& h, const IniKeys& more = {}) {
        writePluginIni(placedAt(600, 300, more));
        h.playlist = {{folder_ + "\\a.mp3", "a"}, {folder_ + "\\b.mp3", "b"}};
        if (!h.loadPlugin() || !playAndWait(h, 0)) return false;
        if (!alike(pixel(P), cellColour(1, 2))) sendStep(VK_NEXT);
        background = pixel(BESIDE);
        return alike(pixel(P), cellColour(1, 2)) && pixel({250, 60}) == background;
    }
    static void sendStep(WPARAM key) {
        SendMessageA(viewer(), WM_KEYDOWN, key, 0);
        TestHost::pump();
    }
    std::string folder_;
};

// The wheel turned by notches (120 each) with the pointer at a point of the
// viewer: the message as the system sends it, screen coordinates in lParam.
void wheelAt(POINT client, int notches, WPARAM keys) {
    mouseTo(viewer(), client.x, client.y);
    POINT s = client;
    ClientToScreen(viewer(), &s);
    SendMessageA(viewer(), WM_MOUSEWHEEL, MAKEWPARAM(keys, notches * WHEEL_DELTA), MAKELPARAM(s.x, s.y));
    TestHost::pump();
}

// Ctrl+wheel, and whatever background decode it asks for is in.
void zoomAt(POINT client, int notches) {
    BackgroundWork work;
    wheelAt(client, notches, MK_CONTROL);
    TestHost::pumpUntil([&] { return work.done(); }, 10000);
}


// Fitted, either picture leaves the background on both sides; zoomed, the
// scan fills the area's width.
bool fitted() {
    Capture shot = captureViewer();
    return shot.width > 250 && shot.at(BESIDE.x, BESIDE.y) == background && shot.at(250, 60) == background;
}

} // namespace

TEST_F(Zoom, CtrlWheelZoomsAroundThePointUnderThePointer) {
    TestHost h;
    ASSERT_TRUE(showScan(h));
    ASSERT_TRUE(alike(pixel(ACROSS_RIGHT), cellColour(2, 2)));
    ASSERT_TRUE(alike(pixel(ACROSS_BELOW), cellColour(1, 3)));
    h.clearRecord();
    zoomAt(P, 4); // 2.44 times the fitted size
    // The cell under the pointer stays under it and has grown across the
    // edges next to it, right and down (rows the right way up).
    EXPECT_TRUE(alike(pixel(P), cellColour(1, 2))) << std::hex << pixel(P);
    EXPECT_TRUE(alike(pixel(ACROSS_RIGHT), cellColour(1, 2))) << std::hex << pixel(ACROSS_RIGHT);
    EXPECT_TRUE(alike(pixel(FAR_RIGHT), cellColour(2, 2))) << std::hex << pixel(FAR_RIGHT);
    EXPECT_TRUE(alike(pixel(ACROSS_BELOW), cellColour(1, 2))) << std::hex << pixel(ACROSS_BELOW);
    EXPECT_TRUE(alike(pixel(FAR_BELOW), cellColour(1, 3))) << std::hex << pixel(FAR_BELOW);
    EXPECT_FALSE(fitted()); // the picture now fills the area's width
    EXPECT_TRUE(h.recorded(WM_MOUSEWHEEL).empty()); // the player heard nothing of it
    // Out again by the same notches: fitted as before.
    zoomAt(P, -4);
    EXPECT_TRUE(fitted());
    EXPECT_TRUE(alike(pixel(ACROSS_RIGHT), cellColour(2, 2)));
}

// A portrait scan, 795 x 1200, in four quarters of their own colours that
// meet at (315, 360): fitted at a fifteenth into 53 x 80 at (107, 20), they
// meet at (128, 44), the feature the wheel zooms around.
constexpr uint32_t TOP_LEFT = 0xE03020, TOP_RIGHT = 0x20C040, BOTTOM_LEFT = 0x2040E0, BOTTOM_RIGHT = 0xE0D020;
uint32_t portraitAt(int x, int y) {
    if (y < 360) return x < 315 ? TOP_LEFT : TOP_RIGHT;
    return x < 315 ? BOTTOM_LEFT : BOTTOM_RIGHT;
}
constexpr POINT FEATURE{128, 44};

// Where the viewer's pixels turn from one colour to the other along a row
// (across) or a column (down) of the area: the first pixel nearer the second
// after one of the first (a smoothed edge blends a pixel); -1 where they do not.
int edgeAlong(const Capture& shot, POINT from, int dx, int dy, uint32_t was, uint32_t then) {
    bool seen = false;
    for (int x = from.x, y = from.y; x >= 12 && x < 255 && y >= 20 && y < 100 && x < shot.width && y < shot.height;
         x += dx, y += dy) {
        const uint32_t c = shot.at(x, y);
        if (alike(c, was)) seen = true;
        else if (seen && colourDistance(c, then) < colourDistance(c, was)) return dx ? x : y;
    }
    return -1;
}
int edgeAcross(const Capture& shot, int y, uint32_t from, uint32_t to) { return edgeAlong(shot, {12, y}, 1, 0, from, to); }
int edgeDown(const Capture& shot, int x, uint32_t from, uint32_t to) { return edgeAlong(shot, {x, 20}, 0, 1, from, to); }

TEST_F(Zoom, NotchAfterNotchThePointUnderThePointerStaysOnAPortraitScan) {
    const std::string folder = tempFolder("zoom-portrait");
    ASSERT_TRUE(makeBmp(folder + "\\portrait.bmp", 795, 1200, portraitAt));
    ASSERT_TRUE(makeSong(folder + "\\a.mp3"));
    writePluginIni(placedAt(600, 300));
    TestHost h;
    h.playlist = {{folder + "\\a.mp3", "a"}};
    ASSERT_TRUE(h.loadPlugin() && playAndWait(h, 0));
    // A row just above the feature and a column just left of it.
    const int row = FEATURE.y - 4, column = FEATURE.x - 4;
    Capture fitted = captureViewer();
    background = fitted.at(BESIDE.x, BESIDE.y);
    ASSERT_NEAR(edgeAcross(fitted, row, TOP_LEFT, TOP_RIGHT), FEATURE.x, 1);
    ASSERT_NEAR(edgeDown(fitted, column, TOP_LEFT, BOTTOM_LEFT), FEATURE.y, 1);
    // Eight notches, one by one, with the pointer still: the scan is 6 times
    // the fitted size, wider than the area from the seventh; before it, it
    // stayed centred across, the feature drifting from the pointer.
    for (int notch = 1; notch <= 8; ++notch) {
        SCOPED_TRACE(notch);
        zoomAt(FEATURE, 1);
        Capture shot = captureViewer();
        // Down, the point stays under the pointer from the first notch (on
        // whichever side of the feature the column now falls).
        int down = edgeDown(shot, column, TOP_LEFT, BOTTOM_LEFT);
        if (down < 0) down = edgeDown(shot, column, TOP_RIGHT, BOTTOM_RIGHT);
        EXPECT_NEAR(down, FEATURE.y, 2);
        if (notch <= 6) { // still narrower than the area: centred, with background beside it
            EXPECT_EQ(shot.at(14, FEATURE.y), background);
            EXPECT_EQ(shot.at(253, FEATURE.y), background);
        }
    }
    Capture shot = captureViewer();
    EXPECT_NEAR(edgeAcross(shot, row, TOP_LEFT, TOP_RIGHT), FEATURE.x, 2);
    EXPECT_NEAR(edgeDown(shot, column, TOP_LEFT, BOTTOM_LEFT), FEATURE.y, 2);
    EXPECT_TRUE(alike(shot.at(FEATURE.x + 3, FEATURE.y + 3), BOTTOM_RIGHT));
}

TEST_F(Zoom, ThePlainWheelAndTheWheelOffThePictureGoToThePlayer) {
    TestHost h;
    ASSERT_TRUE(showScan(h));
    struct Case {
        int line;
        POINT at;
        WPARAM keys;
        bool toPlayer;
    } kCases[] = {
        {__LINE__, P, 0, true},                  // the plain wheel, over the picture
        {__LINE__, P, MK_SHIFT, true},           // Shift is not Ctrl
        {__LINE__, {130, 8}, MK_CONTROL, true},  // Ctrl over the title bar
        {__LINE__, P, MK_CONTROL, false},        // Ctrl over the picture zooms
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        h.clearRecord();
        wheelAt(c.at, 1, c.keys);
        std::vector<Recorded> got = h.recorded(WM_MOUSEWHEEL);
        ASSERT_EQ(got.size(), c.toPlayer ? 1u : 0u);
        if (c.toPlayer) {
            EXPECT_EQ(got[0].wParam, MAKEWPARAM(c.keys, WHEEL_DELTA));
            EXPECT_TRUE(fitted());
        } else {
            EXPECT_FALSE(fitted());
        }
    }
}

TEST_F(Zoom, TheZoomedScanIsDrawnSharpAndEnlargedPastItsOwnSize) {
    TestHost h;
    ASSERT_TRUE(showScan(h));
    // The striped cell's middle: fitted, its columns average to grey.
    const POINT stripes{88, 30};
    ASSERT_TRUE(alike(pixel(stripes), 0x808080)) << std::hex << pixel(stripes);
    // 11 notches: 1.16 times the scan's own size; what shows comes from a
    // decode for that size, not from the fitted copy enlarged (grey).
    zoomAt(stripes, 11);
    auto row = [&] {
        Capture shot = captureViewer();
        std::vector<int> runs; // lengths of runs of black or white along the row
        int grey = 0;
        uint32_t last = 0x123456;
        for (int x = 60; x < 120; ++x) {
            uint32_t c = shot.at(x, stripes.y);
            bool black = colourDistance(c, 0) < 40, white = colourDistance(c, 0xFFFFFF) < 40;
            if (!black && !white) ++grey;
            uint32_t now = black ? 0 : 0xFFFFFF;
            if (now != last || runs.empty()) runs.push_back(0);
            ++runs.back();
            last = now;
        }
        EXPECT_EQ(grey, 0);
        return runs;
    };
    std::vector<int> sharp = row();
    EXPECT_GE(sharp.size(), 40u); // a column or two per stripe
    // At four times its own size (the largest), each pixel of the scan is
    // four of the screen's.
    zoomAt(stripes, 20);
    std::vector<int> big = row();
    ASSERT_GE(big.size(), 10u);
    for (size_t i = 1; i + 1 < big.size(); ++i) EXPECT_EQ(big[i], 4) << "run " << i;
    // A further notch in changes nothing.
    Capture before = captureViewer();
    zoomAt(stripes, 1);
    EXPECT_EQ(captureViewer().pixels, before.pixels);
}

TEST_F(Zoom, ADragPansTheZoomedScanAndAClickStillSteps) {
    TestHost h;
    ASSERT_TRUE(showScan(h));
    zoomAt(P, 8); // 5.96 times the fitted size
    Capture before = captureViewer();
    ASSERT_TRUE(alike(before.at(P.x, P.y), cellColour(1, 2)));
    // Over the zoomed picture the pointer is the hand.
    mouseTo(viewer(), 100, 50);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));
    // Dragged 40 left and 20 up, in steps as a hand moves.
    dragInWindow(viewer(), P, {{P.x - 1, P.y}, {P.x - 10, P.y - 5}, {P.x - 25, P.y - 12}, {P.x - 40, P.y - 20}});
    Capture after = captureViewer();
    int checked = 0, changed = 0;
    for (int y = 22; y < 80; y += 6)
        for (int x = 14; x < 214; x += 10) {
            SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
            EXPECT_LE(colourDistance(after.at(x, y), before.at(x + 40, y + 20)), 8);
            ++checked;
            changed += after.at(x, y) != before.at(x, y);
        }
    EXPECT_GT(checked, 100);
    EXPECT_GT(changed, 0);
    // The drag was no click: the scan is still shown, and zoomed.
    EXPECT_FALSE(fitted());
    // A click without movement (away from where the drag began, so that it
    // is no double click) steps to the next image, fitted.
    mouseTo(viewer(), 150, 50);
    leftDown();
    leftUp();
    EXPECT_TRUE(fitted());
    EXPECT_TRUE(alike(pixel({100, 60}), 0xFF0000));
    EXPECT_TRUE(alike(pixel({160, 60}), 0x0000FF));
    // Over a fitted picture the pointer is not the hand.
    mouseTo(viewer(), 100, 51);
    EXPECT_NE(GetCursor(), LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));
}

TEST_F(Zoom, SteppingTheFitTheRefreshAndASongChangeFitAgain) {
    TestHost h;
    ASSERT_TRUE(showScan(h));
    struct Case {
        int line;
        const char* what;
        void (*act)(TestHost&);
    } kCases[] = {
        {__LINE__, "Page Down", [](TestHost&) { SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 0); }},
        {__LINE__, "fit key 3", [](TestHost&) { SendMessageA(viewer(), WM_KEYDOWN, '3', 0); }},
        {__LINE__, "F5",
         [](TestHost&) {
             BackgroundWork work;
             SendMessageA(viewer(), WM_KEYDOWN, VK_F5, 0);
             TestHost::pumpUntil([&] { return work.done(); });
         }},
        {__LINE__, "the next song", [](TestHost& host) { ASSERT_TRUE(playAndWait(host, host.position == 0 ? 1 : 0)); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        if (!alike(pixel(P), cellColour(1, 2))) sendStep(VK_NEXT);
        ASSERT_TRUE(alike(pixel(P), cellColour(1, 2)));
        zoomAt(P, 4);
        ASSERT_FALSE(fitted());
        c.act(h);
        TestHost::pump();
        EXPECT_TRUE(fitted());
        // A reload shows the list's first, which may be either picture.
        if (alike(pixel(P), cellColour(1, 2))) {
            EXPECT_TRUE(alike(pixel(ACROSS_RIGHT), cellColour(2, 2)));
        } else {
            EXPECT_TRUE(alike(pixel({100, 60}), 0xFF0000));
            // And back: the scan fitted, not as it was zoomed.
            sendStep(VK_PRIOR);
            EXPECT_TRUE(fitted());
            EXPECT_TRUE(alike(pixel(ACROSS_RIGHT), cellColour(2, 2)));
        }
    }
}

TEST_F(Zoom, TheMenuZoomsInAndOutAndFitsAgain) {
    TestHost h;
    ASSERT_TRUE(showScan(h));
    HMENU menu = LoadMenuA(h.module(), MAKEINTRESOURCEA(119));
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    // The three in a group of their own, after the fit submenu.
    int at = -1;
    for (int i = 0; i < GetMenuItemCount(popup); ++i)
        if (GetMenuItemID(popup, i) == CMD_ZOOM_IN) at = i;
    ASSERT_GT(at, 0);
    EXPECT_TRUE(GetMenuState(popup, at - 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(popup, at + 1), CMD_ZOOM_OUT);
    EXPECT_EQ(GetMenuItemID(popup, at + 2), CMD_FIT_AGAIN);
    EXPECT_TRUE(GetMenuState(popup, at + 3, MF_BYPOSITION) & MF_SEPARATOR);
    struct Item {
        UINT id;
        const char* text;
    } kItems[] = {{CMD_ZOOM_IN, "Zoom in"}, {CMD_ZOOM_OUT, "Zoom out"}, {CMD_FIT_AGAIN, "Fit again"}};
    for (const Item& item : kItems) {
        char text[32] = "";
        GetMenuStringA(popup, item.id, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, item.text);
    }
    auto greyed = [&](UINT id) {
        SendMessageA(viewer(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
        return (GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    auto command = [](UINT id) {
        BackgroundWork work;
        SendMessageA(viewer(), WM_COMMAND, id, 0);
        TestHost::pumpUntil([&] { return work.done(); });
    };
    EXPECT_FALSE(greyed(CMD_ZOOM_IN));
    EXPECT_TRUE(greyed(CMD_ZOOM_OUT));
    EXPECT_TRUE(greyed(CMD_FIT_AGAIN));

    // Zoom in: around the area's middle, by a step.
    command(CMD_ZOOM_IN);
    EXPECT_FALSE(fitted());
    EXPECT_FALSE(greyed(CMD_ZOOM_OUT));
    EXPECT_FALSE(greyed(CMD_FIT_AGAIN));
    command(CMD_ZOOM_OUT);
    EXPECT_TRUE(fitted());
    EXPECT_TRUE(greyed(CMD_ZOOM_OUT));
    for (int i = 0; i < 3; ++i) command(CMD_ZOOM_IN);
    command(CMD_FIT_AGAIN);
    EXPECT_TRUE(fitted());
    EXPECT_TRUE(alike(pixel(ACROSS_RIGHT), cellColour(2, 2)));
    // At the largest zoom there is no zooming in.
    zoomAt(P, 40);
    EXPECT_TRUE(greyed(CMD_ZOOM_IN));
    EXPECT_FALSE(greyed(CMD_ZOOM_OUT));
    DestroyMenu(menu);
}

TEST_F(Zoom, TheTextHasNothingToZoom) {
    std::string empty = tempFolder("zoom-text");
    makeSong(empty + "\\t.mp3", "Title", "Artist");
    writePluginIni(placedAt(600, 300));
    TestHost h;
    h.playlist = {{empty + "\\t.mp3", "t"}};
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    HMENU menu = LoadMenuA(h.module(), MAKEINTRESOURCEA(119));
    HMENU popup = GetSubMenu(menu, 0);
    SendMessageA(viewer(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    for (UINT id : {CMD_ZOOM_IN, CMD_ZOOM_OUT, CMD_FIT_AGAIN})
        EXPECT_TRUE(GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) << id;
    DestroyMenu(menu);
    Capture before = captureViewer();
    h.clearRecord();
    wheelAt(P, 1, MK_CONTROL);
    EXPECT_EQ(h.recorded(WM_MOUSEWHEEL).size(), 1u); // the player's, as without Ctrl
    SendMessageA(viewer(), WM_COMMAND, CMD_ZOOM_IN, 0);
    TestHost::pump();
    EXPECT_EQ(captureViewer().pixels, before.pixels);
}

TEST_F(Zoom, InFullScreenToo) {
    TestHost h;
    ASSERT_TRUE(showScan(h));
    SendMessageA(viewer(), WM_COMMAND, CMD_FULL_SCREEN, 0);
    TestHost::pump();
    const int SW = GetSystemMetrics(SM_CXSCREEN), SH = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_EQ(viewerRect().right - viewerRect().left, SW);
    // The scan fitted to the screen; a point of cell (1, 2) 20 pixels from
    // its right edge, and points across that edge near it and further.
    const folvane::ImageFit fit = folvane::fitImage({0, 0, SW, SH}, 1200, 800, 1, 1);
    const double cw = fit.dest.width() / 4.0, ch = fit.dest.height() / 4.0;
    const POINT p{int(fit.dest.left + 2 * cw) - 20, int(fit.dest.top + 2.5 * ch)};
    const POINT across{p.x + 25, p.y}, further{p.x + 50, p.y};
    ASSERT_TRUE(alike(pixel(p), cellColour(1, 2)));
    ASSERT_TRUE(alike(pixel(across), cellColour(2, 2)));
    zoomAt(p, 2); // 1.56 times: the edge moves from 20 to 31 pixels right of p
    EXPECT_TRUE(alike(pixel(p), cellColour(1, 2))) << std::hex << pixel(p);
    EXPECT_TRUE(alike(pixel(across), cellColour(1, 2))) << std::hex << pixel(across);
    EXPECT_TRUE(alike(pixel(further), cellColour(2, 2))) << std::hex << pixel(further);
    // A drag pans here as in the window.
    Capture before = captureViewer();
    dragInWindow(viewer(), p, {{p.x - 10, p.y}, {p.x - 30, p.y}});
    Capture after = captureViewer();
    EXPECT_LE(colourDistance(after.at(p.x, p.y), before.at(p.x + 30, p.y)), 8);
    EXPECT_LE(colourDistance(after.at(across.x - 30, p.y), before.at(across.x, p.y)), 8);
    SendMessageA(viewer(), WM_COMMAND, CMD_FULL_SCREEN, 0);
    TestHost::pump();
}
