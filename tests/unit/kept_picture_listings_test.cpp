// A song's pictures listed once: showing one reads only its bytes at the
// place the listing found, and a song file that changed since (its stamp)
// is listed again, so that the bytes now at an old place are never taken
// for the picture. The files are ID3v2.3 tags built here; the reader
// records every read and can be handed another file, as a song rewritten
// by a tagger.
#include "content/tags/kept_picture_listings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folvane {
namespace {

using Bytes = std::string;
using namespace std::string_literals;

Bytes be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
Bytes syncsafe(uint32_t v) { return {char(v >> 21 & 0x7F), char(v >> 14 & 0x7F), char(v >> 7 & 0x7F), char(v & 0x7F)}; }
Bytes frame23(const char* id, const Bytes& body) { return Bytes(id, 4) + be32(uint32_t(body.size())) + "\0\0"s + body; }
Bytes id3(const Bytes& frames) {
    const Bytes body = frames + Bytes(64, '\0');
    return "ID3\x03\x00\x00"s + syncsafe(uint32_t(body.size())) + body;
}
// A JPEG front cover and a PNG back cover, told apart by their fill bytes.
Bytes cover(char fill, size_t n) { return "\xFF\xD8\xFF\xE0"s + Bytes(n, fill) + "\xFF\xD9"s; }
Bytes back(char fill, size_t n) { return "\x89PNG\r\n\x1a\n"s + Bytes(n, fill); }
Bytes apic(uint8_t type, const Bytes& data) { return frame23("APIC", "\0image/x\0"s + char(type) + "\0"s + data); }
// Something a tagger may put before the pictures: a title, a private frame.
Bytes title(const Bytes& t) { return frame23("TIT2", "\0"s + t); }
Bytes priv(size_t n) { return frame23("PRIV", "owner\0"s + Bytes(n, 'P')); }

Bytes song(const Bytes& before, const Bytes& front, const Bytes& rear) {
    return id3(before + apic(3, front) + apic(4, rear)) + "\xFF\xFB audio";
}

struct Read {
    uint64_t offset;
    size_t n;
};

// The song file as the readers see it, every read written down.
class RecordingReader final : public ByteReader {
public:
    explicit RecordingReader(Bytes file) : file_(std::move(file)) {}
    void rewrite(Bytes file) { file_ = std::move(file); }
    uint64_t size() const override { return file_.size(); }
    size_t readAt(uint64_t offset, uint8_t* dst, size_t n) override {
        reads.push_back({offset, n});
        if (offset >= file_.size()) return 0;
        n = std::min<size_t>(n, file_.size() - size_t(offset));
        file_.copy(reinterpret_cast<char*>(dst), n, size_t(offset));
        return n;
    }
    std::vector<Read> reads;

private:
    Bytes file_;
};

Bytes text(const std::optional<std::vector<uint8_t>>& bytes) {
    return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes("(none)");
}

const std::string SONG = "C:\\Music\\Album\\01 Song.mp3";
const FileStamp LISTED{1000, 111};

TEST(KeptPictureListings, ShowingAListedPictureReadsOnlyItsBytes) {
    const Bytes front = cover('f', 300), rear = back('b', 200);
    RecordingReader file(song(title("Song"), front, rear));
    KeptPictureListings kept;
    const std::vector<EmbeddedPicture> listed = listAndKeepSongPictures(kept, SONG, LISTED, file);
    ASSERT_EQ(listed.size(), 2u);
    for (uint32_t index : {1u, 0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "picture " << index);
        file.reads.clear();
        EXPECT_EQ(text(readSongPicture(kept, SONG, LISTED, file, index)), index == 0 ? front : rear);
        ASSERT_EQ(file.reads.size(), 1u) << "the tag was read again";
        EXPECT_EQ(file.reads[0].offset, listed[index].offset);
        EXPECT_EQ(file.reads[0].n, listed[index].storedLength);
    }
}

// The song as it is read later, and what must come of it: the picture as
// the file now holds it, from a new listing, never the bytes that now lie
// where the first listing found it.
TEST(KeptPictureListings, ASongChangedSinceItsListingIsListedAgain) {
    const Bytes front = cover('f', 300), rear = back('b', 200);
    const Bytes newFront = cover('g', 300), newRear = back('c', 200);
    struct Case {
        int line;
        Bytes later;       // the file when the picture is shown
        FileStamp stamp;   // its stamp then
        bool keptFirst;    // the first listing was kept (the file had a stamp)
        std::string shown; // the song whose picture is shown
        uint32_t index;
        Bytes want;
    } const kCases[] = {
        // A tagger put a private frame before the pictures: the old places
        // now lie inside it, and the file grew.
        {__LINE__, song(priv(1200) + title("Song"), newFront, newRear), {2212, 111}, true, SONG, 0, newFront},
        {__LINE__, song(priv(1200) + title("Song"), newFront, newRear), {2212, 111}, true, SONG, 1, newRear},
        // Rewritten since (another write time): a longer title moved the
        // pictures by five bytes.
        {__LINE__, song(title("Song four"), newFront, newRear), {1000, 222}, true, SONG, 1, newRear},
        // The first listing had no stamp to keep, so nothing was kept.
        {__LINE__, song(title("Song four"), newFront, newRear), LISTED, false, SONG, 0, newFront},
        // Another song with the very stamp: its own listing, not this one's.
        {__LINE__, song(title("Other song"), newFront, newRear), LISTED, true, "C:\\Music\\Album\\02 Other.mp3", 1,
         newRear},
        // A picture the first listing did not have, in a file that has it now.
        {__LINE__, id3(title("Song") + apic(3, front) + apic(4, rear) + apic(0, newRear)), LISTED, true, SONG, 2,
         newRear},
        // Gone from the file: nothing, and nothing read where it was.
        {__LINE__, id3(title("Song")) + Bytes(1000, 'x'), {1000, 333}, true, SONG, 0, "(none)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        RecordingReader file(song(title("Song"), front, rear));
        KeptPictureListings kept;
        const std::vector<EmbeddedPicture> first =
            listAndKeepSongPictures(kept, SONG, c.keptFirst ? std::optional(LISTED) : std::nullopt, file);
        ASSERT_EQ(first.size(), 2u);
        file.rewrite(c.later);
        file.reads.clear();
        EXPECT_EQ(text(readSongPicture(kept, c.shown, c.stamp, file, c.index)), c.want);
        for (const EmbeddedPicture& old : first)
            for (const Read& r : file.reads)
                EXPECT_FALSE(r.offset == old.offset && r.n == old.storedLength)
                    << "read at the old place " << old.offset;
        // What was listed again is kept in turn: the next showing reads
        // only the picture's bytes.
        if (c.want != "(none)") {
            file.reads.clear();
            EXPECT_EQ(text(readSongPicture(kept, c.shown, c.stamp, file, c.index)), c.want);
            EXPECT_EQ(file.reads.size(), 1u);
        }
    }
}

TEST(KeptPictureListings, OnlyTheLastFewSongsAndEachSongsNewestListingAreKept) {
    const Bytes front = cover('f', 100);
    RecordingReader file(song(title("Song"), front, back('b', 50)));
    KeptPictureListings kept;
    // A song listed again under a new stamp: the older listing is gone.
    listAndKeepSongPictures(kept, SONG, FileStamp{1, 1}, file);
    listAndKeepSongPictures(kept, SONG, FileStamp{1, 2}, file);
    EXPECT_FALSE(kept.find(SONG, FileStamp{1, 1}, 0));
    EXPECT_TRUE(kept.find(SONG, FileStamp{1, 2}, 0));
    // The oldest song makes room for one past the limit.
    for (size_t i = 1; i <= KEPT_SONG_LISTINGS; ++i)
        listAndKeepSongPictures(kept, SONG + std::to_string(i), LISTED, file);
    EXPECT_FALSE(kept.find(SONG, FileStamp{1, 2}, 0));
    for (size_t i = 1; i <= KEPT_SONG_LISTINGS; ++i) EXPECT_TRUE(kept.find(SONG + std::to_string(i), LISTED, 1));
    EXPECT_FALSE(kept.find(SONG + "1", LISTED, 2)) << "past the pictures listed";
    kept.clear();
    EXPECT_FALSE(kept.find(SONG + "1", LISTED, 0));
}

} // namespace
} // namespace folvane
