// Small stand-in song files: an ID3v2.3 tag with the usual text frames and a
// comment, a run of silent MPEG audio frames, and an ID3v1.1 block at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace folvane::album {

struct SongTag {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    std::string track; // decimal
};

// The tag with frames TIT2, TPE1, TALB, TYER, TRCK and COMM (language "eng",
// empty description), every text in encoding 0, followed by zero padding.
std::vector<uint8_t> id3v2Tag(const SongTag& tag);
// The 128-byte block, texts cut to their fields, the track in byte 126.
std::vector<uint8_t> id3v1Block(const SongTag& tag);
// `count` frames of MPEG-1 Layer III, 128 kbit/s, 44.1 kHz mono, that decode to silence.
std::vector<uint8_t> silentFrames(int count);

bool writeSong(const std::string& path, const SongTag& tag, std::string& error);

} // namespace folvane::album
