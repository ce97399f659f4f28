#include "content/tags/tag_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "content/tags/embedded_pictures.h"
#include "content/tags/id3_bytes.h"
#include "core/utf8.h"

namespace folvane {

namespace {

// ---------------------------------------------------------------------------
// Where the bytes come from: a file, or a file image in memory for the tests.

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual size_t read(uint8_t* dst, size_t n) = 0;
    virtual bool skip(uint64_t n) = 0; // false (and at the end) when fewer remain
    virtual uint64_t remaining() const = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> data) : data_(data) {}
    size_t read(uint8_t* dst, size_t n) override {
        n = std::min(n, data_.size() - pos_);
        if (n > 0) std::memcpy(dst, data_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    bool skip(uint64_t n) override {
        if (n > remaining()) {
            pos_ = data_.size();
            return false;
        }
        pos_ += static_cast<size_t>(n);
        return true;
    }
    uint64_t remaining() const override { return data_.size() - pos_; }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

int seek64(FILE* f, int64_t offset, int whence) {
#ifdef _WIN32
    return fseeko64(f, offset, whence);
#else
    static_assert(sizeof(off_t) >= 8, "64-bit file offsets");
    return fseeko(f, static_cast<off_t>(offset), whence);
#endif
}

int64_t tell64(FILE* f) {
#ifdef _WIN32
    return ftello64(f);
#else
    return ftello(f);
#endif
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr openSong(const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    return FilePtr(folvane::openForReading(path));
}

// Every bound below comes from this size, so nothing is sized by a number
// that the file's own bytes merely claim.
std::optional<uint64_t> fileSize(FILE* f) {
    if (seek64(f, 0, SEEK_END) != 0) return std::nullopt;
    const int64_t size = tell64(f);
    if (size < 0 || seek64(f, 0, SEEK_SET) != 0) return std::nullopt;
    return static_cast<uint64_t>(size);
}

class FileSource final : public ByteSource {
public:
    FileSource(FILE* f, uint64_t size) : file_(f), left_(size) {}
    size_t read(uint8_t* dst, size_t n) override {
        n = static_cast<size_t>(std::min<uint64_t>(n, left_));
        const size_t got = n > 0 ? std::fread(dst, 1, n, file_) : 0;
        left_ = got < n ? 0 : left_ - got;
        return got;
    }
    bool skip(uint64_t n) override {
        if (n > left_ || seek64(file_, static_cast<int64_t>(n), SEEK_CUR) != 0) {
            left_ = 0;
            return false;
        }
        left_ -= n;
        return true;
    }
    uint64_t remaining() const override { return left_; }

private:
    FILE* file_;
    uint64_t left_;
};

// ---------------------------------------------------------------------------
// ID3 version 1: the last 128 bytes.

constexpr size_t V1_BLOCK_SIZE = 128;

// Trailing NULs, controls and blanks go; bytes of 128 and up are text. The
// text then ends at its first NUL.
std::string v1Field(const uint8_t* block, size_t offset, size_t size) {
    const uint8_t* p = block + offset;
    size_t n = size;
    while (n > 0 && p[n - 1] <= 32) --n;
    if (const void* nul = std::memchr(p, 0, n)) n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
    return std::string(reinterpret_cast<const char*>(p), n);
}

struct V1Field {
    TagText text;
    size_t offset;
    size_t size;
};
constexpr V1Field kV1Fields[] = {
    {TAG_TITLE, 3, 30},
    {TAG_ARTIST, 33, 30},
    {TAG_ALBUM, 63, 30},
    {TAG_YEAR, 93, 4},
};
constexpr size_t V1_COMMENT = 97;
constexpr size_t V1_COMMENT_ZERO = 125; // 0 here and a track byte after it: version 1.1
constexpr size_t V1_TRACK = 126;

int parseV1Block(TagFields& tags, const uint8_t* block) {
    if (std::memcmp(block, "TAG", 3) != 0) return 0;
    for (const V1Field& f : kV1Fields)
        if (tags.wanted[f.text]) tagText(tags, f.text) = v1Field(block, f.offset, f.size);
    const bool v11 = block[V1_COMMENT_ZERO] == 0 && block[V1_TRACK] != 0;
    if (tags.wanted[TAG_COMMENT]) tags.comment = v1Field(block, V1_COMMENT, v11 ? 29 : 30);
    if (v11 && tags.wanted[TAG_TRACK])
        tags.track = block[V1_TRACK] == ' ' ? std::string() : std::to_string(block[V1_TRACK]);
    return 1;
}

// ---------------------------------------------------------------------------
// ID3 version 2: decoding of the texts.

// One string of a frame, up to the terminator of its encoding.
struct FrameString {
    bool unicode = false;
    std::string bytes;     // encoding 0: the local code page, kept as it is
    std::u16string units;  // encodings 1 to 3

    bool empty() const { return unicode ? units.empty() : bytes.empty(); }
    void keepFirst(size_t chars) {
        if (!unicode) {
            bytes.resize(std::min(bytes.size(), chars));
            return;
        }
        size_t i = 0;
        for (size_t count = 0; i < units.size() && count < chars; ++count) {
            const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
                              units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
            i += pair ? 2 : 1;
        }
        units.resize(i);
    }
    std::string narrow(const TextCodec& codec) const { return unicode ? codec.narrow(units) : codec.fromLocal(bytes); }
};

constexpr uint8_t ENC_LATIN1 = 0, ENC_UTF16 = 1, ENC_UTF16BE = 2, ENC_UTF8 = 3;

// Bytes up to the first NUL; `used` counts the NUL too when there is one.
std::string takeBytes(std::span<const uint8_t> in, size_t& used) {
    const auto nul = std::find(in.begin(), in.end(), uint8_t{0});
    const size_t len = static_cast<size_t>(nul - in.begin());
    used = nul == in.end() ? len : len + 1;
    return std::string(reinterpret_cast<const char*>(in.data()), len);
}

// A byte-order mark wins over the default order; an odd last byte is dropped.
std::u16string takeUtf16(std::span<const uint8_t> in, bool bigEndian, size_t& used) {
    size_t len = 0;
    while (len + 1 < in.size() && !(in[len] == 0 && in[len + 1] == 0)) len += 2;
    used = len + 1 < in.size() ? len + 2 : in.size();
    size_t p = 0;
    if (len >= 2 && in[0] == 0xFF && in[1] == 0xFE) {
        bigEndian = false;
        p = 2;
    } else if (len >= 2 && in[0] == 0xFE && in[1] == 0xFF) {
        bigEndian = true;
        p = 2;
    }
    std::u16string out;
    out.reserve((len - p) / 2);
    for (; p < len; p += 2) {
        const uint8_t hi = bigEndian ? in[p] : in[p + 1];
        const uint8_t lo = bigEndian ? in[p + 1] : in[p];
        out += static_cast<char16_t>(hi << 8 | lo);
    }
    return out;
}

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Malformed sequences become U+FFFD, one for each byte that starts no valid
// sequence, so they show as '?'.
std::u16string takeUtf8(std::span<const uint8_t> in, size_t& used) {
    const auto nul = std::find(in.begin(), in.end(), uint8_t{0});
    const size_t len = static_cast<size_t>(nul - in.begin());
    used = nul == in.end() ? len : len + 1;
    size_t i = len >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF ? 3 : 0;
    std::u16string out;
    out.reserve(len - i);
    while (i < len) {
        const uint8_t b = in[i];
        size_t need = 0;
        uint32_t cp = 0;
        uint8_t min2 = 0x80, max2 = 0xBF; // allowed range of the second byte
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0) min2 = 0xA0; // overlong
            if (b == 0xED) max2 = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0) min2 = 0x90; // overlong
            if (b == 0xF4) max2 = 0x8F; // beyond U+10FFFF
        }
        bool ok = need > 0 && i + need < len;
        if (ok && (in[i + 1] < min2 || in[i + 1] > max2)) ok = false;
        for (size_t k = 1; ok && k <= need; ++k) {
            if (!isContinuation(in[i + k])) ok = false;
            else cp = cp << 6 | (in[i + k] & 0x3F);
        }
        if (!ok) {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        appendUtf16(out, cp);
        i += need + 1;
    }
    return out;
}

// An unknown encoding byte is taken as encoding 0: better the bytes than nothing.
FrameString takeString(std::span<const uint8_t> in, uint8_t encoding, size_t& used) {
    FrameString s;
    switch (encoding) {
    case ENC_UTF16:
    case ENC_UTF16BE:
        s.unicode = true;
        s.units = takeUtf16(in, encoding == ENC_UTF16BE, used);
        break;
    case ENC_UTF8:
        s.unicode = true;
        s.units = takeUtf8(in, used);
        break;
    default:
        s.bytes = takeBytes(in, used);
        break;
    }
    return s;
}

// ---------------------------------------------------------------------------
// ID3 version 2: the tag's bytes and its frames.

// The bytes after the tag header, bounded by the tag size and by the file.
// With unsynchronisation of the whole tag (2.2, 2.3) every FF 00 is read as
// FF; `remaining` counts stored bytes, never fewer than those still to come.
class TagStream {
public:
    TagStream(ByteSource& src, uint64_t storedSize, bool unsync)
        : src_(src), left_(storedSize), unsync_(unsync) {}

    uint64_t remaining() const { return left_; }
    bool read(uint8_t* dst, size_t n) { return readSome(dst, n) == n; }
    bool skip(uint64_t n) {
        if (!unsync_) {
            if (n > left_ || !src_.skip(n)) {
                left_ = 0;
                return false;
            }
            left_ -= n;
            return true;
        }
        uint8_t scratch[4096];
        while (n > 0) {
            const size_t step = static_cast<size_t>(std::min<uint64_t>(n, sizeof scratch));
            const size_t got = readSome(scratch, step);
            if (got == 0) return false;
            n -= got;
        }
        return true;
    }

private:
    size_t readSome(uint8_t* dst, size_t n) {
        if (!unsync_) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(n, left_));
            const size_t got = want > 0 ? src_.read(dst, want) : 0;
            left_ = got < want ? 0 : left_ - got;
            return got;
        }
        size_t out = 0;
        uint8_t chunk[4096];
        while (out < n && left_ > 0) {
            // Each stored byte gives at most one byte out, so this never overshoots.
            const size_t want = static_cast<size_t>(std::min<uint64_t>({n - out, sizeof chunk, left_}));
            const size_t got = src_.read(chunk, want);
            if (got == 0) {
                left_ = 0;
                break;
            }
            left_ -= got;
            size_t i = afterFF_ && chunk[0] == 0 ? 1 : 0;
            afterFF_ = false;
            while (i < got) {
                const void* ff = std::memchr(chunk + i, 0xFF, got - i);
                const size_t end = ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - chunk) + 1 : got;
                std::memcpy(dst + out, chunk + i, end - i);
                out += end - i;
                i = end;
                if (ff == nullptr) break;
                if (i == got) afterFF_ = true; // its 00, if any, comes with the next chunk
                else if (chunk[i] == 0) ++i;
            }
        }
        return out;
    }

    ByteSource& src_;
    uint64_t left_;
    bool unsync_;
    bool afterFF_ = false;
};

