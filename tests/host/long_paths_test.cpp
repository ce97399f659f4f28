// Paths beyond the plain form's 260 characters, made through the long-path
// functions as a deep classical collection holds them: the walk, the
// decode, the viewer and the probe reach a picture 320 folders down, and a
// song whose own path is 300 characters long, as a 5.x player gives it,
// finds the cover beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/loader/image_decode_win.h"
#include "content/search/directory_lister_win.h"
#include "content/search/image_list.h"
#include "core/file_stamp_win.h"
#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

constexpr uint32_t kPageColour = 0x2080E0;

// root\d\d\...\page.jpg, 320 folders down; the picture's path.
std::string makeDeepPicture(const std::string& root) {
    const std::string deepest = makeNestedFolders(root, 320, "d");
    if (deepest.empty()) return "";
    const std::string made = root + "\\made.jpg";
    if (!makeJpeg(made, 64, 48, kPageColour) || !moveFileTo(made, deepest + "\\page.jpg")) return "";
    return deepest + "\\page.jpg";
}

// A folder of names long enough that the song in it, s.mp3, has a path of
// at least `length` characters, with a cover beside it; the song's path.
std::string makeLongSong(const std::string& root, size_t length) {
    std::string folder = root;
    const std::string name = "Symphony No. 9 in D minor, Op. 125 - Wiener Philharmoniker";
    while (folder.size() + 7 < length) {
        folder = makeNestedFolders(folder, 1, name);
        if (folder.empty()) return "";
    }
    const std::string cover = root + "\\cover.jpg", song = root + "\\s.mp3";
    if (!makeJpeg(cover, 40, 30, kPageColour) || !makeSong(song, "Finale", "Beethoven")) return "";
    if (!moveFileTo(cover, folder + "\\cover.jpg") || !moveFileTo(song, folder + "\\s.mp3")) return "";
    return folder + "\\s.mp3";
}

// The probe's output with its lines as it wrote them.
std::string probeLines(const std::string& args) {
    std::string out = runProbe(args);
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    return out;
}

class LongPaths : public testing::Test {
protected:
    void SetUp() override { writeHostIni({}); }
    void TearDown() override { removeFile(pluginIniPath()); }
};

} // namespace

TEST_F(LongPaths, TheWalkAndTheDecodeReachAPicture320FoldersDown) {
    const std::string root = tempFolder("long-walk");
    const std::string page = makeDeepPicture(root);
    ASSERT_FALSE(page.empty());
    ASSERT_GT(page.size(), 650u);

    folvane::Win32DirectoryLister lister;
    folvane::ImageList list;
    EXPECT_EQ(folvane::searchImages(list, root, -1, lister), 1);
    ASSERT_EQ(list.paths, std::vector<std::string>{page});
    // A relative name of such a folder is made full as well.
    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, cwd);
    if (SetCurrentDirectoryA(root.c_str())) {
        EXPECT_EQ(folvane::searchImages(list, "d", -1, lister), 1);
        EXPECT_EQ(list.paths, std::vector<std::string>{page});
        SetCurrentDirectoryA(cwd);
    }

    // Read, stamped and decoded through the same long form.
    folvane::FileStamp stamp;
    EXPECT_TRUE(folvane::stampOfFile(page.c_str(), stamp));
    EXPECT_GT(stamp.size, 0u);
    const folvane::DecodeTarget target{folvane::Rect{0, 0, 64, 48}, 1, 1, 1, false, 0};
    folvane::DecodedImage* image = folvane::loadDecodedImage(page.c_str(), "JPG", target, {});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 48);
    EXPECT_TRUE(image->stamped);
    folvane::releaseImage(image);
}

TEST_F(LongPaths, TheViewerShowsAPicture320FoldersDownAndTheCoverBesideALongSongPath) {
    writePluginIni(placedAt(600, 400, {{"subfolders to search", "999"}}));
    const std::string deep = tempFolder("long-deep");
    ASSERT_FALSE(makeDeepPicture(deep).empty());
    ASSERT_TRUE(makeSong(deep + "\\song.mp3", "Deep", "Artist"));
    const std::string song = makeLongSong(tempFolder("long-song"), 300);
    ASSERT_FALSE(song.empty());
    ASSERT_GE(song.size(), 300u);
    const std::string text = tempFolder("long-text");
    ASSERT_TRUE(makeSong(text + "\\t.mp3", "Text", "Artist"));

    // The 5.x player names the long song in UTF-16; it is used as it comes.
    TestHost h;
    h.playlist = {{deep + "\\song.mp3", "deep"},
                  {text + "\\t.mp3", "text"},
                  {song, "long", std::wstring(song.begin(), song.end())}};
    ASSERT_TRUE(h.loadPlugin());
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(playAndWait(h, index));
        TestHost::pumpFor(100);
        if (index == 1)
            EXPECT_GT(colourDistance(viewerCentre(), kPageColour), 60); // the text: no picture
        else
            EXPECT_LT(colourDistance(viewerCentre(), kPageColour), 30) << std::hex << viewerCentre();
    }
    h.unloadPlugin();
}

TEST_F(LongPaths, TheProbeFindsWhatTheViewerFinds) {
    const std::string deep = tempFolder("long-probe");
    const std::string page = makeDeepPicture(deep);
    ASSERT_FALSE(page.empty());
    ASSERT_TRUE(makeSong(deep + "\\song.mp3", "Deep", "Artist"));
    const std::string ini = deep + "\\plugin.ini";
    WritePrivateProfileStringA("QUENTARO Folvane", "subfolders to search", "999", ini.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    std::string out = probeLines("\"" + deep + "\\song.mp3\" \"" + ini + "\"");
    EXPECT_NE(out.find("images: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(" + page + ")"), std::string::npos) << out;
    EXPECT_NE(out.find("shown: image 1, page.jpg, 64 x 48"), std::string::npos) << out;

    const std::string song = makeLongSong(tempFolder("long-probe-song"), 300);
    ASSERT_FALSE(song.empty());
    out = probeLines("\"" + song + "\"");
    EXPECT_NE(out.find("song: " + song + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("shown: image 1, cover.jpg, 40 x 30"), std::string::npos) << out;
}
