// Beyond BMP and JPEG, as the user meets it: a PNG in the song's folder is
// shown, the song's own cover is shown where the folder has no image, the
// front cover leads the list unless the user turned that off, and the
// images named after a song or its disc lead before it.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/pictures/image_fitting.h"
#include "display/content_layout.h"
#include "tests/host/fixtures.h"
#include "tests/host/player_suite.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"
#include "tools/imagewrite/image_write.h"

using namespace host;

namespace {

std::vector<uint8_t> jpegOf(uint32_t rgb) {
    std::vector<uint32_t> colours(32 * 32, rgb);
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    std::vector<uint8_t> bytes;
    std::string error;
    folvane::imagewrite::encodeJpeg({32, 32, 3, rows.data()}, {}, bytes, error);
    return bytes;
}

// A song whose ID3v2.3 tag holds a title and one picture (APIC) of a type.
bool makeSongWithPicture(const std::string& path, const std::vector<uint8_t>& picture, uint8_t type,
                         const char* name = "Covered") {
    const std::string frames =
        id3TextFrame("TIT2", name) + id3PictureFrame(std::string(picture.begin(), picture.end()), type);
    return makeSongOfFrames(path, frames);
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

class Formats : public testing::Test {
protected:
    void SetUp() override { writeHostIni({}); }
    void TearDown() override { removeFile(pluginIniPath()); }
};

} // namespace

TEST_F(Formats, APngInTheFolderIsShown) {
    std::string album = tempFolder("png-album");
    std::vector<uint32_t> colours(40 * 30, kGreen);
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    std::vector<uint8_t> png = folvane::imagewrite::encodePng({40, 30, 3, rows.data()});
    ASSERT_TRUE(writeFile(album + "\\folder.png", std::string(png.begin(), png.end())));
    ASSERT_TRUE(makeSong(album + "\\song.mp3"));
    writePluginIni(placedAt(600, 300));
    TestHost h;
    h.playlist = {{album + "\\song.mp3", "song"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    EXPECT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), kGreen) < 40; }))
        << std::hex << viewerCentre();
}

TEST_F(Formats, TheSongsOwnCoverAndTheFrontCoverFirst) {
    struct Case {
        int line;
        bool folderImage; // a red scan beside the song
        const char* embedded;
        const char* frontFirst;
        uint32_t first, second; // shown first, then after Page Down (0: the text stays)
    } kCases[] = {
        // The song's front cover (blue) leads; the scan follows.
        {__LINE__, true, "1", "1", kBlue, kRed},
        // In the order found: the folder's scan, then the song's picture.
        {__LINE__, true, "1", "0", kRed, kBlue},
        // No image in the folder: the cover instead of the text.
        {__LINE__, false, "1", "1", kBlue, kBlue},
        // Pictures in songs turned off: the scan alone.
        {__LINE__, true, "0", "1", kRed, kRed},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string album = tempFolder("covered-album");
        if (c.folderImage) {
            ASSERT_TRUE(makeJpeg(album + "\\scan.jpg", 32, 32, kRed));
        }
        ASSERT_TRUE(makeSongWithPicture(album + "\\song.mp3", jpegOf(kBlue), 3));
        writePluginIni(placedAt(600, 300, {{"embedded pictures", c.embedded}, {"front cover first", c.frontFirst}}));
        TestHost h;
        h.playlist = {{album + "\\song.mp3", "song"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        EXPECT_TRUE(TestHost::pumpUntil([&] { return colourDistance(viewerCentre(), c.first) < 40; }))
            << std::hex << viewerCentre();
        SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 0);
        EXPECT_TRUE(TestHost::pumpUntil([&] { return colourDistance(viewerCentre(), c.second) < 40; }))
            << std::hex << viewerCentre();
    }
}

// The song's pictures are listed once, and shown from where that listing
// found them; a song retagged since (a longer title moves its cover, and the
// cover is another) is listed again when its cover comes round: the new
// cover, not the bytes now at the old place.
TEST_F(Formats, ASongRetaggedWhileItPlaysShowsItsNewCover) {
    std::string album = tempFolder("retagged-album");
    ASSERT_TRUE(makeJpeg(album + "\\scan.jpg", 32, 32, kRed));
    ASSERT_TRUE(makeSongWithPicture(album + "\\song.mp3", jpegOf(kBlue), 3));
    writePluginIni(placedAt(600, 300));
    TestHost h;
    h.playlist = {{album + "\\song.mp3", "song"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    EXPECT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), kBlue) < 40; }))
        << std::hex << viewerCentre();
    BackgroundWork readAhead;
    SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), kRed) < 40; }))
        << std::hex << viewerCentre();
    EXPECT_TRUE(TestHost::pumpUntil([&] { return readAhead.done(); })); // the old cover read ahead
    ASSERT_TRUE(makeSongWithPicture(album + "\\song.mp3", jpegOf(kGreen), 3, "Covered again, longer"));
    SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), kGreen) < 40; }))
        << std::hex << viewerCentre();
}