void undoUnsync(std::vector<uint8_t>& body) {
    size_t w = 0;
    for (size_t r = 0; r < body.size(); ++r) {
        body[w++] = body[r];
        if (body[r] == 0xFF && r + 1 < body.size() && body[r + 1] == 0) ++r;
    }
    body.resize(w);
}

enum class Frame { None, Title, Artist, Album, Year, RecordingTime, Comment, Track, Text, Disc };

struct FrameRule {
    const char* id;
    size_t compared; // characters of the id that must match
    Frame frame;
};
// Four-character ids (2.3, 2.4). The three-character prefixes accept ids that
// 2.2-to-2.3 converters left half renamed.
constexpr FrameRule kLongIds[] = {
    {"TIT2", 4, Frame::Title}, {"TT2", 3, Frame::Title},   {"TPE1", 4, Frame::Artist},
    {"TP1", 3, Frame::Artist}, {"TALB", 4, Frame::Album},  {"TAL", 3, Frame::Album},
    {"TYER", 4, Frame::Year},  {"TDRC", 4, Frame::RecordingTime}, {"COMM", 4, Frame::Comment},
    {"TRCK", 4, Frame::Track}, {"TEXT", 4, Frame::Text},   {"TPOS", 4, Frame::Disc},
};
// Three-character ids (2.2).
constexpr FrameRule kShortIds[] = {
    {"TT2", 3, Frame::Title}, {"TP1", 3, Frame::Artist}, {"TAL", 3, Frame::Album},
    {"TYE", 3, Frame::Year},  {"COM", 3, Frame::Comment}, {"TRK", 3, Frame::Track},
    {"TPA", 3, Frame::Disc},
};

