#include "content/tags/embedded_pictures.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "content/tags/id3_bytes.h"
#include "core/utf8.h"

namespace folvane {

// ---------------------------------------------------------------------------
// Readers.

size_t MemoryByteReader::readAt(uint64_t offset, uint8_t* dst, size_t n) {
    if (offset >= bytes_.size()) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, bytes_.size() - offset));
    if (n > 0) std::memcpy(dst, bytes_.data() + offset, n);
    return n;
}

namespace {

int seekTo(std::FILE* f, uint64_t offset, int whence) {
#ifdef _WIN32
    return fseeko64(f, static_cast<int64_t>(offset), whence);
#else
    static_assert(sizeof(off_t) >= 8, "64-bit file offsets");
    return fseeko(f, static_cast<off_t>(offset), whence);
#endif
}

int64_t tellAt(std::FILE* f) {
#ifdef _WIN32
    return ftello64(f);
#else
    return ftello(f);
#endif
}

} // namespace

FileByteReader::FileByteReader(std::FILE* file) : file_(file) {
    if (file_ != nullptr && seekTo(file_, 0, SEEK_END) == 0) {
        const int64_t end = tellAt(file_);
        if (end > 0) size_ = static_cast<uint64_t>(end);
    }
}

size_t FileByteReader::readAt(uint64_t offset, uint8_t* dst, size_t n) {
    if (offset >= size_ || seekTo(file_, offset, SEEK_SET) != 0) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    return n > 0 ? std::fread(dst, 1, n, file_) : 0;
}

namespace {

// ---------------------------------------------------------------------------
// A stretch of stored bytes read in order, through a small buffer, with
// ID3's unsynchronisation (FF 00 read as FF) undone when it applies. The
// stored position is always known, so a picture's place can be noted while
// its header is read.

class Stream {
public:
    Stream(ByteReader& reader, uint64_t begin, uint64_t end, bool unsync)
        : reader_(reader), pos_(begin), end_(std::min(end, reader.size())), unsync_(unsync) {}

    uint64_t storedPos() {
        settle();
        return pos_;
    }
    bool atEnd() {
        settle();
        return pos_ >= end_;
    }
    uint64_t storedEnd() const { return end_; }
    // Bytes given out or stepped over, as read.
    uint64_t consumed() const { return consumed_; }
    bool byte(uint8_t& out) {
        settle();
        if (pos_ >= end_ || !fill()) return false;
        out = buffer_[bufPos_++];
        ++pos_;
        ++consumed_;
        afterFF_ = unsync_ && out == 0xFF;
        return true;
    }
    bool read(uint8_t* dst, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (!byte(dst[i])) return false;
        return true;
    }
    // Steps over n bytes as read (after unsynchronisation is undone).
    bool skip(uint64_t n) {
        if (!unsync_) {
            if (n > end_ - pos_) return false;
            // Within what the buffer holds the buffer stays: many short
            // steps (a block of small comments) cost no read each.
            if (n <= bufLen_ - bufPos_) bufPos_ += static_cast<size_t>(n);
            else bufPos_ = bufLen_ = 0;
            pos_ += n;
            consumed_ += n;
            return true;
        }
        uint8_t b;
        for (uint64_t i = 0; i < n; ++i)
            if (!byte(b)) return false;
        return true;
    }

private:
    // The 00 stored after an FF stands for nothing: it is consumed before
    // the next byte, or before the position is told.
    void settle() {
        if (!afterFF_) return;
        afterFF_ = false;
        if (pos_ < end_ && fill() && buffer_[bufPos_] == 0) {
            ++bufPos_;
            ++pos_;
        }
    }
    bool fill() {
        if (bufPos_ < bufLen_) return true;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer_, end_ - pos_));
        bufLen_ = want > 0 ? reader_.readAt(pos_, buffer_, want) : 0;
        bufPos_ = 0;
        if (bufLen_ == 0) end_ = pos_; // a read error ends the stretch
        return bufLen_ > 0;
    }

    ByteReader& reader_;
    uint64_t pos_;
    uint64_t end_;
    bool unsync_;
    bool afterFF_ = false;
    uint64_t consumed_ = 0;
    uint8_t buffer_[4096];
    size_t bufPos_ = 0;
    size_t bufLen_ = 0;
};

