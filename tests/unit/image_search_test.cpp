// The folder walk of the image search: order, depth, the entries passed
// over, path limits, links that lead back up the walk's own path or to a
// folder already walked, and early stops, against an in-memory file system
// that keeps the listing order.
#include "content/search/image_list.h"

#include <gtest/gtest.h>

#include "tests/unit/content_fakes.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace folvane {
namespace {

using testing_fakes::FakeFolder;
using testing_fakes::FakeLister;

DirectoryEntry file(const char* name) { return {name, false}; }
std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}
DirectoryEntry dir(const char* name) { return {name, true}; }

TEST(SearchImages, DepthFirstInListingOrderWithNamesAsWritten) {
    FakeLister fs;
    fs.add("C:\\music\\album", {file("cover.jpg"), dir("scans"), file("back.jpeg")});
    fs.add("C:\\music\\album\\scans", {file("a.bmp")});
    struct Case {
        int line;
        int32_t depth;
        std::vector<std::string> paths;
        bool scansOpened;
    } const kCases[] = {
        {__LINE__, 1,
         {"C:\\music\\album\\cover.jpg", "C:\\music\\album\\scans\\a.bmp", "C:\\music\\album\\back.jpeg"},
         true},
        {__LINE__, 0, {"C:\\music\\album\\cover.jpg", "C:\\music\\album\\back.jpeg"}, false},
        {__LINE__, -1, // no limit
         {"C:\\music\\album\\cover.jpg", "C:\\music\\album\\scans\\a.bmp", "C:\\music\\album\\back.jpeg"},
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": depth " << c.depth);
        fs.opened.clear();
        ImageList list;
        EXPECT_EQ(searchImages(list, "C:\\music\\album", c.depth, fs), c.paths.size());
        EXPECT_EQ(list.paths, c.paths);
        EXPECT_EQ(list.count, c.paths.size());
        bool scansOpened = std::count(fs.opened.begin(), fs.opened.end(), "C:\\music\\album\\scans") == 1;
        EXPECT_EQ(scansOpened, c.scansOpened);
        EXPECT_EQ(imageDisplayName(list.paths[0]), "cover.jpg");
        EXPECT_EQ(fs.openListings, 0); // every listing closed
    }
}

TEST(SearchImages, RemainingDepthGoesDownOnEntryAndBackUpOnLeaving) {
    FakeLister fs;
    fs.add("C:\\r", {dir("s1"), file("r.jpg"), dir("s2"), file("z.jpg")});
    fs.add("C:\\r\\s1", {file("x.jpg"), dir("deep")});
    fs.add("C:\\r\\s1\\deep", {file("y.jpg"), dir("deeper")});
    fs.add("C:\\r\\s1\\deep\\deeper", {file("v.jpg")});
    fs.add("C:\\r\\s2", {dir("deep2"), file("w.jpg")});
    fs.add("C:\\r\\s2\\deep2", {file("u.jpg")});
    struct Case {
        int line;
        int32_t depth;
        std::vector<std::string> names; // below C:\r
        int mostOpen;
    } const kCases[] = {
        // The song's folder is read whole and closed before its subfolders
        // are entered: at most one listing for each level below it is open.
        {__LINE__, 0, {"r.jpg", "z.jpg"}, 1},
        // s2 is entered with the depth that s1 had: leaving s1 gives it back.
        {__LINE__, 1, {"s1\\x.jpg", "r.jpg", "s2\\w.jpg", "z.jpg"}, 1},
        {__LINE__, 2, {"s1\\x.jpg", "s1\\deep\\y.jpg", "r.jpg", "s2\\deep2\\u.jpg", "s2\\w.jpg", "z.jpg"}, 2},
        {__LINE__, 3,
         {"s1\\x.jpg", "s1\\deep\\y.jpg", "s1\\deep\\deeper\\v.jpg", "r.jpg", "s2\\deep2\\u.jpg", "s2\\w.jpg",
          "z.jpg"},
         3},
        {__LINE__, -1,
         {"s1\\x.jpg", "s1\\deep\\y.jpg", "s1\\deep\\deeper\\v.jpg", "r.jpg", "s2\\deep2\\u.jpg", "s2\\w.jpg",
          "z.jpg"},
         3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": depth " << c.depth);
        fs.mostOpen = 0;
        ImageList list;
        searchImages(list, "C:\\r", c.depth, fs);
        std::vector<std::string> want;
        for (const std::string& n : c.names)
            want.push_back("C:\\r\\" + n);
        EXPECT_EQ(list.paths, want);
        EXPECT_EQ(fs.mostOpen, c.mostOpen);
    }
}