Frame matchFrame(const uint8_t* id, int major) {
    const std::span<const FrameRule> rules = major == 2 ? std::span<const FrameRule>(kShortIds) : kLongIds;
    for (const FrameRule& r : rules) {
        if (std::memcmp(id, r.id, r.compared) != 0) continue;
        if (r.frame == Frame::RecordingTime && major != 4) return Frame::None;
        return r.frame;
    }
    return Frame::None;
}

TagText targetOf(Frame f) {
    switch (f) {
    case Frame::Title: return TAG_TITLE;
    case Frame::Artist: return TAG_ARTIST;
    case Frame::Album: return TAG_ALBUM;
    case Frame::Year:
    case Frame::RecordingTime: return TAG_YEAR;
    case Frame::Comment: return TAG_COMMENT;
    case Frame::Track: return TAG_TRACK;
    case Frame::Text:
    case Frame::Disc:
    case Frame::None: break;
    }
    return TAG_TEXT;
}

// Frame format flags, second flag byte.
constexpr uint8_t V3_COMPRESSED = 0x80, V3_ENCRYPTED = 0x40, V3_GROUPED = 0x20;
constexpr uint8_t V4_GROUPED = 0x40, V4_COMPRESSED = 0x08, V4_ENCRYPTED = 0x04, V4_UNSYNC = 0x02,
                  V4_LENGTH = 0x01;
