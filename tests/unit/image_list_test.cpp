// The image list: extension rule, growth, clearing, loading and the stepping
// walks with their 16-bit arithmetic, against a loader that records what was
// tried and which bitmaps are alive.
#include "content/search/image_list.h"

#include <gtest/gtest.h>

#include "tests/unit/content_fakes.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace folvane {
namespace {

using testing_fakes::FakeLoader;

std::string imagePath(size_t i) { return "C:\\album\\" + std::to_string(i) + ".JPG"; }

// files: one letter per entry, 'o' loads and 'x' does not.
void fill(ImageList& list, FakeLoader& loader, const std::string& files) {
    for (size_t i = 0; i < files.size(); ++i) {
        addImagePath(list, imagePath(i));
        if (files[i] == 'x')
            loader.failing.insert(imagePath(i));
    }
}

std::vector<int> triedIndices(const FakeLoader& loader) {
    std::vector<int> out;
    for (const std::string& p : loader.tried) {
        size_t slash = p.rfind('\\');
        out.push_back(std::stoi(p.substr(slash + 1)));
    }
    return out;
}

TEST(IsImageFileName, UpperCasesTheExtensionAndNamesTheImageTypes) {
    struct Case {
        int line;
        const char* name;
        const char* after; // the name once changed in place
        const char* extension; // nullptr: not an image
    } const kCases[] = {
        {__LINE__, "cover.jpg", "cover.JPG", "JPG"},
        {__LINE__, "cover.Jpeg", "cover.JPEG", "JPEG"},
        {__LINE__, "scan.bmp", "scan.BMP", "BMP"},
        {__LINE__, "SCAN.BMP", "SCAN.BMP", "BMP"},
        {__LINE__, "cover.png", "cover.PNG", "PNG"},
        {__LINE__, "anim.Gif", "anim.GIF", "GIF"},
        {__LINE__, "folder.webp", "folder.WEBP", "WEBP"},
        {__LINE__, "x.web", "x.WEB", nullptr},
        {__LINE__, "x.pg", "x.PG", nullptr},
        {__LINE__, "x.jpe", "x.JPE", nullptr},
        {__LINE__, "x.jpg;jpeg", "x.JPG;JPEG", nullptr},
        {__LINE__, "x.", "x.", nullptr},                 // empty extension
        {__LINE__, "readme", "readme", nullptr},         // no '.' at all
        {__LINE__, "a.jpg.txt", "a.jpg.TXT", nullptr},   // only the last '.' counts
        {__LINE__, "a.txt.jpg", "a.txt.JPG", "JPG"},
        {__LINE__, ".jpg", ".JPG", "JPG"},               // a name that is all extension
        {__LINE__, "C:\\a.jpg\\readme", "C:\\a.JPG\\README", nullptr}, // path: last '.' is in the folder
        {__LINE__, "x.j\xe9g", "x.J\xe9G", nullptr},     // bytes above ASCII are left alone
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
        char buffer[64];
        std::strcpy(buffer, c.name);
        const char* got = isImageFileName(buffer);
        EXPECT_STREQ(buffer, c.after);
        if (c.extension) {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.extension);
            EXPECT_EQ(got, std::strrchr(buffer, '.') + 1); // points into the name
        } else {
            EXPECT_EQ(got, nullptr);
        }
    }
}

TEST(EntryExtension, PicturesInTheSongLoadAsEmbeddedOthersByTheirExtension) {
    struct Case {
        int line;
        const char* entry;
        const char* want; // nullptr: not loadable
    } const kCases[] = {
        {__LINE__, "C:\\m\\song.mp3|0|3", EMBEDDED_EXTENSION},
        {__LINE__, "C:\\m\\cover.png", "PNG"},
        {__LINE__, "C:\\m\\song.mp3", nullptr},
        {__LINE__, "C:\\m\\song.mp3|x|3", nullptr}, // not an entry: the name's "MP3|X|3"
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        char buffer[64];
        std::strcpy(buffer, c.entry);
        EXPECT_STREQ(entryExtension(buffer), c.want);
    }
}

TEST(AddImagePath, CapacityGrowsByFiftyFromNone) {
    struct Case {
        int line;
        size_t adds;
        uint16_t capacity;
    } const kCases[] = {
        {__LINE__, 0, 0},    {__LINE__, 1, 50},   {__LINE__, 50, 50},
        {__LINE__, 51, 100}, {__LINE__, 100, 100}, {__LINE__, 101, 150},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.adds << " adds");
        ImageList list;
        for (size_t i = 0; i < c.adds; ++i)
            addImagePath(list, imagePath(i));
        EXPECT_EQ(list.capacity, c.capacity);
        EXPECT_EQ(list.count, c.adds);
        ASSERT_EQ(list.paths.size(), c.adds);
        for (size_t i = 0; i < c.adds; ++i)
            EXPECT_EQ(list.paths[i], imagePath(i));
    }
}