TEST_F(Formats, WithoutPicturesAnywhereTheTextIsShown) {
    std::string album = tempFolder("bare-album");
    ASSERT_TRUE(makeSongWithPicture(album + "\\song.mp3", jpegOf(kBlue), 3));
    writePluginIni(placedAt(600, 300, {{"embedded pictures", "0"}}));
    TestHost h;
    h.playlist = {{album + "\\song.mp3", "song"}};
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_TRUE(playAndWait(h, 0));
    // The tag's text in green on black; no blue anywhere.
    Capture shot = captureViewer();
    EXPECT_EQ(contentPixelsNear(shot, kBlue), 0);
    EXPECT_GT(contentPixelsNear(shot, kGreen), 20);
}

namespace {

// A folder that may be left from an earlier run: the host's clean-up goes by
// ANSI names and cannot reach it.
bool makeFolder(const std::wstring& path) {
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool writeWide(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
    return ok && written == bytes.size();
}

// A song in a folder whose name the system's code page cannot write: the
// players that give the wide name show its pictures; an older one gives only
// the ANSI name, which names no folder, and the text stands in.
class WidePaths : public PlayerSuite {
protected:
    void SetUp() override {
        PlayerSuite::SetUp();
        writeHostIni({});
    }
    void TearDown() override {
        removeFile(pluginIniPath());
        PlayerSuite::TearDown();
    }
};

} // namespace

TEST_P(WidePaths, AFolderNamedInAnyScriptIsSearched) {
    // 音楽\アルバム\曲.mp3 with 表紙.jpg beside it and a scan in a subfolder.
    std::string base = tempFolder("wide");
    std::wstring wbase(base.begin(), base.end());
    std::wstring folder = wbase + L"\\\u97F3\u697D";
    std::wstring album = folder + L"\\\u30A2\u30EB\u30D0\u30E0";
    ASSERT_TRUE(makeFolder(folder));
    ASSERT_TRUE(makeFolder(album));
    ASSERT_TRUE(makeFolder(album + L"\\\u30B9\u30AD\u30E3\u30F3"));
    ASSERT_TRUE(writeWide(album + L"\\\u8868\u7D19.jpg", jpegOf(kBlue)));
    ASSERT_TRUE(writeWide(album + L"\\\u30B9\u30AD\u30E3\u30F3\\p1.jpg", jpegOf(kRed)));
    ASSERT_TRUE(writeWide(album + L"\\\u66F2.mp3", std::vector<uint8_t>(512, 0x55)));
    writePluginIni(placedAt(600, 300, {{"subfolders to search", "1"}}));
    TestHost h;
    // The ANSI form of such a name has lost its characters.
    h.playlist = {{base + "\\??\\????\\?.mp3", "song", album + L"\\\u66F2.mp3"}};
    ASSERT_TRUE(h.loadPlugin());
    ContentArrivals arrived;
    BackgroundWork load;
    h.play(0);
    auto shown = [] {
        const uint32_t centre = viewerCentre();
        return colourDistance(centre, kBlue) < 40 ? kBlue : colourDistance(centre, kRed) < 40 ? kRed : 0;
    };
    if (!GetParam().wideFileNames) {
        ASSERT_TRUE(TestHost::pumpUntil([&] { return arrived.count() > 0; })); // what the ANSI name finds
        EXPECT_EQ(shown(), 0u) << std::hex << viewerCentre();
        EXPECT_EQ(SendMessageA(h.main(), WM_USER, 0, 125), 0); // the player lives on
        return;
    }
    // Both images are found, in the order the folders list them.
    ASSERT_TRUE(TestHost::pumpUntil([&] { return shown() != 0; })) << std::hex << viewerCentre();
    // The song's own picture may be up before the subfolder is searched.
    ASSERT_TRUE(TestHost::pumpUntil([&] { return load.done(); }));
    uint32_t first = shown();
    SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 0);
    uint32_t other = first == kBlue ? kRed : kBlue;
    EXPECT_TRUE(TestHost::pumpUntil([&] { return shown() == other; })) << std::hex << viewerCentre();
}