// Tag header flags.
constexpr uint8_t TAG_UNSYNC = 0x80, TAG_EXTENDED = 0x40, V2_COMPRESSED = 0x40;

// Strips what the frame flags put before the data and undoes a frame's
// unsynchronisation; false for a body that holds no readable text.
bool unpackBody(std::vector<uint8_t>& body, uint8_t formatFlags, int major, bool tagUnsync) {
    size_t extra = 0;
    if (major == 3) {
        if (formatFlags & (V3_COMPRESSED | V3_ENCRYPTED)) return false;
        if (formatFlags & V3_GROUPED) extra = 1;
    } else {
        if (formatFlags & (V4_COMPRESSED | V4_ENCRYPTED)) return false;
        if (formatFlags & V4_GROUPED) extra += 1;
        if (formatFlags & V4_LENGTH) extra += 4;
    }
    if (extra > body.size()) return false;
    body.erase(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(extra));
    if (major == 4 && (tagUnsync || (formatFlags & V4_UNSYNC))) undoUnsync(body);
    return true;
}

struct WalkState {
    bool commentTaken = false;
    bool commentHasDescription = false;
    bool yearFromTyer = false;
};

// The bytes of a frame's body that can matter: its encoding byte, what the
// frame flags put first (a group byte, a data length), for a comment the
// language and a description as long as the text may be, and the text with
// every character in 4 bytes (UTF-8, or a UTF-16 pair), a byte-order mark
// and a terminator. Unsynchronisation undone after reading may have stored
// each of them as two.
constexpr uint64_t TEXT_BYTES = 4 * TAG_TEXT_CHARS + 8;

// A disc number ("2/2") is read as far as a few characters go.
constexpr uint64_t DISC_TEXT_BYTES = 4 * 8 + 4;

uint64_t bodyBytesUsed(Frame frame, int major, bool tagUnsync, uint8_t formatFlags) {
    const uint64_t text = frame == Frame::Comment ? 3 + 2 * TEXT_BYTES
                          : frame == Frame::Disc  ? DISC_TEXT_BYTES
                                                  : TEXT_BYTES;
    uint64_t bytes = 1 + 5 + text;
    if (major == 4 && (tagUnsync || (formatFlags & V4_UNSYNC))) bytes *= 2;
    return bytes;
}

// What is kept of a frame's string, in the plug-in's 8-bit text.
std::string shown(FrameString s, const TextCodec& codec) {
    s.keepFirst(TAG_TEXT_CHARS);
    return s.narrow(codec);
}

