// Content as the plug-in meets it on a real file system under the platform:
// the image walk over real folders, BMP loading, the decoder's message box,
// and song changes that follow each other quickly.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/search/directory_lister_win.h"
#include "content/loader/image_decode_win.h"
#include "content/search/image_list.h"
#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

// The names of a folder in the order the file system lists them.
std::vector<WIN32_FIND_DATAA> listing(const std::string& folder) {
    std::vector<WIN32_FIND_DATAA> out;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::string n = fd.cFileName;
        if (n != "." && n != "..") out.push_back(fd);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

} // namespace

TEST(ContentWalk, RealFoldersInListingOrderWithTheDepthRule) {
    std::string root = tempFolder("walk");
    CreateDirectoryA((root + "\\scans").c_str(), nullptr);
    CreateDirectoryA((root + "\\scans\\deeper").c_str(), nullptr);
    ASSERT_TRUE(makeJpeg(root + "\\cover.jpg", 4, 4, 0xFF0000));
    ASSERT_TRUE(makeJpeg(root + "\\back.jpeg", 4, 4, 0x00FF00));
    ASSERT_TRUE(writeFile(root + "\\notes.txt", "x"));
    ASSERT_TRUE(writeFile(root + "\\x.jpe", "x"));
    ASSERT_TRUE(writeFile(root + "\\x.pg", "x"));
    ASSERT_TRUE(makeBmp(root + "\\scans\\a.bmp", 2, 2, 0x0000FF));
    ASSERT_TRUE(makeBmp(root + "\\scans\\deeper\\b.Bmp", 2, 2, 0x0000FF));

    char cwdBefore[MAX_PATH], cwdAfter[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwdBefore);

    // Expected, from the file system's own order: a subfolder's images stand
    // where the subfolder comes in its parent's listing.
    std::vector<std::string> depth1, depth0;
    for (const WIN32_FIND_DATAA& e : listing(root)) {
        std::string name = e.cFileName;
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            depth1.push_back(root + "\\scans\\a.bmp");
        } else if (name == "cover.jpg" || name == "back.jpeg") {
            depth1.push_back(root + "\\" + name); // as written, the extension's case too
            depth0.push_back(root + "\\" + name);
        }
    }

    folvane::Win32DirectoryLister lister;
    folvane::ImageList list;
    EXPECT_EQ(folvane::searchImages(list, root, 1, lister), 3);
    EXPECT_EQ(list.paths, depth1);
    EXPECT_EQ(folvane::searchImages(list, root, 0, lister), 2);
    EXPECT_EQ(list.paths, depth0);
    EXPECT_EQ(folvane::searchImages(list, root, -1, lister), 4); // no limit reaches deeper\b.Bmp
    EXPECT_TRUE(std::count(list.paths.begin(), list.paths.end(), root + "\\scans\\deeper\\b.Bmp"));
    EXPECT_EQ(folvane::searchImages(list, root + "\\missing", 1, lister), 0);

    GetCurrentDirectoryA(MAX_PATH, cwdAfter);
    EXPECT_STREQ(cwdBefore, cwdAfter); // the host shares the current folder: never changed
}

