// The viewer on screen, as the host's user meets it: the frame drawn from a
// test skin whose every pixel names its own place in Pledit.bmp, the caption
// art of the built-in frame, the fit modes, the text's alignment, the
// rolled-up strip, and the keys and commands.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/content_layout.h"
#include "display/frame_layout.h"
#include "display/skin_rules.h"
#include "tests/host/fixtures.h"
#include "tests/host/gdi_count.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

constexpr UINT CMD_NEXT_IMAGE = 40010, CMD_DONT_FIT = 40005, CMD_STRETCH = 40006, CMD_KEEP_ASPECT = 40007;

struct Place {
    int x, y;
    bool operator==(const Place&) const = default;
};

// Every frame pixel must come from the skin place that the frame's copy list
// puts there, the viewer's name from the font's (Text.bmp names its places
// as Pledit.bmp does); the content area is filled with NormalBG (black).
void expectFrameFromSkin(const Capture& shot, int W, int H, bool active, bool shade, bool hideTitle) {
    std::vector<int> src(static_cast<size_t>(W) * H, -1);
    std::vector<folvane::Blit> blits = folvane::frameBlits(W, H, active, shade, false);
    if (!shade && !hideTitle)
        for (const folvane::Blit& b : folvane::titleTextBlits("WINAMP FOLVANE", W)) blits.push_back(b);
    for (const folvane::Blit& b : blits)
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) {
                int dx = b.dstX + x, dy = b.dstY + y;
                if (dx >= 0 && dy >= 0 && dx < W && dy < H) src[dy * W + dx] = (b.srcY + y) << 16 | (b.srcX + x);
            }
    folvane::Rect area = folvane::contentArea(W, H, false);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool inArea = !shade && x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            bool textBand = shade && y >= 4 && y < 10 && x >= 5 && x < W - 30;
            if (inArea || textBand || src[y * W + x] < 0) continue;
            uint32_t want = placeColour(src[y * W + x] & 0xFFFF, src[y * W + x] >> 16);
            if (shot.at(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "at (" << x << ", " << y << ") got " << std::hex << shot.at(x, y) << " want " << want;
        }
    EXPECT_EQ(wrong, 0);
    if (!shade) { EXPECT_EQ(shot.at(area.left + 1, area.top + 1), 0u); }
}

class Viewer : public testing::Test {
protected:
    void SetUp() override { writeHostIni({}); }
    void TearDown() override { removeFile(pluginIniPath()); }
};

} // namespace

TEST_F(Viewer, FrameFromTheSkinInBothShapesAndLooks) {
    struct Case {
        int line;
        const char* width;
        int W, H;
        bool shade, active, hilite, hideTitle;
    } kCases[] = {
        {__LINE__, "275", 275, 116, false, false, true, false}, // inactive: row 21
        {__LINE__, "275", 275, 116, false, true, true, false},  // active: row 0
        {__LINE__, "150", 150, 116, false, true, true, false},  // the narrowest window
        {__LINE__, "300", 300, 145, false, false, false, false}, // "hilite" 0: always the active look
        {__LINE__, "275", 275, 116, false, true, true, true},   // "hide title" with the skin's frame
        {__LINE__, "275", 275, 14, true, false, true, false},   // windowshade, inactive
        {__LINE__, "150", 150, 14, true, true, true, false},    // windowshade, active
    };
    std::string skin = makeTestSkin("skin-frame");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300,
                                {{"width", c.width},
                                 {"height", std::to_string(c.H == 14 ? 116 : c.H)},
                                 {"windowshade", c.shade ? "1" : "0"},
                                 {"normal height", std::to_string(c.H == 14 ? 116 : c.H)},
                                 {"hide title", c.hideTitle ? "1" : "0"}}));
        writeHostIni({{"hilite", c.hilite ? "1" : "0"}});
        HostOptions o;
        o.skinFolder = skin;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        if (c.shade) SetWindowPos(viewer(), nullptr, 0, 0, c.W, 14, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(viewer(), WM_ACTIVATE, c.active ? WA_ACTIVE : WA_INACTIVE, 0);
        TestHost::pump();
        Capture shot = captureViewer();
        ASSERT_EQ(shot.width, c.W);
        ASSERT_EQ(shot.height, c.H);
        expectFrameFromSkin(shot, c.W, c.H, c.active || !c.hilite, c.shade, c.hideTitle);
    }
}