void takeFrame(TagFields& tags, Frame frame, std::span<const uint8_t> body, const TextCodec& codec,
               WalkState& st) {
    const uint8_t encoding = body.empty() ? ENC_LATIN1 : body[0];
    const std::span<const uint8_t> rest = body.empty() ? body : body.subspan(1);
    size_t used = 0;
    switch (frame) {
    case Frame::Comment: {
        // Encoding, three-byte language, short description, then the text.
        if (body.size() < 4) return;
        const std::span<const uint8_t> afterLanguage = body.subspan(4);
        const FrameString description = takeString(afterLanguage, encoding, used);
        // Players add comments of their own (iTunNORM, ...) under a description;
        // the one without a description is the user's.
        const bool hasDescription = !description.empty();
        if (st.commentTaken && !st.commentHasDescription && hasDescription) return;
        size_t textUsed = 0;
        tags.comment = shown(takeString(afterLanguage.subspan(used), encoding, textUsed), codec);
        st.commentTaken = true;
        st.commentHasDescription = hasDescription;
        return;
    }
    case Frame::RecordingTime: {
        if (st.yearFromTyer) return;
        FrameString s = takeString(rest, encoding, used);
        s.keepFirst(4); // yyyy of yyyy-MM-ddTHH:mm:ss
        tags.year = s.narrow(codec);
        return;
    }
    case Frame::Year:
        st.yearFromTyer = true;
        tags.year = shown(takeString(rest, encoding, used), codec);
        return;
    case Frame::None:
        return;
    default:
        tagText(tags, targetOf(frame)) = shown(takeString(rest, encoding, used), codec);
        return;
    }
}

// The leading number of a disc frame's text, its ASCII digits as they come
// in any encoding.
uint32_t discOf(std::span<const uint8_t> body) {
    const uint8_t encoding = body.empty() ? ENC_LATIN1 : body[0];
    size_t used = 0;
    const FrameString s = takeString(body.empty() ? body : body.subspan(1), encoding, used);
    if (!s.unicode) return discNumberFromText(s.bytes);
    std::string ascii;
    for (char16_t u : s.units) ascii += u < 0x80 ? char(u) : '?';
    return discNumberFromText(ascii);
}

// disc: where TPOS's number goes, or nullptr when it is not wanted.
void walkFrames(TagFields& tags, TagStream& s, int major, bool tagUnsync, const TextCodec& codec, uint32_t* disc) {
    const size_t headerSize = major == 2 ? 6 : 10;
    WalkState st;
    uint8_t h[10] = {};
    for (;;) {
        if (!s.read(h, headerSize)) break;
        if (h[0] < 'A' || h[0] > 'Z') break; // padding, or not a frame
        const uint32_t size = major == 2 ? bigEndian(h + 3, 3) : major == 3 ? bigEndian(h + 4, 4) : syncsafe(h + 4);
        if (size == 0 || size > s.remaining()) break;
        const Frame frame = matchFrame(h, major);
        const bool wanted =
            frame == Frame::Disc ? disc != nullptr : frame != Frame::None && tags.wanted[targetOf(frame)];
        if (!wanted) {
            if (!s.skip(size)) break;
            continue;
        }
        // A frame of any size costs only what its text can use; the rest is
        // stepped over, and a frame whose rest is not there is not taken.
        const size_t used = static_cast<size_t>(std::min<uint64_t>(size, bodyBytesUsed(frame, major, tagUnsync, h[9])));
        std::vector<uint8_t> body(used);
        if (!s.read(body.data(), body.size())) break;
        if (used < size && !s.skip(size - used)) break;
        if (major > 2 && !unpackBody(body, h[9], major, tagUnsync)) continue;
        if (frame == Frame::Disc) *disc = discOf(body);
        else takeFrame(tags, frame, body, codec, st);
    }
}

bool skipExtendedHeader(TagStream& s, int major) {
    uint8_t size[4];
    if (!s.read(size, 4)) return false;
    if (major == 3) return s.skip(bigEndian(size, 4)); // 2.3: the size leaves itself out
    const uint32_t whole = syncsafe(size);             // 2.4: the size counts itself
    return whole >= 4 && s.skip(whole - 4);
}

int readId3v2From(TagFields& tags, ByteSource& src, const TextCodec& codec, uint32_t* disc = nullptr) {
    uint8_t head[10];
    const size_t got = src.read(head, sizeof head);
    if (got < 4 || std::memcmp(head, "ID3", 3) != 0) return 0;
    if (got < sizeof head) return 1;
    const int major = head[3];
    const uint8_t flags = head[5];
    if (major < 2 || major > 4) return 1;
    if (major == 2 && (flags & V2_COMPRESSED)) return 1; // never defined; no frame could be read
    const bool tagUnsync = (flags & TAG_UNSYNC) != 0;
    TagStream s(src, std::min<uint64_t>(syncsafe(head + 6), src.remaining()), tagUnsync && major < 4);
    if (major > 2 && (flags & TAG_EXTENDED) && !skipExtendedHeader(s, major)) return 1;
    try {
        walkFrames(tags, s, major, tagUnsync, codec, disc);
    } catch (...) {
        // Out of memory for a body or a text: the walk ends with what it has.
    }
    return 1;
}

