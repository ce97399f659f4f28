// The search's bounds on a real file system: a link in an album to a large
// made tree is searched only so far, with the album's own cover on screen
// while the rest goes on behind and the Jump list growing as it proceeds,
// and a song change stops it; a link off the song's drive is not followed.
// The links are junctions where the system makes them (Windows); under
// Wine, which makes none, a symbolic link of the system below it, which
// Wine shows as a reparse point as Windows shows a junction.

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

constexpr uint32_t kCoverColour = 0x2040E0;
constexpr uint32_t kTreeColour = 0x20C040;

// A mount point's reparse data, as FSCTL_SET_REPARSE_POINT takes it.
struct MountPointData {
    ULONG tag;
    USHORT dataLength;
    USHORT reserved;
    USHORT substituteOffset;
    USHORT substituteLength;
    USHORT printOffset;
    USHORT printLength;
    WCHAR buffer[1024];
};

bool makeJunction(const std::wstring& link, const std::wstring& target) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bool made = false;
    const std::wstring substitute = L"\\??\\" + target;
    if (h != INVALID_HANDLE_VALUE && substitute.size() < 1000) {
        MountPointData data{};
        data.tag = IO_REPARSE_TAG_MOUNT_POINT;
        data.substituteLength = static_cast<USHORT>(substitute.size() * sizeof(WCHAR));
        data.printOffset = static_cast<USHORT>(data.substituteLength + sizeof(WCHAR));
        std::memcpy(data.buffer, substitute.c_str(), data.substituteLength);
        data.dataLength = static_cast<USHORT>(4 * sizeof(USHORT) + data.substituteLength + 2 * sizeof(WCHAR));
        DWORD n = 0;
        made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, &data, 8 + data.dataLength, nullptr, 0, &n, nullptr) != 0;
    }
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!made) RemoveDirectoryW(link.c_str());
    return made;
}

bool makeWineLink(const std::string& link, const std::string& target) {
    const size_t slash = link.rfind('\\');
    const std::string parent = unixPathOf(link.substr(0, slash)), to = unixPathOf(target);
    if (parent.empty() || to.empty()) return false;
    return runUnixProgram("ln", "-s \"" + to + "\" \"" + parent + "/" + link.substr(slash + 1) + "\"");
}