TEST(AddImagePath, StopsAtTheSixteenBitLimitAndAtLongPaths) {
    ImageList list;
    for (size_t i = 0; i < 65536; ++i)
        addImagePath(list, imagePath(i));
    EXPECT_EQ(list.count, 65535);
    EXPECT_EQ(list.capacity, 65535); // 65,500 + 50 would not fit in 16 bits
    EXPECT_EQ(list.paths.size(), 65535u);
    EXPECT_EQ(list.paths.back(), imagePath(65534));

    // As long as the system's wide functions reach, counted in UTF-16 units:
    // U+00E9 takes two bytes and one unit.
    ImageList paths;
    addImagePath(paths, std::string(260, 'a'));
    addImagePath(paths, std::string(MAX_PATH_CHARS + 1, 'b'));
    std::string accented;
    for (size_t i = 0; i < MAX_PATH_CHARS; ++i) accented += "\xC3\xA9";
    addImagePath(paths, accented);
    ASSERT_EQ(paths.count, 2);
    EXPECT_EQ(paths.paths[0], std::string(260, 'a'));
    EXPECT_EQ(paths.paths[1], accented);
}

TEST(ClearImages, FreesThePathsAndKeepsTheShownImage) {
    FakeLoader loader;
    ImageList list;
    fill(list, loader, "ooo");
    list.current = 2;
    list.bitmap = reinterpret_cast<ImageHandle>(uintptr_t{7});
    list.width = 5;
    list.height = 6;
    clearImages(list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_TRUE(list.paths.empty());
    EXPECT_EQ(list.current, 2);
    EXPECT_EQ(list.bitmap, reinterpret_cast<ImageHandle>(uintptr_t{7}));
    EXPECT_EQ(list.width, 5);
    EXPECT_EQ(list.height, 6);
    addImagePath(list, "C:\\x.BMP");
    EXPECT_EQ(list.capacity, 50);
    EXPECT_EQ(list.count, 1);
}

enum class Step { Show, Previous };
enum class Held { Kept, None, Loaded };

TEST(Stepping, TriesCandidatesInTurnAndPassesOverFailures) {
    struct Case {
        int line;
        const char* files; // 'o' loads, 'x' fails
        uint16_t current;
        Step step;
        uint16_t request;
        int result;
        std::vector<int> tried;
        uint16_t currentAfter;
        Held held;
    } const kCases[] = {
        // One image: next and previous do not load it again; first does.
        {__LINE__, "o", 0, Step::Show, NEXT_IMAGE, 0, {}, 0, Held::Kept},
        {__LINE__, "o", 0, Step::Previous, 0, 0, {}, 0, Held::Kept},
        {__LINE__, "o", 0, Step::Show, 0, 1, {0}, 0, Held::Loaded},
        // Last image of two, the second broken: stops before the first.
        {__LINE__, "ox", 0, Step::Show, 1, 0, {1}, 0, Held::None},
        // Next from 1 of three with the others broken.
        {__LINE__, "xox", 1, Step::Show, NEXT_IMAGE, 0, {2, 0}, 1, Held::None},
        // After a full load where all failed (current == count).
        {__LINE__, "xxx", 3, Step::Previous, 0, 0, {2, 1, 0}, 3, Held::None},
        // The slide show goes from the last to the first.
        {__LINE__, "ooo", 2, Step::Show, NEXT_IMAGE, 1, {0}, 0, Held::Loaded},
        {__LINE__, "oo", 0, Step::Show, NEXT_IMAGE, 1, {1}, 1, Held::Loaded},
        // First image: every entry from the first on; none loads: current = count.
        {__LINE__, "xxx", 0, Step::Show, 0, 0, {0, 1, 2}, 3, Held::None},
        // An index k tries k.., then from the first on, leaving out k - 1.
        {__LINE__, "oxxx", 0, Step::Show, 2, 1, {2, 3, 0}, 0, Held::Loaded},
        {__LINE__, "xxxx", 0, Step::Show, 2, 0, {2, 3, 0}, 1, Held::None},
        {__LINE__, "xxxo", 0, Step::Show, 2, 1, {2, 3}, 3, Held::Loaded},
        // A request beyond the list counts as the first.
        {__LINE__, "ooo", 1, Step::Show, 7, 1, {0}, 0, Held::Loaded},
        // Previous wraps from the first to the last.
        {__LINE__, "ooo", 0, Step::Previous, 0, 1, {2}, 2, Held::Loaded},
        {__LINE__, "oxo", 2, Step::Previous, 0, 1, {1, 0}, 0, Held::Loaded},
        // Next after a failed full load starts at the first.
        {__LINE__, "xo", 2, Step::Show, NEXT_IMAGE, 1, {0, 1}, 1, Held::Loaded},
        // A stale current beyond count: each entry at most once.
        {__LINE__, "xx", 5, Step::Previous, 0, 0, {1, 0}, 5, Held::None},
        {__LINE__, "xxx", 5, Step::Show, NEXT_IMAGE, 0, {0, 1, 2}, 3, Held::None},
        // One entry after a failed load is tried again by previous.
        {__LINE__, "o", 1, Step::Previous, 0, 1, {0}, 0, Held::Loaded},
        // An empty list touches nothing.
        {__LINE__, "", 0, Step::Show, 0, 0, {}, 0, Held::Kept},
        {__LINE__, "", 0, Step::Show, NEXT_IMAGE, 0, {}, 0, Held::Kept},
        {__LINE__, "", 0, Step::Previous, 0, 0, {}, 0, Held::Kept},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.files << ", current " << c.current);
        FakeLoader loader;
        ImageList list;
        fill(list, loader, c.files);
        // A bitmap from before, as after an earlier step.
        std::optional<LoadedImage> before = loader.load("C:\\before.JPG", "JPG");
        ASSERT_TRUE(before);
        loader.tried.clear();
        list.bitmap = before->handle;
        list.width = before->width;
        list.height = before->height;
        list.current = c.current;

        int result = c.step == Step::Show ? showImage(list, c.request, loader) : showPreviousImage(list, loader);

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(triedIndices(loader), c.tried);
        EXPECT_EQ(list.current, c.currentAfter);
        EXPECT_EQ(loader.badReleases, 0);
        switch (c.held) {
        case Held::Kept:
            EXPECT_EQ(list.bitmap, before->handle);
            EXPECT_EQ(loader.live.size(), 1u);
            break;
        case Held::None:
            EXPECT_EQ(list.bitmap, nullptr);
            EXPECT_TRUE(loader.live.empty());
            // The size of the last image that loaded stays.
            EXPECT_EQ(list.width, before->width);
            EXPECT_EQ(list.height, before->height);
            break;
        case Held::Loaded:
            ASSERT_EQ(loader.live.size(), 1u);
            EXPECT_EQ(list.bitmap, reinterpret_cast<ImageHandle>(*loader.live.begin()));
            EXPECT_NE(list.bitmap, before->handle);
            EXPECT_EQ(list.width, 100 + int32_t(*loader.live.begin()));
            EXPECT_EQ(loader.tried.back(), imagePath(size_t(c.currentAfter)));
            break;
        }
        releaseImageList(list, loader);
        EXPECT_TRUE(loader.live.empty());
    }
}