TEST(SearchImages, PassesOverDotEntriesOtherFilesAndFoldersNamedLikeImages) {
    FakeLister fs;
    fs.add("C:\\a", {dir("."), dir(".."), file("notes.txt"), file("x.pg"), file("x.jpe"), file("README"),
                     dir("folder.jpg"), file("ok.Jpg"), file("list.jpg;jpeg")});
    fs.add("C:\\a\\folder.jpg", {file("inner.bmp")});
    struct Case {
        int line;
        int32_t depth;
        std::vector<std::string> paths;
        std::vector<std::string> opened;
    } const kCases[] = {
        {__LINE__, 0, {"C:\\a\\ok.Jpg"}, {"C:\\a"}},
        {__LINE__, -1, {"C:\\a\\folder.jpg\\inner.bmp", "C:\\a\\ok.Jpg"}, {"C:\\a", "C:\\a\\folder.jpg"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        fs.opened.clear();
        ImageList list;
        searchImages(list, "C:\\a", c.depth, fs);
        EXPECT_EQ(list.paths, c.paths);
        EXPECT_EQ(fs.opened, c.opened); // "." and ".." never entered
    }
}

TEST(SearchImages, JoinsWithOneBackslashAndResolvesRelativeFolders) {
    FakeLister fs;
    fs.add("C:\\", {file("cover.jpg"), dir("scans")});
    fs.add("C:\\scans", {file("a.bmp")});
    fs.add("D:\\cwd\\Track 01", {file("t.jpg")});
    fs.relative["Track 01"] = "D:\\cwd\\Track 01";
    struct Case {
        int line;
        const char* folder;
        std::vector<std::string> paths;
    } const kCases[] = {
        {__LINE__, "C:\\", {"C:\\cover.jpg", "C:\\scans\\a.bmp"}}, // a root already ends in one
        // A CD track's title is taken as a folder below the current one; the
        // paths are absolute, so a later change of that folder does not matter.
        {__LINE__, "Track 01", {"D:\\cwd\\Track 01\\t.jpg"}},
        {__LINE__, "Track 02", {}}, // no such folder
        {__LINE__, "", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.folder);
        ImageList list;
        searchImages(list, c.folder, -1, fs);
        EXPECT_EQ(list.paths, c.paths);
    }
}

TEST(SearchImages, FoldersThatCannotBeListedAreEmpty) {
    FakeLister fs;
    fs.add("C:\\a", {file("1.jpg"), dir("gone"), file("2.jpg")});
    ImageList list;
    EXPECT_EQ(searchImages(list, "C:\\a", -1, fs), 2);
    EXPECT_EQ(list.paths, (std::vector<std::string>{"C:\\a\\1.jpg", "C:\\a\\2.jpg"}));

    // The search empties the list first; the shown image is not its business.
    list.current = 1;
    list.bitmap = reinterpret_cast<ImageHandle>(uintptr_t{9});
    EXPECT_EQ(searchImages(list, "C:\\missing", -1, fs), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_TRUE(list.paths.empty());
    EXPECT_EQ(list.current, 1);
    EXPECT_EQ(list.bitmap, reinterpret_cast<ImageHandle>(uintptr_t{9}));
}

TEST(SearchImages, PathsAsLongAsTheSystemReachesAreListedAndLongerOnesSkipped) {
    // "C:\" + padding: folder paths of chosen lengths.
    auto folderOf = [](size_t length) { return "C:\\" + std::string(length - 3, 'f'); };
    const size_t limit = MAX_PATH_CHARS;
    struct Case {
        int line;
        size_t folderLength;
        const char* name;
        bool listed;
    } const kCases[] = {
        {__LINE__, 250, "12345.jpg", true}, // 260: beyond the plain form's limit
        {__LINE__, 650, "abcd.jpg", true},  // 659
        {__LINE__, limit - 9, "12345.jpg", false}, // one more than the limit
        {__LINE__, limit - 9, "1234.jpg", true},   // the limit
        {__LINE__, limit, "x.jpg", false},         // the folder itself is at the limit
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
        FakeLister fs;
        std::string folder = folderOf(c.folderLength);
        fs.add(folder, {file(c.name)});
        ImageList list;
        searchImages(list, folder, 0, fs);
        EXPECT_EQ(list.count, c.listed ? 1 : 0);
        if (c.listed) {
            EXPECT_EQ(list.paths[0], folder + "\\" + c.name);
        }
    }

    // A subfolder whose own path is too long is not entered at all.
    FakeLister fs;
    std::string parent = folderOf(limit - 4);
    fs.add(parent, {dir("abcd"), dir("abc")}); // one beyond the limit, and the limit
    fs.add(parent + "\\abcd", {file("x.jpg")});
    fs.add(parent + "\\abc", {});
    ImageList list;
    searchImages(list, parent, -1, fs);
    EXPECT_EQ(fs.opened, (std::vector<std::string>{parent, parent + "\\abc"}));

    FakeLister tooLong;
    tooLong.add(folderOf(limit + 1), {file("x.jpg")});
    EXPECT_EQ(searchImages(list, folderOf(limit + 1), -1, tooLong), 0);
    EXPECT_TRUE(tooLong.opened.empty());

    // 320 folders down, 655 characters and more: the walk reaches the bottom.
    FakeLister deep;
    std::string folder = "C:\\deep";
    for (int i = 0; i < 320; ++i) {
        deep.add(folder, {dir("d")});
        folder += "\\d";
    }
    deep.add(folder, {file("cover.jpg")});
    EXPECT_EQ(searchImages(list, "C:\\deep", -1, deep), 1);
    EXPECT_EQ(list.paths[0], folder + "\\cover.jpg");
}

TEST(SearchImages, NeverEntersAFolderItHasWalkedAgain) {
    struct Case {
        int line;
        int32_t depth;
        std::map<std::string, std::string> links;
        std::vector<std::string> paths; // below C:\r
    } const kCases[] = {
        // A link in the song's folder back to itself.
        {__LINE__, -1, {{"C:\\r\\loop", "C:\\r"}}, {"top.jpg", "a\\in.jpg", "b\\in.jpg"}},
        // A link two levels down back to the song's folder.
        {__LINE__, -1, {{"C:\\r\\a\\loop", "C:\\r"}}, {"top.jpg", "a\\in.jpg", "b\\in.jpg"}},
        // A link back to its own parent, a.
        {__LINE__, -1, {{"C:\\r\\a\\loop", "C:\\r\\a"}}, {"top.jpg", "a\\in.jpg", "b\\in.jpg"}},
        // A link across to a sibling: b is walked where the walk first
        // reaches it, through the link, and not again under its own name.
        {__LINE__, -1, {{"C:\\r\\a\\loop", "C:\\r\\b"}}, {"top.jpg", "a\\in.jpg", "a\\loop\\in.jpg"}},
        // A link to a plain folder walked before the first link was met:
        // the folders walked so far are asked their ids then.
        {__LINE__, -1, {{"C:\\r\\b\\loop", "C:\\r\\a"}}, {"top.jpg", "a\\in.jpg", "b\\in.jpg"}},
        // With two links back up, every level would double the work.
        {__LINE__, 6, {{"C:\\r\\a\\loop", "C:\\r"}, {"C:\\r\\b\\loop", "C:\\r"}}, {"top.jpg", "a\\in.jpg", "b\\in.jpg"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        FakeLister fs;
        fs.add("C:\\r", {file("top.jpg"), dir("loop"), dir("a"), dir("b")});
        fs.add("C:\\r\\a", {file("in.jpg"), dir("loop")});
        fs.add("C:\\r\\b", {file("in.jpg"), dir("loop")});
        fs.links = c.links;
        ImageList list;
        searchImages(list, "C:\\r", c.depth, fs);
        std::vector<std::string> want;
        for (const std::string& n : c.paths)
            want.push_back("C:\\r\\" + n);
        EXPECT_EQ(list.paths, want);
        EXPECT_EQ(fs.openListings, 0);
    }
}

TEST(SearchImages, APlainTreeIsWalkedWithoutAskingAnyFolderItsId) {
    // An id costs a file opening per folder; only links can lead anywhere twice.
    FakeLister fs;
    std::string folder = "C:\\deep";
    for (int i = 0; i < 40; ++i) {
        fs.add(folder, {file("p.jpg"), dir("d")});
        folder += "\\d";
    }
    ImageList list;
    searchImages(list, "C:\\deep", -1, fs);
    EXPECT_EQ(list.count, 40);
    EXPECT_EQ(fs.idsAsked, 0);
    // One link at the bottom: from there on ids are asked, and the walk still
    // ends with each folder once.
    fs.links[folder.substr(0, folder.size() - 2) + "\\d"] = "C:\\deep";
    searchImages(list, "C:\\deep", -1, fs);
    EXPECT_EQ(list.count, 40);
    EXPECT_GT(fs.idsAsked, 0);
}

TEST(SearchImages, LinksThatConvergeAreWalkedOnce) {
    // Each level holds two links to the next, so the bottom can be reached
    // along 2^levels paths; an image there would be listed once for each.
    struct Case {
        int line;
        int levels;
        int32_t depth;
        size_t images; // listed from the bottom
    } const kCases[] = {
        {__LINE__, 12, -1, 1},
        {__LINE__, 12, 12, 1}, // the bottom just within reach
        {__LINE__, 12, 11, 0}, // ... and just beyond it
        {__LINE__, 1, -1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.levels << " levels, depth " << c.depth);
        FakeLister fs;
        for (int i = 0; i < c.levels; ++i) {
            const std::string level = "C:\\d" + std::to_string(i);
            fs.add(level, {dir("x"), dir("y")});
            fs.links[level + "\\x"] = "C:\\d" + std::to_string(i + 1);
            fs.links[level + "\\y"] = "C:\\d" + std::to_string(i + 1);
        }
        fs.add("C:\\d" + std::to_string(c.levels), {file("cover.jpg")});
        ImageList list;
        searchImages(list, "C:\\d0", c.depth, fs);
        EXPECT_EQ(list.count, c.images);
        if (c.images == 1) {
            EXPECT_EQ(list.paths[0], "C:\\d0" + repeated("\\x", c.levels) + "\\cover.jpg"); // the first way there
        }
        // Each level is listed once; its second link is only opened.
        EXPECT_LE(fs.opened.size(), size_t(2 * c.levels + 1));
        EXPECT_EQ(fs.openListings, 0);
    }
}

TEST(SearchImages, FoldersWithoutIdentityAreEntered) {
    FakeLister fs;
    fs.addWithoutId("C:\\r", {dir("a"), file("r.jpg")});
    fs.addWithoutId("C:\\r\\a", {file("a.jpg")});
    ImageList list;
    searchImages(list, "C:\\r", -1, fs);
    EXPECT_EQ(list.paths, (std::vector<std::string>{"C:\\r\\a\\a.jpg", "C:\\r\\r.jpg"}));
}

TEST(SearchImages, FoldersWithoutIdentityAreNeverTakenForOneAnother) {
    // Two different folders, neither with an id, reached twice each by links:
    // each path is walked, as nothing tells them apart.
    FakeLister fs;
    fs.addWithoutId("C:\\r", {dir("a"), dir("b"), dir("link")});
    fs.addWithoutId("C:\\r\\a", {file("a.jpg")});
    fs.addWithoutId("C:\\r\\b", {file("b.jpg")});
    fs.links["C:\\r\\link"] = "C:\\r\\a";
    ImageList list;
    searchImages(list, "C:\\r", 1, fs);
    EXPECT_EQ(list.paths, (std::vector<std::string>{"C:\\r\\a\\a.jpg", "C:\\r\\b\\b.jpg", "C:\\r\\link\\a.jpg"}));
}

TEST(FolderIdOf, AFileIndexOfZeroIsNoIdentity) {
    struct Case {
        int line;
        uint32_t volume, high, low;
        std::optional<FolderId> id;
    } const kCases[] = {
        {__LINE__, 0x1234, 0, 0, std::nullopt}, // the file system reports no index
        {__LINE__, 0, 0, 0, std::nullopt},
        {__LINE__, 0x1234, 0, 5, FolderId{0x1234, 5}},
        {__LINE__, 0x1234, 1, 0, FolderId{0x1234, uint64_t{1} << 32}}, // only the high half set
        {__LINE__, 0, 0xFFFFFFFF, 0xFFFFFFFF, FolderId{0, UINT64_MAX}},  // a serial number of 0 is still one
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(folderIdOf(c.volume, c.high, c.low), c.id);
    }
}

TEST(SearchImages, StopCheckEndsTheWalkAndClosesEveryListing) {
    FakeLister fs;
    fs.add("C:\\r", {file("1.jpg"), dir("a"), file("4.jpg")});
    fs.add("C:\\r\\a", {file("2.jpg"), file("3.jpg")});
    struct Case {
        int line;
        int allowedChecks;
        size_t found;
    } const kCases[] = {
        {__LINE__, 0, 0},   // stopped before the first entry
        {__LINE__, 4, 0},   // the song's folder read, nothing taken from it yet
        {__LINE__, 5, 1},   // after 1.jpg
        {__LINE__, 7, 2},   // inside a, after 2.jpg
        {__LINE__, 100, 4}, // never stops
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        int checks = 0;
        ImageList list;
        searchImages(list, "C:\\r", -1, fs, [&] { return checks++ >= c.allowedChecks; });
        EXPECT_EQ(list.count, c.found);
        EXPECT_EQ(fs.openListings, 0);
    }
}

TEST(SearchImages, CapacityAndTheSixteenBitLimit) {
    FakeLister fs;
    std::vector<DirectoryEntry> fiftyOne;
    for (int i = 0; i < 51; ++i)
        fiftyOne.push_back({std::to_string(i) + ".jpg", false});
    fs.add("C:\\51", fiftyOne);
    ImageList list;
    EXPECT_EQ(searchImages(list, "C:\\51", 0, fs), 51);
    EXPECT_EQ(list.capacity, 100);

    std::vector<DirectoryEntry> many;
    for (int i = 0; i < 65540; ++i)
        many.push_back({std::to_string(i) + ".bmp", false});
    many.push_back(dir("later"));
    fs.add("C:\\many", many);
    fs.add("C:\\many\\later", {file("x.jpg")});
    fs.opened.clear();
    EXPECT_EQ(searchImages(list, "C:\\many", -1, fs), 65535);
    EXPECT_EQ(list.paths.back(), "C:\\many\\65534.bmp");
    EXPECT_EQ(fs.opened, std::vector<std::string>{"C:\\many"}); // a full list ends the walk
}

} // namespace
} // namespace folvane

namespace folvane {
namespace {

// C:\album: cover.jpg, a link "all" to C:\drive (a tree of `folders` folders
// of `files` images each, below one another in tens), then back.jpg.
FakeLister albumWithALinkToATree(int folders, int files) {
    FakeLister fs;
    fs.add("C:\\album", {file("cover.jpg"), dir("all"), file("back.jpg")});
    fs.links["C:\\album\\all"] = "C:\\drive";
    std::vector<DirectoryEntry> top;
    for (int i = 0; i < folders; ++i) {
        const std::string name = "f" + std::to_string(i);
        std::vector<DirectoryEntry> inside;
        for (int k = 0; k < files; ++k)
            inside.push_back({"p" + std::to_string(k) + ".jpg", false});
        fs.add("C:\\drive\\" + name, inside);
        top.push_back({name, true});
    }
    fs.add("C:\\drive", top);
    return fs;
}

TEST(SearchImages, BoundsEndTheSearchAndTheSongsFolderKeepsItsImages) {
    struct Case {
        int line;
        SearchBounds bounds;
        SearchEnd end;
        uint32_t folders, entries;
        size_t images;
    } const kCases[] = {
        // album, the drive and 8 of its folders; the 11th is not opened.
        // Entries: album's 3, and for each folder its entry in the drive and its 5.
        {__LINE__, {10, 100000}, SearchEnd::FOLDER_BOUND, 10, 3 + 8 * 6 + 1, 2 + 8 * 5},
        // 17 folders whole, 4 images of the 18th.
        {__LINE__, {1000, 110}, SearchEnd::ENTRY_BOUND, 20, 110, 2 + 17 * 5 + 4},
        // Bounds that the tree just fits in.
        {__LINE__, {102, 100000}, SearchEnd::WHOLE, 102, 3 + 100 + 100 * 5, 2 + 100 * 5},
        {__LINE__, {1000, 3 + 100 + 100 * 5}, SearchEnd::WHOLE, 102, 3 + 100 + 100 * 5, 2 + 100 * 5},
        {__LINE__, {}, SearchEnd::WHOLE, 102, 3 + 100 + 100 * 5, 2 + 100 * 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        FakeLister fs = albumWithALinkToATree(100, 5);
        ImageList list;
        SearchReport report;
        searchSongImages(list, "C:\\album", -1, false, fs, {}, {}, &report, c.bounds);
        EXPECT_EQ(report.end, c.end);
        EXPECT_EQ(report.folders, c.folders);
        EXPECT_EQ(report.entries, c.entries);
        EXPECT_EQ(list.count, c.images);
        // The song's own images stay in their places, the one after the link too.
        ASSERT_GE(list.count, 2);
        EXPECT_EQ(list.paths.front(), "C:\\album\\cover.jpg");
        EXPECT_EQ(list.paths.back(), "C:\\album\\back.jpg");
        EXPECT_LE(fs.opened.size(), c.folders);
        EXPECT_EQ(fs.openListings, 0);
    }
}

TEST(SearchImages, TheBoundsHoldForTheDiscAndItsAlbumTogether) {
    FakeLister fs;
    fs.add("C:\\Album\\CD1", {file("d.jpg"), dir("a"), dir("b")});
    fs.add("C:\\Album\\CD1\\a", {file("a.jpg")});
    fs.add("C:\\Album\\CD1\\b", {file("b.jpg")});
    fs.add("C:\\Album", {file("cover.jpg"), dir("CD1"), dir("scans")});
    fs.add("C:\\Album\\scans", {file("s.jpg")});
    struct Case {
        int line;
        uint32_t folders;
        std::vector<std::string> paths;
        SearchEnd end;
    } const kCases[] = {
        {__LINE__, 5, {"CD1\\d.jpg", "CD1\\a\\a.jpg", "CD1\\b\\b.jpg", "cover.jpg", "scans\\s.jpg"}, SearchEnd::WHOLE},
        {__LINE__, 4, {"CD1\\d.jpg", "CD1\\a\\a.jpg", "CD1\\b\\b.jpg", "cover.jpg"}, SearchEnd::FOLDER_BOUND},
        // Bounded within the disc: the album folder is not searched.
        {__LINE__, 2, {"CD1\\d.jpg", "CD1\\a\\a.jpg"}, SearchEnd::FOLDER_BOUND},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        ImageList list;
        SearchReport report;
        searchSongImages(list, "C:\\Album\\CD1", -1, true, fs, {}, {}, &report, {c.folders, 1000});
        std::vector<std::string> want;
        for (const std::string& p : c.paths) want.push_back("C:\\Album\\" + p);
        EXPECT_EQ(list.paths, want);
        EXPECT_EQ(report.end, c.end);
    }
}

TEST(SearchImages, LinksAreFollowedOnlyWhereTheyStayOnTheSongsVolume) {
    FakeLister fs;
    fs.add("C:\\r", {dir("same"), dir("other"), dir("unknown"), dir("plain"), file("r.jpg")});
    fs.add("C:\\t", {file("t.jpg")});                       // volume 1, as the song's folder
    fs.add("D:\\x", {file("x.jpg")}, FolderId{2, 1000});    // another drive
    fs.folders["E:\\y"] = {{file("y.jpg")}, std::nullopt, std::nullopt}; // a volume nobody can tell
    fs.add("C:\\r\\plain", {file("p.jpg")});
    fs.links = {{"C:\\r\\same", "C:\\t"}, {"C:\\r\\other", "D:\\x"}, {"C:\\r\\unknown", "E:\\y"}};
    ImageList list;
    SearchReport report;
    searchSongImages(list, "C:\\r", -1, false, fs, {}, {}, &report);
    EXPECT_EQ(list.paths, (std::vector<std::string>{"C:\\r\\same\\t.jpg", "C:\\r\\plain\\p.jpg", "C:\\r\\r.jpg"}));
    EXPECT_EQ(report.linksLeft, 2u);
    EXPECT_EQ(fs.volumesAsked, 1); // the song's folder's, once

    // A tree without links never asks.
    FakeLister plain;
    plain.add("C:\\r", {dir("a"), file("r.jpg")});
    plain.add("C:\\r\\a", {dir("b")});
    plain.add("C:\\r\\a\\b", {file("b.jpg")});
    searchSongImages(list, "C:\\r", -1, false, plain, {}, {}, &report);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(plain.volumesAsked, 0);
}

TEST(SearchImages, TheSongsFolderIsToldFirstThenTheListAsItGrowsInItsFinalOrder) {
    FakeLister fs;
    fs.add("C:\\r", {file("a.jpg"), dir("s"), file("b.jpg"), dir("t"), file("notes.txt")});
    fs.add("C:\\r\\s", {file("x.jpg"), dir("deeper")});
    fs.add("C:\\r\\s\\deeper", {file("y.jpg")});
    fs.add("C:\\r\\t", {file("z.jpg"), dir("empty")});
    fs.add("C:\\r\\t\\empty", {});
    const std::vector<std::string> whole = {"C:\\r\\a.jpg", "C:\\r\\s\\x.jpg", "C:\\r\\s\\deeper\\y.jpg",
                                            "C:\\r\\b.jpg", "C:\\r\\t\\z.jpg"};
    for (bool due : {true, false}) {
        SCOPED_TRACE(due ? "told as it grows" : "never due");
        std::vector<std::vector<std::string>> told;
        std::vector<size_t> openedWhenTold;
        SearchProgress progress{[&](const std::vector<std::string>& paths) {
                                    told.push_back(paths);
                                    openedWhenTold.push_back(fs.opened.size());
                                },
                                [&] { return due; },
                                [&](const std::vector<std::string>& paths) { told.push_back(paths); }};
        fs.opened.clear();
        ImageList list;
        searchSongImages(list, "C:\\r", -1, false, fs, {}, progress);
        EXPECT_EQ(list.paths, whole);
        ASSERT_FALSE(told.empty());
        // The song's own images, before any subfolder is opened.
        EXPECT_EQ(told[0], (std::vector<std::string>{"C:\\r\\a.jpg", "C:\\r\\b.jpg"}));
        EXPECT_EQ(openedWhenTold[0], 1u);
        if (due) {
            // Told once for each folder that added images, each in the order of the whole.
            EXPECT_EQ(told, (std::vector<std::vector<std::string>>{
                                told[0],
                                {whole[0], whole[1], whole[2], whole[3]},
                                whole,
                            }));
        } else {
            EXPECT_EQ(told.size(), 1u);
        }
    }
}

} // namespace
} // namespace folvane
