// The Setup page: its controls driven by their own messages and by the
// user's keys and clicks, the setting read back from plugin.ini after the
// player closes, and the viewer's reaction read from its pixels.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/content_layout.h"
#include "display/frame_layout.h"
#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/prefs_fixture.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"
#include "tools/imagewrite/image_write.h"

using namespace host;
using namespace host::prefs;

namespace {

// Where the frame's copy list takes the pixel (x, y) of a W x H viewer from.
uint32_t framePixel(int W, int H, bool active, bool hideTitle, int x, int y) {
    uint32_t want = 0xFFFFFFFF;
    std::vector<folvane::Blit> blits = folvane::frameBlits(W, H, active, false, false);
    if (!hideTitle)
        for (const folvane::Blit& b : folvane::titleTextBlits("WINAMP FOLVANE", W)) blits.push_back(b);
    for (const folvane::Blit& b : blits)
        if (x >= b.dstX && x < b.dstX + b.w && y >= b.dstY && y < b.dstY + b.h)
            want = placeColour(b.srcX + x - b.dstX, b.srcY + y - b.dstY);
    return want;
}

} // namespace

TEST_F(Prefs, SetupShowsTheStoredSettingsAndTheirEnabledStates) {
    struct Case {
        int line;
        const char* useSkin;
        const char* slideshow;
        const char* fit;
        const char* slidetime;
        const char* wantTimeText;
        const char* wantSavedTime; // the page brings the time into the slider's range
    } kCases[] = {
        {__LINE__, "1", "1", "1", "50", "5.0", "50"},
        {__LINE__, "0", "0", "0", "5", "0.5", "5"},       // greyed controls still hold the time
        {__LINE__, "1", "0", "1", "0", "0.1", "1"},       // below the slider: its left end
        {__LINE__, "1", "1", "1", "1000", "30.0", "300"}, // above it: its right end
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300,
                                {{"use Winamp skin", c.useSkin}, {"auto slideshow", c.slideshow}, {"fit image", c.fit},
                                 {"slidetime", c.slidetime}, {"hide title", "1"}, {"subfolders to search", "1000"}}));
        HostOptions o;
        o.skinFolder = makeTestSkin("prefs-stored", kSkinText); // the title can be hidden from it
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Setup");
        const bool skin = c.useSkin[0] == '1', show = c.slideshow[0] == '1', fit = c.fit[0] == '1';
        EXPECT_EQ(ticked(p, IDC_SETUP_USE_SKIN), skin);
        EXPECT_TRUE(ticked(p, IDC_SETUP_HIDE_TITLE));
        EXPECT_EQ(enabled(p, IDC_SETUP_HIDE_TITLE), skin);
        EXPECT_EQ(ticked(p, IDC_SETUP_AUTO_SLIDESHOW), show);
        for (int id : {IDC_SETUP_SLIDE_LABEL, IDC_SETUP_SLIDER, IDC_SETUP_SLIDE_TIME, IDC_SETUP_SEC_LABEL})
            EXPECT_EQ(enabled(p, id), show) << id;
        EXPECT_EQ(ticked(p, IDC_SETUP_FIT), fit);
        EXPECT_EQ(ticked(p, IDC_SETUP_DONT_FIT), !fit);
        EXPECT_EQ(enabled(p, IDC_SETUP_KEEP_RATIO), fit);
        EXPECT_EQ(textOf(p, IDC_SETUP_SLIDE_TIME), c.wantTimeText);
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SLIDER, TBM_GETRANGEMIN, 0, 0), 1);
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SLIDER, TBM_GETRANGEMAX, 0, 0), 300);
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SLIDER, TBM_GETLINESIZE, 0, 0), 10);
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SLIDER, TBM_GETPAGESIZE, 0, 0), 30);
        // A depth the three-digit box cannot take is shown and kept while untouched.
        EXPECT_EQ(textOf(p, IDC_SETUP_SUBFOLDERS), "1000");
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SUBFOLDERS, EM_GETLIMITTEXT, 0, 0), 3);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("slidetime"), c.wantSavedTime);
        EXPECT_EQ(pluginIniValue("subfolders to search"), "1000");
    }
}

