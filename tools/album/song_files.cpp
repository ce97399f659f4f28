#include "song_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/imagewrite/image_write.h"

namespace folvane::album {

namespace {

// Room left after the frames, as taggers leave it for later edits; the
// first zero byte also ends a reader's frame walk.
constexpr uint32_t PADDING = 256;
constexpr size_t FRAME_BYTES = 417; // 144 * 128000 / 44100, no padding slot
constexpr int SILENT_FRAMES = 12;

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A frame's body is its encoding byte (0, ISO-8859-1) and then `payload`.
void putFrame(std::vector<uint8_t>& out, const char* id, const std::string& payload) {
    out.insert(out.end(), id, id + 4);
    putBe32(out, static_cast<uint32_t>(payload.size() + 1));
    out.push_back(0); // flags
    out.push_back(0);
    out.push_back(0); // encoding
    out.insert(out.end(), payload.begin(), payload.end());
}

void putField(std::vector<uint8_t>& out, const std::string& text, size_t size) {
    for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

} // namespace

std::vector<uint8_t> id3v2Tag(const SongTag& tag) {
    std::vector<uint8_t> frames;
    putFrame(frames, "TIT2", tag.title);
    putFrame(frames, "TPE1", tag.artist);
    putFrame(frames, "TALB", tag.album);
    putFrame(frames, "TYER", tag.year);
    putFrame(frames, "TRCK", tag.track);
    // language, the empty description's terminator, then the comment
    putFrame(frames, "COMM", std::string("eng") + '\0' + tag.comment);
    frames.insert(frames.end(), PADDING, 0);

    std::vector<uint8_t> out = {'I', 'D', '3', 3, 0, 0};
    uint32_t size = static_cast<uint32_t>(frames.size());
    // the tag size is syncsafe: 7 bits a byte
    for (int shift = 21; shift >= 0; shift -= 7) out.push_back(static_cast<uint8_t>((size >> shift) & 0x7f));
    out.insert(out.end(), frames.begin(), frames.end());
    return out;
}

std::vector<uint8_t> id3v1Block(const SongTag& tag) {
    std::vector<uint8_t> out = {'T', 'A', 'G'};
    putField(out, tag.title, 30);
    putField(out, tag.artist, 30);
    putField(out, tag.album, 30);
    putField(out, tag.year, 4);
    putField(out, tag.comment, 28);
    out.push_back(0); // ID3v1.1: a zero here says the next byte is the track
    int track = std::atoi(tag.track.c_str());
    out.push_back(static_cast<uint8_t>(std::clamp(track, 0, 255)));
    out.push_back(255); // no genre
    return out;
}

std::vector<uint8_t> silentFrames(int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        // sync, MPEG-1, Layer III, no CRC; 128 kbit/s, 44.1 kHz; mono. The
        // all-zero side information and main data decode to silence.
        const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0xC0};
        out.insert(out.end(), header, header + 4);
        out.insert(out.end(), FRAME_BYTES - 4, 0);
    }
    return out;
}

bool writeSong(const std::string& path, const SongTag& tag, std::string& error) {
    std::vector<uint8_t> bytes = id3v2Tag(tag);
    std::vector<uint8_t> audio = silentFrames(SILENT_FRAMES);
    std::vector<uint8_t> tail = id3v1Block(tag);
    bytes.insert(bytes.end(), audio.begin(), audio.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return imagewrite::writeFile(path, bytes, error);
}

} // namespace folvane::album