// Cut at a character's start, so the kept text stays valid UTF-8.
void keepDescription(std::string& s) {
    if (s.size() <= MAX_PICTURE_DESCRIPTION) return;
    size_t n = MAX_PICTURE_DESCRIPTION;
    while (n > 0 && (static_cast<uint8_t>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
}

constexpr uint8_t ENC_LATIN1 = 0, ENC_UTF16 = 1, ENC_UTF16BE = 2, ENC_UTF8 = 3;

// Reads an ID3 string up to its terminator (one zero byte, or two for the
// UTF-16 encodings), however long, keeping the first part as UTF-8. False
// when the frame ends first.
bool readId3String(Stream& s, uint8_t encoding, std::string& out) {
    out.clear();
    const bool wide = encoding == ENC_UTF16 || encoding == ENC_UTF16BE;
    bool bigEndianOrder = encoding == ENC_UTF16BE;
    bool first = true;
    uint16_t highSurrogate = 0;
    for (;;) {
        uint8_t a;
        if (!s.byte(a)) return false;
        if (!wide) {
            if (a == 0) return true;
            if (out.size() > MAX_PICTURE_DESCRIPTION) continue; // read through, keep no more
            if (encoding == ENC_UTF8) out += char(a);
            else appendUtf8(out, a); // Latin-1, and unknown encodings as if Latin-1
            continue;
        }
        uint8_t b;
        if (!s.byte(b)) return false;
        if (a == 0 && b == 0) return true;
        const uint16_t unit = bigEndianOrder ? uint16_t(a << 8 | b) : uint16_t(b << 8 | a);
        if (first) {
            first = false;
            if (unit == 0xFEFF) continue;
            if (unit == 0xFFFE) {
                bigEndianOrder = !bigEndianOrder;
                continue;
            }
        }
        if (out.size() > MAX_PICTURE_DESCRIPTION) continue;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate != 0) {
            appendUtf8(out, 0x10000 + ((uint32_t(highSurrogate) - 0xD800) << 10) + (unit - 0xDC00));
            highSurrogate = 0;
        } else {
            appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
            highSurrogate = 0;
        }
    }
}

struct MimeFormat {
    const char* name; // compared without regard to case
    PictureFormat format;
};
constexpr MimeFormat kMimeFormats[] = {
    {"image/jpeg", PictureFormat::Jpeg}, {"image/jpg", PictureFormat::Jpeg}, {"image/png", PictureFormat::Png},
    {"image/gif", PictureFormat::Gif},   {"image/bmp", PictureFormat::Bmp},  {"image/webp", PictureFormat::Webp},
    {"JPG", PictureFormat::Jpeg},        {"PNG", PictureFormat::Png},        {"GIF", PictureFormat::Gif},
    {"BMP", PictureFormat::Bmp},
};

bool sameText(std::string_view a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The data's own signature wins over a MIME type that taggers often get wrong.
void settleFormat(ByteReader& reader, EmbeddedPicture& p) {
    uint8_t head[16] = {};
    size_t got = 0;
    if (p.unsynchronised) {
        Stream s(reader, p.offset, p.offset + p.storedLength, true);
        while (got < sizeof head && s.byte(head[got])) ++got;
    } else {
        got = reader.readAt(p.offset, head, static_cast<size_t>(std::min<uint64_t>(sizeof head, p.storedLength)));
    }
    p.format = pictureFormatOf(std::span<const uint8_t>(head, got));
    if (p.format != PictureFormat::Unknown) return;
    for (const MimeFormat& m : kMimeFormats)
        if (sameText(p.mime, m.name)) p.format = m.format;
}

void addPicture(ByteReader& reader, std::vector<EmbeddedPicture>& list, EmbeddedPicture p) {
    if (list.size() >= MAX_EMBEDDED_PICTURES) return;
    keepDescription(p.description);
    settleFormat(reader, p);
    list.push_back(std::move(p));
}

// ---------------------------------------------------------------------------
// ID3v2.

constexpr uint8_t TAG_UNSYNC = 0x80, TAG_EXTENDED = 0x40;
constexpr uint8_t V3_COMPRESSED = 0x80, V3_ENCRYPTED = 0x40, V3_GROUPED = 0x20;
constexpr uint8_t V4_GROUPED = 0x40, V4_COMPRESSED = 0x08, V4_ENCRYPTED = 0x04, V4_UNSYNC = 0x02,
                  V4_LENGTH = 0x01;

// A picture frame's body: the fields before the data, then the data. With
// `dataEnd` unknown (2.2, 2.3) the body is `bodySize` bytes as read from
// the stream's start; otherwise the data runs to the stream's stored end.
void readPictureBody(ByteReader& reader, Stream& body, int major, std::optional<uint64_t> bodySize, bool unsync,
                     std::vector<EmbeddedPicture>& list) {
    EmbeddedPicture p;
    uint8_t encoding;
    if (!body.byte(encoding)) return;
    if (major == 2) {
        char format[3];
        if (!body.read(reinterpret_cast<uint8_t*>(format), 3)) return;
        p.mime.assign(format, 3);
    } else if (!readId3String(body, ENC_LATIN1, p.mime)) { // always Latin-1
        return;
    }
    uint8_t type;
    if (!body.byte(type)) return;
    p.type = type;
    if (!readId3String(body, encoding, p.description)) return;
    p.offset = body.storedPos();
    p.unsynchronised = unsync;
    if (bodySize) {
        if (body.consumed() > *bodySize || !body.skip(*bodySize - body.consumed())) return;
        p.storedLength = body.storedPos() - p.offset;
    } else {
        p.storedLength = body.storedEnd() - p.offset;
    }
    if (p.storedLength == 0) return;
    addPicture(reader, list, std::move(p));
}

// The tag at `at`; returns the first byte after it (the tag's stored end),
// or `at` when there is none.
uint64_t readId3v2Pictures(ByteReader& reader, uint64_t at, std::vector<EmbeddedPicture>& list) {
    uint8_t head[10];
    if (reader.readAt(at, head, sizeof head) != sizeof head || std::memcmp(head, "ID3", 3) != 0) return at;
    const int major = head[3];
    const uint8_t flags = head[5];
    const uint64_t tagEnd = std::min(reader.size(), at + 10 + syncsafe(head + 6));
    if (major < 2 || major > 4) return tagEnd;
    const bool tagUnsync = (flags & TAG_UNSYNC) != 0;
    // Before 2.4 the whole tag, frame headers included, is unsynchronised;
    // in 2.4 the frames' bodies are, and their headers never.
    const bool streamUnsync = tagUnsync && major < 4;
    Stream tag(reader, at + 10, tagEnd, streamUnsync);
    if (major > 2 && (flags & TAG_EXTENDED)) {
        uint8_t size[4];
        if (!tag.read(size, 4)) return tagEnd;
        const uint64_t rest = major == 3 ? bigEndian(size, 4) : uint64_t(std::max<uint32_t>(syncsafe(size), 4) - 4);
        if (!tag.skip(rest)) return tagEnd;
    }
    const size_t headerSize = major == 2 ? 6 : 10;
    while (list.size() < MAX_EMBEDDED_PICTURES) {
        uint8_t h[10];
        if (!tag.read(h, headerSize)) break;
        if (h[0] < 'A' || h[0] > 'Z') break; // padding, or not a frame
        const uint32_t size = major == 2 ? bigEndian(h + 3, 3) : major == 3 ? bigEndian(h + 4, 4) : syncsafe(h + 4);
        if (size == 0) break;
        const bool picture = major == 2 ? std::memcmp(h, "PIC", 3) == 0 : std::memcmp(h, "APIC", 4) == 0;
        if (!picture) {
            if (!tag.skip(size)) break;
            continue;
        }
        const uint8_t format = major == 2 ? 0 : h[9];
        uint64_t extra = 0;
        bool readable = true;
        if (major == 3) {
            readable = (format & (V3_COMPRESSED | V3_ENCRYPTED)) == 0;
            if (format & V3_GROUPED) extra = 1;
        } else if (major == 4) {
            readable = (format & (V4_COMPRESSED | V4_ENCRYPTED)) == 0;
            extra = ((format & V4_GROUPED) ? 1 : 0) + ((format & V4_LENGTH) ? 4 : 0);
        }
        if (major == 4) {
            // Sizes count stored bytes: the frame ends at a known place.
            const uint64_t bodyStart = tag.storedPos();
            if (size > tagEnd - std::min(bodyStart, tagEnd)) break;
            const uint64_t bodyEnd = bodyStart + size;
            const bool unsync = tagUnsync || (format & V4_UNSYNC);
            if (readable && extra < size) {
                Stream body(reader, bodyStart, bodyEnd, unsync);
                if (body.skip(extra)) readPictureBody(reader, body, major, std::nullopt, unsync, list);
            }
            if (!tag.skip(size)) break;
            continue;
        }
        // 2.2 and 2.3: sizes count bytes as read, in the tag's own stream.
        if (!readable || extra >= size) {
            if (!tag.skip(size)) break;
            continue;
        }
        if (!tag.skip(extra)) break;
        Stream body(reader, tag.storedPos(), tagEnd, streamUnsync);
        readPictureBody(reader, body, major, size - extra, streamUnsync, list);
        // The tag's own stream steps over the same body to the next frame.
        if (!tag.skip(size - extra)) break;
    }
    return tagEnd;
}

// ---------------------------------------------------------------------------
// FLAC: "fLaC", then metadata blocks of a 1-byte header (bit 7: the last
// block; bits 0-6: the type) and a 24-bit length.

constexpr uint8_t FLAC_PICTURE = 6;

bool readBe32(Stream& s, uint32_t& v) {
    uint8_t b[4];
    if (!s.read(b, 4)) return false;
    v = bigEndian(b, 4);
    return true;
}

void readFlacPicture(ByteReader& reader, uint64_t begin, uint64_t end, std::vector<EmbeddedPicture>& list) {
    Stream s(reader, begin, end, false);
    EmbeddedPicture p;
    uint32_t type, mimeLength, descriptionLength;
    if (!readBe32(s, type) || !readBe32(s, mimeLength)) return;
    if (mimeLength > end - s.storedPos()) return;
    for (uint32_t i = 0; i < mimeLength; ++i) {
        uint8_t c;
        if (!s.byte(c)) return;
        if (p.mime.size() < MAX_PICTURE_DESCRIPTION) p.mime += char(c);
    }
    if (!readBe32(s, descriptionLength) || descriptionLength > end - s.storedPos()) return;
    for (uint32_t i = 0; i < descriptionLength; ++i) {
        uint8_t c;
        if (!s.byte(c)) return;
        if (p.description.size() <= MAX_PICTURE_DESCRIPTION) p.description += char(c);
    }
    uint32_t dimensions[4], dataLength;
    for (uint32_t& d : dimensions)
        if (!readBe32(s, d)) return;
    if (!readBe32(s, dataLength) || dataLength == 0 || dataLength > end - s.storedPos()) return;
    p.type = type;
    p.offset = s.storedPos();
    p.storedLength = dataLength;
    addPicture(reader, list, std::move(p));
}

constexpr uint8_t FLAC_VORBIS_COMMENT = 4;

bool readLe32(Stream& s, uint32_t& v) {
    uint8_t b[4];
    if (!s.read(b, 4)) return false;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// A Vorbis comment block: a vendor string, then a count of comments, each a
// little-endian length and "NAME=value", the name in any case.
uint32_t flacCommentDisc(ByteReader& reader, uint64_t begin, uint64_t end) {
    static constexpr char kName[] = "DISCNUMBER=";
    constexpr size_t NAME_BYTES = sizeof kName - 1;
    Stream s(reader, begin, end, false);
    uint32_t vendor, count;
    if (!readLe32(s, vendor) || !s.skip(vendor) || !readLe32(s, count)) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length;
        if (!readLe32(s, length) || length > s.storedEnd() - s.storedPos()) return 0;
        // The name, and of a disc number as much as one can be.
        char head[NAME_BYTES + 16];
        const size_t kept = std::min<size_t>(length, sizeof head);
        if (!s.read(reinterpret_cast<uint8_t*>(head), kept) || !s.skip(length - kept)) return 0;
        const std::string_view comment(head, kept);
        if (comment.size() >= NAME_BYTES && sameText(comment.substr(0, NAME_BYTES), kName))
            return discNumberFromText(comment.substr(NAME_BYTES));
    }
    return 0;
}

// The first Vorbis comment block of a FLAC stream at `at`.
uint32_t flacDiscNumber(ByteReader& reader, uint64_t at) {
    uint8_t magic[4];
    if (reader.readAt(at, magic, 4) != 4 || std::memcmp(magic, "fLaC", 4) != 0) return 0;
    uint64_t pos = at + 4;
    for (;;) {
        uint8_t h[4];
        if (reader.readAt(pos, h, 4) != 4) return 0;
        const uint64_t length = bigEndian(h + 1, 3);
        const uint64_t body = pos + 4;
        if (length > reader.size() - body) return 0;
        if ((h[0] & 0x7F) == FLAC_VORBIS_COMMENT) return flacCommentDisc(reader, body, body + length);
        if ((h[0] & 0x80) || (h[0] & 0x7F) == 127) return 0;
        pos = body + length;
    }
}

void readFlacPictures(ByteReader& reader, uint64_t at, std::vector<EmbeddedPicture>& list) {
    uint8_t magic[4];
    if (reader.readAt(at, magic, 4) != 4 || std::memcmp(magic, "fLaC", 4) != 0) return;
    uint64_t pos = at + 4;
    for (;;) {
        uint8_t h[4];
        if (reader.readAt(pos, h, 4) != 4) return;
        const uint64_t length = bigEndian(h + 1, 3);
        const uint64_t body = pos + 4;
        if (length > reader.size() - body) return;
        if ((h[0] & 0x7F) == FLAC_PICTURE) readFlacPicture(reader, body, body + length, list);
        if ((h[0] & 0x80) || (h[0] & 0x7F) == 127 || list.size() >= MAX_EMBEDDED_PICTURES) return;
        pos = body + length;
    }
}

// ---------------------------------------------------------------------------
// MP4: atoms of a 32-bit size (1: a 64-bit size follows; 0: to the end of
// the parent) and a four-character type.

struct Atom {
    char type[4];
    uint64_t body; // first byte after the header
    uint64_t end;
};

// The atoms inside [begin, end), in order; a damaged size ends the list.
template <typename Visit>
void forEachAtom(ByteReader& reader, uint64_t begin, uint64_t end, Visit visit) {
    uint64_t pos = begin;
    while (end - pos >= 8) {
        uint8_t h[16];
        if (reader.readAt(pos, h, 8) != 8) return;
        uint64_t size = bigEndian(h, 4);
        uint64_t header = 8;
        if (size == 1) {
            if (end - pos < 16 || reader.readAt(pos + 8, h + 8, 8) != 8) return;
            size = uint64_t(bigEndian(h + 8, 4)) << 32 | bigEndian(h + 12, 4);
            header = 16;
        } else if (size == 0) {
            size = end - pos;
        }
        if (size < header || size > end - pos) return;
        Atom atom;
        std::memcpy(atom.type, h + 4, 4);
        atom.body = pos + header;
        atom.end = pos + size;
        if (!visit(atom)) return;
        pos = atom.end;
    }
}

// The path to the item list, whose items (covr, disk, ...) hold each a data
// atom; meta is a full atom (4 bytes of version and flags before its
// children) except in some QuickTime files, where its first child (hdlr)
// follows at once.
constexpr const char* kItemListPath[] = {"moov", "udta", "meta", "ilst"};

// Each item of every item list on the path below [begin, end), in order,
// as long as visit returns true for the items of a list.
template <typename Visit>
void forEachListItem(ByteReader& reader, uint64_t begin, uint64_t end, size_t depth, const Visit& visit) {
    forEachAtom(reader, begin, end, [&](const Atom& atom) {
        if (std::memcmp(atom.type, kItemListPath[depth], 4) != 0) return true;
        uint64_t children = atom.body;
        if (std::memcmp(atom.type, "meta", 4) == 0) {
            uint8_t probe[8];
            const bool plain = atom.end - atom.body >= 8 && reader.readAt(atom.body, probe, 8) == 8 &&
                               std::memcmp(probe + 4, "hdlr", 4) == 0;
            if (!plain) children += 4;
            if (children > atom.end) return true;
        }
        if (depth + 1 == std::size(kItemListPath)) forEachAtom(reader, children, atom.end, visit);
        else forEachListItem(reader, children, atom.end, depth + 1, visit);
        return true;
    });
}

bool isFileTypeFirst(ByteReader& reader) {
    uint8_t h[8];
    return reader.readAt(0, h, 8) == 8 && std::memcmp(h + 4, "ftyp", 4) == 0;
}

// Well-known types of a data atom.
constexpr uint32_t MP4_JPEG = 13, MP4_PNG = 14, MP4_BMP = 27;

void readCoverData(ByteReader& reader, const Atom& covr, std::vector<EmbeddedPicture>& list) {
    forEachAtom(reader, covr.body, covr.end, [&](const Atom& data) {
        if (std::memcmp(data.type, "data", 4) != 0) return true;
        uint8_t h[8];
        if (data.end - data.body < 8 || reader.readAt(data.body, h, 8) != 8) return true;
        EmbeddedPicture p;
        const uint32_t kind = bigEndian(h, 4) & 0xFFFFFF;
        p.mime = kind == MP4_JPEG ? "image/jpeg" : kind == MP4_PNG ? "image/png" : kind == MP4_BMP ? "image/bmp" : "";
        p.type = PICTURE_FRONT_COVER;
        p.offset = data.body + 8;
        p.storedLength = data.end - p.offset;
        if (p.storedLength > 0) addPicture(reader, list, std::move(p));
        return list.size() < MAX_EMBEDDED_PICTURES;
    });
}

void readMp4Pictures(ByteReader& reader, std::vector<EmbeddedPicture>& list) {
    if (!isFileTypeFirst(reader)) return;
    forEachListItem(reader, 0, reader.size(), 0, [&](const Atom& item) {
        if (std::memcmp(item.type, "covr", 4) == 0) readCoverData(reader, item, list);
        return true;
    });
}

// The disk item's data: 8 bytes of type and locale, then two bytes of 0,
// the disc number and the number of discs, each in two bytes.
uint32_t mp4DiscNumber(ByteReader& reader) {
    if (!isFileTypeFirst(reader)) return 0;
    uint32_t disc = 0;
    forEachListItem(reader, 0, reader.size(), 0, [&](const Atom& item) {
        if (std::memcmp(item.type, "disk", 4) != 0) return true;
        forEachAtom(reader, item.body, item.end, [&](const Atom& data) {
            if (std::memcmp(data.type, "data", 4) != 0) return true;
            uint8_t d[12];
            if (data.end - data.body >= sizeof d && reader.readAt(data.body, d, sizeof d) == sizeof d)
                disc = bigEndian(d + 10, 2);
            return false;
        });
        return false;
    });
    return disc;
}

constexpr const char* kTypeNames[] = {
    "other", "file icon", "other file icon", "front cover", "back cover", "leaflet page", "media",
    "lead artist", "artist", "conductor", "band", "composer", "lyricist", "recording location",
    "during recording", "during performance", "movie screen capture", "bright coloured fish", "illustration",
    "band logotype", "publisher logotype",
};

} // namespace

std::vector<EmbeddedPicture> listEmbeddedPictures(ByteReader& reader) {
    std::vector<EmbeddedPicture> list;
    try {
        const uint64_t afterTag = readId3v2Pictures(reader, 0, list);
        readFlacPictures(reader, afterTag, list);
        if (afterTag == 0) readMp4Pictures(reader, list);
    } catch (...) {
        // Out of memory for an entry: the list keeps what it has.
    }
    return list;
}

uint32_t discNumberFromText(std::string_view text) noexcept {
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    uint32_t disc = 0;
    size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        if (++digits <= MAX_DISC_NUMBER_DIGITS) disc = disc * 10 + uint32_t(text[at] - '0');
    return digits <= MAX_DISC_NUMBER_DIGITS ? disc : 0;
}

uint32_t containerDiscNumber(ByteReader& reader) noexcept {
    uint8_t head[10];
    uint64_t afterTag = 0;
    if (reader.readAt(0, head, sizeof head) == sizeof head && std::memcmp(head, "ID3", 3) == 0)
        afterTag = std::min(reader.size(), 10 + uint64_t{syncsafe(head + 6)});
    if (const uint32_t disc = flacDiscNumber(reader, afterTag)) return disc;
    return afterTag == 0 ? mp4DiscNumber(reader) : 0;
}

std::vector<EmbeddedPicture> listEmbeddedPictures(std::span<const uint8_t> file) {
    MemoryByteReader reader(file);
    return listEmbeddedPictures(reader);
}

std::optional<std::vector<EmbeddedPicture>> listEmbeddedPictures(const char* path) {
    if (path == nullptr || path[0] == '\0') return std::nullopt;
    std::FILE* f = openForReading(path);
    if (f == nullptr) return std::nullopt;
    FileByteReader reader(f);
    std::vector<EmbeddedPicture> list = listEmbeddedPictures(reader);
    std::fclose(f);
    return list;
}

std::optional<std::vector<uint8_t>> readEmbeddedPicture(ByteReader& reader, const EmbeddedPicture& picture,
                                                        uint64_t maxBytes) {
    if (picture.storedLength > maxBytes || picture.offset > reader.size() ||
        picture.storedLength > reader.size() - picture.offset)
        return std::nullopt;
    try {
        std::vector<uint8_t> bytes(static_cast<size_t>(picture.storedLength));
        if (reader.readAt(picture.offset, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
        if (picture.unsynchronised) {
            size_t w = 0;
            for (size_t r = 0; r < bytes.size(); ++r) {
                bytes[w++] = bytes[r];
                if (bytes[r] == 0xFF && r + 1 < bytes.size() && bytes[r + 1] == 0) ++r;
            }
            bytes.resize(w);
        }
        return bytes;
    } catch (...) {
        return std::nullopt;
    }
}

const char* pictureTypeName(uint32_t type) noexcept {
    return type < std::size(kTypeNames) ? kTypeNames[type] : "picture";
}

std::string embeddedPictureDisplayName(const std::string& songPath, const EmbeddedPicture& picture) {
    const size_t slash = songPath.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? songPath : songPath.substr(slash + 1);
    return name + " (" + pictureTypeName(picture.type) + ")";
}

} // namespace folvane