TEST_F(Prefs, SetupSlideTimeFromTheBoxAndTheSlider) {
    struct Case {
        int line;
        const char* typed; // null: the slider is moved instead
        int sliderKey;
        const char* wantTime; // "slidetime" afterwards
        int wantSlider;
        const char* wantText; // the box afterwards
    } kCases[] = {
        {__LINE__, "2,5", 0, "25", 25, "2,5"},             // a decimal comma
        {__LINE__, "2.35", 0, "23", 23, "2.35"},           // tenths cut toward zero
        {__LINE__, "0", 0, "50", 50, "0"},                 // below a tenth: nothing changes
        {__LINE__, "abc", 0, "50", 50, "abc"},             // no number: nothing changes
        {__LINE__, "", 0, "50", 50, ""},                   // an emptied box: nothing changes
        {__LINE__, "45", 0, "450", 300, "45"},             // past the slider: it stands at its end
        {__LINE__, "3 sec", 0, "30", 30, "3 sec"},         // the rest after the number is ignored
        {__LINE__, "99999999", 0, "50", 50, "99999999"},   // a period past 32 bits is refused
        {__LINE__, nullptr, VK_RIGHT, "60", 60, "6.0"},    // one second per arrow key
        {__LINE__, nullptr, VK_NEXT, "80", 80, "8.0"},     // three seconds per page key
        {__LINE__, nullptr, VK_HOME, "1", 1, "0.1"},       // the left end shows 0.1
        {__LINE__, nullptr, VK_END, "300", 300, "30.0"},   // the right end 30.0
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"auto slideshow", "1"}}));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Setup");
        if (c.typed) {
            type(p, IDC_SETUP_SLIDE_TIME, c.typed);
        } else {
            // The slider moves by its keys and tells the page with WM_HSCROLL.
            SendDlgItemMessageA(p, IDC_SETUP_SLIDER, WM_KEYDOWN, c.sliderKey, 0);
            SendDlgItemMessageA(p, IDC_SETUP_SLIDER, WM_KEYUP, c.sliderKey, 0);
            TestHost::pump();
        }
        EXPECT_EQ(SendDlgItemMessageA(p, IDC_SETUP_SLIDER, TBM_GETPOS, 0, 0), c.wantSlider);
        EXPECT_EQ(textOf(p, IDC_SETUP_SLIDE_TIME), c.wantText);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("slidetime"), c.wantTime);
    }
}

namespace {

// Typed with real keys: lower-case letters, digits, point and comma.
void typeKeys(const char* text) {
    for (const char* c = text; *c; ++c) {
        WORD vk = *c == ',' ? VK_OEM_COMMA : *c == '.' ? VK_OEM_PERIOD : static_cast<WORD>(std::toupper(*c));
        press({vk});
    }
}

BOOL CALLBACK findShownBalloon(HWND w, LPARAM param) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0 && (GetWindowLongA(w, GWL_STYLE) & TTS_BALLOON) && IsWindowVisible(w))
        *reinterpret_cast<HWND*>(param) = w;
    return TRUE;
}
// The balloon tooltip that the thread shows, if any.
HWND shownBalloon() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findShownBalloon, reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

TEST_F(Prefs, SetupTypedTextThatIsNoTimeIsRefusedAndTheTimeInForceComesBack) {
    struct Case {
        int line;
        const char* typed;
        bool wantBalloon;
        const char* wantTime; // "slidetime" afterwards
        const char* wantShownAfter; // the box once the focus has left it
    } kCases[] = {
        {__LINE__, "abc", true, "50", "5.0"},
        // Taken up to six nines; the seventh makes it too long for the timer.
        {__LINE__, "99999999", true, "9999990", "999999.0"},
        {__LINE__, "0,", false, "50", "5.0"},      // not yet a time: no complaint while typing
        {__LINE__, "2,5", false, "25", "2.5"},     // taken, and shown as the slider shows it
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"auto slideshow", "1"}, {"slidetime", "50"}}));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Setup");
        clickOn(p, IDC_SETUP_SLIDE_TIME);
        press({VK_HOME});
        press({VK_END, VK_SHIFT});
        typeKeys(c.typed);
        EXPECT_EQ(textOf(p, IDC_SETUP_SLIDE_TIME), c.typed); // the box keeps what is typed meanwhile
        HWND balloon = shownBalloon();
        EXPECT_EQ(balloon != nullptr, c.wantBalloon);
        if (balloon) {
            // It points at the box.
            RECT b, box;
            GetWindowRect(balloon, &b);
            GetWindowRect(GetDlgItem(p, IDC_SETUP_SLIDE_TIME), &box);
            EXPECT_LT(std::abs((b.top + b.bottom) / 2 - box.bottom), 80);
        }
        press({VK_TAB, VK_SHIFT}); // back to the slider
        EXPECT_EQ(focusName(p), inPage(IDC_SETUP_SLIDER));
        EXPECT_EQ(textOf(p, IDC_SETUP_SLIDE_TIME), c.wantShownAfter);
        EXPECT_EQ(shownBalloon(), nullptr);
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("slidetime"), c.wantTime);
    }
}

