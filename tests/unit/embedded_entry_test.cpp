#include "content/search/embedded_entry.h"

#include <gtest/gtest.h>

using namespace folvane;

TEST(EmbeddedEntry, PathsOfPicturesInTheSongRoundTrip) {
    struct Case {
        int line;
        std::string song;
        uint32_t index, type;
        const char* shown;
    } kCases[] = {
        {__LINE__, "C:\\Music\\Album\\01 Song.mp3", 0, 3, "01 Song.mp3 (front cover)"},
        {__LINE__, "C:\\Music\\Album\\01 Song.mp3", 12, 4, "01 Song.mp3 (back cover)"},
        {__LINE__, "song.flac", 1, 0, "song.flac (other)"}, // no folder at all
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string path = embeddedEntryPath(c.song, c.index, c.type);
        std::optional<EmbeddedEntry> e = parseEmbeddedEntry(path);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->song, c.song);
        EXPECT_EQ(e->index, c.index);
        EXPECT_EQ(e->type, c.type);
        EXPECT_EQ(imageDisplayName(path), c.shown);
    }
}

TEST(EmbeddedEntry, PlainFilesAndMalformedEntriesAreFiles) {
    struct Case {
        int line;
        const char* path;
        const char* shown;
    } kCases[] = {
        {__LINE__, "C:\\Music\\cover.jpg", "cover.jpg"},
        {__LINE__, "C:\\Music\\a|b.jpg", "a|b.jpg"},          // one mark only
        {__LINE__, "C:\\Music\\s.mp3|x|3", "s.mp3|x|3"},      // not a number
        {__LINE__, "C:\\Music\\s.mp3||3", "s.mp3||3"},        // an empty number
        {__LINE__, "|1|3", "|1|3"},                           // no song before it
        {__LINE__, "s.mp3|99999999999|3", "s.mp3|99999999999|3"}, // past 32 bits
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(parseEmbeddedEntry(c.path));
        EXPECT_EQ(imageDisplayName(c.path), c.shown);
    }
}

TEST(EmbeddedEntry, SongPicturesFollowTheFilesAndTheCoverLeads) {
    const std::string song = "C:\\Music\\Album\\01 Song.mp3";
    std::vector<EmbeddedPicture> pictures(2);
    pictures[0].type = 4; // back cover
    pictures[1].type = PICTURE_FRONT_COVER;
    struct Case {
        int line;
        std::vector<std::string> files;
        bool frontCoverFirst;
        std::vector<std::string> want; // display names, in order
    } kCases[] = {
        // The files found first, then the song's pictures; no reordering.
        {__LINE__, {"C:\\Music\\Album\\Scans\\p1.jpg", "C:\\Music\\Album\\cover.png"}, false,
         {"p1.jpg", "cover.png", "01 Song.mp3 (back cover)", "01 Song.mp3 (front cover)"}},
        // A file named as the cover in the song's own folder goes first.
        {__LINE__, {"C:\\Music\\Album\\Scans\\p1.jpg", "C:\\Music\\Album\\cover.png"}, true,
         {"cover.png", "p1.jpg", "01 Song.mp3 (back cover)", "01 Song.mp3 (front cover)"}},
        // Named so in a subfolder only: the song's front cover goes first.
        {__LINE__, {"C:\\Music\\Album\\Scans\\Front.jpg"}, true,
         {"01 Song.mp3 (front cover)", "Front.jpg", "01 Song.mp3 (back cover)"}},
        // No folder images at all: the song's pictures alone.
        {__LINE__, {}, true, {"01 Song.mp3 (front cover)", "01 Song.mp3 (back cover)"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        ImageList list;
        for (const std::string& f : c.files) addImagePath(list, f);
        addSongPictures(list, song, pictures);
        orderSongImages(list, song, {false, c.frontCoverFirst}, {});
        ASSERT_EQ(list.count, c.want.size());
        std::vector<std::string> shown;
        for (const std::string& p : list.paths) shown.push_back(imageDisplayName(p));
        EXPECT_EQ(shown, c.want);
        EXPECT_GE(list.capacity, list.count);
    }
}
