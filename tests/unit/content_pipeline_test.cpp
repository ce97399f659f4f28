// A song's content as the viewer and the probe both build it: the list's
// order (folder images to the depth set, then the song's own pictures, the
// front cover first), the first entry that loads, the text when none does,
// and a stop that keeps anything from being published, against an
// in-memory folder tree, a loader that records its tries and a song's
// pictures given as a list.
#include "content/loader/content_pipeline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "content/search/embedded_entry.h"
#include "tests/unit/content_fakes.h"

namespace folvane {
namespace {

using testing_fakes::FakeLister;
using testing_fakes::FakeLoader;

DirectoryEntry file(const char* name) { return {name, false}; }
DirectoryEntry dir(const char* name) { return {name, true}; }

EmbeddedPicture picture(uint32_t type) {
    EmbeddedPicture p;
    p.type = type;
    p.format = PictureFormat::Jpeg;
    return p;
}

const std::string kSong = "C:\\Album\\01.mp3";
const std::string kCover = kSong + "|0|3"; // the song's picture 0, a front cover
const std::string kBack = kSong + "|1|4";  // picture 1, the back cover

// A plugin.ini without the section: every setting at its default.
class EmptyStore final : public ProfileStore {
public:
    int32_t getInt(const char*, int32_t defaultValue) override { return defaultValue; }
    std::string getString(const char*, const char* defaultValue) override { return defaultValue; }
    void putString(const char*, const std::string&) override {}
};

PluginSettings settingsWith(int32_t depth, bool embedded, bool frontFirst) {
    PluginSettings s{};
    EmptyStore none;
    loadSettings(s, none);
    s.subfoldersToSearch = depth;
    s.embeddedPictures = embedded;
    s.frontCoverFirst = frontFirst;
    // The folder's order and the cover: images named after the song (01.jpg
    // for 01.mp3) lead only in the test of their own below.
    s.songImagesFirst = 0;
    std::snprintf(s.alternativeText, sizeof s.alternativeText, "%s", "SNG");
    return s;
}

// The extension the loader must be given for an entry.
// The extension the loader is given: the entry's own, upper-cased.
std::string extensionOf(const std::string& entry) {
    if (parseEmbeddedEntry(entry)) return EMBEDDED_EXTENSION;
    std::string extension = entry.substr(entry.rfind('.') + 1);
    for (char& ch : extension)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return extension;
}

struct SongRun {
    FakeLister lister;
    FakeLoader loader;
    std::optional<std::vector<EmbeddedPicture>> pictures;
    int picturesAsked = 0;
    std::function<void()> onPictures;
    SongContent content;
    bool built = false;

