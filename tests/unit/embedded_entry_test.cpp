#include "content/embedded_entry.h"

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
        EXPECT_EQ(entryDisplayName(path), c.shown);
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
        EXPECT_EQ(entryDisplayName(c.path), c.shown);
    }
}
