#include "content/tags/tag_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/unit/heap_peak.h"

using namespace folvane;

namespace {

// Byte fixtures live in std::string, which holds NULs; B() keeps a literal's
// embedded NULs that a const char* would lose.
using Bytes = std::string;
template <size_t N>
Bytes B(const char (&s)[N]) {
    return Bytes(s, N - 1);
}

std::span<const uint8_t> span(const Bytes& b) { return {reinterpret_cast<const uint8_t*>(b.data()), b.size()}; }

Bytes be32(uint32_t n) {
    return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}
Bytes be24(uint32_t n) { return {char(n >> 16), char(n >> 8), char(n)}; }
Bytes syncsafe(uint32_t n) { return {char(n >> 21 & 0x7F), char(n >> 14 & 0x7F), char(n >> 7 & 0x7F), char(n & 0x7F)}; }

// A version 2 tag: header with the given flags and a syncsafe size of the body.
Bytes id3(int major, int flags, const Bytes& body) {
    return B("ID3") + char(major) + '\0' + char(flags) + syncsafe(uint32_t(body.size())) + body;
}
// The same with a size that need not be the body's.
Bytes id3Sized(int major, int flags, uint32_t size, const Bytes& body) {
    return B("ID3") + char(major) + '\0' + char(flags) + syncsafe(size) + body;
}
// Frames of 2.2 (24-bit size), 2.3 (32-bit size) and 2.4 (syncsafe size).
Bytes frame22(const char* id, const Bytes& body) { return Bytes(id, 3) + be24(uint32_t(body.size())) + body; }
Bytes frame23(const char* id, const Bytes& body, int formatFlags = 0) {
    return Bytes(id, 4) + be32(uint32_t(body.size())) + '\0' + char(formatFlags) + body;
}
Bytes frame24(const char* id, const Bytes& body, int formatFlags = 0) {
    return Bytes(id, 4) + syncsafe(uint32_t(body.size())) + '\0' + char(formatFlags) + body;
}

Bytes utf16le(std::u16string_view s) {
    Bytes out;
    for (char16_t u : s) out += {char(u & 0xFF), char(u >> 8)};
    return out;
}
Bytes utf16be(std::u16string_view s) {
    Bytes out;
    for (char16_t u : s) out += {char(u >> 8), char(u & 0xFF)};
    return out;
}

// A version 1 block from its fields, each padded (or cut) to its width.
Bytes fixed(Bytes s, size_t n, char fill) {
    s.resize(n, fill);
    return s;
}
Bytes v1Block(const Bytes& title, const Bytes& artist, const Bytes& album, const Bytes& year,
              const Bytes& comment30, char fill = ' ') {
    return B("TAG") + fixed(title, 30, fill) + fixed(artist, 30, fill) + fixed(album, 30, fill) +
           fixed(year, 4, fill) + fixed(comment30, 30, fill) + '\x0C';
}

// Expected texts; nullptr is an absent text.
struct Texts {
    const char* title = nullptr;
    const char* artist = nullptr;
    const char* album = nullptr;
    const char* year = nullptr;
    const char* comment = nullptr;
    const char* track = nullptr;
    const char* text = nullptr;
};

void expectTexts(const TagFields& got, const Texts& want) {
    const char* const wanted[TAG_TEXT_COUNT] = {want.title,   want.artist, want.album, want.year,
                                                want.comment, want.track,  want.text};
    static const char* const kNames[TAG_TEXT_COUNT] = {"title", "artist", "album", "year",
                                                       "comment", "track", "text"};
    for (int i = 0; i < TAG_TEXT_COUNT; ++i) {
        const auto& t = tagText(got, static_cast<TagText>(i));
        if (wanted[i] == nullptr) {
            EXPECT_FALSE(t.has_value()) << kNames[i] << " is '" << t.value_or("") << "', want absent";
        } else if (!t.has_value()) {
            ADD_FAILURE() << kNames[i] << " is absent, want '" << wanted[i] << "'";
        } else {
            EXPECT_EQ(*t, wanted[i]) << kNames[i];
        }
    }
}

TagFields wantAll(int usedTag = 2) {
    TagFields t;
    for (bool& w : t.wanted) w = true;
    t.usedTag = usedTag;
    return t;
}

const TextCodec& cp1252 = windows1252Codec();

} // namespace