namespace {

// The playlist editor's bottom bar as a skin draws it: the plain filler
// green; the left and right parts red where they hold buttons and labels, blue
// in the corners that carry none, with a yellow stud on the grip.
constexpr uint32_t kFiller = 0x00C000, kButtons = 0xC00000, kCorner = 0x0000C0, kGrip = 0xFFFF00;
uint32_t bottomBarColour(int x, int y) {
    if (x >= 179 && x < 204 && y < 38) return kFiller;
    if (y >= 72 && y < 110 && x < 125) return x < 12 ? kCorner : kButtons;
    if (y >= 72 && y < 110 && x >= 126 && x < 276) {
        if (x == 270 && y == 105) return kGrip;
        return x < 256 ? kButtons : kCorner;
    }
    return placeColour(x, y);
}

} // namespace

TEST_F(Viewer, BottomBorderIsTheBarsFillerBetweenItsCorners) {
    std::string skin = makeTestSkin("skin-bottom-bar");
    ASSERT_TRUE(makeBmp(skin + "\\Pledit.bmp", 280, 186, bottomBarColour));
    for (int W : {150, 275, 400}) {
        SCOPED_TRACE(W);
        writePluginIni(placedAt(600, 300, {{"width", std::to_string(W)}, {"height", "145"}}));
        HostOptions o;
        o.skinFolder = skin;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        TestHost::pump();
        Capture shot = captureViewer();
        ASSERT_EQ(shot.width, W);
        const int H = shot.height;
        int wrong = 0;
        for (int y = H - 16; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t want = x < 12 ? kCorner : x < W - 20 ? kFiller : kCorner;
                if (x == W - 6 && y == H - 5) want = kGrip;
                if (shot.at(x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "at (" << x << ", " << y << ") got " << std::hex << shot.at(x, y);
            }
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

// A skin whose caption (the playlist editor's title text) is magenta.
constexpr uint32_t kSkinCaption = 0xFF00FF;
uint32_t captionMarked(int x, int y) {
    if (x >= 26 && x < 126 && y < 41) return kSkinCaption;
    return placeColour(x, y);
}

} // namespace

TEST_F(Viewer, TheTitleBarNamesTheViewerInTheSkinsLetters) {
    const char* const kName = "WINAMP FOLVANE";
    const int cells = static_cast<int>(std::strlen(kName)) + 2; // a space either side
    struct Case {
        int line;
        int W;
        bool active, hideTitle, skinFont;
    } kCases[] = {
        {__LINE__, 275, true, false, true},
        {__LINE__, 275, false, false, true},
        {__LINE__, 150, true, false, true},
        {__LINE__, 400, false, false, false}, // no Text.bmp: the built-in letters
        {__LINE__, 275, true, true, true},    // "hide title": no name at all
        {__LINE__, 275, false, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string skin = makeTestSkin(c.skinFont ? "skin-title" : "skin-title-nofont");
        ASSERT_TRUE(makeBmp(skin + "\\Pledit.bmp", 280, 186, captionMarked));
        if (!c.skinFont) removeFile(skin + "\\Text.bmp");
        writePluginIni(placedAt(600, 300, {{"width", std::to_string(c.W)}, {"hide title", c.hideTitle ? "1" : "0"}}));
        HostOptions o;
        o.skinFolder = skin;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        SendMessageA(viewer(), WM_ACTIVATE, c.active ? WA_ACTIVE : WA_INACTIVE, 0);
        TestHost::pump();
        Capture shot = captureViewer();
        ASSERT_EQ(shot.width, c.W);
        Capture font;
        if (!c.skinFont) {
            HBITMAP b = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(134)); // the player's own letters
            ASSERT_NE(b, nullptr);
            font = captureBitmap(b);
            DeleteObject(b);
        }
        auto fontPixel = [&](int x, int y) { return c.skinFont ? placeColour(x, y) : font.at(x, y); };
        const int row = c.active ? 0 : 21;
        const int start = c.W / 2 - 5 * cells / 2;
        int wrong = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 25; x < c.W - 25; ++x) {
                // The playlist's title never shows; the bar is its filler but for the name.
                uint32_t want = placeColour(127 + (x - 25) % 25, row + y);
                int k = (x - start) / 5;
                if (!c.hideTitle && x >= start && k < cells && y >= 7 && y < 13) {
                    uint8_t code = k == 0 || k == cells - 1 ? ' ' : static_cast<uint8_t>(kName[k - 1]);
                    folvane::Point cell = *folvane::findTextFontCell(code);
                    want = fontPixel(cell.x + (x - start) % 5, cell.y + y - 7);
                }
                if (shot.at(x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "at (" << x << ", " << y << ") got " << std::hex << shot.at(x, y) << " want "
                                  << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Viewer, BuiltInFrameAlwaysShowsTheCaptionArt) {
    for (bool hideTitle : {false, true}) {
        SCOPED_TRACE(hideTitle);
        writePluginIni(placedAt(600, 300, {{"hide title", hideTitle ? "1" : "0"}, {"width", "301"}}));
        TestHost h; // no skin folder: the host's built-in skin
        ASSERT_TRUE(h.loadPlugin());
        SendMessageA(viewer(), WM_ACTIVATE, WA_ACTIVE, 0);
        TestHost::pump();
        Capture shot = captureViewer();
        // Our own caption art, rows 0 to 19 for the active look.
        HBITMAP art = LoadBitmapA(h.module(), MAKEINTRESOURCEA(199));
        ASSERT_NE(art, nullptr);
        Capture caption = captureBitmap(art);
        DeleteObject(art);
        int left = shot.width / 2 - 50; // W = 300 on the grid: the caption at 100
        int differing = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x) differing += shot.at(left + x, y) != caption.at(x, y);
        EXPECT_EQ(differing, 0);
    }
}

namespace {

// An image whose pixel (x, y), counted from the top, names its place.
uint32_t imagePlace(int x, int y) { return static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40 | (x >> 8)); }

struct Shown {
    Capture shot;
    folvane::Rect drawn; // the bounding box of non-background pixels in the area
};



} // namespace

TEST_F(Viewer, FitModesPlaceTheImageAsTheAreaAllows) {
    struct Case {
        int line;
        int IW, IH;
        UINT command;
        folvane::Rect want; // where the image lands, window coordinates
    } kCases[] = {
        // Area 243 x 80 at (12, 20). Wider than the area, not fitted: reduced to
        // 243 x 40, drawn 242 x 40 at (12, 40).
        {__LINE__, 486, 80, CMD_DONT_FIT, {12, 40, 254, 80}},
        // Odd sizes that fit lose their last column and row: 100 x 50 centred.
        {__LINE__, 101, 51, CMD_DONT_FIT, {83, 35, 183, 85}},
        // Keep-aspect fit enlarges a small image to the area's height.
        {__LINE__, 50, 20, CMD_KEEP_ASPECT, {33, 20, 233, 100}},
        // Stretch fills the area exactly; 243 is odd, so 242 wide.
        {__LINE__, 50, 20, CMD_STRETCH, {12, 20, 254, 100}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string album = tempFolder("fit");
        ASSERT_TRUE(makeBmp(album + "\\img.bmp", c.IW, c.IH, imagePlace));
        ASSERT_TRUE(makeSong(album + "\\s.mp3"));
        writePluginIni(placedAt(600, 300, {{"smooth resize", "0"}})); // the nearest pixel, as first written
        TestHost h;
        h.playlist = {{album + "\\s.mp3", "s"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        SendMessageA(viewer(), WM_COMMAND, c.command, 0);
        ASSERT_TRUE(TestHost::pumpUntil([] { return captureViewer().at(137, 60) != 0; }));
        Capture shot = captureViewer();
        folvane::Rect b = inkBounds(shot, folvane::contentArea(275, 116, false), notBlack);
        EXPECT_EQ(b, c.want) << b.left << "," << b.top << " " << b.right << "," << b.bottom;
        if (c.command == CMD_DONT_FIT && c.IW == 101) {
            // Copied from the top-left corner at its own size.
            EXPECT_EQ(shot.at(83, 35), imagePlace(0, 0));
            EXPECT_EQ(shot.at(182, 84), imagePlace(99, 49));
        }
        if (c.IW == 486) {
            // The reduction takes the nearest pixel, rows counted from the bottom:
            // destination row j from the bottom shows source row 2j from the
            // bottom, so the bottom row is kept; column i shows column
            // i * 486 / 242 cut toward zero.
            EXPECT_EQ(shot.at(12, 79), imagePlace(0, 79));
            EXPECT_EQ(shot.at(12 + 100, 69), imagePlace(200, 59));
            EXPECT_EQ(shot.at(12, 40), imagePlace(0, 1));
        }
    }
}

TEST_F(Viewer, TextAlignmentsAndClipping) {
    struct Case {
        int line;
        const char* hor;
        const char* ver;
        const char* text;
    } kCases[] = {
        {__LINE__, "0", "0", "WWWW"},  // left, top
        {__LINE__, "2", "8", "WWWW"},  // right, bottom
        {__LINE__, "1", "4", "WWWW"},  // centred both ways
        {__LINE__, "1", "4", "W\\nW\\nW\\nW\\nW\\nW\\nW\\nW\\nW\\nW\\nW\\nW\\nW\\nW\\nW"}, // more lines than fit
    };
    std::string skin = makeTestSkin("skin-text");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string album = tempFolder("text");
        ASSERT_TRUE(makeSong(album + "\\s.mp3", "T", "A"));
        writePluginIni(placedAt(
            600, 300, {{"text alignment hor", c.hor}, {"text alignment ver", c.ver}, {"Alternative text", c.text}}));
        HostOptions o;
        o.skinFolder = skin;
        TestHost h(o);
        h.playlist = {{album + "\\s.mp3", "s"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        auto green = [](uint32_t p) { return colourDistance(p, 0x00FF00) < 100; };
        ASSERT_TRUE(TestHost::pumpUntil([&] {
            Capture s = captureViewer();
            return std::any_of(s.pixels.begin(), s.pixels.end(), green);
        }));
        Capture shot = captureViewer();
        folvane::Rect area = folvane::contentArea(275, 116, false);
        folvane::Rect b = inkBounds(shot, area, [](uint32_t p) { return colourDistance(p, 0x00FF00) < 100; });
        std::string hor = c.hor, ver = c.ver;
        if (hor == "0") { EXPECT_LE(b.left, area.left + 2); }
        if (hor == "2") { EXPECT_GE(b.right, area.right - 2); }
        if (hor == "1") { EXPECT_LE(std::abs((b.left + b.right) - (area.left + area.right)), 3); }
        if (ver == "0") { EXPECT_LE(b.top, area.top + 4); }
        if (ver == "8") { EXPECT_GE(b.bottom, area.bottom - 4); }
        if (std::strlen(c.text) > 10) {
            // Lines run past both ends of the area: there is ink right at both.
            EXPECT_LE(b.top, area.top + 5);
            EXPECT_GE(b.bottom, area.bottom - 5);
        }
        // Nothing of the text outside the area: the frame keeps its skin pixels.
        expectFrameFromSkin(shot, 275, 116, false, false, false);
    }
}

TEST_F(Viewer, StripTextInTheBitmapFont) {
    std::string skin = makeTestSkin("skin-strip");
    writePluginIni(placedAt(600, 300, {{"windowshade", "1"}}));
    HostOptions o;
    o.skinFolder = skin;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    SetWindowPos(viewer(), nullptr, 0, 0, 275, 14, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    TestHost::pump();
    Capture shot = captureViewer();
    int wrong = 0;
    // The text's cells: "W" at the centred start, each 5 wide at y = 4.
    int start = ((275 - 30) - (5 * 14 + 5)) / 2 + 5;
    const char* text = "WINAMP FOLVANE";
    for (int k = 0; k < 14; ++k) {
        int cellX = text[k] == ' ' ? 150 : 5 * (text[k] - 'A');
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 5; ++x)
                if (shot.at(start + 5 * k + x, 4 + y) != placeColour(cellX + x, y) && ++wrong <= 3)
                    ADD_FAILURE() << "cell " << k << " at " << x << "," << y;
    }
    // The band left of the text is cleared with the space cell.
    EXPECT_EQ(shot.at(5, 4), placeColour(150, 0));
    EXPECT_EQ(wrong, 0);
}

namespace {

struct Album {
    std::string folder;
    std::vector<uint32_t> colours;
};

// Images are found in the listing's order, which a test cannot choose: so
// each test reads back which colour shows rather than assuming an order.
Album makeAlbum(const char* name, std::vector<uint32_t> colours) {
    Album a{tempFolder(name), colours};
    for (size_t i = 0; i < colours.size(); ++i)
        makeBmp(a.folder + "\\img" + std::to_string(i) + ".bmp", 40, 40, colours[i]);
    makeSong(a.folder + "\\s.mp3");
    return a;
}

} // namespace

TEST_F(Viewer, KeysAndCommands) {
    Album a = makeAlbum("keys", {0xFF0000, 0x00FF00, 0x0000FF});
    writePluginIni(placedAt(600, 300));
    TestHost h;
    h.playlist = {{a.folder + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
    uint32_t first = viewerCentre();

    // Page Down steps; in windowshade mode the key goes to the host instead.
    SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 0);
    TestHost::pump();
    uint32_t second = viewerCentre();
    EXPECT_NE(second, first);
    h.clearRecord();
    SendMessageA(viewer(), WM_KEYDOWN, 'W', 0); // without Ctrl W is not ours: the host gets it
    EXPECT_EQ(h.recorded(WM_KEYDOWN).size(), 1u);

    SendMessageA(viewer(), WM_KEYDOWN, VK_HOME, 0);
    TestHost::pump();
    EXPECT_EQ(viewerCentre(), first);
    SendMessageA(viewer(), WM_KEYDOWN, VK_PRIOR, 0); // previous from the first wraps to the last
    TestHost::pump();
    uint32_t last = viewerCentre();
    SendMessageA(viewer(), WM_KEYDOWN, VK_END, 0);
    TestHost::pump();
    EXPECT_EQ(viewerCentre(), last);

    h.clearRecord();
    // The mouse wheel goes to the host.
    SendMessageA(viewer(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(10, 10));
    ASSERT_EQ(h.recorded(WM_MOUSEWHEEL).size(), 1u);
    EXPECT_EQ(h.recorded(WM_MOUSEWHEEL)[0].wParam, MAKEWPARAM(0, 120));
}

TEST_F(Viewer, PageDownInWindowshadeReachesTheHost) {
    Album a = makeAlbum("shade-keys", {0xFF0000, 0x00FF00});
    writePluginIni(placedAt(600, 300, {{"windowshade", "1"}}));
    TestHost h;
    h.playlist = {{a.folder + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    h.clearRecord();
    SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 0x01510001);
    auto keys = h.recorded(WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].hwnd, h.main());
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_NEXT));
    EXPECT_EQ(keys[0].lParam, 0x01510001);
}

TEST_F(Viewer, AManualStepHoldsTheSlideShowForTwoSeconds) {
    Album a = makeAlbum("slides", {0xFF0000, 0x00FF00, 0x0000FF});
    writePluginIni(placedAt(600, 300, {{"auto slideshow", "1"}, {"slidetime", "1"}})); // a tick every 100 ms
    TestHost h;
    h.playlist = {{a.folder + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
    SendMessageA(viewer(), WM_COMMAND, CMD_NEXT_IMAGE, 0);
    uint32_t held = viewerCentre();
    DWORD stepped = GetTickCount();
    // While the hold lasts, ticks come and go without a step.
    while (GetTickCount() - stepped < 1500) {
        TestHost::pumpFor(50);
        if (GetTickCount() - stepped < 1900) { EXPECT_EQ(viewerCentre(), held); }
    }
    // After it, the show goes on by itself.
    EXPECT_TRUE(TestHost::pumpUntil([&] { return viewerCentre() != held; }, 5000));
    EXPECT_GE(GetTickCount() - stepped, 2000u);
}

TEST_F(Viewer, SlideShowTickWithoutImagesDoesNothing) {
    std::string album = tempFolder("no-images");
    makeSong(album + "\\s.mp3", "Title", "Artist");
    writePluginIni(placedAt(600, 300, {{"auto slideshow", "1"}, {"slidetime", "1"}}));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    Capture before = captureViewer();
    TestHost::pumpFor(500); // five ticks, and nothing may change: a fixed wait
    EXPECT_EQ(captureViewer().pixels, before.pixels);
}

TEST_F(Viewer, AltF4OnTheViewerClosesTheHost) {
    writePluginIni(placedAt(600, 300));
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    h.clearRecord();
    SendMessageA(viewer(), WM_SYSKEYDOWN, VK_F4, 0x20000000);
    TestHost::pump();
    // The viewer's close goes to the host; the host also sees the key itself,
    // and its own handling of Alt+F4 may close it a second time.
    EXPECT_GE(h.recorded(WM_CLOSE).size(), 1u);
    EXPECT_EQ(h.recorded(WM_SYSKEYDOWN).size(), 1u);
}

TEST_F(Viewer, ADropOfSeveralFilesUsesTheFirstAndReleasesTheHandle) {
    Album blue = makeAlbum("drop-blue", {0x0000FF});
    Album red = makeAlbum("drop-red", {0xFF0000});
    writePluginIni(placedAt(600, 300));
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    std::string files = blue.folder + "\\s.mp3" + '\0' + red.folder + "\\s.mp3" + '\0' + '\0';
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + files.size());
    auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
    df->pFiles = sizeof(DROPFILES);
    std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), files.data(), files.size());
    GlobalUnlock(mem);
    SendMessageA(viewer(), WM_DROPFILES, reinterpret_cast<WPARAM>(mem), 0);
    TestHost::pump();
    EXPECT_LT(colourDistance(viewerCentre(), 0x0000FF), 8);
    EXPECT_EQ(GlobalSize(mem), 0u); // freed by the viewer
}

TEST_F(Viewer, PopupMenuResourceAndCheckMarks) {
    writePluginIni(placedAt(600, 300, {{"fit image", "1"}, {"keep ratio", "0"}, {"auto slideshow", "1"}}));
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HMENU menu = LoadMenuA(h.module(), MAKEINTRESOURCEA(119));
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemID(popup, 0), 40001u);
    HMENU slides = GetSubMenu(popup, 2), fitting = GetSubMenu(popup, 3);
    ASSERT_NE(slides, nullptr);
    ASSERT_NE(fitting, nullptr);
    char text[64];
    GetMenuStringA(popup, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Slide Show");
    GetMenuStringA(popup, 40015, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Full screen\tCtrl+F");
    SendMessageA(viewer(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(fitting), 3);
    EXPECT_EQ(GetMenuState(fitting, 40006, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(fitting, 40007, MF_BYCOMMAND) & MF_CHECKED, 0u);
    SendMessageA(viewer(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(slides), 2);
    EXPECT_EQ(GetMenuState(slides, 40011, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    SendMessageA(viewer(), WM_KEYDOWN, 'S', 0); // S switches the slide show off
    SendMessageA(viewer(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(slides), 2);
    EXPECT_EQ(GetMenuState(slides, 40011, MF_BYCOMMAND) & MF_CHECKED, 0u);
    DestroyMenu(menu);
}

TEST_F(Viewer, FullScreenLeavesOnDeactivation) {
    writePluginIni(placedAt(600, 300));
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    RECT before = viewerRect();
    SendMessageA(viewer(), WM_COMMAND, 40015, 0);
    TestHost::pump();
    RECT full = viewerRect();
    EXPECT_EQ(full.right - full.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(GetWindowLongA(viewer(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    SendMessageA(viewer(), WM_ACTIVATE, WA_INACTIVE, 0);
    TestHost::pump();
    RECT after = viewerRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_FALSE(GetWindowLongA(viewer(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(Viewer, LeavingFullScreenForAnotherWindowDrawsTheInactiveFrame) {
    writePluginIni(placedAt(600, 300));
    HostOptions o;
    o.skinFolder = makeTestSkin("fullscreen-skin");
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    SetForegroundWindow(viewer());
    TestHost::pumpUntil([] { return GetForegroundWindow() == viewer(); });
    SendMessageA(viewer(), WM_COMMAND, 40015, 0);
    TestHost::pump();
    ASSERT_TRUE(GetWindowLongA(viewer(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The user switches to another window (as with Alt+Tab).
    SetForegroundWindow(h.main());
    TestHost::pumpUntil([] {
        return GetForegroundWindow() != viewer() && !(GetWindowLongA(viewer(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    });
    ASSERT_NE(GetForegroundWindow(), viewer());
    ASSERT_FALSE(GetWindowLongA(viewer(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    expectFrameFromSkin(captureViewer(), 275, 116, false, false, false);
}

TEST_F(Viewer, SkinFrameOffKeepsTheSkinsColours) {
    std::string skin = tempFolder("skin-colours");
    makeBmp(skin + "\\Pledit.bmp", 280, 186, placeColour);
    writeFile(skin + "\\Pledit.txt", "[Text]\r\nNormal=#00FF00\r\nNormalBG=#102030\r\n");
    for (bool useSkin : {true, false}) {
        SCOPED_TRACE(useSkin);
        writePluginIni(placedAt(600, 300, {{"use Winamp skin", useSkin ? "1" : "0"}}));
        HostOptions o;
        o.skinFolder = skin;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        TestHost::pump();
        Capture shot = captureViewer();
        EXPECT_EQ(shot.at(137, 60), 0x102030u); // NormalBG from Pledit.txt either way
        bool skinFrame = shot.at(0, 0) == placeColour(0, 21);
        EXPECT_EQ(skinFrame, useSkin); // the inactive left corner of the skin, or our own frame
    }
}

namespace {

// Message boxes of this thread as they come up: whether a size change was
// still running then, and closed at once (their OK posted to them).
struct BoxWatch {
    int shown = 0;
    int duringSizeChange = 0;
    bool sizing = false;
};
BoxWatch* boxWatch;

LRESULT CALLBACK watchBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && boxWatch) {
        auto hwnd = reinterpret_cast<HWND>(wParam);
        char cls[16] = "";
        GetClassNameA(hwnd, cls, sizeof cls);
        if (lstrcmpA(cls, "#32770") == 0) {
            ++boxWatch->shown;
            if (boxWatch->sizing) ++boxWatch->duringSizeChange;
            PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

TEST_F(Viewer, ABackBufferThatCannotBeMadeIsToldOnceAfterTheSizeChange) {
    writePluginIni(placedAt(600, 300));
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    Capture before = captureViewer();
    ASSERT_EQ(before.width, 275);
    BoxWatch watch;
    boxWatch = &watch;
    HHOOK hook = SetWindowsHookExA(WH_CBT, watchBoxes, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    refuseBitmaps(true);
    // Two size changes in a row that both fail.
    watch.sizing = true;
    SetWindowPos(viewer(), nullptr, 0, 0, 300, 145, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(viewer(), nullptr, 0, 0, 325, 174, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    watch.sizing = false;
    EXPECT_TRUE(TestHost::pumpUntil([&] { return watch.shown > 0; }));
    TestHost::pump();
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(watch.duringSizeChange, 0);
    // Once the system gives bitmaps again, the next size change draws again.
    refuseBitmaps(false);
    SetWindowPos(viewer(), nullptr, 0, 0, 350, 203, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    TestHost::pump();
    EXPECT_EQ(watch.shown, 1);
    Capture shot = captureViewer();
    ASSERT_EQ(shot.width, 350);
    int differ = 0; // the left border's first tile, the same at every size and in both looks
    for (int y = 20; y < 49; ++y)
        for (int x = 0; x < 12; ++x) differ += shot.at(x, y) != before.at(x, y);
    EXPECT_EQ(differ, 0);
    // A later failure is told again.
    refuseBitmaps(true);
    SetWindowPos(viewer(), nullptr, 0, 0, 275, 116, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    refuseBitmaps(false);
    EXPECT_TRUE(TestHost::pumpUntil([&] { return watch.shown > 1; }));
    EXPECT_EQ(watch.duringSizeChange, 0);
    UnhookWindowsHookEx(hook);
    boxWatch = nullptr;
}
