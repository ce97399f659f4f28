// The pictures a song file carries inside it: ID3v2 picture frames (2.2 PIC,
// 2.3 and 2.4 APIC, unsynchronised as a whole tag or frame by frame), FLAC
// PICTURE metadata blocks (also behind an ID3v2 tag) and the cover atoms of
// an MP4 file (moov/udta/meta/ilst/covr). Listing reads only the headers and
// notes where each picture's bytes lie, so a song with a dozen scans costs no
// more than their frame headers; the bytes are read when one is shown.
// Bounded: every size is held to what its container and the file really
// hold, and a file of any kind gives at most MAX_EMBEDDED_PICTURES entries.
// The same containers give the disc number of a FLAC or an MP4 file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/pictures/picture_decode.h"

namespace folvane {

// Where the bytes come from: a file, or a file held in memory.
class ByteReader {
public:
    virtual ~ByteReader() = default;
    virtual uint64_t size() const = 0;
    // Up to n bytes from offset; fewer only at the end of the file or on an error.
    virtual size_t readAt(uint64_t offset, uint8_t* dst, size_t n) = 0;
};

class MemoryByteReader final : public ByteReader {
public:
    explicit MemoryByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t readAt(uint64_t offset, uint8_t* dst, size_t n) override;

private:
    std::span<const uint8_t> bytes_;
};

// Over a file opened for binary reading, which stays the caller's.
class FileByteReader final : public ByteReader {
public:
    explicit FileByteReader(std::FILE* file);
    uint64_t size() const override { return size_; }
    size_t readAt(uint64_t offset, uint8_t* dst, size_t n) override;

private:
    std::FILE* file_;
    uint64_t size_ = 0;
};

constexpr size_t MAX_EMBEDDED_PICTURES = 255;
// A description is kept up to this many bytes of UTF-8.
constexpr size_t MAX_PICTURE_DESCRIPTION = 256;

// The ID3v2 picture types (FLAC uses the same); an MP4 cover is a front cover.
constexpr uint32_t PICTURE_OTHER = 0;
constexpr uint32_t PICTURE_FRONT_COVER = 3;

struct EmbeddedPicture {
    std::string mime;        // as stored: "image/jpeg", or a 2.2 frame's "JPG"; may be empty
    PictureFormat format = PictureFormat::Unknown; // by the data's first bytes, else by mime
    uint32_t type = PICTURE_OTHER;
    std::string description; // UTF-8, at most MAX_PICTURE_DESCRIPTION bytes
    uint64_t offset = 0;     // the stored bytes in the file
    uint64_t storedLength = 0;
    bool unsynchronised = false; // every FF 00 of the stored bytes stands for FF
};

// In file order: the ID3v2 tag's pictures, then a FLAC stream's or an MP4
// file's. A file of no known kind, or without pictures, gives none.
std::vector<EmbeddedPicture> listEmbeddedPictures(ByteReader& reader);
std::vector<EmbeddedPicture> listEmbeddedPictures(std::span<const uint8_t> file);
// None when the file cannot be opened.
std::optional<std::vector<EmbeddedPicture>> listEmbeddedPictures(const char* path);

// The picture's bytes, unsynchronisation undone; none when they cannot be
// read whole or are more than maxBytes as stored.
std::optional<std::vector<uint8_t>> readEmbeddedPicture(ByteReader& reader, const EmbeddedPicture& picture,
                                                        uint64_t maxBytes = MAX_PICTURE_FILE_BYTES);

// The most digits a disc number has; the images named for discs have no more.
constexpr size_t MAX_DISC_NUMBER_DIGITS = 3;

// The number at the start of a disc number's text ("2/2", "02", " 2"), 0
// for a text without one or with more digits than a disc number has.
uint32_t discNumberFromText(std::string_view text) noexcept;

// The disc number where the pictures' containers hold it: the first Vorbis
// comment block of a FLAC stream (behind an ID3v2 tag or not) by its
// DISCNUMBER, or the disk item of an MP4 file (moov/udta/meta/ilst/disk);
// 0 for none. ID3v2's own is the tag reader's (readDiscNumber).
uint32_t containerDiscNumber(ByteReader& reader) noexcept;

// The ID3v2 name of a picture type, lower case ("front cover"), or
// "picture" for a type past the table.
const char* pictureTypeName(uint32_t type) noexcept;

// How the image list shows a song's picture: the song's file name (after
// its last backslash or slash) and the type's name, "Song.mp3 (front cover)".
std::string embeddedPictureDisplayName(const std::string& songPath, const EmbeddedPicture& picture);

} // namespace folvane