TEST(Stepping, WrapsInSixteenBitsAtTheLargestList) {
    struct Case {
        int line;
        bool allFail;
        uint16_t current;
        Step step;
        uint16_t request;
        size_t triedCount;
        int firstTried;
        int lastTried;
        uint16_t currentAfter;
    } const kCases[] = {
        // 0 - 1 is 0xFFFF, which is count itself: every entry, once.
        {__LINE__, true, 0, Step::Show, 0, 65535, 0, 65534, 65535},
        // The last index plus one passes 0xFFFF (== count) and wraps to 0.
        {__LINE__, false, 65534, Step::Show, NEXT_IMAGE, 1, 0, 0, 0},
        {__LINE__, false, 0, Step::Previous, 0, 1, 65534, 65534, 65534},
        {__LINE__, true, 65535, Step::Previous, 0, 65535, 65534, 0, 65535},
        {__LINE__, false, 0, Step::Show, 65534, 1, 65534, 65534, 65534}, // the last-image command
    };
    ImageList list;
    for (size_t i = 0; i < MAX_IMAGES; ++i)
        addImagePath(list, imagePath(i));
    ASSERT_EQ(list.count, 65535);
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        FakeLoader loader;
        if (c.allFail)
            loader.failing.insert(list.paths.begin(), list.paths.end());
        list.current = c.current;
        int result = c.step == Step::Show ? showImage(list, c.request, loader) : showPreviousImage(list, loader);
        EXPECT_EQ(result, c.allFail ? 0 : 1);
        std::vector<int> tried = triedIndices(loader);
        ASSERT_EQ(tried.size(), c.triedCount);
        EXPECT_EQ(tried.front(), c.firstTried);
        EXPECT_EQ(tried.back(), c.lastTried);
        EXPECT_EQ(std::set<int>(tried.begin(), tried.end()).size(), tried.size()); // none twice
        EXPECT_EQ(list.current, c.currentAfter);
        if (list.bitmap)
            loader.release(list.bitmap);
        list.bitmap = nullptr;
    }
}

