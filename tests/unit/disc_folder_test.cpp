// Multi-disc albums: which folder names are a disc's, the album folder above
// one, and the search that takes the album folder's images after the disc's
// own, without the other discs, against the in-memory file system.
#include "content/search/disc_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/loader/content_pipeline.h"
#include "content/search/image_list.h"
#include "tests/unit/content_fakes.h"

namespace folvane {
namespace {

using testing_fakes::FakeLister;

TEST(DiscFolder, NamesOfDiscsAndNamesThatOnlyLookLikeThem) {
    struct Case {
        int line;
        const char* name;
        bool disc;
    } const kCases[] = {
        {__LINE__, "CD1", true},
        {__LINE__, "CD 2", true},
        {__LINE__, "Disc 1", true},
        {__LINE__, "Disk2", true},
        {__LINE__, "CD1 - Title", true},
        {__LINE__, "Disc 2 (Bonus)", true},
        {__LINE__, "cd1", true},        // any case
        {__LINE__, "DISC 3", true},
        {__LINE__, "dIsK 04", true},
        {__LINE__, "CD-2", true},
        {__LINE__, "Disc_1", true},
        {__LINE__, "CD.3", true},
        {__LINE__, "CD  1", true},
        {__LINE__, "CD 101", true},     // a box set
        {__LINE__, "CD1-Live", true},
        {__LINE__, "CD2 [Remastered]", true},
        {__LINE__, "CDs of 1999", false},
        {__LINE__, "Discography", false},
        {__LINE__, "CD", false},
        {__LINE__, "Disc", false},
        {__LINE__, "Disk", false},
        {__LINE__, "CD ", false},
        {__LINE__, "CD 1999", false},   // a year, not a disc
        {__LINE__, "CD1a", false},      // goes on as a word
        {__LINE__, "Disc 2nd", false},
        {__LINE__, "Disc One", false},
        {__LINE__, "My CD1", false},    // the word must lead
        {__LINE__, " CD1", false},
        {__LINE__, "CDX", false},
        {__LINE__, "Discs 1-2", false},
        {__LINE__, "", false},
        {__LINE__, "C", false},
        {__LINE__, "Scans", false},
    };
    for (const Case& c : kCases) {
        // The name is put in quotes because a leading or trailing space decides some cases, such
        // as " CD1" and "CD ", and would not show in a failure message otherwise.
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": \"" << c.name << "\"");
        EXPECT_EQ(isDiscFolderName(c.name), c.disc);
    }
}

// The rows fix two conditions: the last folder must have a disc's name, and the folder above it
// must be neither missing nor the root of a drive or share. "D:\Music\Album\CD1" gives
// "D:\Music\Album", while "D:\CD1" gives nothing although its name fits.
TEST(DiscFolder, TheAlbumFolderIsTheOneAboveButNeverARoot) {
    struct Case {
        int line;
        const char* folder;
        const char* album; // nullptr: none
    } const kCases[] = {
        {__LINE__, "D:\\Music\\Album\\CD1", "D:\\Music\\Album"},
        {__LINE__, "D:\\Music\\Album\\Disc 2 (Bonus)\\", "D:\\Music\\Album"}, // a trailing backslash
        {__LINE__, "\\\\server\\share\\Album\\cd2", "\\\\server\\share\\Album"},
        {__LINE__, "D:\\Music\\Album", nullptr},     // no disc folder
        {__LINE__, "D:\\Music\\Album\\Scans", nullptr},
        {__LINE__, "D:\\CD1", nullptr},              // a drive's root holds more than one album
        {__LINE__, "\\\\server\\share\\CD1", nullptr}, // so does a share's
        {__LINE__, "\\CD1", nullptr},
        {__LINE__, "CD1", nullptr},                  // no folder above it to name
        {__LINE__, "D:\\", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.folder);
        const std::optional<std::string> album = albumFolderOf(c.folder);
        if (c.album) {
            // An ASSERT, not an EXPECT, since the next line dereferences the optional.
            ASSERT_TRUE(album);
            EXPECT_EQ(*album, c.album);
        } else {
            // The streamed value is evaluated only when the check fails, which is when the
            // optional holds one, so an empty optional is never dereferenced.
            EXPECT_FALSE(album) << *album;
        }
    }
}

DirectoryEntry file(const char* name) { return {name, false}; }
DirectoryEntry dir(const char* name) { return {name, true}; }

// An album of two discs with the booklet's scans beside them; the scans
// hold a folder named like a disc, which is no disc of this album.
FakeLister album() {
    FakeLister fs;
    fs.add("D:\\A", {file("back.jpg"), dir("CD1"), file("booklet1.jpg"), dir("Scans"), dir("Disc 2 (Bonus)"),
                     file("cover.jpg"), dir("CDs of 1999")});
    fs.add("D:\\A\\CD1", {file("01.mp3"), file("cd1.jpg"), dir("Art")});
    fs.add("D:\\A\\CD1\\Art", {file("label1.png")});
    fs.add("D:\\A\\Disc 2 (Bonus)", {file("02.mp3"), file("cd2.jpg")});
    fs.add("D:\\A\\Scans", {file("inlay.jpg"), dir("Deep"), dir("CD2")});
    fs.add("D:\\A\\Scans\\Deep", {file("deep.jpg")});
    fs.add("D:\\A\\Scans\\CD2", {file("cd2 label.jpg")});
    fs.add("D:\\A\\CDs of 1999", {file("other.jpg")});
    return fs;
}

TEST(DiscFolderSearch, TheDiscsOwnImagesThenTheAlbumFoldersWithoutTheOtherDiscs) {
    struct Case {
        int line;
        const char* folder;
        int32_t depth;
        bool discFolders;
        std::vector<std::string> names; // below D:\A
    } const kCases[] = {
        {__LINE__, "D:\\A\\CD1", 0, true, {"CD1\\cd1.jpg", "back.jpg", "booklet1.jpg", "cover.jpg"}},
        {__LINE__, "D:\\A\\CD1", 1, true,
         {"CD1\\cd1.jpg", "CD1\\Art\\label1.png", "back.jpg", "booklet1.jpg", "Scans\\inlay.jpg", "cover.jpg",
          "CDs of 1999\\other.jpg"}},
        // Only the album folder's own disc folders are left out: Scans\CD2 is searched.
        {__LINE__, "D:\\A\\CD1", -1, true,
         {"CD1\\cd1.jpg", "CD1\\Art\\label1.png", "back.jpg", "booklet1.jpg", "Scans\\inlay.jpg",
          "Scans\\Deep\\deep.jpg", "Scans\\CD2\\cd2 label.jpg", "cover.jpg", "CDs of 1999\\other.jpg"}},
        {__LINE__, "D:\\A\\Disc 2 (Bonus)", 2, true,
         {"Disc 2 (Bonus)\\cd2.jpg", "back.jpg", "booklet1.jpg", "Scans\\inlay.jpg", "Scans\\Deep\\deep.jpg",
          "Scans\\CD2\\cd2 label.jpg", "cover.jpg", "CDs of 1999\\other.jpg"}},
        {__LINE__, "D:\\A\\Disc 2 (Bonus)", 0, true, {"Disc 2 (Bonus)\\cd2.jpg", "back.jpg", "booklet1.jpg", "cover.jpg"}},
        {__LINE__, "D:\\A\\CD1", 1, false, {"CD1\\cd1.jpg", "CD1\\Art\\label1.png"}}, // the key off
        {__LINE__, "D:\\A\\Scans", 0, true, {"Scans\\inlay.jpg"}},                     // no disc folder
        {__LINE__, "D:\\A", 0, true, {"back.jpg", "booklet1.jpg", "cover.jpg"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.folder << ", depth " << c.depth);
        FakeLister fs = album();
        ImageList list;
        EXPECT_EQ(searchSongImages(list, c.folder, c.depth, c.discFolders, fs), c.names.size());
        std::vector<std::string> want;
        for (const std::string& n : c.names) want.push_back("D:\\A\\" + n);
        EXPECT_EQ(list.paths, want);
        EXPECT_EQ(fs.openListings, 0);
        // The other disc is never listed, whatever the depth.
        EXPECT_EQ(std::count(fs.opened.begin(), fs.opened.end(), "D:\\A\\Disc 2 (Bonus)"),
                  std::string(c.folder) == "D:\\A\\Disc 2 (Bonus)" ? 1 : 0);
    }
}

TEST(DiscFolderSearch, ALinkFromTheAlbumBackIntoTheDiscIsNotWalkedTwice) {
    FakeLister fs = album();
    // The link is a direct subfolder of the album folder, so depth 1 would reach it. Its name is
    // not a disc's, so only the knowledge that it leads to the already walked CD1 can keep cd1.jpg
    // from being listed a second time.
    fs.folders["D:\\A"].entries.push_back(dir("Current"));
    fs.links["D:\\A\\Current"] = "D:\\A\\CD1";
    ImageList list;
    searchSongImages(list, "D:\\A\\CD1", 1, true, fs);
    EXPECT_EQ(std::count(list.paths.begin(), list.paths.end(), "D:\\A\\Current\\cd1.jpg"), 0);
    EXPECT_EQ(list.paths.front(), "D:\\A\\CD1\\cd1.jpg");
}

TEST(DiscFolderSearch, AStopBetweenTheTwoFoldersEndsTheSearch) {
    FakeLister fs = album();
    ImageList list;
    // The callback lets four checks pass and stops at the fifth. The test thus depends on how
    // often the search asks while it is in CD1; more entries there, or a changed number of checks,
    // can move the stop.
    int checks = 0;
    // The disc holds one entry of interest; the stop comes before the album.
    searchSongImages(list, "D:\\A\\CD1", 0, true, fs, [&] { return ++checks > 4; });
    // The album folder must not even be opened after the stop, which is stricter than finding no
    // images from it.
    EXPECT_EQ(std::count(fs.opened.begin(), fs.opened.end(), "D:\\A"), 0);
}

TEST(DiscFolderSearch, TheSongsImageListFollowsTheSetting) {
    // Through the content pipeline, as the viewer and the probe build it.
    struct Case {
        int line;
        int32_t discFolders;
        size_t count;
    } const kCases[] = {{__LINE__, 1, 4}, {__LINE__, 0, 1}};
    // With the setting on, the four images are cd1.jpg and the album's back.jpg, booklet1.jpg and
    // cover.jpg, none from subfolders; with it off only cd1.jpg remains.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        FakeLister fs = album();
        testing_fakes::FakeLoader loader;
        PluginSettings s{};
        s.discFolders = c.discFolders;
        ContentSources sources{fs, loader, {}, windows1252Codec(), 1, {}};
        ImageList list;
        // The pipeline gets the song's path, not a folder, so this also covers finding CD1 from
        // the song.
        ASSERT_TRUE(buildSongImageList(list, "D:\\A\\CD1\\01.mp3", s, sources));
        EXPECT_EQ(list.count, c.count);
        EXPECT_EQ(list.paths.front(), "D:\\A\\CD1\\cd1.jpg");
    }
}

} // namespace
} // namespace folvane