TEST_F(Prefs, SetupTypedSlideTimeReArmsTheRunningSlideShow) {
    std::string album = tempFolder("prefs-slides");
    makeBmp(album + "\\a.bmp", 40, 40, 0xFF0000);
    makeBmp(album + "\\b.bmp", 40, 40, 0x0000FF);
    makeSong(album + "\\s.mp3");
    writePluginIni(placedAt(600, 300, {{"auto slideshow", "1"}, {"slidetime", "300"}})); // 30 seconds
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return captureViewer().at(137, 60) != 0; }));
    const uint32_t first = captureViewer().at(137, 60);
    HWND p = openPreferences(h, "Setup");
    type(p, IDC_SETUP_SLIDE_TIME, "0,2");
    // At the old period nothing would step for half a minute.
    EXPECT_TRUE(TestHost::pumpUntil([&] { return captureViewer().at(137, 60) != first; }, 10000));
}

TEST_F(Prefs, SetupSliderReArmsTheRunningSlideShowAtTheNewPeriod) {
    enum How { DRAG, HOME_KEY };
    struct Case {
        int line;
        How how;
    } kCases[] = {
        {__LINE__, DRAG},     // the thumb dragged to the channel's left end
        {__LINE__, HOME_KEY}, // a click on the thumb, then Home
    };
    std::string album = tempFolder("prefs-slider-slides");
    makeBmp(album + "\\a.bmp", 40, 40, 0xFF0000);
    makeBmp(album + "\\b.bmp", 40, 40, 0x0000FF);
    makeSong(album + "\\s.mp3");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"auto slideshow", "1"}, {"slidetime", "300"}})); // 30 seconds
        TestHost h;
        h.playlist = {{album + "\\s.mp3", "s"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        ASSERT_TRUE(TestHost::pumpUntil([] { return captureViewer().at(137, 60) != 0; }));
        const uint32_t first = captureViewer().at(137, 60);
        HWND p = openPreferences(h, "Setup");
        HWND slider = GetDlgItem(p, IDC_SETUP_SLIDER);
        RECT thumb{}, channel{};
        SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
        const int thumbY = (thumb.top + thumb.bottom) / 2;
        mouseTo(slider, (thumb.left + thumb.right) / 2, thumbY);
        leftDown();
        if (c.how == DRAG) {
            mouseTo(slider, channel.left + 1, thumbY);
            mouseTo(slider, channel.left - 20, thumbY);
        }
        leftUp();
        if (c.how == HOME_KEY) press({VK_HOME});
        TestHost::pump();
        const LRESULT tenths = SendMessageA(slider, TBM_GETPOS, 0, 0);
        EXPECT_LE(tenths, 5);
        // At the old period nothing would step for half a minute; at the new
        // one the show goes on, to the other picture and back.
        EXPECT_TRUE(TestHost::pumpUntil([&] { return captureViewer().at(137, 60) != first; }, 10000));
        EXPECT_TRUE(TestHost::pumpUntil([&] { return captureViewer().at(137, 60) == first; }, 10000));
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("slidetime"), std::to_string(tenths));
    }
}

TEST_F(Prefs, SetupCheckBoxesAreStoredAndGreyTheirDependants) {
    struct Case {
        int line;
        int id;
        const char* key;
        const char* before;
        int dependant; // greyed when the box is cleared, or 0
    } kCases[] = {
        {__LINE__, IDC_SETUP_USE_SKIN, "use Winamp skin", "1", IDC_SETUP_HIDE_TITLE},
        {__LINE__, IDC_SETUP_AUTO_PLAY, "auto play", "0", 0},
        {__LINE__, IDC_SETUP_AUTO_SLIDESHOW, "auto slideshow", "0", IDC_SETUP_SLIDER},
        {__LINE__, IDC_SETUP_KEEP_RATIO, "keep ratio", "1", 0},
        {__LINE__, IDC_SETUP_SMOOTH_RESIZE, "smooth resize", "1", 0},
        {__LINE__, IDC_SETUP_EMBEDDED_PICTURES, "embedded pictures", "1", 0},
        {__LINE__, IDC_SETUP_FRONT_COVER_FIRST, "front cover first", "0", 0},
        {__LINE__, IDC_SETUP_EXIF_ORIENTATION, "exif orientation", "1", 0},
        {__LINE__, IDC_SETUP_DISC_FOLDERS, "disc folders", "1", 0},
        {__LINE__, IDC_SETUP_SONG_IMAGES_FIRST, "song images first", "0", 0},
        {__LINE__, IDC_SETUP_COLOUR_MANAGEMENT, "colour management", "1", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{c.key, c.before}}));
        HostOptions o;
        o.skinFolder = makeTestSkin("prefs-boxes", kSkinText);
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Setup");
        const bool was = c.before[0] == '1';
        EXPECT_EQ(ticked(p, c.id), was);
        click(p, c.id);
        EXPECT_EQ(ticked(p, c.id), !was);
        if (c.dependant) { EXPECT_EQ(enabled(p, c.dependant), !was); }
        closePreferencesDialog();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue(c.key), was ? "0" : "1");
    }
}

