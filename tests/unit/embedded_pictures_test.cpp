// Pictures inside song files, on fixtures laid out as real taggers write
// them (annotated bytes built here): ID3v2.3 APIC frames with descriptions in
// Latin-1 and UTF-16, several pictures of different types, a PNG, 2.4 with
// UTF-8 and syncsafe sizes, unsynchronisation of a whole 2.3 tag and of one
// 2.4 frame with a data length, 2.2 PIC; FLAC PICTURE blocks, also behind an
// ID3 tag; MP4 covr atoms under a full and a QuickTime meta atom. Each
// picture's bytes are read back exactly. Hostile sizes never read past the
// file nor allocate by what they claim.
#include "content/tags/embedded_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/unit/heap_peak.h"

namespace folvane {
namespace {

using Bytes = std::string;
using namespace std::string_literals;

Bytes be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
Bytes be24(uint32_t v) { return {char(v >> 16), char(v >> 8), char(v)}; }
Bytes syncsafe(uint32_t v) { return {char(v >> 21 & 0x7F), char(v >> 14 & 0x7F), char(v >> 7 & 0x7F), char(v & 0x7F)}; }

// Picture data that starts with a real signature and holds bytes that
// unsynchronisation must change: FF 00, FF E0 and an FF at the very end.
Bytes jpegData(size_t n) {
    Bytes b = "\xFF\xD8\xFF\xE0"s + "\x00\x10JFIF\x00"s;
    for (size_t i = 0; b.size() < n - 1; ++i) b += char(i % 7 == 0 ? 0xFF : i % 7 == 1 ? 0x00 : int(i * 13));
    return b + "\xFF";
}
Bytes pngData(size_t n) {
    Bytes b = "\x89PNG\r\n\x1a\n"s;
    for (size_t i = 0; b.size() < n; ++i) b += char(i * 7 + 1);
    return b;
}

// An FF followed by 00 or by E0 and above gets a 00 after it, and so does
// an FF at the end.
Bytes unsynchronise(const Bytes& in) {
    Bytes out;
    for (size_t i = 0; i < in.size(); ++i) {
        out += in[i];
        if (uint8_t(in[i]) == 0xFF && (i + 1 == in.size() || in[i + 1] == 0 || uint8_t(in[i + 1]) >= 0xE0)) out += '\0';
    }
    return out;
}

Bytes id3(int major, const Bytes& frames, uint8_t flags = 0, size_t padding = 32) {
    const Bytes body = frames + Bytes(padding, '\0');
    return "ID3"s + char(major) + '\0' + char(flags) + syncsafe(uint32_t(body.size())) + body;
}
Bytes frame23(const char* id, const Bytes& body, uint8_t format = 0) {
    return Bytes(id, 4) + be32(uint32_t(body.size())) + '\0' + char(format) + body;
}
Bytes frame24(const char* id, const Bytes& stored, uint8_t format = 0) {
    return Bytes(id, 4) + syncsafe(uint32_t(stored.size())) + '\0' + char(format) + stored;
}
Bytes frame22(const char* id, const Bytes& body) { return Bytes(id, 3) + be24(uint32_t(body.size())) + body; }

// APIC body: encoding, MIME, NUL, type, description and its terminator, data.
Bytes apic(char encoding, const Bytes& mime, uint8_t type, const Bytes& description, const Bytes& data) {
    return Bytes(1, encoding) + mime + '\0' + char(type) + description + data;
}

Bytes flacBlock(uint8_t type, const Bytes& body, bool last) {
    return Bytes(1, char(type | (last ? 0x80 : 0))) + be24(uint32_t(body.size())) + body;
}
Bytes flacPicture(uint32_t type, const Bytes& mime, const Bytes& description, const Bytes& data) {
    return be32(type) + be32(uint32_t(mime.size())) + mime + be32(uint32_t(description.size())) + description +
           be32(600) + be32(600) + be32(24) + be32(0) + be32(uint32_t(data.size())) + data;
}
Bytes flacFile(const Bytes& pictureBlocks) {
    const Bytes streamInfo(34, '\x11');
    const Bytes comments = "\x04\0\0\0abcd\0\0\0\0"s;
    return "fLaC"s + flacBlock(0, streamInfo, false) + flacBlock(4, comments, false) + pictureBlocks +
           flacBlock(1, Bytes(64, '\0'), true) + "\xFF\xF8 audio frames";
}

Bytes atom(const char* type, const Bytes& body) { return be32(uint32_t(body.size() + 8)) + Bytes(type, 4) + body; }
Bytes dataAtom(uint32_t kind, const Bytes& payload) { return atom("data", be32(kind) + be32(0) + payload); }
Bytes mp4File(const Bytes& covr, bool fullMeta) {
    const Bytes ilst = atom("ilst", atom("\xA9nam", dataAtom(1, "Title")) + atom("covr", covr));
    const Bytes hdlr = atom("hdlr", Bytes(4, '\0') + "\0\0\0\0mdirappl"s + Bytes(9, '\0'));
    const Bytes meta = atom("meta", (fullMeta ? Bytes(4, '\0') : Bytes()) + hdlr + ilst);
    return atom("ftyp", "M4A \0\0\0\0M4A mp42isom"s) + atom("moov", atom("mvhd", Bytes(100, '\0')) + atom("udta", meta)) +
           atom("mdat", Bytes(50, '\x55'));
}

struct Expected {
    Bytes data;
    Bytes mime;
    uint32_t type;
    Bytes description;
    PictureFormat format;
};

std::vector<uint8_t> bytesOf(const Bytes& b) { return {b.begin(), b.end()}; }

TEST(EmbeddedPicturesTest, TaggersLayouts) {
    const Bytes front = jpegData(300), back = pngData(200), small = jpegData(40);
    const Bytes title = frame23("TIT2", "\0Song"s);
    struct Case {
        int line;
        Bytes file;
        std::vector<Expected> pictures;
    };
    const Case kCases[] = {
        // 2.3 as most taggers write it: a title, then the front cover with a
        // Latin-1 description, then padding.
        {__LINE__, id3(3, title + frame23("APIC", apic(0, "image/jpeg", 3, "Cover\xE9\0"s, front))) + "audio",
         {{front, "image/jpeg", 3, "Cover\xC3\xA9", PictureFormat::Jpeg}}},
        // Several pictures of different types, the second a PNG with a UTF-16
        // description behind a byte-order mark, the third without a description.
        {__LINE__,
         id3(3, frame23("APIC", apic(0, "image/jpeg", 3, "\0"s, front)) +
                    frame23("APIC", apic(1, "image/png", 4, "\xFF\xFE" "B\0a\0c\0k\0\0\0"s, back)) + title +
                    frame23("APIC", apic(0, "image/jpeg", 8, "\0"s, small))),
         {{front, "image/jpeg", 3, "", PictureFormat::Jpeg},
          {back, "image/png", 4, "Back", PictureFormat::Png},
          {small, "image/jpeg", 8, "", PictureFormat::Jpeg}}},
        // A MIME type that lies: the data's signature decides the format.
        {__LINE__, id3(3, frame23("APIC", apic(0, "image/jpeg", 3, "\0"s, back))),
         {{back, "image/jpeg", 3, "", PictureFormat::Png}}},
        // 2.4: syncsafe sizes (the frame is over 127 bytes) and a UTF-8 description.
        {__LINE__, id3(4, frame24("APIC", apic(3, "image/png", 3, "\xE3\x82\xAB\xE3\x83\x90\0"s, back))),
         {{back, "image/png", 3, "\xE3\x82\xAB\xE3\x83\x90", PictureFormat::Png}}},
        // 2.3 unsynchronised as a whole: the frame header and its size are
        // those before unsynchronisation, and the tag holds the changed bytes.
        {__LINE__, id3(3, unsynchronise(frame23("APIC", apic(0, "image/jpeg", 3, "u\0"s, front)) + title), 0x80),
         {{front, "image/jpeg", 3, "u", PictureFormat::Jpeg}}},
        // 2.4 with one frame unsynchronised and a data length in front, as
        // some encoders write a picture: the size counts the stored bytes.
        {__LINE__,
         id3(4, frame24("APIC", syncsafe(uint32_t(apic(0, "image/jpeg", 6, "\0"s, front).size())) +
                                    unsynchronise(apic(0, "image/jpeg", 6, "\0"s, front)),
                        0x03) +
                    frame24("APIC", apic(0, "image/png", 4, "\0"s, back))),
         {{front, "image/jpeg", 6, "", PictureFormat::Jpeg}, {back, "image/png", 4, "", PictureFormat::Png}}},
        // 2.4 with the tag's unsynchronisation flag: every frame body is.
        {__LINE__, id3(4, frame24("APIC", unsynchronise(apic(0, "image/jpeg", 3, "\0"s, front))), 0x80),
         {{front, "image/jpeg", 3, "", PictureFormat::Jpeg}}},
        // 2.2: PIC with a three-letter image format.
        {__LINE__, id3(2, frame22("TT2", "\0Song"s) + frame22("PIC", "\0PNG\x03" "d\0"s + back)),
         {{back, "PNG", 3, "d", PictureFormat::Png}}},
        // FLAC: a picture block between the comments and the padding.
        {__LINE__, flacFile(flacBlock(6, flacPicture(3, "image/png", "front", back), false)),
         {{back, "image/png", 3, "front", PictureFormat::Png}}},
        // Two blocks, and a FLAC stream behind an ID3v2 tag that has its own picture.
        {__LINE__,
         id3(3, frame23("APIC", apic(0, "image/jpeg", 0, "\0"s, small))) +
             flacFile(flacBlock(6, flacPicture(3, "image/jpeg", "", front), false) +
                      flacBlock(6, flacPicture(4, "image/png", "", back), false)),
         {{small, "image/jpeg", 0, "", PictureFormat::Jpeg},
          {front, "image/jpeg", 3, "", PictureFormat::Jpeg},
          {back, "image/png", 4, "", PictureFormat::Png}}},
        // MP4: two cover atoms, JPEG and PNG, under a full meta atom.
        {__LINE__, mp4File(dataAtom(13, front) + dataAtom(14, back), true),
         {{front, "image/jpeg", 3, "", PictureFormat::Jpeg}, {back, "image/png", 3, "", PictureFormat::Png}}},
        // A QuickTime meta atom without version and flags.
        {__LINE__, mp4File(dataAtom(14, back), false), {{back, "image/png", 3, "", PictureFormat::Png}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> file = bytesOf(c.file);
        MemoryByteReader reader(file);
        const std::vector<EmbeddedPicture> list = listEmbeddedPictures(reader);
        ASSERT_EQ(list.size(), c.pictures.size());
        for (size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "picture " << i);
            const Expected& e = c.pictures[i];
            EXPECT_EQ(list[i].mime, e.mime);
            EXPECT_EQ(list[i].type, e.type);
            EXPECT_EQ(list[i].description, e.description);
            EXPECT_EQ(list[i].format, e.format);
            const auto data = readEmbeddedPicture(reader, list[i]);
            ASSERT_TRUE(data);
            EXPECT_EQ(Bytes(data->begin(), data->end()), e.data);
        }
    }
}

TEST(EmbeddedPicturesTest, HostileSizesStayInTheFile) {
    const Bytes front = jpegData(300);
    Bytes manyFrames;
    for (int i = 0; i < 300; ++i) manyFrames += frame23("APIC", apic(0, "image/jpeg", 3, "\0"s, "\xFF\xD8\xFF"s));
    struct Case {
        int line;
        Bytes file;
        size_t pictures;
    };
    const Case kCases[] = {
        // A tag that claims 256 MB in a file of 10 bytes.
        {__LINE__, "ID3\x03\x00\x00\x7F\x7F\x7F\x7F"s, 0},
        // A frame size past the tag and the file.
        {__LINE__, "ID3\x03\0\0"s + syncsafe(100) + "APIC" + be32(0x7FFFFFF0) + "\0\0\0image/jpeg\0\x03\0"s, 0},
        // A description that never ends: the frame holds no data.
        {__LINE__, id3(3, frame23("APIC", "\0image/jpeg\0\x03"s + Bytes(50, 'd')), 0, 0), 0},
        // A UTF-16 description whose terminator would be the frame's last odd byte.
        {__LINE__, id3(3, frame23("APIC", "\x01image/jpeg\0\x03\xFF\xFE" "a\0\0"s), 0, 0), 0},
        // Compressed and encrypted 2.3 frames are passed over, the next one read.
        {__LINE__, id3(3, frame23("APIC", apic(0, "image/jpeg", 3, "\0"s, front), 0x80) +
                              frame23("APIC", apic(0, "image/jpeg", 3, "\0"s, front), 0x40) +
                              frame23("APIC", apic(0, "image/jpeg", 3, "\0"s, front))),
         1},
        // More pictures than a list holds.
        {__LINE__, id3(3, manyFrames), MAX_EMBEDDED_PICTURES},
        // FLAC: a data length past its block, and a block length past the file.
        {__LINE__, flacFile(flacBlock(6, flacPicture(3, "image/jpeg", "", front).substr(0, 100), false)), 0},
        {__LINE__, "fLaC\x06\xFF\xFF\xFF"s + flacPicture(3, "image/jpeg", "", front), 0},
        // FLAC: MIME and description lengths of 4 GB.
        {__LINE__, "fLaC\x86\x00\x00\x20"s + be32(3) + be32(0xFFFFFFFF) + Bytes(24, 'm'), 0},
        // MP4: an atom size past its parent, one below its header, a 64-bit
        // size of 2^63, each ending the walk.
        {__LINE__, atom("ftyp", "M4A ") + be32(0xFFFFFFF0) + "moov" + Bytes(30, '\0'), 0},
        {__LINE__, atom("ftyp", "M4A ") + be32(4) + "moov" + Bytes(30, '\0'), 0},
        {__LINE__, atom("ftyp", "M4A ") + be32(1) + "moov" + be32(0x80000000) + be32(0) + Bytes(30, '\0'), 0},
        // A data atom too short for its type and locale.
        {__LINE__, mp4File(atom("data", "\0\0\0\x0d"s), true), 0},
        // None of the known kinds.
        {__LINE__, "RIFF\x10\0\0\0WAVEfmt "s, 0},
        {__LINE__, "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> file = bytesOf(c.file);
        testing_heap::HeapPeak heap;
        MemoryByteReader reader(file);
        const std::vector<EmbeddedPicture> list = listEmbeddedPictures(reader);
        EXPECT_EQ(list.size(), c.pictures);
        for (const EmbeddedPicture& p : list) {
            EXPECT_LE(p.offset + p.storedLength, file.size());
            EXPECT_TRUE(readEmbeddedPicture(reader, p));
        }
        EXPECT_LT(heap.peak(), size_t(1) << 20);
    }
}

TEST(EmbeddedPicturesTest, ReadingIsBounded) {
    const Bytes front = jpegData(300);
    const std::vector<uint8_t> file = bytesOf(id3(3, frame23("APIC", apic(0, "image/jpeg", 3, "\0"s, front))));
    MemoryByteReader reader(file);
    const std::vector<EmbeddedPicture> list = listEmbeddedPictures(reader);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(readEmbeddedPicture(reader, list[0], front.size()));
    EXPECT_FALSE(readEmbeddedPicture(reader, list[0], front.size() - 1)) << "one byte over the limit";
    EmbeddedPicture past = list[0];
    past.storedLength = file.size(); // would reach past the end of the file
    EXPECT_FALSE(readEmbeddedPicture(reader, past));
}

TEST(EmbeddedPicturesTest, FromAFileAsFromMemory) {
    const Bytes front = jpegData(5000), back = pngData(3000);
    // Larger than the reader's buffer, unsynchronised, and a second picture after it.
    const Bytes song = id3(3, unsynchronise(frame23("APIC", apic(0, "image/jpeg", 3, "\0"s, front)) +
                                            frame23("APIC", apic(0, "image/png", 4, "\0"s, back))),
                           0x80) +
                       "audio";
    char path[] = "/tmp/folvane-song-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, song.data(), song.size()), ssize_t(song.size()));
    close(fd);
    const std::optional<std::vector<EmbeddedPicture>> list = listEmbeddedPictures(path);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    std::FILE* f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    FileByteReader reader(f);
    EXPECT_EQ(reader.size(), song.size());
    const Bytes expected[] = {front, back};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto data = readEmbeddedPicture(reader, (*list)[i]);
        ASSERT_TRUE(data);
        EXPECT_EQ(Bytes(data->begin(), data->end()), expected[i]);
    }
    std::fclose(f);
    unlink(path);
    EXPECT_FALSE(listEmbeddedPictures(path)) << "a missing file";
}

TEST(EmbeddedPicturesTest, NamesInTheList) {
    struct Case {
        int line;
        std::string path;
        uint32_t type;
        std::string name;
    };
    const Case kCases[] = {
        {__LINE__, "C:\\Music\\Album\\01 Song.mp3", 3, "01 Song.mp3 (front cover)"},
        {__LINE__, "C:\\Music\\Album\\01 Song.mp3", 4, "01 Song.mp3 (back cover)"},
        {__LINE__, "song.flac", 0, "song.flac (other)"},
        // The last type of the ID3 table, and one past it.
        {__LINE__, "a\\b.m4a", 20, "b.m4a (publisher logotype)"},
        {__LINE__, "a\\b.m4a", 21, "b.m4a (picture)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EmbeddedPicture p;
        p.type = c.type;
        EXPECT_EQ(embeddedPictureDisplayName(c.path, p), c.name);
    }
}

} // namespace
} // namespace folvane