TEST(TextCodec, Windows1252MapsWhatItHoldsAndMarksTheRest) {
    struct Case {
        int line;
        std::u16string in;
        Bytes want;
    } kCases[] = {
        {__LINE__, u"Plain", "Plain"},
        {__LINE__, u"Caf\u00E9 \u00FF\u00A0", "Caf\xE9 \xFF\xA0"},    // Latin-1 maps to itself
        {__LINE__, u"\u20AC\u201C\u0178", "\x80\x93\x9F"},           // the 0x80-0x9F extras
        {__LINE__, u"\u0081\u0100\u65E5", "???"},                     // C1 control, beyond Latin-1, CJK
        {__LINE__, u"a\U0001F3B5b", "a?b"},                           // a pair is one character
        {__LINE__, std::u16string(u"x") + char16_t(0xD800) + u"y", "x?y"}, // lone high surrogate
        {__LINE__, std::u16string(1, char16_t(0xDC00)), "?"},         // lone low surrogate
        {__LINE__, u"", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(cp1252.narrow(c.in), c.want);
    }
}

TEST(TagReaderV1, FieldsAreTrimmedAndTheTrackNeedsVersion11) {
    const Bytes comment28 = fixed("Nice", 28, '\0');
    const Bytes x9 = fixed("x", 29, ' ') + "9";
    struct Case {
        int line;
        Bytes block;
        Texts want;
    } kCases[] = {
        // Spaces go; a field of blanks only is present and empty.
        {__LINE__, v1Block("Song", "", "Disc", "1999", comment28 + B("\x00\x07")),
         {"Song", "", "Disc", "1999", "Nice", "7"}},
        // Version 1.0 padded with zeros: byte 126 is 0, so no track.
        {__LINE__, v1Block("Song", "Band", "Disc", "1999", "Nice", '\0'),
         {"Song", "Band", "Disc", "1999", "Nice", nullptr}},
        // Padded with spaces: byte 125 is not 0, so no track either.
        {__LINE__, v1Block("Song", "Band", "Disc", "1999", "Nice"), {"Song", "Band", "Disc", "1999", "Nice"}},
        // A comment using all 30 bytes keeps its last two characters.
        {__LINE__, v1Block("S", "A", "D", "2000", "abcdefghijklmnopqrstuvwxyz1234"),
         {"S", "A", "D", "2000", "abcdefghijklmnopqrstuvwxyz1234"}},
        // Byte 126 set but byte 125 not 0: a 30-character comment, not a track.
        {__LINE__, v1Block("S", "A", "D", "2000", x9), {"S", "A", "D", "2000", x9.c_str()}},
        // Version 1.1 with a blank track byte: the track is present and empty.
        {__LINE__, v1Block("S", "A", "D", "2000", comment28 + B("\x00 ")), {"S", "A", "D", "2000", "Nice", ""}},
        {__LINE__, v1Block("S", "A", "D", "2000", comment28 + B("\x00\xFF")), {"S", "A", "D", "2000", "Nice", "255"}},
        // Trimmed first, then cut at the first NUL: the blank before the NUL stays.
        {__LINE__, v1Block(B("Ab\0cd"), B("Ab \0cd"), "D", B("99\0\0"), "C"), {"Ab", "Ab ", "D", "99", "C"}},
        // Control bytes trail away; bytes from 128 up are text.
        {__LINE__, v1Block(B("Caf\xE9\xA0\x01\x1F\t"), "A", "D", "2000", "C"), {"Caf\xE9\xA0", "A", "D", "2000", "C"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(c.block.size(), 128u);
        TagFields t = wantAll(0);
        t.wanted[TAG_TEXT] = true; // never in version 1
        // Whatever comes before the block does not matter.
        EXPECT_EQ(readId3v1(t, span(B("\xFF\xFB\x90\x00 audio ") + c.block)), 1);
        expectTexts(t, c.want);
    }
}

TEST(TagReaderV1, NoBlockMeansNoTexts) {
    const Bytes block = v1Block("Song", "Band", "Disc", "1999", "Nice");
    struct Case {
        int line;
        Bytes file;
    } kCases[] = {
        {__LINE__, "tag" + block.substr(3)},             // the mark is case-sensitive
        {__LINE__, block.substr(1)},                     // 127 bytes
        {__LINE__, block + B("\x00")},                   // one byte after the block: not at the end
        {__LINE__, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TagFields t = wantAll(0);
        EXPECT_EQ(readId3v1(t, span(c.file)), 0);
        expectTexts(t, {});
    }
}

TEST(TagReaderV1, OnlyWantedTextsAreRead) {
    TagFields t;
    t.wanted[TAG_ARTIST] = true;
    t.wanted[TAG_TRACK] = true;
    EXPECT_EQ(readId3v1(t, span(v1Block("Song", "Band", "Disc", "1999", fixed("C", 28, '\0') + B("\x00\x05")))), 1);
    expectTexts(t, {.artist = "Band", .track = "5"});
}

TEST(TagReaderV2, FramesOfVersion23) {
    struct Case {
        int line;
        Bytes frames;
        Texts want;
    } kCases[] = {
        // The walk ends at the padding.
        {__LINE__,
         B("TIT2" "\x00\x00\x00\x06" "\x00\x00" "\x00" "Title"
           "TPE1" "\x00\x00\x00\x07" "\x00\x00" "\x00" "Artist") + Bytes(32, '\0'),
         {.title = "Title", .artist = "Artist"}},
        {__LINE__,
         B("TALB" "\x00\x00\x00\x05" "\x00\x00" "\x00" "Disc"
           "TYER" "\x00\x00\x00\x05" "\x00\x00" "\x00" "1999"
           "TRCK" "\x00\x00\x00\x05" "\x00\x00" "\x00" "3/12"
           "TEXT" "\x00\x00\x00\x04" "\x00\x00" "\x00" "Pen"),
         {.album = "Disc", .year = "1999", .track = "3/12", .text = "Pen"}},
        // Frames it does not know are stepped over.
        {__LINE__,
         B("TCON" "\x00\x00\x00\x05" "\x00\x00" "\x00" "Rock"
           "APIC" "\x00\x00\x00\x03" "\x00\x00" "\x89PN"
           "TIT2" "\x00\x00\x00\x06" "\x00\x00" "\x00" "Title"),
         {.title = "Title"}},
        // The last of two frames with one id wins.
        {__LINE__,
         B("TIT2" "\x00\x00\x00\x06" "\x00\x00" "\x00" "First"
           "TIT2" "\x00\x00\x00\x07" "\x00\x00" "\x00" "Second"),
         {.title = "Second"}},
        // An id that a converter left half renamed.
        {__LINE__, B("TT2 " "\x00\x00\x00\x06" "\x00\x00" "\x00" "Title"), {.title = "Title"}},
        // Only the encoding byte: an empty text, present.
        {__LINE__, B("TPE1" "\x00\x00\x00\x01" "\x00\x00" "\x00"), {.artist = ""}},
        // The text ends at its first NUL.
        {__LINE__, B("TIT2" "\x00\x00\x00\x08" "\x00\x00" "\x00" "One\0Two"), {.title = "One"}},
        // TDRC belongs to 2.4; a 2.3 tag takes its year from TYER only.
        {__LINE__, B("TDRC" "\x00\x00\x00\x05" "\x00\x00" "\x00" "2004"), {}},
        // A size of 0 ends the walk.
        {__LINE__,
         B("TIT2" "\x00\x00\x00\x00" "\x00\x00"
           "TPE1" "\x00\x00\x00\x07" "\x00\x00" "\x00" "Artist"),
         {}},
        // So does an id that does not start with an upper-case letter.
        {__LINE__,
         B("tIT2" "\x00\x00\x00\x06" "\x00\x00" "\x00" "Title"
           "TPE1" "\x00\x00\x00\x07" "\x00\x00" "\x00" "Artist"),
         {}},
        // Grouped: the group byte comes before the encoding byte.
        {__LINE__, B("TIT2" "\x00\x00\x00\x07" "\x00\x20" "\x05" "\x00" "Title"), {.title = "Title"}},
        // Compressed and encrypted bodies hold no readable text; the walk goes on.
        {__LINE__,
         B("TIT2" "\x00\x00\x00\x0A" "\x00\x80" "\x00\x00\x00\x06" "x\x9C\x01\x02\x03\x04"
           "TPE1" "\x00\x00\x00\x03" "\x00\x40" "\x01\xAB\xCD"
           "TALB" "\x00\x00\x00\x05" "\x00\x00" "\x00" "Disc"),
         {.album = "Disc"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TagFields t = wantAll();
        EXPECT_EQ(readId3v2(t, span(id3(3, 0, c.frames)), cp1252), 1);
        expectTexts(t, c.want);
    }
}

TEST(TagReaderV2, TextEncodings) {
    struct Case {
        int line;
        Bytes body; // encoding byte and text of a TIT2 frame
        const char* want;
    } kCases[] = {
        {__LINE__, B("\x00" "Caf\xE9"), "Caf\xE9"},                 // 0: bytes as they are
        {__LINE__, B("\x00" "\x81\x9D"), "\x81\x9D"},               // even where cp1252 has no character
        {__LINE__, B("\x00" "A\0B"), "A"},
        {__LINE__, B("\x01" "\xFF\xFE") + utf16le(u"Caf\u00E9"), "Caf\xE9"},  // UTF-16, little-endian mark
        {__LINE__, B("\x01" "\xFE\xFF") + utf16be(u"Caf\u00E9"), "Caf\xE9"},  // UTF-16, big-endian mark
        {__LINE__, B("\x01") + utf16le(u"Caf\u00E9"), "Caf\xE9"},             // no mark: little-endian
        {__LINE__, B("\x02") + utf16be(u"Caf\u00E9"), "Caf\xE9"},             // UTF-16BE
        {__LINE__, B("\x01" "\xFF\xFE") + utf16le(u"\u20AC\u65E5"), "\x80?"},
        {__LINE__, B("\x01" "\xFF\xFE") + utf16le(u"a\U0001F3B5b"), "a?b"},
        // The terminator is a zero pair at an even offset: "A" U+0100 "B".
        {__LINE__, B("\x01" "\xFF\xFE" "A\x00" "\x00\x01" "B\x00"), "A?B"},
        {__LINE__, B("\x01" "\xFF\xFE") + utf16le(u"One") + B("\x00\x00") + utf16le(u"Two"), "One"},
        {__LINE__, B("\x01" "\xFF\xFE" "A\x00" "B"), "A"},                    // odd last byte dropped
        {__LINE__, B("\x01" "\xFF\xFE"), ""},                                 // a mark only
        {__LINE__, B("\x03" "Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80"},     // UTF-8, also in 2.3
        {__LINE__, B("\x03" "\xE6\x97\xA5\xF0\x9F\x8E\xB5"), "??"},          // a CJK and a non-BMP character
        {__LINE__, B("\x03" "\xEF\xBB\xBF" "Hi"), "Hi"},                     // a UTF-8 mark is dropped
        // Malformed UTF-8: a cut sequence, an overlong form, an encoded surrogate.
        {__LINE__, B("\x03" "\xC3(" "\xC0\xAF" "\xED\xA0\x80" "!"), "?(?????" "!"},
        {__LINE__, B("\x03" "One\0Two"), "One"},
        {__LINE__, B("\x07" "Hi"), "Hi"}, // an unknown encoding: the bytes
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TagFields t = wantAll();
        EXPECT_EQ(readId3v2(t, span(id3(3, 0, frame23("TIT2", c.body))), cp1252), 1);
        expectTexts(t, {.title = c.want});
    }
}

TEST(TagReaderV2, CommentFrames) {
    const Bytes nice = B("COMM" "\x00\x00\x00\x09" "\x00\x00" "\x00" "eng" "\x00" "Nice");
    const Bytes itunes = frame23("COMM", B("\x00" "eng" "iTunNORM\0" " 00000A2B 00000C1D"));
    struct Case {
        int line;
        Bytes frames;
        const char* want;
    } kCases[] = {
        {__LINE__, nice, "Nice"},
        // The description is skipped whatever its length.
        {__LINE__, B("COMM" "\x00\x00\x00\x0A" "\x00\x00" "\x00" "eng" "d\0" "Nice"), "Nice"},
        {__LINE__, B("COMM" "\x00\x00\x00\x0D" "\x00\x00" "\x00" "eng" "desc\0" "Nice"), "Nice"},
        // A comment without a description wins over one with, in either order.
        {__LINE__, nice + itunes, "Nice"},
        {__LINE__, itunes + nice, "Nice"},
        // Among equals the last wins.
        {__LINE__, frame23("COMM", B("\x00" "eng" "\0" "A")) + frame23("COMM", B("\x00" "deu" "\0" "B")), "B"},
        {__LINE__, frame23("COMM", B("\x00" "eng" "x\0" "A")) + frame23("COMM", B("\x00" "eng" "y\0" "B")), "B"},
        // UTF-16: each string has its mark; the description ends with a zero pair.
        {__LINE__, frame23("COMM", B("\x01" "eng" "\xFF\xFE" "\x00\x00" "\xFF\xFE") + utf16le(u"Nic\u00E9")),
         "Nic\xE9"},
        // A description "A" U+0100 holds a zero pair at an odd offset, which is no terminator.
        {__LINE__, frame23("COMM", B("\x01" "eng" "\xFF\xFE" "A\x00" "\x00\x01" "\x00\x00" "\xFF\xFE") +
                                       utf16le(u"Nice")),
         "Nice"},
        {__LINE__, frame23("COMM", B("\x02" "eng" "\x00\x00") + utf16be(u"Nice")), "Nice"},
        {__LINE__, frame23("COMM", B("\x03" "eng" "\0" "Caf\xC3\xA9")), "Caf\xE9"},
        // A description that never ends leaves an empty comment.
        {__LINE__, frame23("COMM", B("\x00" "eng" "desc")), ""},
        {__LINE__, frame23("COMM", B("\x00" "eng")), ""},
        // Too short for its language: no comment at all.
        {__LINE__, frame23("COMM", B("\x00" "en")), nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TagFields t = wantAll();
        EXPECT_EQ(readId3v2(t, span(id3(3, 0, c.frames)), cp1252), 1);
        expectTexts(t, {.comment = c.want});
    }
}

TEST(TagReaderV2, FramesOfVersion22) {
    struct Case {
        int line;
        int flags;
        Bytes frames;
        Texts want;
    } kCases[] = {
        {__LINE__, 0,
         B("TT2" "\x00\x00\x06" "\x00" "Title"
           "TP1" "\x00\x00\x07" "\x00" "Artist"
           "TAL" "\x00\x00\x05" "\x00" "Disc"
           "TYE" "\x00\x00\x05" "\x00" "1999"
           "COM" "\x00\x00\x0A" "\x00" "eng" "d\0" "Nice"
           "TRK" "\x00\x00\x02" "\x00" "3"),
         {"Title", "Artist", "Disc", "1999", "Nice", "3"}},
        // Unknown frames are stepped over, and the 2.2 ids need all three characters.
        {__LINE__, 0,
         B("TCO" "\x00\x00\x05" "\x00" "Rock"
           "TT1" "\x00\x00\x06" "\x00" "Group"
           "TT2" "\x00\x00\x06" "\x00" "Title"),
         {.title = "Title"}},
        {__LINE__, 0, frame22("TT2", B("\x01" "\xFF\xFE") + utf16le(u"T\u00EEtle")), {.title = "T\xEEtle"}},
        // Unsynchronised: FF 00 reads as FF.
        {__LINE__, 0x80, B("TT2" "\x00\x00\x05" "\x00" "A\xFF\x00\xE0" "B"), {.title = "A\xFF\xE0" "B"}},
        // Compression was never defined for 2.2: nothing can be read.
        {__LINE__, 0x40, B("TT2" "\x00\x00\x06" "\x00" "Title"), {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TagFields t = wantAll();
        EXPECT_EQ(readId3v2(t, span(id3(2, c.flags, c.frames)), cp1252), 1);
        expectTexts(t, c.want);
    }
}

TEST(TagReaderV2, FramesOfVersion24) {
    const Bytes longTitle(200, 'x');
    struct Case {
        int line;
        int flags;
        Bytes frames;
        Texts want;
    } kCases[] = {
        // A 201-byte body has the syncsafe size 00 00 01 49; read as plain it
        // would be 329 and swallow the next frame.
        {__LINE__, 0, frame24("TIT2", Bytes(1, '\0') + longTitle) + frame24("TPE1", B("\x00" "Artist")),
         {.title = longTitle.c_str(), .artist = "Artist"}},
        {__LINE__, 0, frame24("TDRC", B("\x00" "2004-05-06T10:00")), {.year = "2004"}},
        {__LINE__, 0, frame24("TDRC", B("\x01" "\xFF\xFE") + utf16le(u"2004-05")), {.year = "2004"}},
        {__LINE__, 0, frame24("TDRC", B("\x00" "99")), {.year = "99"}},
        // TYER wins over TDRC wherever it stands.
        {__LINE__, 0, frame24("TYER", B("\x00" "1999")) + frame24("TDRC", B("\x00" "2004")), {.year = "1999"}},
        {__LINE__, 0, frame24("TDRC", B("\x00" "2004")) + frame24("TYER", B("\x00" "1999")), {.year = "1999"}},
        // Unsynchronisation by frame flag or by tag flag.
        {__LINE__, 0, frame24("TIT2", B("\x00" "A\xFF\x00\xE0"), 0x02), {.title = "A\xFF\xE0"}},
        {__LINE__, 0x80, frame24("TIT2", B("\x00" "A\xFF\x00\xE0")), {.title = "A\xFF\xE0"}},
        {__LINE__, 0, frame24("TIT2", B("\x00" "A\xFF\x00\xE0")), {.title = "A\xFF"}}, // not flagged: kept
        // A data length indicator, and a group byte before it.
        {__LINE__, 0, frame24("TIT2", B("\x00\x00\x00\x06" "\x00" "Title"), 0x01), {.title = "Title"}},
        {__LINE__, 0, frame24("TIT2", B("\x07" "\x00\x00\x00\x06" "\x00" "Title"), 0x41), {.title = "Title"}},
        // Compressed or encrypted: skipped, the walk goes on.
        {__LINE__, 0,
         frame24("TIT2", B("\x00\x00\x00\x06" "x\x9C\x01"), 0x09) + frame24("TPE1", B("\x01\x02"), 0x04) +
             frame24("TALB", B("\x00" "Disc")),
         {.album = "Disc"}},
        // An extended header (its size counts itself) is skipped.
        {__LINE__, 0x40, B("\x00\x00\x00\x06" "\x01" "\x00") + frame24("TIT2", B("\x00" "Title")),
         {.title = "Title"}},
        {__LINE__, 0x40, B("\x00\x00\x00\x0C" "\x01" "\x20" "\x05" "\x01\x02\x03\x04\x05") + frame24("TIT2", B("\x00" "Title")),
         {.title = "Title"}},
        // An extended header larger than the tag leaves nothing to read.
        {__LINE__, 0x40, B("\x00\x00\x7F\x7F" "\x01" "\x00") + frame24("TIT2", B("\x00" "Title")), {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TagFields t = wantAll();
        EXPECT_EQ(readId3v2(t, span(id3(4, c.flags, c.frames)), cp1252), 1);
        expectTexts(t, c.want);
    }
}

TEST(TagReaderV2, Version23ExtendedHeaderAndUnsynchronisation) {
    const Bytes body254 = Bytes(1, '\0') + Bytes(253, 'x');
    const Bytes title253 = Bytes(253, 'x') + "\xFF";
    struct Case {
        int line;
        int flags;
        Bytes frames;
        Texts want;
    } kCases[] = {
        // The size leaves itself out: 6 bytes of flags and padding size follow.
        {__LINE__, 0x40, B("\x00\x00\x00\x06" "\x00\x00" "\x00\x00\x00\x00") + frame23("TIT2", B("\x00" "Title")),
         {.title = "Title"}},
        {__LINE__, 0x40, B("\x00\x00\x00\x0A" "\x80\x00" "\x00\x00\x00\x00" "\x12\x34\x56\x78") +
                             frame23("TIT2", B("\x00" "Title")),
         {.title = "Title"}},
        {__LINE__, 0x40, B("\x7F\x00\x00\x00" "\x00\x00") + frame23("TIT2", B("\x00" "Title")), {}},
        // The whole tag is unsynchronised, frame headers included: the size
        // 00 00 00 FF is stored as 00 00 00 FF 00 since a 00 flag byte follows.
        {__LINE__, 0x80,
         B("TIT2" "\x00\x00\x00\xFF\x00" "\x00\x00") + body254 + B("\xFF\x00") +
             B("TPE1" "\x00\x00\x00\x04" "\x00\x00" "\x00" "A\xFF\x00\xE0"),
         {.title = title253.c_str(), .artist = "A\xFF\xE0"}},
        // Without the flag FF 00 stays.
        {__LINE__, 0, frame23("TPE1", B("\x00" "A\xFF\x00\xE0")), {.artist = "A\xFF"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TagFields t = wantAll();
        EXPECT_EQ(readId3v2(t, span(id3(3, c.flags, c.frames)), cp1252), 1);
        expectTexts(t, c.want);
    }
}

// Unsynchronisation as a writer does it: a 00 after every FF that is followed
// by 00, by E0 and up, or by nothing.
Bytes unsynchronise(const Bytes& in) {
    Bytes out;
    for (size_t i = 0; i < in.size(); ++i) {
        out += in[i];
        if (uint8_t(in[i]) == 0xFF && (i + 1 == in.size() || in[i + 1] == 0 || uint8_t(in[i + 1]) >= 0xE0))
            out += '\0';
    }
    return out;
}

// Long frames of FF bytes put every kind of FF 00 split on the boundaries of
// the reader's chunks (4096 bytes), both in a frame stepped over and in one
// taken, whose kept text alone is stored in more than one chunk.
TEST(TagReaderV2, UnsynchronisationAcrossLongFrames) {
    Bytes title;
    while (title.size() < 9000) title += "a\xFF\xE0" "b\xFF\xFF";
    ASSERT_GT(unsynchronise(title.substr(0, TAG_TEXT_CHARS)).size(), 4096u);
    for (size_t lead = 0; lead < 4; ++lead) {
        SCOPED_TRACE(lead);
        const Bytes frames = frame23("PRIV", Bytes(lead, 'x') + Bytes(6000, '\xFF')) +
                             frame23("TIT2", Bytes(1, '\0') + title) + frame23("TPE1", B("\x00" "Artist"));
        TagFields t = wantAll();
        EXPECT_EQ(readId3v2(t, span(id3(3, 0x80, unsynchronise(frames))), cp1252), 1);
        expectTexts(t, {.title = title.substr(0, TAG_TEXT_CHARS).c_str(), .artist = "Artist"});
    }
}

Bytes times(const Bytes& part, size_t n) {
    Bytes out;
    out.reserve(part.size() * n);
    for (size_t i = 0; i < n; ++i) out += part;
    return out;
}

// A frame of megabytes keeps TAG_TEXT_CHARS characters, whatever the encoding
// takes for each, and costs a fixed small amount to read; the frame after it
// is still found.
TEST(TagReaderV2, HugeFramesAreCutToWhatALineCanUse) {
    using testing_heap::HeapPeak;
    constexpr size_t MB = 1 << 20;
    const std::string artist = frame23("TPE1", B("\x00" "Artist"));
    struct Case {
        int line;
        int major;
        int flags;
        Bytes frames;
    } const kCases[] = {
        {__LINE__, 3, 0, frame23("TIT2", B("\x00") + Bytes(4 * MB, 'a')) + artist},
        {__LINE__, 3, 0, frame23("TIT2", B("\x01" "\xFF\xFE") + times(B("\xE9\x00"), 2 * MB)) + artist},
        // Characters beyond the BMP: 4 bytes each in UTF-16 and in UTF-8.
        {__LINE__, 3, 0, frame23("TIT2", B("\x01" "\xFF\xFE") + times(B("\x3D\xD8\x00\xDE"), MB)) + artist},
        {__LINE__, 3, 0, frame23("TIT2", B("\x03" "\xEF\xBB\xBF") + times(B("\xF0\x9F\x98\x80"), MB)) + artist},
        {__LINE__, 3, 0, frame23("TIT2", B("\x03") + times(B("\xE2\x82\xAC"), MB)) + artist}, // the euro sign
        {__LINE__, 3, 0, frame23("TIT2", B("\x02") + times(B("\x00\xE9"), 2 * MB)) + artist},
        // A long description before the comment's text.
        {__LINE__, 3, 0, frame23("COMM", B("\x00" "eng") + Bytes(4000, 'd') + B("\x00") + Bytes(4 * MB, 'a')) + artist},
        {__LINE__, 3, 0,
         frame23("COMM", B("\x01" "eng" "\xFF\xFE") + utf16le(std::u16string(4000, u'd')) + B("\x00\x00" "\xFF\xFE") +
                             times(B("\xE9\x00"), 2 * MB)) + artist},
        // Unsynchronisation stores every FF of the text as FF 00: twice the bytes.
        {__LINE__, 4, 0, frame24("TIT2", B("\x00") + unsynchronise(Bytes(2 * MB, '\xFF')), 0x02) + frame24("TPE1", B("\x00" "Artist"))},
        {__LINE__, 4, 0x80, frame24("TIT2", B("\x00") + unsynchronise(Bytes(2 * MB, '\xFF'))) + frame24("TPE1", B("\x00" "Artist"))},
        {__LINE__, 3, 0x80, unsynchronise(frame23("TIT2", B("\x00") + Bytes(2 * MB, '\xFF')) + artist)},
        {__LINE__, 2, 0, frame22("TT2", B("\x00") + Bytes(4 * MB, 'a')) + frame22("TP1", B("\x00" "Artist"))},
    };
    const std::string path = testing::TempDir() + "folvane_huge_frame_test_" + std::to_string(getpid()) + ".mp3";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const Bytes file = id3(c.major, c.flags, c.frames);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
        std::fclose(f);
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "from the file" : "in memory");
            TagFields t = wantAll(1);
            HeapPeak heap;
            if (fromFile)
                readTags(t, path.c_str(), cp1252);
            else
                readTags(t, span(file), cp1252);
            EXPECT_LT(heap.peak(), size_t{256} << 10);
            const std::optional<std::string>& text = t.title ? t.title : t.comment;
            ASSERT_TRUE(text);
            EXPECT_EQ(text->size(), TAG_TEXT_CHARS);
            // One character kept for each, all alike.
            EXPECT_EQ(text->find_first_not_of(text->front()), std::string::npos);
            EXPECT_EQ(t.artist, "Artist");
        }
    }
    std::remove(path.c_str());
}

TEST(TagReaderV2, TheWalkStaysInsideTheTagAndTheFile) {
    const Bytes title = frame23("TIT2", B("\x00" "Title"));
    const Bytes artist = frame23("TPE1", B("\x00" "Artist"));
    struct Case {
        int line;
        Bytes file;
        Texts want;
    } kCases[] = {
        // The file ends right after the last frame.
        {__LINE__, id3(3, 0, title + artist), {.title = "Title", .artist = "Artist"}},
        // The tag size ends before the second frame; what follows is audio.
        {__LINE__, id3Sized(3, 0, uint32_t(title.size()), title + artist), {.title = "Title"}},
        // The tag ends inside the second frame: it is not taken.
        {__LINE__, id3Sized(3, 0, uint32_t(title.size() + artist.size() - 1), title + artist), {.title = "Title"}},
        // The header claims more than the file holds.
        {__LINE__, id3Sized(3, 0, 100000, title + artist), {.title = "Title", .artist = "Artist"}},
        {__LINE__, id3Sized(3, 0, 100000, title + artist.substr(0, artist.size() - 1)), {.title = "Title"}},
        {__LINE__, id3Sized(3, 0, 100000, title + artist.substr(0, 7)), {.title = "Title"}},
        {__LINE__, id3Sized(3, 0, 100000, title + "TP"), {.title = "Title"}},
        // Frame sizes far beyond the file end the walk without a try at such a buffer.
        {__LINE__, id3Sized(3, 0, 100000, B("TIT2" "\xFF\xFF\xFF\xFF" "\x00\x00" "\x00" "Title")), {}},
        {__LINE__, id3Sized(3, 0, 100000, B("TIT2" "\x7F\xFF\xFF\xF0" "\x00\x00" "\x00" "Title")), {}},
        {__LINE__, id3Sized(4, 0, 100000, B("TIT2" "\x7F\x7F\x7F\x7F" "\x00\x00" "\x00" "Title")), {}},
        {__LINE__, id3Sized(2, 0, 100000, B("TT2" "\xFF\xFF\xFF" "\x00" "Title")), {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TagFields t = wantAll();
        EXPECT_EQ(readId3v2(t, span(c.file), cp1252), 1);
        expectTexts(t, c.want);
    }
}

// Whatever length a file is cut to, a text is either read whole or not at
// all, and "ID3" with one more byte still counts as a tag.
TEST(TagReaderV2, CutAnywhereGivesWholeTextsOrNone) {
    const Bytes tags[] = {
        id3(3, 0,
            frame23("TIT2", B("\x01" "\xFF\xFE") + utf16le(u"Title")) + frame23("TPE1", B("\x00" "Artist")) +
                frame23("COMM", B("\x00" "eng" "\0" "Nice")) + Bytes(8, '\0')),
        id3(4, 0x80, frame24("TIT2", B("\x00" "A\xFF\x00\xE0" "Z")) + frame24("TDRC", B("\x03" "2004-01"))),
        id3(3, 0x80, B("TIT2" "\x00\x00\x00\x03" "\x00\x00" "\x00" "\xFF\x00" "Z") + frame23("TPE1", B("\x00" "Artist"))),
        id3(2, 0, frame22("TT2", B("\x00" "Title")) + frame22("COM", B("\x00" "eng" "\0" "Nice"))),
    };
    for (const Bytes& whole : tags) {
        TagFields full = wantAll();
        ASSERT_EQ(readId3v2(full, span(whole), cp1252), 1);
        for (size_t n = 0; n <= whole.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "cut at " << n << " of " << whole.size());
            TagFields t = wantAll();
            EXPECT_EQ(readId3v2(t, span(whole.substr(0, n)), cp1252), n >= 4 ? 1 : 0);
            for (int i = 0; i < TAG_TEXT_COUNT; ++i) {
                const auto& got = tagText(t, static_cast<TagText>(i));
                if (got) {
                    EXPECT_EQ(got, tagText(full, static_cast<TagText>(i))) << "text " << i;
                }
            }
        }
    }
}

TEST(TagReaderV2, HeaderAndVersion) {
    const Bytes titleFrames = frame23("TIT2", B("\x00" "Title"));
    struct Case {
        int line;
        Bytes file;
        int result;
    } kCases[] = {
        {__LINE__, id3(5, 0, titleFrames), 1}, // a later version: a tag, but not read
        {__LINE__, id3(1, 0, titleFrames), 1},
        {__LINE__, id3(0, 0, titleFrames), 1},
        {__LINE__, B("ID3\x03"), 1},           // "ID3" and a version byte count as a tag
        {__LINE__, B("ID3\x03\x00\x00\x00"), 1},
        {__LINE__, B("ID3"), 0},
        {__LINE__, "ID4" + id3(3, 0, titleFrames).substr(3), 0},
        {__LINE__, "x" + id3(3, 0, titleFrames), 0},
        {__LINE__, "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TagFields t = wantAll();
        EXPECT_EQ(readId3v2(t, span(c.file), cp1252), c.result);
        expectTexts(t, {});
    }
}

TEST(TagReaderV2, OnlyWantedTextsAreTaken) {
    const Bytes file = id3(3, 0,
                           frame23("TIT2", B("\x00" "Title")) + frame23("TPE1", B("\x00" "Artist")) +
                               frame23("TEXT", B("\x00" "Pen")) + frame23("TDRC", B("\x00" "2004")));
    TagFields t;
    t.wanted[TAG_ARTIST] = true;
    t.wanted[TAG_YEAR] = true;
    t.usedTag = 1;
    EXPECT_EQ(readId3v2(t, span(file), cp1252), 1);
    expectTexts(t, {.artist = "Artist"});

    TagFields viewer = wantAll();
    viewer.wanted[TAG_TEXT] = false; // what the text build asks for
    EXPECT_EQ(readId3v2(viewer, span(file), cp1252), 1);
    expectTexts(viewer, {.title = "Title", .artist = "Artist"});
}

TEST(TagReader, UsedTagChoosesTheBlock) {
    const Bytes v1 = v1Block("V1 Title", "V1 Artist", "", "", "");
    const Bytes v2 = id3(3, 0, frame23("TIT2", B("\x00" "V2 Title")) + Bytes(16, '\0'));
    const Bytes v2NoFrames = id3(3, 0, Bytes(16, '\0'));
    const Bytes v2Later = id3(5, 0, frame23("TIT2", B("\x00" "V2 Title")));
    const Texts fromV1 = {"V1 Title", "V1 Artist", "", "", ""};
    const Texts fromV2 = {.title = "V2 Title"};
    struct Case {
        int line;
        int usedTag;
        Bytes file;
        Texts want;
    } kCases[] = {
        {__LINE__, 2, v2 + "audio" + v1, fromV2},       // version 1 is not tried after version 2
        {__LINE__, 2, "audio" + v1, fromV1},
        {__LINE__, 2, v2NoFrames + "audio" + v1, {}},   // a tag without frames still counts as read
        {__LINE__, 2, v2Later + "audio" + v1, {}},
        {__LINE__, 1, "audio" + v1, {}},
        {__LINE__, 1, v2 + "audio" + v1, fromV2},
        {__LINE__, 0, v2 + "audio" + v1, fromV1},
        {__LINE__, 0, v2, {}},
        {__LINE__, 3, v2 + "audio" + v1, {}},
        {__LINE__, -1, v2 + "audio" + v1, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TagFields t = wantAll(c.usedTag);
        readTags(t, span(c.file), cp1252);
        expectTexts(t, c.want);
    }
}

TEST(TagReader, ReadsFilesByPath) {
    const std::string path = testing::TempDir() + "folvane_tag_reader_test.mp3";
    const Bytes file = id3(3, 0, frame23("TIT2", B("\x01" "\xFF\xFE") + utf16le(u"Tit\u00E9"))) + "audio" +
                       v1Block("V1 Title", "V1 Artist", "", "", "");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
    std::fclose(f);

    TagFields both = wantAll(2);
    readTags(both, path.c_str(), cp1252);
    expectTexts(both, {.title = "Tit\xE9"});

    TagFields v1 = wantAll(0);
    EXPECT_EQ(readId3v1(v1, path.c_str()), 1);
    expectTexts(v1, {"V1 Title", "V1 Artist", "", "", ""});

    TagFields v2 = wantAll(1);
    EXPECT_EQ(readId3v2(v2, path.c_str(), cp1252), 1);
    expectTexts(v2, {.title = "Tit\xE9"});

    std::remove(path.c_str());
    for (const char* missing : {path.c_str(), "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(missing ? missing : "(null)");
        TagFields t = wantAll(2);
        EXPECT_EQ(readId3v1(t, missing), 0);
        EXPECT_EQ(readId3v2(t, missing, cp1252), 0);
        readTags(t, missing, cp1252);
        expectTexts(t, {});
    }
}

TEST(TagReader, FreeTagsDropsTheTextsAndKeepsTheRequest) {
    TagFields t = wantAll(1);
    t.wanted[TAG_TEXT] = false;
    readTags(t, span(v1Block("S", "A", "D", "1999", "C")), cp1252); // usedTag 1: nothing
    t.usedTag = 0;
    readTags(t, span(v1Block("S", "A", "D", "1999", "C")), cp1252);
    expectTexts(t, {"S", "A", "D", "1999", "C"});
    t.text = "lyrics";
    freeTags(t);
    expectTexts(t, {});
    EXPECT_EQ(t.usedTag, 0);
    EXPECT_TRUE(t.wanted[TAG_TITLE]);
    EXPECT_FALSE(t.wanted[TAG_TEXT]);
}