    ContentSources sources() {
        return {lister, loader,
                [this](const std::string& song) {
                    ++picturesAsked;
                    EXPECT_EQ(song, kSong);
                    if (onPictures) onPictures();
                    return pictures;
                },
                windows1252Codec(), 1, {}};
    }
    void build(const PluginSettings& s, const StopCheck& stop = {}) {
        ContentSources src = sources();
        built = buildSongContent(content, kSong, s, src, stop);
    }
    ~SongRun() { releaseImageList(content.images, loader); }
};

TEST(BuildSongContent, TheListInSteppingOrderAndTheFirstEntryThatLoads) {
    const std::vector<DirectoryEntry> numberedScans = {file("03.jpg"), file("cover.jpg"), file("01.jpg")};
    struct Case {
        int line;
        std::vector<DirectoryEntry> folder;    // C:\Album
        std::vector<DirectoryEntry> subfolder; // C:\Album\scans
        std::optional<std::vector<EmbeddedPicture>> pictures;
        int32_t depth;
        bool embedded, frontFirst;
        std::set<std::string> failing; // entries that do not load
        std::vector<std::string> list; // the entries, in stepping order
        int shown;                     // the index shown, -1 for the text
    } const kCases[] = {
        // Folder images only, the subfolder's in the place of its entry.
        {__LINE__, {file("b.bmp"), dir("scans"), file("a.png"), file("notes.txt")}, {file("p1.jpeg")},
         std::nullopt, 1, true, true, {},
         {"C:\\Album\\b.bmp", "C:\\Album\\scans\\p1.jpeg", "C:\\Album\\a.png"}, 0},
        // Depth 0: the subfolder is not searched.
        {__LINE__, {file("b.bmp"), dir("scans")}, {file("p1.jpeg")}, std::nullopt, 0, true, true, {},
         {"C:\\Album\\b.bmp"}, 0},
        // 999 searches every level.
        {__LINE__, {dir("scans")}, {file("p1.jpeg")}, std::nullopt, NO_DEPTH_LIMIT, true, true, {},
         {"C:\\Album\\scans\\p1.jpeg"}, 0},
        // The song's front cover and no folder image: the cover instead of the text.
        {__LINE__, {file("01.mp3")}, {}, std::vector{picture(PICTURE_FRONT_COVER)}, 0, true, true, {}, {kCover}, 0},
        // cover.jpg among numbered scans leads with the front cover first...
        {__LINE__, numberedScans, {}, std::nullopt, 0, true, true, {},
         {"C:\\Album\\cover.jpg", "C:\\Album\\03.jpg", "C:\\Album\\01.jpg"}, 0},
        // ... and keeps its place without.
        {__LINE__, numberedScans, {}, std::nullopt, 0, true, false, {},
         {"C:\\Album\\03.jpg", "C:\\Album\\cover.jpg", "C:\\Album\\01.jpg"}, 0},
        // The song's pictures follow the folder's; its front cover leads
        // when the folder has no cover by name.
        {__LINE__, {file("03.jpg"), file("01.jpg")}, {},
         std::vector{picture(PICTURE_FRONT_COVER), picture(4)}, 0, true, true, {},
         {kCover, "C:\\Album\\03.jpg", "C:\\Album\\01.jpg", kBack}, 0},
        {__LINE__, {file("03.jpg"), file("01.jpg")}, {},
         std::vector{picture(PICTURE_FRONT_COVER), picture(4)}, 0, true, false, {},
         {"C:\\Album\\03.jpg", "C:\\Album\\01.jpg", kCover, kBack}, 0},
        // A cover by name in the folder wins over the song's own.
        {__LINE__, numberedScans, {}, std::vector{picture(PICTURE_FRONT_COVER)}, 0, true, true, {},
         {"C:\\Album\\cover.jpg", "C:\\Album\\03.jpg", "C:\\Album\\01.jpg", kCover}, 0},
        // A cover by name in a subfolder is no cover of this song.
        {__LINE__, {file("03.jpg"), dir("scans")}, {file("cover.jpg")}, std::nullopt, 1, true, true, {},
         {"C:\\Album\\03.jpg", "C:\\Album\\scans\\cover.jpg"}, 0},
        // Embedded pictures off: the song's pictures are not listed.
        {__LINE__, {file("scan.jpg")}, {}, std::vector{picture(PICTURE_FRONT_COVER)}, 0, false, true, {},
         {"C:\\Album\\scan.jpg"}, 0},
        {__LINE__, {}, {}, std::vector{picture(PICTURE_FRONT_COVER)}, 0, false, true, {}, {}, -1},
        // A song that cannot be read has no pictures.
        {__LINE__, {file("scan.jpg")}, {}, std::nullopt, 0, true, true, {}, {"C:\\Album\\scan.jpg"}, 0},
        // The first entries fail: the first that loads is shown.
        {__LINE__, numberedScans, {}, std::vector{picture(PICTURE_FRONT_COVER)}, 0, true, true,
         {"C:\\Album\\cover.jpg", "C:\\Album\\03.jpg"},
         {"C:\\Album\\cover.jpg", "C:\\Album\\03.jpg", "C:\\Album\\01.jpg", kCover}, 2},
        // None loads: the text, with every entry kept for the Jump list.
        {__LINE__, {file("a.jpg"), file("b.bmp")}, {}, std::nullopt, 0, true, true,
         {"C:\\Album\\a.jpg", "C:\\Album\\b.bmp"}, {"C:\\Album\\a.jpg", "C:\\Album\\b.bmp"}, -1},
        // Nothing at all: the text.
        {__LINE__, {file("01.mp3"), file("notes.txt")}, {}, std::vector<EmbeddedPicture>{}, 0, true, true, {}, {}, -1},
        // A folder that cannot be listed counts as one without images.
        {__LINE__, {}, {}, std::vector{picture(PICTURE_FRONT_COVER)}, 0, true, true, {}, {kCover}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        SongRun r;
        if (!c.folder.empty()) r.lister.add("C:\\Album", c.folder);
        r.lister.add("C:\\Album\\scans", c.subfolder);
        r.pictures = c.pictures;
        r.loader.failing = c.failing;
        r.build(settingsWith(c.depth, c.embedded, c.frontFirst));
        ASSERT_TRUE(r.built);
        const ImageList& list = r.content.images;
        EXPECT_EQ(list.paths, c.list);
        EXPECT_EQ(list.count, c.list.size());
        EXPECT_EQ(r.picturesAsked, c.embedded ? 1 : 0);
        // The walk goes from the first entry on and stops at the one that loads.
        std::vector<std::string> expectedTries;
        const size_t lastTried = c.shown >= 0 ? size_t(c.shown) + 1 : c.list.size();
        for (size_t i = 0; i < lastTried; ++i) expectedTries.push_back(c.list[i]);
        EXPECT_EQ(r.loader.tried, expectedTries);
        for (size_t i = 0; i < r.loader.tried.size(); ++i)
            EXPECT_EQ(r.loader.extensions[i], extensionOf(r.loader.tried[i]));
        if (c.shown >= 0) {
            EXPECT_EQ(r.content.textMode, 0);
            EXPECT_EQ(list.current, c.shown);
            ASSERT_NE(list.bitmap, nullptr);
            // The size is the one the loader gave for that handle.
            const auto handle = reinterpret_cast<uintptr_t>(list.bitmap);
            EXPECT_EQ(list.width, int32_t(100 + handle));
            EXPECT_EQ(list.height, int32_t(200 + handle));
            EXPECT_EQ(r.loader.live.size(), 1u);
            EXPECT_FALSE(r.content.text.text.has_value()); // no text built for an image
        } else {
            EXPECT_EQ(r.content.textMode, 1);
            EXPECT_EQ(list.current, list.count); // no entry is current
            EXPECT_EQ(list.bitmap, nullptr);
            EXPECT_TRUE(r.loader.live.empty());
            // The template is "SNG": the song's title, here (no file, no
            // tag) its file name without the extension.
            ASSERT_TRUE(r.content.text.text.has_value());
            EXPECT_EQ(*r.content.text.text, "01");
            EXPECT_EQ(r.content.text.lineCount, 1);
        }
    }
}

TEST(BuildSongContent, AStopOnTheWayPublishesNothing) {
    enum When { AT_ONCE, AFTER_THE_SEARCH, AT_THE_FIRST_LOAD };
    struct Case {
        int line;
        When when;
        std::set<std::string> failing;
    } const kCases[] = {
        // Superseded before the folder is walked.
        {__LINE__, AT_ONCE, {}},
        // Superseded while the song's pictures are read, the folder walked
        // and nothing loaded yet.
        {__LINE__, AFTER_THE_SEARCH, {}},
        // Superseded while the first entry fails to load: the walk goes no
        // further and no text is built in its place.
        {__LINE__, AT_THE_FIRST_LOAD, {"C:\\Album\\a.jpg"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        SongRun r;
        r.lister.add("C:\\Album", {file("a.jpg"), file("b.jpg")});
        r.pictures = std::vector{picture(PICTURE_FRONT_COVER)};
        r.loader.failing = c.failing;
        bool superseded = c.when == AT_ONCE;
        if (c.when == AFTER_THE_SEARCH) r.onPictures = [&] { superseded = true; };
        if (c.when == AT_THE_FIRST_LOAD) r.loader.onLoad = [&] { superseded = true; };
        StopCheck stop = [&] { return superseded; };
        r.build(settingsWith(0, true, false), stop);
        EXPECT_FALSE(r.built);
        EXPECT_EQ(r.content.textMode, 1); // never set to an image
        EXPECT_FALSE(r.content.text.text.has_value());
        EXPECT_EQ(r.content.images.bitmap, nullptr);
        EXPECT_TRUE(r.loader.live.empty());
        EXPECT_LE(r.loader.tried.size(), c.when == AT_THE_FIRST_LOAD ? 1u : 0u);
        // Stopped at once, the load goes no further: no folder entry, no
        // picture of the song.
        if (c.when == AT_ONCE) {
            EXPECT_EQ(r.lister.listed, 0);
            EXPECT_EQ(r.picturesAsked, 0);
        }
    }
}

// A song file of the given bytes, in the temporary folder.
std::string songOfBytes(const std::string& name, const std::string& bytes) {
    const std::string path =
        (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name)).string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

TEST(BuildSongContent, TheSongsOwnImagesThenItsDiscsLeadWhenTheSettingIsOn) {
    // An ID3v2.3 tag of one frame, TPOS "2/2".
    const std::string tpos = std::string("TPOS\0\0\0\x04\0\0\0", 11) + "2/2"; // encoding 0
    const std::string tagged =
        songOfBytes("folvane-pipeline-disc2.mp3", std::string("ID3\3\0\0\0\0\0", 9) + char(tpos.size()) + tpos +
                                                      std::string(64, '\x55'));
    const std::vector<DirectoryEntry> numberedScans = {file("03.jpg"), file("cover.jpg"), file("01.jpg")};
    const std::vector<DirectoryEntry> twoDiscs = {file("cd1.jpg"), file("cd2.jpg"), file("cover.jpg")};
    struct Case {
        int line;
        std::vector<DirectoryEntry> folder; // C:\Album, the song's
        bool songFirst, frontFirst;
        bool tagged;                    // the song's file holds disc 2
        std::vector<std::string> list;  // below C:\Album, in stepping order
        int songFileAsked;
    } const kCases[] = {
        // 01.jpg is 01.mp3's own: before the cover, and without it.
        {__LINE__, numberedScans, true, true, false, {"01.jpg", "cover.jpg", "03.jpg"}, 0},
        {__LINE__, numberedScans, true, false, false, {"01.jpg", "03.jpg", "cover.jpg"}, 0},
        {__LINE__, numberedScans, false, true, false, {"cover.jpg", "03.jpg", "01.jpg"}, 0},
        // A flat album: the song's disc read from its file, once.
        {__LINE__, twoDiscs, true, true, true, {"cd2.jpg", "cover.jpg", "cd1.jpg"}, 1},
        {__LINE__, twoDiscs, true, true, false, {"cover.jpg", "cd1.jpg", "cd2.jpg"}, 1},
        {__LINE__, twoDiscs, false, true, true, {"cover.jpg", "cd1.jpg", "cd2.jpg"}, 0},
    };
    const std::string untagged = songOfBytes("folvane-pipeline-nodisc.mp3", std::string(64, '\x55'));
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        SongRun r;
        r.lister.add("C:\\Album", c.folder);
        PluginSettings s = settingsWith(0, false, c.frontFirst);
        s.songImagesFirst = c.songFirst;
        ContentSources src = r.sources();
        int asked = 0;
        src.songFile = [&](const std::string& song) {
            EXPECT_EQ(song, kSong);
            ++asked;
            return c.tagged ? tagged : untagged;
        };
        ASSERT_TRUE(buildSongContent(r.content, kSong, s, src));
        std::vector<std::string> want;
        for (const std::string& name : c.list) want.push_back("C:\\Album\\" + name);
        EXPECT_EQ(r.content.images.paths, want);
        EXPECT_EQ(r.content.images.current, 0);
        EXPECT_EQ(r.loader.tried, std::vector<std::string>{want.front()});
        EXPECT_EQ(asked, c.songFileAsked);
    }
    std::remove(tagged.c_str());
    std::remove(untagged.c_str());
}

// A song file with an ID3v1 tag whose title is given.
std::string songWithTitle(const std::string& name, const std::string& title) {
    const std::string path =
        (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name)).string();
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, title.size(), title);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::string bytes = std::string(256, '\x55') + tag;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

TEST(BuildSongContent, TheTextComesFromTheSongsTagWithTheFixtitlesBits) {
    struct Case {
        int line;
        uint32_t fixtitles;
        bool throughSongFile; // the song's file named apart from its path
        const char* text;
    } const kCases[] = {
        {__LINE__, 0, true, "My_Song%20Live"},
        {__LINE__, FIXTITLES_UNDERSCORE, true, "My Song%20Live"},
        {__LINE__, FIXTITLES_UNDERSCORE | FIXTITLES_PERCENT20, true, "My Song Live"},
        // The host's path opens nothing here: the file name stands in.
        {__LINE__, 0, false, "01"},
    };
    const std::string tagged = songWithTitle("folvane-pipeline-song.mp3", "My_Song%20Live");
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        FakeLister lister;
        FakeLoader loader;
        std::vector<std::string> asked;
        ContentSources sources{lister, loader, {}, windows1252Codec(), c.fixtitles, {}};
        if (c.throughSongFile)
            sources.songFile = [&](const std::string& song) {
                asked.push_back(song);
                return tagged;
            };
        PluginSettings s = settingsWith(0, true, true);
        s.usedTag = 0; // ID3v1
        SongContent content;
        ASSERT_TRUE(buildSongContent(content, kSong, s, sources));
        EXPECT_EQ(content.textMode, 1);
        ASSERT_TRUE(content.text.text.has_value());
        EXPECT_EQ(*content.text.text, c.text);
        EXPECT_EQ(asked, c.throughSongFile ? std::vector<std::string>{kSong} : std::vector<std::string>{});
    }
    std::remove(tagged.c_str());
}

} // namespace
} // namespace folvane