TEST_F(Prefs, SetupHideTitleIsGreyedWhereverTheFrameIsNotTheSkins) {
    struct Case {
        int line;
        bool playerSkin; // the player has a skin of its own
        const char* useSkin;
        bool wantEnabled;
        bool wantAfterClick; // after a click on "Use Winamp's skin"
    } kCases[] = {
        {__LINE__, true, "1", true, false},
        {__LINE__, true, "0", false, true},
        {__LINE__, false, "1", false, false}, // the built-in frame either way: no title to hide
        {__LINE__, false, "0", false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"use Winamp skin", c.useSkin}}));
        HostOptions o;
        if (c.playerSkin) o.skinFolder = makeTestSkin("prefs-title-skin", kSkinText);
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        HWND p = openPreferences(h, "Setup");
        EXPECT_EQ(enabled(p, IDC_SETUP_HIDE_TITLE), c.wantEnabled);
        clickOn(p, IDC_SETUP_USE_SKIN);
        EXPECT_EQ(enabled(p, IDC_SETUP_HIDE_TITLE), c.wantAfterClick);
    }
}

TEST_F(Prefs, SetupGeneralBoxesStandInOneColumnAndReadAsEnglish) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Setup");
    EXPECT_EQ(textOf(p, IDC_SETUP_AUTO_PLAY), "Auto &play a song when Winamp starts");
    RECT first;
    GetWindowRect(GetDlgItem(p, IDC_SETUP_USE_SKIN), &first);
    for (int id : {IDC_SETUP_HIDE_TITLE, IDC_SETUP_AUTO_PLAY, IDC_SETUP_AUTO_SLIDESHOW}) {
        SCOPED_TRACE(id);
        RECT r;
        GetWindowRect(GetDlgItem(p, id), &r);
        EXPECT_EQ(r.left, first.left);
        EXPECT_EQ(r.right, first.right); // their boxes, on the right, line up too
        EXPECT_EQ(r.bottom - r.top, first.bottom - first.top);
    }
}

TEST_F(Prefs, SetupSkinAndTitleBoxesRedrawTheFrame) {
    const std::string skin = makeTestSkin("prefs-skin", kSkinText);
    writePluginIni(placedAt(600, 300, {{"use Winamp skin", "0"}, {"hide title", "0"}}));
    HostOptions o;
    o.skinFolder = skin;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Setup");
    const int W = 275, H = 116;
    // A pixel of the title bar's middle, where the viewer's name stands unless hidden.
    int tx = -1, ty = folvane::TITLE_TEXT_Y + 2;
    for (int x = 0; x < W && tx < 0; ++x)
        if (framePixel(W, H, false, false, x, ty) != framePixel(W, H, false, true, x, ty)) tx = x;
    ASSERT_GE(tx, 0);
    EXPECT_NE(captureViewer().at(0, 0), placeColour(0, 21)); // our own frame
    EXPECT_FALSE(enabled(p, IDC_SETUP_HIDE_TITLE));

    click(p, IDC_SETUP_USE_SKIN);
    EXPECT_TRUE(enabled(p, IDC_SETUP_HIDE_TITLE));
    Capture shot = captureViewer();
    EXPECT_EQ(shot.at(0, 0), placeColour(0, 21)); // the skin's inactive corner
    EXPECT_EQ(shot.at(tx, ty), framePixel(W, H, false, false, tx, ty));

    click(p, IDC_SETUP_HIDE_TITLE);
    EXPECT_EQ(captureViewer().at(tx, ty), framePixel(W, H, false, true, tx, ty));
    click(p, IDC_SETUP_HIDE_TITLE);
    EXPECT_EQ(captureViewer().at(tx, ty), framePixel(W, H, false, false, tx, ty));
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("use Winamp skin"), "1");
    EXPECT_EQ(pluginIniValue("hide title"), "0");
}