namespace {

// A song whose ID3v2.3 title is given in UTF-16 (encoding 1).
bool makeSongTitled(const std::string& path, const std::u16string& title) {
    std::string text = std::string("\x01\xFF\xFE", 3);
    for (char16_t c : title) {
        text += static_cast<char>(c & 0xFF);
        text += static_cast<char>(c >> 8);
    }
    return makeSongOfFrames(path, id3Frame("TIT2", text), 512);
}

Capture textOf(const std::string& song) {
    TestHost h;
    h.playlist = {{song, "song"}};
    EXPECT_TRUE(h.loadPlugin());
    EXPECT_TRUE(playAndWait(h, 0));
    return captureViewer();
}

} // namespace

TEST_F(Formats, ATitleInAnyScriptIsDrawnAsWritten) {
    // In the system's code page the title would be two question marks.
    std::string album = tempFolder("titles");
    ASSERT_TRUE(makeSongTitled(album + "\\jp.mp3", u"\u97F3\u697D"));
    ASSERT_TRUE(makeSongTitled(album + "\\marks.mp3", u"??"));
    writePluginIni(placedAt(600, 300));
    Capture written = textOf(album + "\\jp.mp3");
    Capture marks = textOf(album + "\\marks.mp3");
    ASSERT_EQ(written.pixels.size(), marks.pixels.size());
    int differing = 0;
    for (size_t i = 0; i < written.pixels.size(); ++i) differing += written.pixels[i] != marks.pixels[i];
    EXPECT_GT(differing, 10);
}

FOLVANE_EACH_PLAYER(WidePaths);

namespace {

// 200 x 100 as stored, the left half red and the right half blue, with an
// EXIF record that says how it was turned.
std::vector<uint8_t> turnedJpeg(int orientation) {
    std::vector<uint32_t> colours(200 * 100);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = i % 200 < 100 ? kRed : kBlue;
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    folvane::imagewrite::JpegOptions options;
    options.app1 = {folvane::imagewrite::exifApp1(folvane::imagewrite::exifOrientationTiff(orientation))};
    std::vector<uint8_t> bytes;
    std::string error;
    folvane::imagewrite::encodeJpeg({200, 100, 3, rows.data()}, options, bytes, error);
    return bytes;
}

} // namespace

