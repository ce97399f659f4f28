// Reads the few texts the viewer shows from a song's ID3 tags: version 1 at
// the end of the file, version 2 (2.2, 2.3, 2.4) at its start; and the disc
// number that orders the images of an album of several discs. Forgiving: only
// known frames are taken, and the walk stops at the first thing that does not
// look like a frame or that would reach past the tag or the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "content/tags/text_codec.h"
#include "ground/settings.h"

namespace folvane {

// Index of each text in `TagFields::wanted`; the first six follow FIELD_*.
enum TagText {
    TAG_TITLE = FIELD_SONG,
    TAG_ARTIST = FIELD_ARTIST,
    TAG_ALBUM = FIELD_ALBUM,
    TAG_YEAR = FIELD_YEAR,
    TAG_COMMENT = FIELD_COMMENT,
    TAG_TRACK = FIELD_TRACK,
    TAG_TEXT = FIELD_COUNT,
    TAG_TEXT_COUNT
};

// How much of a tag text is kept. A line of the shown text is drawn without
// wrapping, and the widest screens hold fewer characters than this across,
// even at two pixels a character; a frame of any declared size costs no more
// than what this many characters take in its encoding.
constexpr size_t TAG_TEXT_CHARS = 4096;

// 8-bit texts, at most TAG_TEXT_CHARS characters each. An absent text (nullopt) differs from an empty one: a song has
// a tag as soon as one of the first six texts is present, even if empty.
struct TagFields {
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> year;
    std::optional<std::string> comment;
    std::optional<std::string> track;
    std::optional<std::string> text;      // text writer; version 2 only
    bool wanted[TAG_TEXT_COUNT] = {};     // a text is read only when wanted
    int32_t usedTag = 0;                  // 0 version 1, 1 version 2, 2 version 2 or else version 1
};

std::optional<std::string>& tagText(TagFields& tags, TagText which) noexcept;
const std::optional<std::string>& tagText(const TagFields& tags, TagText which) noexcept;

// Both versions as `usedTag` says: with 2, version 1 only when version 2
// gave 0. `codec` turns the Unicode texts of version 2 into 8-bit text (the
// DLL passes systemTextCodec()).
void readTags(TagFields& tags, const char* path, const TextCodec& codec) noexcept;

// 1 when the file ends with a version 1 block, else 0.
int readId3v1(TagFields& tags, const char* path) noexcept;

// 1 when the file is at least 4 bytes long and starts with "ID3" (also for a
// version it does not read, or a tag without frames), else 0.
int readId3v2(TagFields& tags, const char* path, const TextCodec& codec) noexcept;

// The same, on a whole file held in memory.
void readTags(TagFields& tags, std::span<const uint8_t> file, const TextCodec& codec) noexcept;
int readId3v1(TagFields& tags, std::span<const uint8_t> file) noexcept;
int readId3v2(TagFields& tags, std::span<const uint8_t> file, const TextCodec& codec) noexcept;

// The disc number that a song's tag gives, 0 for none: version 2's TPOS
// (2.2's TPA), "2/2" or "2"; else, after such a tag if there is one, a FLAC
// stream's Vorbis comment DISCNUMBER or an MP4 file's disk atom (see
// containerDiscNumber). Bounded as the texts and the pictures are read.
uint32_t readDiscNumber(const char* path) noexcept;
uint32_t readDiscNumber(std::span<const uint8_t> file) noexcept;

// Every text becomes absent; `wanted` and `usedTag` stay.
void freeTags(TagFields& tags) noexcept;

} // namespace folvane