TEST(Stepping, StopCheckEndsTheWalkBeforeTheNextDecode) {
    FakeLoader loader;
    ImageList list;
    fill(list, loader, "xxxx");
    int checks = 0;
    int result = showImage(list, 0, loader, [&] { return ++checks > 2; });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(triedIndices(loader), (std::vector<int>{0, 1}));
    EXPECT_EQ(list.current, 4); // the start, as after any walk without success
}

TEST(LoadImageFile, ReleasesTheOldBitmapOnlyForImagePaths) {
    struct Case {
        int line;
        const char* path;
        bool fails;
        int result;
        const char* loadedPath;  // nullptr: the loader is not asked
        const char* extension;
    } const kCases[] = {
        // The file is opened by its name as written; the loader is told the
        // kind by the extension upper-cased.
        {__LINE__, "C:\\a\\x.jpg", false, 1, "C:\\a\\x.jpg", "JPG"},
        {__LINE__, "C:\\a\\x.Jpeg", false, 1, "C:\\a\\x.Jpeg", "JPEG"},
        {__LINE__, "C:\\a.b\\x.bmp", false, 1, "C:\\a.b\\x.bmp", "BMP"},
        {__LINE__, "C:\\a\\x.JPG", true, 0, "C:\\a\\x.JPG", "JPG"}, // a file that does not load
        {__LINE__, "C:\\a\\x.txt", false, 0, nullptr, nullptr},
        {__LINE__, "C:\\a.jpg\\readme", false, 0, nullptr, nullptr}, // the '.' is in the folder
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.path);
        FakeLoader loader;
        if (c.fails)
            loader.failing.insert(c.loadedPath);
        ImageList list;
        std::optional<LoadedImage> before = loader.load("C:\\before.BMP", "BMP");
        loader.tried.clear();
        loader.extensions.clear();
        list.bitmap = before->handle;
        list.width = before->width;
        list.height = before->height;

        EXPECT_EQ(loadImageFile(list, c.path, loader), c.result);
        if (!c.loadedPath) {
            EXPECT_TRUE(loader.tried.empty());
            EXPECT_EQ(list.bitmap, before->handle); // untouched
            continue;
        }
        ASSERT_EQ(loader.tried.size(), 1u);
        EXPECT_EQ(loader.tried[0], c.loadedPath);
        EXPECT_EQ(loader.extensions[0], c.extension);
        EXPECT_EQ(loader.live.count(reinterpret_cast<uintptr_t>(before->handle)), 0u); // released first
        if (c.result) {
            EXPECT_NE(list.bitmap, nullptr);
            EXPECT_EQ(list.width, 100 + int32_t(reinterpret_cast<uintptr_t>(list.bitmap)));
            EXPECT_EQ(list.height, 200 + int32_t(reinterpret_cast<uintptr_t>(list.bitmap)));
        } else {
            EXPECT_EQ(list.bitmap, nullptr);
            EXPECT_EQ(list.width, before->width);
        }
        releaseImageList(list, loader);
        EXPECT_TRUE(loader.live.empty());
        EXPECT_EQ(loader.badReleases, 0);
    }
}