TEST_F(Formats, APictureStoredTurnedIsShownTheRightWayUp) {
    struct Case {
        int line;
        bool inSong;      // the song's own picture rather than a file beside it
        int orientation;
        const char* exif; // the key
        bool tall;        // drawn upright, 100 x 200
        uint32_t first, second; // the colour of the top or left half, then of the other
    } kCases[] = {
        {__LINE__, false, 6, "1", true, kRed, kBlue},  // turned clockwise: the stored left is the top
        {__LINE__, false, 8, "1", true, kBlue, kRed},  // anticlockwise: the stored right is the top
        {__LINE__, false, 3, "1", false, kBlue, kRed}, // half a turn
        {__LINE__, false, 6, "0", false, kRed, kBlue}, // the key off: as stored
        {__LINE__, true, 6, "1", true, kRed, kBlue},
        {__LINE__, true, 6, "0", false, kRed, kBlue},
    };
    const folvane::Rect area = folvane::contentArea(275, 116, false);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string album = tempFolder("turned-album");
        const std::vector<uint8_t> jpeg = turnedJpeg(c.orientation);
        ASSERT_FALSE(jpeg.empty());
        if (c.inSong) {
            ASSERT_TRUE(makeSongWithPicture(album + "\\song.mp3", jpeg, 3));
        } else {
            ASSERT_TRUE(writeFile(album + "\\scan.jpg", std::string(jpeg.begin(), jpeg.end())));
            ASSERT_TRUE(makeSong(album + "\\song.mp3"));
        }
        writePluginIni(placedAt(600, 300, {{"exif orientation", c.exif}}));
        TestHost h;
        h.playlist = {{album + "\\song.mp3", "song"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        // Where the fitting puts the picture as it is shown.
        const folvane::ImageFit fit = folvane::fitImage(area, c.tall ? 100 : 200, c.tall ? 200 : 100, 1, 1);
        const folvane::Rect& d = fit.dest;
        const int cx = (d.left + d.right) / 2, cy = (d.top + d.bottom) / 2;
        const Capture shot = captureViewer();
        const uint32_t firstHalf = c.tall ? shot.at(cx, d.top + d.height() / 4) : shot.at(d.left + d.width() / 4, cy);
        const uint32_t secondHalf =
            c.tall ? shot.at(cx, d.bottom - d.height() / 4) : shot.at(d.right - d.width() / 4, cy);
        EXPECT_LT(colourDistance(firstHalf, c.first), 40) << std::hex << firstHalf;
        EXPECT_LT(colourDistance(secondHalf, c.second), 40) << std::hex << secondHalf;
        // Beside an upright picture the area's background shows.
        if (c.tall) {
            EXPECT_EQ(shot.at(d.left - 3, cy), shot.at(area.left + 2, cy));
            EXPECT_EQ(shot.at(d.right + 2, cy), shot.at(area.left + 2, cy));
        }
    }
}

TEST_F(Formats, ASongInADiscFolderShowsTheAlbumFoldersScansAfterItsOwn) {
    struct Case {
        int line;
        const char* discFolders;
        std::vector<std::string> entries;
        uint32_t afterPageDown;
    } kCases[] = {
        {__LINE__, "1", {"cd1.jpg", "booklet.jpg"}, kGreen}, // the other disc's label never
        {__LINE__, "0", {"cd1.jpg"}, kRed},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const std::string album = tempFolder("two-discs");
        ASSERT_TRUE(CreateDirectoryA((album + "\\CD1").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((album + "\\CD2 - Bonus").c_str(), nullptr));
        ASSERT_TRUE(makeJpeg(album + "\\booklet.jpg", 32, 32, kGreen));
        ASSERT_TRUE(makeJpeg(album + "\\CD1\\cd1.jpg", 32, 32, kRed));
        ASSERT_TRUE(makeJpeg(album + "\\CD2 - Bonus\\cd2.jpg", 32, 32, kBlue));
        ASSERT_TRUE(makeSong(album + "\\CD1\\01.mp3"));
        writePluginIni(placedAt(600, 300, {{"disc folders", c.discFolders}, {"subfolders to search", "1"}}));
        TestHost h;
        h.playlist = {{album + "\\CD1\\01.mp3", "01"}};
        ASSERT_TRUE(h.loadPlugin());
        BackgroundWork load;
        ASSERT_TRUE(playAndWait(h, 0));
        ASSERT_TRUE(TestHost::pumpUntil([&] { return load.done(); })); // the album folder searched too
        EXPECT_LT(colourDistance(viewerCentre(), kRed), 40) << std::hex << viewerCentre(); // the disc's own first
        EXPECT_TRUE(withJumpDialog([&] {
            EXPECT_EQ(jumpEntries(), c.entries);
            PostMessageA(jumpDialog(), WM_COMMAND, IDCANCEL, 0);
        }));
        SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 0);
        EXPECT_TRUE(TestHost::pumpUntil([&] { return colourDistance(viewerCentre(), c.afterPageDown) < 40; }))
            << std::hex << viewerCentre();
        SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 0);
        EXPECT_TRUE(TestHost::pumpUntil([&] { return colourDistance(viewerCentre(), kRed) < 40; }))
            << std::hex << viewerCentre();
    }
}

