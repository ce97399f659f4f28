// The disc number a song's tag gives, from each container the reader knows:
// ID3v2's TPOS (2.2's TPA) in every text encoding and frame layout, a FLAC
// stream's Vorbis comment DISCNUMBER (also behind an ID3v2 tag), an MP4
// file's disk item under a full and a QuickTime meta atom. The fixtures are
// built here byte by byte; a number the tag does not hold whole, or a size
// that reaches past its container, gives none.
#include "content/tags/tag_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace folvane {
namespace {

using Bytes = std::string;
using namespace std::string_literals;

Bytes be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
Bytes be24(uint32_t v) { return {char(v >> 16), char(v >> 8), char(v)}; }
Bytes le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
Bytes syncsafe(uint32_t v) { return {char(v >> 21 & 0x7F), char(v >> 14 & 0x7F), char(v >> 7 & 0x7F), char(v & 0x7F)}; }

Bytes id3(int major, const Bytes& frames) {
    const Bytes body = frames + Bytes(16, '\0');
    return "ID3"s + char(major) + '\0' + '\0' + syncsafe(uint32_t(body.size())) + body;
}
// A tag that says it is `size` bytes long, whatever follows.
Bytes id3Sized(int major, uint32_t size, const Bytes& frames) {
    return "ID3"s + char(major) + '\0' + '\0' + syncsafe(size) + frames;
}
Bytes frame22(const char* id, const Bytes& body) { return Bytes(id, 3) + be24(uint32_t(body.size())) + body; }
Bytes frame23(const char* id, const Bytes& body, uint8_t format = 0) {
    return Bytes(id, 4) + be32(uint32_t(body.size())) + '\0' + char(format) + body;
}
Bytes frame24(const char* id, const Bytes& body, uint8_t format = 0) {
    return Bytes(id, 4) + syncsafe(uint32_t(body.size())) + '\0' + char(format) + body;
}
Bytes utf16le(const std::string& ascii) {
    Bytes out = "\xFF\xFE"s;
    for (char c : ascii) out += {c, '\0'};
    return out + "\0\0"s;
}
Bytes utf16be(const std::string& ascii) {
    Bytes out;
    for (char c : ascii) out += {'\0', c};
    return out;
}

Bytes flacBlock(uint8_t type, const Bytes& body, bool last = false) {
    return Bytes(1, char(type | (last ? 0x80 : 0))) + be24(uint32_t(body.size())) + body;
}
// A Vorbis comment block's body: the vendor, then each comment.
Bytes vorbisComments(std::initializer_list<Bytes> comments) {
    Bytes b = le32(9) + "reference" + le32(uint32_t(comments.size()));
    for (const Bytes& c : comments) b += le32(uint32_t(c.size())) + c;
    return b;
}
Bytes flac(const Bytes& blocks) {
    return "fLaC"s + flacBlock(0, Bytes(34, '\x11')) + blocks + flacBlock(1, Bytes(8, '\0'), true) + "\xFF\xF8 audio";
}

Bytes atom(const char* type, const Bytes& body) { return be32(uint32_t(body.size() + 8)) + Bytes(type, 4) + body; }
// The disk item's data: type 0 and locale, then 0, the disc, the number of discs.
Bytes diskItem(uint16_t disc, uint16_t of) {
    return atom("disk", atom("data", be32(0) + be32(0) + "\0\0"s + char(disc >> 8) + char(disc) + char(of >> 8) +
                                         char(of)));
}
Bytes mp4(const Bytes& items, bool fullMeta = true) {
    const Bytes hdlr = atom("hdlr", Bytes(4, '\0') + "\0\0\0\0mdirappl"s + Bytes(9, '\0'));
    const Bytes meta = atom("meta", (fullMeta ? Bytes(4, '\0') : Bytes()) + hdlr + atom("ilst", items));
    return atom("ftyp", "M4A \0\0\0\0M4A mp42isom"s) + atom("moov", atom("mvhd", Bytes(100, '\0')) + atom("udta", meta)) +
           atom("mdat", Bytes(40, '\x55'));
}

std::span<const uint8_t> span(const Bytes& b) { return {reinterpret_cast<const uint8_t*>(b.data()), b.size()}; }

TEST(DiscNumber, FromEachContainerTheTagReaderKnows) {
    const Bytes title = frame23("TIT2", "\0Song"s);
    const Bytes nameItem = atom("\xA9nam", atom("data", be32(1) + be32(0) + "Title"));
    struct Case {
        int line;
        Bytes file;
        uint32_t disc;
    } const kCases[] = {
        // ID3v2: TPOS as taggers write it, among other frames.
        {__LINE__, id3(3, title + frame23("TPOS", "\0" "2/2"s)) + "audio", 2},
        {__LINE__, id3(3, frame23("TPOS", "\0" "2"s) + title), 2},
        {__LINE__, id3(3, frame23("TPOS", "\0" " 3 of 4"s)), 3},
        {__LINE__, id3(3, frame23("TPOS", "\x01"s + utf16le("2/2"))), 2},
        {__LINE__, id3(4, frame24("TPOS", "\x02"s + utf16be("12"))), 12},
        {__LINE__, id3(4, frame24("TPOS", "\x03" "02/03"s)), 2},
        {__LINE__, id3(2, frame22("TT2", "\0Song"s) + frame22("TPA", "\0" "2/2"s)), 2},
        // 2.4 with a data length before the text, a frame stepped over before it.
        {__LINE__, id3(4, frame24("APIC", Bytes(3000, 'x')) + frame24("TPOS", "\0\0\0\x04" "\0" "2/2"s, 0x01)), 2},
        // Nothing that is a disc's number: none.
        {__LINE__, id3(3, frame23("TPOS", "\0" "/2"s)), 0},
        {__LINE__, id3(3, frame23("TPOS", "\0" "0/2"s)), 0},
        {__LINE__, id3(3, frame23("TPOS", "\0" "1234"s)), 0},
        {__LINE__, id3(3, frame23("TPOS", "\0" "two"s)), 0},
        {__LINE__, id3(3, frame23("TRCK", "\0" "2/9"s)), 0},             // the track's, not the disc's
        {__LINE__, id3(2, frame22("TPO", "\0" "2"s)), 0},                // no 2.2 frame
        {__LINE__, id3(3, frame23("TPOS", "\x78\x9C" "2"s, 0x80)), 0},   // compressed: not read
        // A frame that reaches past its tag is not read, whatever the file holds after it.
        {__LINE__, id3Sized(3, 12, frame23("TPOS", "\0" "2/2"s)) + "audio", 0},
        // FLAC: the Vorbis comment block, in any case, behind an ID3v2 tag or not.
        {__LINE__, flac(flacBlock(4, vorbisComments({"TITLE=Song", "DISCNUMBER=2"}))), 2},
        {__LINE__, flac(flacBlock(4, vorbisComments({"discnumber=2/2", "TITLE=Song"}))), 2},
        {__LINE__, id3(3, title) + flac(flacBlock(4, vorbisComments({"DiscNumber=3"}))), 3},
        {__LINE__, flac(flacBlock(4, vorbisComments({"DISCTOTAL=2", "DISCNUMBERS=2", "TRACKNUMBER=2"}))), 0},
        {__LINE__, flac(flacBlock(4, vorbisComments({"DISCNUMBER="}))), 0},
        // The tag's TPOS comes first.
        {__LINE__, id3(3, frame23("TPOS", "\0" "1"s)) + flac(flacBlock(4, vorbisComments({"DISCNUMBER=2"}))), 1},
        // A comment longer than its block, and a block after the last: not read.
        {__LINE__, flac(flacBlock(4, le32(0) + le32(1) + le32(100) + "DISCNUMBER=2")), 0},
        {__LINE__, "fLaC"s + flacBlock(0, Bytes(34, '\x11'), true) + flacBlock(4, vorbisComments({"DISCNUMBER=2"})), 0},
        // A count of comments far beyond the block's ends with the block.
        {__LINE__, flac(flacBlock(4, le32(0) + le32(0xFFFFFFFF) + le32(5) + "TITLE")), 0},
        // MP4: the disk item under a full meta atom and a QuickTime one.
        {__LINE__, mp4(nameItem + diskItem(2, 2)), 2},
        {__LINE__, mp4(diskItem(3, 4) + nameItem, false), 3},
        {__LINE__, mp4(nameItem), 0},
        {__LINE__, mp4(atom("disk", atom("data", be32(0) + be32(0) + "\0\0\0"s))), 0}, // too short for a number
        {__LINE__, mp4(atom("disk", atom("name", Bytes(8, '\0')))), 0},
        // Files of no known kind.
        {__LINE__, "", 0},
        {__LINE__, "\xFF\xFB\x90\x00 plain audio"s, 0},
        {__LINE__, "RIFF\x10\0\0\0WAVEfmt "s, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(readDiscNumber(span(c.file)), c.disc);
        // Cut anywhere, the file gives the number whole or none.
        for (size_t cut = 0; cut < c.file.size(); cut += 7) {
            const uint32_t partial = readDiscNumber(span(c.file.substr(0, cut)));
            EXPECT_TRUE(partial == 0 || partial == c.disc) << cut;
        }
    }
}

TEST(DiscNumber, ReadFromAFileAsFromMemory) {
    const std::string path = testing::TempDir() + "folvane_disc_number_test.flac";
    struct Case {
        int line;
        Bytes file;
        uint32_t disc;
    } const kCases[] = {
        {__LINE__, id3(3, frame23("TPOS", "\0" "2/2"s)) + "audio", 2},
        // The FLAC stream is found after the tag was read to its end.
        {__LINE__, id3(3, frame23("TIT2", "\0Song"s)) + flac(flacBlock(4, vorbisComments({"DISCNUMBER=2"}))), 2},
        {__LINE__, mp4(diskItem(2, 3)), 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(c.file.data(), 1, c.file.size(), f), c.file.size());
        std::fclose(f);
        EXPECT_EQ(readDiscNumber(path.c_str()), c.disc);
    }
    std::remove(path.c_str());
    EXPECT_EQ(readDiscNumber(path.c_str()), 0u);
    EXPECT_EQ(readDiscNumber(""), 0u);
    EXPECT_EQ(readDiscNumber(static_cast<const char*>(nullptr)), 0u);
}

} // namespace
} // namespace folvane