namespace folvane {
namespace {

// A song change's load: the song's own folder goes ahead, and what follows
// keeps the order of a load that waited for the whole search.
TEST(BuildSongContent, TheSongsFolderGoesAheadAndAFailedFileIsDecodedOnce) {
    struct Case {
        int line;
        std::set<std::string> failing;
        bool early;                    // shown before the search had ended
        std::vector<std::string> tried; // in order, each once
        std::string shown;
    } const kCases[] = {
        {__LINE__, {"C:\\Album\\broken.jpg"}, true, {"C:\\Album\\broken.jpg", "C:\\Album\\b.jpg"}, "C:\\Album\\b.jpg"},
        // Nothing of the song's folder loads: the whole list is tried after
        // the search, the files that failed not again.
        {__LINE__,
         {"C:\\Album\\broken.jpg", "C:\\Album\\b.jpg"},
         false,
         {"C:\\Album\\broken.jpg", "C:\\Album\\b.jpg", "C:\\Album\\Artwork\\art.jpg"},
         "C:\\Album\\Artwork\\art.jpg"},
    };
    const std::vector<std::string> whole = {"C:\\Album\\Artwork\\art.jpg", "C:\\Album\\Artwork\\more\\m.jpg",
                                            "C:\\Album\\broken.jpg", "C:\\Album\\b.jpg", "C:\\Album\\Later\\l.jpg"};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        SongRun run;
        run.lister.add("C:\\Album", {dir("Artwork"), file("broken.jpg"), file("b.jpg"), file("01.mp3"), dir("Later")});
        run.lister.add("C:\\Album\\Artwork", {file("art.jpg"), dir("more")});
        run.lister.add("C:\\Album\\Artwork\\more", {file("m.jpg")});
        run.lister.add("C:\\Album\\Later", {file("l.jpg")});
        run.loader.failing = c.failing;
        std::vector<std::string> early;
        uint16_t earlyCurrent = 0;
        size_t openedWhenShown = 0;
        std::vector<std::vector<std::string>> grown;
        LoadProgress progress;
        int lateAsked = 0;
        progress.late = [&] { return ++lateAsked == 2; }; // late once a second folder is searched
        progress.shown = [&](SongContent& content) {
            early = content.images.paths;
            earlyCurrent = content.images.current;
            openedWhenShown = run.lister.opened.size();
            EXPECT_EQ(content.textMode, 0);
            EXPECT_NE(content.images.bitmap, nullptr);
            releaseImageList(content.images, run.loader); // taken
        };
        progress.due = [] { return true; };
        progress.grown = [&](ImageList& list) { grown.push_back(list.paths); };
        ContentSources src = run.sources();
        ASSERT_TRUE(buildSongContent(run.content, kSong, settingsWith(NO_DEPTH_LIMIT, true, true), src, {}, &progress));
        EXPECT_EQ(run.content.shownEarly, c.early);
        EXPECT_EQ(run.content.images.paths, whole);
        EXPECT_EQ(run.loader.tried, c.tried);
        EXPECT_EQ(run.content.textMode, 0);
        if (c.early) {
            EXPECT_EQ(early, (std::vector<std::string>{"C:\\Album\\broken.jpg", "C:\\Album\\b.jpg"}));
            EXPECT_EQ(early[earlyCurrent], c.shown);
            EXPECT_EQ(openedWhenShown, 3u); // before Later was searched
            EXPECT_EQ(run.content.images.bitmap, nullptr); // it went ahead
            ASSERT_FALSE(grown.empty());
            EXPECT_EQ(grown.back(), whole);
        } else {
            EXPECT_TRUE(early.empty());
            EXPECT_TRUE(grown.empty());
            EXPECT_EQ(run.content.images.paths[run.content.images.current], c.shown);
        }
        EXPECT_EQ(run.picturesAsked, 1); // the song is opened once for its pictures however often the list is ordered
        EXPECT_TRUE(run.loader.live.size() <= 1);

        // A load that waits for the whole list (F5, the probe) makes the same choice.
        SongRun waited;
        waited.lister = run.lister;
        waited.loader.failing = c.failing;
        waited.build(settingsWith(NO_DEPTH_LIMIT, true, true));
        ASSERT_TRUE(waited.built);
        EXPECT_FALSE(waited.content.shownEarly);
        EXPECT_EQ(waited.content.images.paths, whole);
        EXPECT_EQ(waited.loader.tried, c.tried);
        EXPECT_EQ(waited.content.images.paths[waited.content.images.current], c.shown);
        EXPECT_NE(waited.content.images.bitmap, nullptr);
        EXPECT_EQ(waited.loader.live.size(), 1u);
    }
}

} // namespace
} // namespace folvane