std::optional<std::string> TagFields::*const kTextMembers[TAG_TEXT_COUNT] = {
    &TagFields::title, &TagFields::artist, &TagFields::album, &TagFields::year,
    &TagFields::comment, &TagFields::track, &TagFields::text,
};

} // namespace

std::optional<std::string>& tagText(TagFields& tags, TagText which) noexcept {
    return tags.*kTextMembers[which];
}

const std::optional<std::string>& tagText(const TagFields& tags, TagText which) noexcept {
    return tags.*kTextMembers[which];
}

int readId3v1(TagFields& tags, const char* path) noexcept {
    FilePtr f = openSong(path);
    if (!f) return 0;
    const std::optional<uint64_t> size = fileSize(f.get());
    if (!size || *size < V1_BLOCK_SIZE) return 0;
    uint8_t block[V1_BLOCK_SIZE];
    if (seek64(f.get(), static_cast<int64_t>(*size - V1_BLOCK_SIZE), SEEK_SET) != 0 ||
        std::fread(block, 1, sizeof block, f.get()) != sizeof block)
        return 0;
    try {
        return parseV1Block(tags, block);
    } catch (...) {
        return 0;
    }
}

int readId3v1(TagFields& tags, std::span<const uint8_t> file) noexcept {
    if (file.size() < V1_BLOCK_SIZE) return 0;
    try {
        return parseV1Block(tags, file.data() + file.size() - V1_BLOCK_SIZE);
    } catch (...) {
        return 0;
    }
}

int readId3v2(TagFields& tags, const char* path, const TextCodec& codec) noexcept {
    FilePtr f = openSong(path);
    if (!f) return 0;
    const std::optional<uint64_t> size = fileSize(f.get());
    if (!size) return 0;
    FileSource src(f.get(), *size);
    return readId3v2From(tags, src, codec);
}

int readId3v2(TagFields& tags, std::span<const uint8_t> file, const TextCodec& codec) noexcept {
    MemorySource src(file);
    return readId3v2From(tags, src, codec);
}

namespace {

// Version 1 holds 8-bit texts of the system's code page.
void v1TextsFromLocal(TagFields& tags, const TextCodec& codec) noexcept {
    try {
        for (auto member : kTextMembers)
            if (tags.*member) tags.*member = codec.fromLocal(*(tags.*member));
    } catch (...) {
        freeTags(tags);
    }
}

} // namespace

void readTags(TagFields& tags, const char* path, const TextCodec& codec) noexcept {
    int v2 = 0;
    if (tags.usedTag == 1 || tags.usedTag == 2) v2 = readId3v2(tags, path, codec);
    if (tags.usedTag == 0 || (tags.usedTag == 2 && v2 == 0)) {
        readId3v1(tags, path);
        v1TextsFromLocal(tags, codec);
    }
}

void readTags(TagFields& tags, std::span<const uint8_t> file, const TextCodec& codec) noexcept {
    int v2 = 0;
    if (tags.usedTag == 1 || tags.usedTag == 2) v2 = readId3v2(tags, file, codec);
    if (tags.usedTag == 0 || (tags.usedTag == 2 && v2 == 0)) {
        readId3v1(tags, file);
        v1TextsFromLocal(tags, codec);
    }
}

namespace {

uint32_t id3v2DiscNumber(ByteSource& src) noexcept {
    TagFields none; // no text wanted
    uint32_t disc = 0;
    readId3v2From(none, src, windows1252Codec(), &disc);
    return disc;
}

} // namespace

uint32_t readDiscNumber(const char* path) noexcept {
    FilePtr f = openSong(path);
    if (!f) return 0;
    const std::optional<uint64_t> size = fileSize(f.get());
    if (!size) return 0;
    FileSource src(f.get(), *size);
    if (const uint32_t disc = id3v2DiscNumber(src)) return disc;
    FileByteReader reader(f.get()); // reads where it is told, from here on
    return containerDiscNumber(reader);
}

uint32_t readDiscNumber(std::span<const uint8_t> file) noexcept {
    MemorySource src(file);
    if (const uint32_t disc = id3v2DiscNumber(src)) return disc;
    MemoryByteReader reader(file);
    return containerDiscNumber(reader);
}

void freeTags(TagFields& tags) noexcept {
    for (auto member : kTextMembers) (tags.*member).reset();
}

} // namespace folvane