// The right picture for each song of a folder: a song with images named
// after it shows them first, and a song of a flat album whose tag names its
// disc shows that disc's image before the album's cover. The disc's image
// is a PNG and the song's own a BMP, both named .jpg: each is read by what
// its bytes are.
TEST_F(Formats, EachSongShowsItsOwnImageAndADiscsSongItsDiscsFirst) {
    const std::string flat = tempFolder("flat-album"), mixes = tempFolder("loose-mixes");
    std::vector<uint32_t> blue(32 * 32, kBlue);
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(blue.data(), blue.size());
    std::vector<uint8_t> png = folvane::imagewrite::encodePng({32, 32, 3, rows.data()});
    ASSERT_TRUE(makeJpeg(flat + "\\cover.jpg", 32, 32, kGreen));
    ASSERT_TRUE(makeJpeg(flat + "\\cd1.jpg", 32, 32, kRed));
    ASSERT_TRUE(writeFile(flat + "\\cd2.jpg", std::string(png.begin(), png.end())));
    ASSERT_TRUE(makeSongOfFrames(flat + "\\05.mp3", id3TextFrame("TIT2", "Five") + id3TextFrame("TPOS", "2/2")));
    ASSERT_TRUE(makeSongOfFrames(flat + "\\01.mp3", id3TextFrame("TIT2", "One") + id3TextFrame("TPOS", "1/2")));
    ASSERT_TRUE(makeJpeg(mixes + "\\folder.jpg", 32, 32, kGreen));
    ASSERT_TRUE(makeJpeg(mixes + "\\Mix 3 Cover.jpg", 32, 32, kRed));
    ASSERT_TRUE(makeBmp(mixes + "\\Mix 4.jpg", 32, 32, kBlue));
    ASSERT_TRUE(makeSong(mixes + "\\Mix 3.mp3"));
    ASSERT_TRUE(makeSong(mixes + "\\Mix 4.mp3"));
    struct Case {
        int line;
        std::string song;
        const char* songImagesFirst;
        uint32_t shown;
        std::vector<std::string> first; // the Jump list's first entries, of three
    } const kCases[] = {
        {__LINE__, flat + "\\05.mp3", "1", kBlue, {"cd2.jpg", "cover.jpg", "cd1.jpg"}},
        {__LINE__, flat + "\\01.mp3", "1", kRed, {"cd1.jpg", "cover.jpg", "cd2.jpg"}},
        {__LINE__, flat + "\\05.mp3", "0", kGreen, {"cover.jpg"}},
        {__LINE__, mixes + "\\Mix 4.mp3", "1", kBlue, {"Mix 4.jpg", "folder.jpg", "Mix 3 Cover.jpg"}},
        {__LINE__, mixes + "\\Mix 3.mp3", "1", kRed, {"Mix 3 Cover.jpg", "folder.jpg", "Mix 4.jpg"}},
        {__LINE__, mixes + "\\Mix 4.mp3", "0", kGreen, {"folder.jpg"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.song);
        writePluginIni(placedAt(600, 300, {{"song images first", c.songImagesFirst}}));
        TestHost h;
        h.playlist = {{c.song, "song"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        EXPECT_LT(colourDistance(viewerCentre(), c.shown), 40) << std::hex << viewerCentre();
        EXPECT_EQ(openBoxes(), 0); // no decoder refused a file for its name
        EXPECT_TRUE(withJumpDialog([&] {
            const std::vector<std::string> entries = jumpEntries();
            EXPECT_EQ(entries.size(), 3u);
            const size_t compared = std::min(entries.size(), c.first.size());
            EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + compared), c.first);
            PostMessageA(jumpDialog(), WM_COMMAND, IDCANCEL, 0);
        }));
    }
}