TEST_F(Prefs, SetupFitChoicesRedrawTheImage) {
    std::string album = tempFolder("prefs-fit");
    makeBmp(album + "\\img.bmp", 50, 20, 0x40C040);
    makeSong(album + "\\s.mp3");
    writePluginIni(placedAt(600, 300, {{"fit image", "1"}, {"keep ratio", "1"}}));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return captureViewer().at(137, 60) != 0; }));
    HWND p = openPreferences(h, "Setup");
    auto drawnWidth = [] {
        folvane::Rect b = inkBounds(captureViewer(), notBlack);
        return b.right - b.left;
    };
    EXPECT_EQ(drawnWidth(), 200); // kept ratio: 80 high, so 200 wide
    struct Step {
        int line;
        int id;
        int wantWidth;
        bool ratioEnabled;
    } kSteps[] = {
        {__LINE__, IDC_SETUP_DONT_FIT, 50, false},    // its own size; ratio greyed
        {__LINE__, IDC_SETUP_FIT, 200, true},         // fitted again with the ratio
        {__LINE__, IDC_SETUP_KEEP_RATIO, 242, true},  // stretched over the area
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.line);
        click(p, s.id);
        EXPECT_EQ(drawnWidth(), s.wantWidth);
        EXPECT_EQ(enabled(p, IDC_SETUP_KEEP_RATIO), s.ratioEnabled);
    }
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("fit image"), "1");
    EXPECT_EQ(pluginIniValue("keep ratio"), "0");
}

namespace {

uint32_t checkerboard(int x, int y) { return (x + y) % 2 ? 0xFFFFFF : 0x000000; }

// The pixels of the viewer's picture that are neither black nor white: an
// averaged reduction of a checkerboard is grey, one by the nearest pixel is not.
int greyPixels() {
    Capture shot = captureViewer();
    folvane::Rect area = folvane::contentArea(shot.width, shot.height, false);
    int grey = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t g = shot.at(x, y) >> 8 & 0xFF;
            grey += g > 0x30 && g < 0xD0;
        }
    return grey;
}

} // namespace

TEST_F(Prefs, SetupSmoothResizeShowsAtOnceOnAPictureReducedAsItWasRead) {
    std::string album = tempFolder("prefs-smooth");
    makeBmp(album + "\\board.bmp", 800, 400, checkerboard); // reduced to the viewer as it is read
    makeSong(album + "\\s.mp3");
    writePluginIni(placedAt(600, 300, {{"fit image", "1"}, {"keep ratio", "1"}, {"smooth resize", "1"}}));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return greyPixels() > 1000; }));
    HWND p = openPreferences(h, "Setup");
    clickOn(p, IDC_SETUP_SMOOTH_RESIZE); // the nearest pixels: black and white only
    EXPECT_TRUE(TestHost::pumpUntil([] { return greyPixels() == 0; })) << greyPixels();
    clickOn(p, IDC_SETUP_SMOOTH_RESIZE); // averaged again
    EXPECT_TRUE(TestHost::pumpUntil([] { return greyPixels() > 1000; })) << greyPixels();
}

TEST_F(Prefs, SetupSubfolderDepthSearchesTheSongAgain) {
    std::string album = tempFolder("prefs-depth");
    CreateDirectoryA((album + "\\scans").c_str(), nullptr);
    makeBmp(album + "\\scans\\a.bmp", 40, 40, 0x0000FF);
    makeSong(album + "\\s.mp3", "Title", "Artist");
    writePluginIni(placedAt(600, 300, {{"subfolders to search", "0"}}));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] {
        Capture s = captureViewer();
        return std::any_of(s.pixels.begin(), s.pixels.end(), isGreen); // the text: no image at depth 0
    }));
    HWND p = openPreferences(h, "Setup");
    EXPECT_EQ(textOf(p, IDC_SETUP_SUBFOLDERS), "0");
    EXPECT_NE(GetWindowLongA(GetDlgItem(p, IDC_SETUP_SUBFOLDERS), GWL_STYLE) & ES_NUMBER, 0);
    type(p, IDC_SETUP_SUBFOLDERS, "1");
    EXPECT_TRUE(TestHost::pumpUntil([] { return captureViewer().at(137, 60) == 0x0000FF; }));
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("subfolders to search"), "1");
}