// A folder link at link (which must not exist yet) to the folder target,
// shown by the system as a reparse point; false when none could be made.
bool makeFolderLink(const std::string& link, const std::string& target) {
    const bool made = makeJunction(std::wstring(link.begin(), link.end()), std::wstring(target.begin(), target.end())) ||
                      makeWineLink(link, target);
    DWORD attributes = GetFileAttributesA(link.c_str());
    for (int i = 0; made && i < 200 && attributes == INVALID_FILE_ATTRIBUTES; ++i) {
        Sleep(10);
        attributes = GetFileAttributesA(link.c_str());
    }
    return made && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

DWORD volumeOf(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return ok ? info.dwVolumeSerialNumber : 0;
}

// The probe's output with its lines as it wrote them.
std::string probeLines(const std::string& args) {
    std::string out = runProbe(args);
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    return out;
}

// The number after "images: " in what the probe printed; -1 when there is none.
int probeImages(const std::string& out) {
    const size_t at = out.find("\nimages: ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 9);
}

class SearchBounds : public testing::Test {
protected:
    void SetUp() override {
        writeHostIni({});
        writePluginIni(placedAt(600, 400, {{"subfolders to search", "999"}}));
    }
    void TearDown() override { removeFile(pluginIniPath()); }
};

} // namespace

TEST_F(SearchBounds, ALinkToALargeTreeIsSearchedSoFarWithTheAlbumsCoverUpFirst) {
    // 64 folders of 66 each: 4,289 folders in all, more than one search
    // lists; a picture in each of the 64, so that the list grows as the
    // search goes.
    const std::string tree = tempFolder("bounds-tree");
    const std::string picture = tree + "\\p.jpg";
    ASSERT_TRUE(makeJpeg(picture, 8, 8, kTreeColour));
    for (int i = 0; i < 64; ++i) {
        const std::string top = tree + "\\f" + std::to_string(i);
        ASSERT_TRUE(CreateDirectoryA(top.c_str(), nullptr));
        ASSERT_TRUE(CopyFileA(picture.c_str(), (top + "\\p.jpg").c_str(), FALSE));
        for (int k = 0; k < 66; ++k) ASSERT_TRUE(CreateDirectoryA((top + "\\g" + std::to_string(k)).c_str(), nullptr));
    }
    const std::string album = tempFolder("bounds-album");
    if (!makeFolderLink(album + "\\all", tree)) GTEST_SKIP() << "no folder link can be made here";
    ASSERT_TRUE(makeJpeg(album + "\\cover.jpg", 40, 30, kCoverColour));
    ASSERT_TRUE(makeSong(album + "\\song.mp3", "Title", "Artist"));
    const std::string text = tempFolder("bounds-text");
    ASSERT_TRUE(makeSong(text + "\\t.mp3", "Text", "Artist"));

    // The probe tells the bound and lists the cover and what it reached.
    const std::string out = probeLines("\"" + album + "\\song.mp3\" \"" + pluginIniPath() + "\"");
    EXPECT_NE(out.find("search: stopped by a bound: 4096 folders listed"), std::string::npos) << out;
    EXPECT_NE(out.find("shown: image 1, cover.jpg"), std::string::npos) << out;
    const int listed = probeImages(out);
    EXPECT_GT(listed, 1) << out;
    EXPECT_LT(listed, 65) << out;

    TestHost h;
    h.playlist = {{album + "\\song.mp3", "album"}, {text + "\\t.mp3", "text"}};
    ASSERT_TRUE(h.loadPlugin());
    {
        // The cover is up while the search still runs; the Jump list then
        // grows to the probe's list.
        BackgroundWork work;
        const DWORD start = GetTickCount();
        h.play(0);
        ASSERT_TRUE(TestHost::pumpUntil([] { return colourDistance(viewerCentre(), kCoverColour) < 30; }, 10000));
        const DWORD coverUp = GetTickCount() - start;
        EXPECT_FALSE(work.done()) << "the search had ended before the cover was up";
        std::vector<size_t> counts;
        EXPECT_TRUE(withJumpDialog([&] {
            TestHost::pumpUntil([&] {
                const size_t n = jumpEntries().size();
                if (counts.empty() || counts.back() != n) counts.push_back(n);
                return work.done();
            }, 30000);
            TestHost::pumpFor(100);
            counts.push_back(jumpEntries().size());
            PostMessageA(jumpDialog(), WM_COMMAND, IDOK, 0);
        }));
        const DWORD whole = GetTickCount() - start;
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.back(), static_cast<size_t>(listed));
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
        EXPECT_LT(counts.front(), counts.back()) << "the list did not grow as the search went";
        EXPECT_LT(colourDistance(viewerCentre(), kCoverColour), 30); // the cover stays up
        std::printf("[ bounds   ] the cover up after %lu ms, the whole bounded search %lu ms; the Jump list counted",
                    coverUp, whole);
        for (size_t n : counts) std::printf(" %zu", n);
        std::printf("\n");

        // A song change stops the search at once: the next song's text comes
        // and the loader ends long before a whole search would.
        h.play(1);
        TestHost::pumpFor(300);
        BackgroundWork again;
        const DWORD changed = GetTickCount();
        h.play(0);
        TestHost::pumpFor(30);
        h.play(1);
        ASSERT_TRUE(TestHost::pumpUntil([&] { return again.done(); }, 30000));
        const DWORD stopped = GetTickCount() - changed;
        EXPECT_LT(stopped * 2, whole) << "stopped after " << stopped << " ms, the whole search took " << whole;
        TestHost::pumpUntil([] { return contentPixelsNear(captureViewer(), 0x00FF00) > 20; });
        EXPECT_GT(contentPixelsNear(captureViewer(), 0x00FF00), 20); // the text of the second song
    }
    h.unloadPlugin();
}

TEST_F(SearchBounds, ALinkOffTheSongsDriveIsNotFollowed) {
    const std::string album = tempFolder("bounds-drives");
    // Elsewhere on the song's drive, and on the system's drive.
    const std::string same = tempFolder("bounds-same");
    ASSERT_TRUE(makeJpeg(same + "\\near.jpg", 20, 20, kTreeColour));
    const std::string other = "C:\\folvane-bounds-other";
    CreateDirectoryA(other.c_str(), nullptr);
    ASSERT_TRUE(makeJpeg(other + "\\far.jpg", 20, 20, kCoverColour));
    if (volumeOf(other) == volumeOf(album) || volumeOf(other) == 0) {
        DeleteFileA((other + "\\far.jpg").c_str());
        RemoveDirectoryA(other.c_str());
        GTEST_SKIP() << "the tests' folder is on the system's drive";
    }
    const bool linked = makeFolderLink(album + "\\near", same) && makeFolderLink(album + "\\far", other);
    ASSERT_TRUE(makeSong(album + "\\song.mp3", "Title", "Artist"));
    if (linked) {
        const std::string out = probeLines("\"" + album + "\\song.mp3\" \"" + pluginIniPath() + "\"");
        EXPECT_EQ(probeImages(out), 1) << out;
        EXPECT_NE(out.find("near.jpg"), std::string::npos) << out;
        EXPECT_EQ(out.find("far.jpg"), std::string::npos) << out;
        EXPECT_NE(out.find("links not followed: 1 "), std::string::npos) << out;
    }
    removeFolderLink(album + "\\far");
    DeleteFileA((other + "\\far.jpg").c_str());
    RemoveDirectoryA(other.c_str());
    if (!linked) GTEST_SKIP() << "no folder link can be made here";
}