TEST(ImageDisplayName, IsThePartAfterTheLastBackslash) {
    struct Case {
        int line;
        const char* path;
        const char* name;
    } const kCases[] = {
        {__LINE__, "C:\\music\\album\\cover.JPG", "cover.JPG"},
        {__LINE__, "C:\\music\\album\\scans\\a.BMP", "a.BMP"},
        {__LINE__, "cover.JPG", "cover.JPG"}, // no backslash: all of it
        {__LINE__, "C:\\dir\\", ""},
        {__LINE__, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(imageDisplayName(c.path), c.name);
    }
}

TEST(SongFolder, IsThePartBeforeTheLastBackslashAndARootKeepsItsOwn) {
    struct Case {
        int line;
        const char* path;
        const char* folder;
    } const kCases[] = {
        {__LINE__, "C:\\Music\\Album\\01.mp3", "C:\\Music\\Album"},
        // "C:" would be the current folder on drive C, not its root.
        {__LINE__, "C:\\song.mp3", "C:\\"},
        {__LINE__, "d:\\x", "d:\\"},
        {__LINE__, "\\song.mp3", "\\"},                                   // the root of the current drive
        {__LINE__, "\\\\server\\share\\song.mp3", "\\\\server\\share"}, // a share is no drive letter
        {__LINE__, "C:\\a\\song.mp3", "C:\\a"},                          // one letter deep, not a root
        {__LINE__, "AB\\song.mp3", "AB"},                                 // two characters without a colon
        // A CD track comes as its title, which names a folder below the current one.
        {__LINE__, "Track 01", "Track 01"},
        {__LINE__, "C:song.mp3", "C:song.mp3"}, // no backslash at all
        {__LINE__, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.path);
        EXPECT_EQ(songFolder(c.path), c.folder);
    }
}

TEST(ImageListHandOver, SwapAndReleaseMoveTheBitmapWithThePaths) {
    FakeLoader loader;
    ImageList shown;
    fill(shown, loader, "oo");
    ASSERT_EQ(showImage(shown, 0, loader), 1);
    ImageHandle oldBitmap = shown.bitmap;

    ImageList fresh;
    addImagePath(fresh, "D:\\other\\front.JPG");
    ASSERT_EQ(showImage(fresh, 0, loader), 1);
    ImageHandle newBitmap = fresh.bitmap;

    swapImageLists(shown, fresh);
    EXPECT_EQ(shown.bitmap, newBitmap);
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.paths, std::vector<std::string>{"D:\\other\\front.JPG"});
    EXPECT_EQ(fresh.bitmap, oldBitmap);
    EXPECT_EQ(fresh.count, 2);

    releaseImageList(fresh, loader);
    EXPECT_EQ(fresh.bitmap, nullptr);
    EXPECT_EQ(fresh.count, 0);
    EXPECT_EQ(fresh.capacity, 0);
    EXPECT_EQ(fresh.current, 0);
    EXPECT_TRUE(fresh.paths.empty());
    EXPECT_EQ(loader.live, std::set<uintptr_t>{reinterpret_cast<uintptr_t>(newBitmap)});
    releaseImageList(shown, loader);
    EXPECT_TRUE(loader.live.empty());
    EXPECT_EQ(loader.badReleases, 0);
}

} // namespace
} // namespace folvane

namespace folvane {
namespace {

TEST(TakeGrownPaths, TheShownImageStaysAndCurrentFollowsItsEntry) {
    struct Case {
        int line;
        std::vector<std::string> before;
        uint16_t current;
        std::vector<std::string> grown;
        uint16_t currentAfter;
    } const kCases[] = {
        // Entries of subfolders come in before and after the one shown.
        {__LINE__, {"a", "b"}, 1, {"a", "s\\x", "s\\y", "b", "t\\z"}, 3},
        {__LINE__, {"a", "b"}, 0, {"s\\x", "a", "b"}, 1},
        {__LINE__, {"a"}, 0, {"a"}, 0},
        // A list with nothing loaded keeps current at its count.
        {__LINE__, {"a", "b"}, 2, {"a", "s\\x", "b"}, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        ImageList list;
        for (const std::string& p : c.before) addImagePath(list, p);
        list.current = c.current;
        list.bitmap = reinterpret_cast<ImageHandle>(uintptr_t{5});
        list.width = 7;
        list.height = 8;
        takeGrownPaths(list, std::vector<std::string>(c.grown));
        EXPECT_EQ(list.paths, c.grown);
        EXPECT_EQ(list.count, c.grown.size());
        EXPECT_EQ(list.current, c.currentAfter);
        EXPECT_EQ(list.bitmap, reinterpret_cast<ImageHandle>(uintptr_t{5}));
        EXPECT_EQ(list.width, 7);
        EXPECT_EQ(list.height, 8);
        list.bitmap = nullptr;
    }
    // Capacity in 50s, and the 16-bit limit.
    ImageList list;
    std::vector<std::string> many;
    for (int i = 0; i < 70000; ++i) many.push_back(std::to_string(i));
    takeGrownPaths(list, std::vector<std::string>(many.begin(), many.begin() + 51));
    EXPECT_EQ(list.capacity, 100);
    takeGrownPaths(list, std::move(many));
    EXPECT_EQ(list.count, MAX_IMAGES);
    EXPECT_EQ(list.capacity, MAX_IMAGES);
    EXPECT_EQ(list.paths.back(), "65534");
}

} // namespace
} // namespace folvane
