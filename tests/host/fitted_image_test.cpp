// The viewer's kept images on screen: the fitted place of every example of
// the fit rules in both resize modes, area averaging against the nearest
// pixel, a read-ahead that a song change has overtaken, and the reuse of
// the first image on a track change in the same folder, which must decode
// again once the file has changed.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/content_layout.h"
#include "tests/host/fixtures.h"
#include "tests/host/gdi_count.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"
#include "tools/imagewrite/image_write.h"

using namespace host;

namespace {

constexpr UINT CMD_DONT_FIT = 40005, CMD_STRETCH = 40006, CMD_KEEP_ASPECT = 40007, CMD_NEXT_IMAGE = 40010,
             CMD_FULL_SCREEN = 40015;
constexpr uint32_t RED = 0xE01010, GREEN = 0x10E010, BLUE = 0x1010E0;


// Never black, so that the image's bounds stand out from the NormalBG fill.
uint32_t place(int x, int y) { return static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40 | (x >> 8)); }
uint32_t stripes(int x, int) { return x % 2 ? 0xC0C0C0 : 0x404040; }

bool showsColour(uint32_t want) {
    return TestHost::pumpUntil([want] { return colourDistance(viewerCentre(), want) < 40; }, 5000);
}

FILETIME writeTime(const std::string& path) {
    FILETIME t{};
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        GetFileTime(f, nullptr, nullptr, &t);
        CloseHandle(f);
    }
    return t;
}

bool setWriteTime(const std::string& path, FILETIME t) {
    HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    BOOL ok = SetFileTime(f, nullptr, nullptr, &t);
    CloseHandle(f);
    return ok != 0;
}

FILETIME later(FILETIME t, uint64_t seconds) {
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    v.QuadPart += seconds * 10000000ull;
    return {v.LowPart, v.HighPart};
}

// Red and blue stripes of 4 pixels: an eighth of it (one block of 8 x 8 to
// a pixel) is one even purple, larger copies keep the stripes.
bool makeStripedJpeg(const std::string& path, int width, int height) {
    std::vector<uint32_t> colours(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) colours[size_t(y) * width + x] = (x / 4) % 2 ? 0x0000FF : 0xFF0000;
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    std::vector<uint8_t> bytes;
    std::string error;
    return folvane::imagewrite::encodeJpeg({width, height, 3, rows.data()}, {}, bytes, error) &&
           writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// How far the red of a window row's pixels spreads between x0 and x1.
int redSpread(const Capture& shot, int y, int x0, int x1) {
    int lo = 255, hi = 0;
    for (int x = x0; x < x1; ++x) {
        const int r = int(shot.at(x, y) >> 16 & 0xFF);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    return hi - lo;
}

class FittedImage : public testing::Test {
protected:
    void SetUp() override { writeHostIni({}); }
    void TearDown() override { removeFile(pluginIniPath()); }
};

} // namespace

TEST_F(FittedImage, FitExamplesKeepTheirPlaceInBothResizeModes) {
    struct Case {
        int line;
        int IW, IH;
        UINT command;
        folvane::Rect want; // where the image lands, window coordinates
    } const kCases[] = {
        // Wider than the 243 x 80 area, not fitted: 243 x 40, drawn 242 x 40 at (12, 40).
        {__LINE__, 486, 80, CMD_DONT_FIT, {12, 40, 254, 80}},
        // Odd sizes that fit lose their last column and row: 100 x 50 centred.
        {__LINE__, 101, 51, CMD_DONT_FIT, {83, 35, 183, 85}},
        // Keep-aspect fit enlarges a small image to the area's height.
        {__LINE__, 50, 20, CMD_KEEP_ASPECT, {33, 20, 233, 100}},
        // Stretch fills the area exactly; 243 is odd, so 242 wide.
        {__LINE__, 50, 20, CMD_STRETCH, {12, 20, 254, 100}},
        // Reduced keeping the ratio: 600 x 300 to 160 x 80.
        {__LINE__, 600, 300, CMD_KEEP_ASPECT, {53, 20, 213, 100}},
    };
    for (const char* smooth : {"0", "1"}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << "line " << c.line << ", smooth resize " << smooth);
            std::string album = tempFolder("fitted");
            ASSERT_TRUE(makeBmp(album + "\\img.bmp", c.IW, c.IH, place));
            ASSERT_TRUE(makeSong(album + "\\s.mp3"));
            writePluginIni(placedAt(600, 300, {{"smooth resize", smooth}}));
            TestHost h;
            h.playlist = {{album + "\\s.mp3", "s"}};
            ASSERT_TRUE(h.loadPlugin());
            h.play(0);
            SendMessageA(viewer(), WM_COMMAND, c.command, 0);
            ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
            Capture shot = captureViewer();
            EXPECT_EQ(inkBounds(shot, folvane::contentArea(275, 116, false)), c.want);
            if (c.IW == 101) {
                // Copied from the top-left corner at its own size.
                EXPECT_EQ(shot.at(83, 35), place(0, 0));
                EXPECT_EQ(shot.at(182, 84), place(99, 49));
            }
            if (c.IW == 486 && smooth[0] == '0') {
                // The nearest pixel, rows from the bottom: destination row j
                // shows source row 2j, column i source column i * 486 / 242.
                EXPECT_EQ(shot.at(12, 79), place(0, 79));
                EXPECT_EQ(shot.at(12 + 100, 69), place(200, 59));
                EXPECT_EQ(shot.at(12, 40), place(0, 1));
            }
        }
    }
}