TEST(ContentDecode, BmpLoadsAtItsOwnSizeWithItsPixels) {
    std::string root = tempFolder("bmp");
    auto pattern = [](int x, int y) -> uint32_t { return x == 0 && y == 0 ? 0xFF0000u : 0x0000FFu; };
    ASSERT_TRUE(makeBmp(root + "\\p.bmp", 3, 2, pattern));
    HBITMAP b = folvane::loadBmpFile((root + "\\p.bmp").c_str());
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(b, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    Capture c = captureBitmap(b);
    DeleteObject(b);
    EXPECT_EQ(c.at(0, 0), 0xFF0000u); // the top-left pixel, read top-down
    EXPECT_EQ(c.at(2, 1), 0x0000FFu);
    EXPECT_EQ(folvane::loadBmpFile((root + "\\missing.bmp").c_str()), nullptr);
    ASSERT_TRUE(writeFile(root + "\\bad.bmp", "BM not really"));
    EXPECT_EQ(folvane::loadBmpFile((root + "\\bad.bmp").c_str()), nullptr);
}

TEST(ContentDecode, JpegBecomesABitmapOfItsSize) {
    std::string root = tempFolder("jpeg");
    ASSERT_TRUE(makeJpeg(root + "\\c.jpg", 37, 21, 0x2060C0));
    HBITMAP b = folvane::decodeJpegFile((root + "\\c.jpg").c_str());
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(b, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 37);
    EXPECT_EQ(bm.bmHeight, 21);
    Capture c = captureBitmap(b);
    DeleteObject(b);
    EXPECT_LE(colourDistance(c.at(18, 10), 0x2060C0), 6);
}

class ContentSongs : public testing::Test {
protected:
    void SetUp() override {
        writePluginIni(placedAt(600, 400)); // on its own part of the screen, 275 x 116
        writeHostIni({});
    }
    void TearDown() override { removeFile(pluginIniPath()); }
};

TEST_F(ContentSongs, DamagedJpegsShowOneBoxNamingTheFileThenTheText) {
    // One damaged file, then three: one box for the song's load either way,
    // naming the file and counting the others.
    struct Case {
        int files;
        const char* more;
    } cases[] = {{1, ""}, {3, "\n2 more files could not be read.\n"}};
    for (const Case& c : cases) {
        std::string root = tempFolder("damaged" + std::to_string(c.files));
        for (int i = 0; i < c.files; ++i)
            ASSERT_TRUE(writeFile(root + "\\broken" + std::to_string(i) + ".jpg", "this is not a JPEG file at all"));
        ASSERT_TRUE(makeSong(root + "\\song.mp3", "Title", "Artist"));
        TestHost h;
        h.playlist = {{root + "\\song.mp3", "Artist - Title"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);

        // The box comes from the loader thread; wait until it has its text.
        HWND box = nullptr;
        char text[1024] = "";
        ASSERT_TRUE(TestHost::pumpUntil([&] {
            box = FindWindowA("#32770", nullptr);
            return box && GetDlgItemTextA(box, 0xFFFF, text, sizeof text) > 0 && IsWindowVisible(box);
        }));
        char caption[64] = "x";
        GetWindowTextA(box, caption, sizeof caption);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        const std::string shown = text;
        const std::string message = "\n\nNot a JPEG file: starts with 0x74 0x68\n" + std::string(c.more);
        EXPECT_EQ(shown.rfind(root + "\\broken", 0), 0u) << shown;
        ASSERT_GE(shown.size(), message.size()) << shown;
        EXPECT_EQ(shown.substr(shown.size() - message.size()), message) << shown;
        EXPECT_STREQ(caption, "Error"); // no caption given: the platform's own
        ASSERT_TRUE(TestHost::pumpUntil([&] { return FindWindowA("#32770", nullptr) == nullptr; }));
        TestHost::pumpFor(200);
        EXPECT_EQ(FindWindowA("#32770", nullptr), nullptr) << "a second box";
        // The text is drawn in the default colour, green on black.
        TestHost::pumpUntil([] { return contentPixelsNear(captureViewer(), 0x00FF00) > 20; });
        EXPECT_GT(contentPixelsNear(captureViewer(), 0x00FF00), 20);
    }
}

TEST_F(ContentSongs, TwoQuickSongChangesEndWithTheSecondSongWhicheverLoadIsSlower) {
    struct Case {
        int line;
        int firstSize, secondSize; // the larger image decodes slower
    } kCases[] = {
        {__LINE__, 3000, 8},  // the first song's load would finish last
        {__LINE__, 8, 3000},  // the second song's load finishes last
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string a = tempFolder("songA"), b = tempFolder("songB");
        ASSERT_TRUE(makeJpeg(a + "\\a.jpg", c.firstSize, c.firstSize, 0xFF0000, 50));
        ASSERT_TRUE(makeJpeg(b + "\\b.jpg", c.secondSize, c.secondSize, 0x0000FF, 50));
        ASSERT_TRUE(makeSong(a + "\\1.mp3"));
        ASSERT_TRUE(makeSong(b + "\\2.mp3"));
        TestHost h;
        h.playlist = {{a + "\\1.mp3", "one"}, {b + "\\2.mp3", "two"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        h.play(1);
        // The fitted image fills the middle of the content area.
        EXPECT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), 0x0000FF) < 40; }));
        // Nothing may change now: a fixed wait, the longer while the first song's slower load may come.
        TestHost::pumpFor(c.firstSize > c.secondSize ? 1500 : 300);
        EXPECT_LT(colourDistance(viewerCentre(), 0x0000FF), 40) << std::hex << viewerCentre();
    }
}