TEST_F(Prefs, SetupExifOrientationTurnsTheShownPictureAtOnce) {
    // Stored 200 x 100, red left and blue right, with a record that says the
    // camera was turned: upright it is 100 x 200, narrower than the area.
    std::vector<uint32_t> colours(200 * 100);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = i % 200 < 100 ? 0xFF0000 : 0x0000FF;
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    folvane::imagewrite::JpegOptions options;
    options.app1 = {folvane::imagewrite::exifApp1(folvane::imagewrite::exifOrientationTiff(6))};
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(folvane::imagewrite::encodeJpeg({200, 100, 3, rows.data()}, options, jpeg, error)) << error;
    std::string album = tempFolder("prefs-exif");
    ASSERT_TRUE(writeFile(album + "\\phone.jpg", std::string(jpeg.begin(), jpeg.end())));
    makeSong(album + "\\s.mp3");
    writePluginIni(placedAt(600, 300, {{"fit image", "1"}, {"keep ratio", "1"}}));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    // Left of the centre: the background beside the upright picture, or the
    // red half of the picture as stored, drawn wide.
    const auto leftOfCentre = [] { return captureViewer().at(137 - 50, 60); };
    const uint32_t background = captureViewer().at(30, 60);
    EXPECT_EQ(leftOfCentre(), background);
    const uint32_t upper = captureViewer().at(137, 60 - 20); // the stored left is the top
    EXPECT_LT(colourDistance(upper, 0xFF0000), 40) << std::hex << upper;
    HWND p = openPreferences(h, "Setup");
    ASSERT_TRUE(ticked(p, IDC_SETUP_EXIF_ORIENTATION));
    clickOn(p, IDC_SETUP_EXIF_ORIENTATION);
    EXPECT_TRUE(TestHost::pumpUntil([&] { return colourDistance(leftOfCentre(), 0xFF0000) < 40; }))
        << std::hex << leftOfCentre();
    clickOn(p, IDC_SETUP_EXIF_ORIENTATION);
    EXPECT_TRUE(TestHost::pumpUntil([&] { return leftOfCentre() == background; })) << std::hex << leftOfCentre();
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("exif orientation"), "1");
}

// A scan saved with an Adobe RGB profile: drawn in its own colours, the
// numbers Little CMS makes of it in sRGB, and with the box cleared in the
// stored numbers, at once.
TEST_F(Prefs, SetupColourManagementShowsAScanInItsOwnColoursAtOnce) {
    constexpr uint32_t kStored = 0xC83C28; // (200, 60, 40) as the scanner wrote it
    const std::vector<uint8_t> profile = folvane::imagewrite::adobeRgbLikeProfile();
    const uint32_t asMade = folvane::imagewrite::srgbThrough(profile, kStored);
    ASSERT_GT(colourDistance(asMade, kStored), 30) << std::hex << asMade;
    std::vector<uint32_t> colours(120 * 90, kStored);
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    folvane::imagewrite::JpegOptions options;
    options.quality = 100;
    options.app2 = folvane::imagewrite::iccApp2Payloads(profile, 2);
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(folvane::imagewrite::encodeJpeg({120, 90, 3, rows.data()}, options, jpeg, error)) << error;
    std::string album = tempFolder("prefs-colour");
    ASSERT_TRUE(writeFile(album + "\\scan.jpg", std::string(jpeg.begin(), jpeg.end())));
    makeSong(album + "\\s.mp3");
    writePluginIni(placedAt(600, 300, {{"fit image", "1"}}));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    const auto centre = [] { return captureViewer().at(137, 60); };
    EXPECT_LT(colourDistance(centre(), asMade), 6) << std::hex << centre() << " want " << asMade;
    HWND p = openPreferences(h, "Setup");
    ASSERT_TRUE(ticked(p, IDC_SETUP_COLOUR_MANAGEMENT));
    clickOn(p, IDC_SETUP_COLOUR_MANAGEMENT);
    EXPECT_TRUE(TestHost::pumpUntil([&] { return colourDistance(centre(), kStored) < 6; })) << std::hex << centre();
    clickOn(p, IDC_SETUP_COLOUR_MANAGEMENT);
    EXPECT_TRUE(TestHost::pumpUntil([&] { return colourDistance(centre(), asMade) < 6; })) << std::hex << centre();
    closePreferencesDialog();
    closePlayer(h);
    EXPECT_EQ(pluginIniValue("colour management"), "1");
}