TEST_F(FittedImage, AveragingGreysStripesThatTheNearestPixelKeeps) {
    struct Case {
        int line;
        const char* smooth;
        UINT command;
        int IW, IH;
        bool grey; // every pixel drawn near the stripes' mean, or every one a stripe's own colour
    } const kCases[] = {
        {__LINE__, "1", CMD_DONT_FIT, 486, 80, true},     // 2.008 columns a pixel
        {__LINE__, "0", CMD_DONT_FIT, 486, 80, false},
        {__LINE__, "1", CMD_KEEP_ASPECT, 1500, 400, true}, // 300 x 80: five columns a pixel
        {__LINE__, "0", CMD_KEEP_ASPECT, 1500, 400, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string album = tempFolder("stripes");
        ASSERT_TRUE(makeBmp(album + "\\img.bmp", c.IW, c.IH, stripes));
        ASSERT_TRUE(makeSong(album + "\\s.mp3"));
        writePluginIni(placedAt(600, 300, {{"smooth resize", c.smooth}}));
        TestHost h;
        h.playlist = {{album + "\\s.mp3", "s"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        SendMessageA(viewer(), WM_COMMAND, c.command, 0);
        ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
        Capture shot = captureViewer();
        folvane::Rect b = inkBounds(shot, folvane::contentArea(275, 116, false));
        ASSERT_GT(b.width(), 0);
        int wrong = 0;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) {
                const uint32_t p = shot.at(x, y);
                const bool ok = c.grey ? colourDistance(p, 0x808080) <= 12
                                       : (p == 0xC0C0C0 || p == 0x404040);
                if (!ok && ++wrong <= 3) ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << p;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(FittedImage, AReadAheadOvertakenByASongChangeNeverShows) {
    // Two images of one size; whichever shows first, the other is read ahead.
    std::string album = tempFolder("readahead");
    const std::string a = album + "\\a.bmp", b = album + "\\b.bmp";
    ASSERT_TRUE(makeBmp(a, 64, 32, RED));
    ASSERT_TRUE(makeBmp(b, 64, 32, GREEN));
    ASSERT_TRUE(makeSong(album + "\\s1.mp3"));
    ASSERT_TRUE(makeSong(album + "\\s2.mp3"));
    writePluginIni(placedAt(600, 300));
    TestHost h;
    h.playlist = {{album + "\\s1.mp3", "s1"}, {album + "\\s2.mp3", "s2"}};
    ASSERT_TRUE(h.loadPlugin());
    BackgroundWork load;
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
    const bool redFirst = colourDistance(viewerCentre(), RED) < 40;
    const uint32_t firstColour = redFirst ? RED : GREEN;
    const std::string other = redFirst ? b : a;
    ASSERT_TRUE(TestHost::pumpUntil([&] { return load.done(); })); // the read-ahead of the other one is done
    // The other file now holds blue, with its size and time as before, so
    // only the song change tells the read-ahead from the file.
    const FILETIME t = writeTime(other);
    ASSERT_TRUE(makeBmp(other, 64, 32, BLUE));
    ASSERT_TRUE(setWriteTime(other, t));
    ASSERT_TRUE(playAndWait(h, 1));
    SendMessageA(viewer(), WM_COMMAND, CMD_NEXT_IMAGE, 0);
    // Stepping until the other file shows: it must be blue, never its old colour.
    bool sawBlue = false;
    for (int i = 0; i < 2 && !sawBlue; ++i) {
        TestHost::pumpUntil([&] { return colourDistance(viewerCentre(), firstColour) >= 40; }, 1000);
        const uint32_t shown = viewerCentre();
        EXPECT_GT(colourDistance(shown, redFirst ? GREEN : RED), 40) << std::hex << shown;
        sawBlue = colourDistance(shown, BLUE) < 40;
        if (!sawBlue) SendMessageA(viewer(), WM_COMMAND, CMD_NEXT_IMAGE, 0);
    }
    EXPECT_TRUE(sawBlue);
}

TEST_F(FittedImage, TrackChangeInTheSameFolderDecodesAgainOnceTheFileChanged) {
    struct Case {
        int line;
        int width;        // of the rewritten file; 64 keeps the size
        uint64_t seconds; // added to its modification time
        bool reused;      // the first image is taken as unchanged
    } const kCases[] = {
        {__LINE__, 80, 0, false}, // another size
        {__LINE__, 64, 2, false}, // the same size, another time
        // Same size, same time: the same file as far as anything can tell
        // without reading it, so the decoded image is reused.
        {__LINE__, 64, 0, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string album = tempFolder("reuse");
        const std::string first = album + "\\first.bmp";
        ASSERT_TRUE(makeBmp(first, 64, 32, RED));
        ASSERT_TRUE(makeSong(album + "\\s1.mp3"));
        ASSERT_TRUE(makeSong(album + "\\s2.mp3"));
        writePluginIni(placedAt(600, 300));
        TestHost h;
        h.playlist = {{album + "\\s1.mp3", "s1"}, {album + "\\s2.mp3", "s2"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        ASSERT_TRUE(showsColour(RED));
        const FILETIME t = writeTime(first);
        ASSERT_TRUE(makeBmp(first, c.width, 32, BLUE));
        ASSERT_TRUE(setWriteTime(first, later(t, c.seconds)));
        if (c.reused) {
            ASSERT_TRUE(playAndWait(h, 1)); // the second song's content is in, its first image kept
            EXPECT_LT(colourDistance(viewerCentre(), RED), 40);
        } else {
            h.play(1);
            EXPECT_TRUE(showsColour(BLUE)) << std::hex << viewerCentre();
        }
    }
}

TEST_F(FittedImage, AnAreaGrownPastTheDecodedPixelsGetsASharperCopy) {
    // Decoded at an eighth for the default viewer (drawn 160 x 80 of 2000 x
    // 1000): one purple. Full screen draws it 1280 x 640, which an eighth
    // only gives enlarged; the sharper decode brings the stripes back.
    std::string album = tempFolder("sharper");
    ASSERT_TRUE(makeStripedJpeg(album + "\\stripes.jpg", 2000, 1000));
    ASSERT_TRUE(makeSong(album + "\\s.mp3"));
    writePluginIni(placedAt(600, 300));
    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
    EXPECT_LT(redSpread(captureViewer(), 60, 100, 170), 40) << "an eighth of 4-pixel stripes is one colour";
    SendMessageA(viewer(), WM_COMMAND, CMD_FULL_SCREEN, 0);
    EXPECT_TRUE(TestHost::pumpUntil([] { return redSpread(captureViewer(), 512, 600, 680) > 120; }, 10000))
        << "no sharper copy: spread " << redSpread(captureViewer(), 512, 600, 680);
}

TEST_F(FittedImage, ASongChangeEndsTheOldSongsSharperDecode) {
    // Full screen asks for a sharper copy of the first song's scan; its
    // decode is held at the file's open until the second song has been
    // asked for. Let go then, it is no longer wanted: it ends at its next
    // row and offers nothing, so that every result the viewer takes after
    // the change is the second song's.
    std::string first = tempFolder("sharper-overtaken"), second = tempFolder("sharper-overtaken-next");
    const std::string stripes = first + "\\stripes.jpg";
    ASSERT_TRUE(makeStripedJpeg(stripes, 2000, 1000));
    ASSERT_TRUE(makeSong(first + "\\s1.mp3"));
    ASSERT_TRUE(makeJpeg(second + "\\cover.jpg", 8, 8, GREEN));
    ASSERT_TRUE(makeSong(second + "\\s2.mp3"));
    writePluginIni(placedAt(600, 300));
    TestHost h;
    h.playlist = {{first + "\\s1.mp3", "s1"}, {second + "\\s2.mp3", "s2"}};
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    Signal held, letGo;
    const std::wstring path(stripes.begin(), stripes.end());
    ModuleCallWatch watch([&](FileCall call, const std::wstring& p) {
        if (call != FileCall::OPEN || lstrcmpiW(p.c_str(), path.c_str()) != 0 || held.isSet()) return;
        held.set();
        letGo.wait(10000);
    });
    BackgroundWork work;
    SendMessageA(viewer(), WM_COMMAND, CMD_FULL_SCREEN, 0);
    ASSERT_TRUE(TestHost::pumpUntil([&] { return held.isSet(); }))
        << "full screen asked for no sharper copy";
    ContentArrivals arrivals;
    h.play(1);
    letGo.set();
    EXPECT_TRUE(showsColour(GREEN)) << std::hex << viewerCentre();
    EXPECT_TRUE(TestHost::pumpUntil([&] { return work.done(); }));
    const std::vector<WPARAM> generations = arrivals.generations();
    ASSERT_FALSE(generations.empty());
    for (WPARAM g : generations) EXPECT_EQ(g, generations.back()) << "a result of an older generation came after the song change";
}

TEST_F(FittedImage, AStepBeforeTheReadAheadHasEndedDecodesTheFileOnce) {
    // Two large scans: the read-ahead of the second has only begun when the
    // user steps to it at once, and the step waits for it.
    std::string album = tempFolder("readahead-once");
    const std::string a = album + "\\a.jpg", b = album + "\\b.jpg";
    ASSERT_TRUE(makeJpeg(a, 4000, 3000, RED));
    ASSERT_TRUE(makeJpeg(b, 4000, 3000, GREEN));
    ASSERT_TRUE(makeSong(album + "\\s1.mp3"));
    writePluginIni({});
    TestHost h;
    h.playlist = {{album + "\\s1.mp3", "s1"}};
    ASSERT_TRUE(h.loadPlugin());
    BackgroundWork work; // the load, and the read-ahead it starts
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
    const bool redFirst = colourDistance(viewerCentre(), RED) < 40;
    SendMessageA(viewer(), WM_COMMAND, CMD_NEXT_IMAGE, 0);
    EXPECT_LT(colourDistance(viewerCentre(), redFirst ? GREEN : RED), 40) << std::hex << viewerCentre();
    EXPECT_TRUE(TestHost::pumpUntil([&] { return work.done(); }));
    const std::string other = redFirst ? b : a;
    EXPECT_EQ(timesOpened(std::wstring(other.begin(), other.end())), 1);
}
