// Cost of the text shown for a song without images: reading its tags and
// building the text from the default templates. The goal is under 50 us for
// one song, cover picture and all; figures are printed, never checked.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "content/tags/tag_reader.h"
#include "content/tags/text_template.h"

namespace {

using namespace folvane;

// Most significant byte first: 300 becomes 00 00 01 2C. A 2.3 tag stores its frame sizes this way.
std::string be32(uint32_t n) { return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; }
// Seven bits a byte with the top bit clear, as the tag header wants its size: 300 becomes 00 00 02
// 2C, that is 2 * 128 + 44. Holds up to 28 bits.
std::string syncsafe(uint32_t n) { return {char(n >> 21 & 0x7F), char(n >> 14 & 0x7F), char(n >> 7 & 0x7F), char(n & 0x7F)}; }
// Four characters of id, the size of the body without this 10-byte header, two zero flag bytes,
// then the body.
std::string frame(const char* id, const std::string& body) {
    return std::string(id, 4) + be32(uint32_t(body.size())) + std::string(2, '\0') + body;
}
// The leading 0 is the encoding byte for Latin-1.
std::string latin1(const std::string& s) { return std::string(1, '\0') + s; }
std::string utf16(const std::u16string& s) {
    // Encoding byte 1, then the byte order mark FF FE for little-endian; each unit below therefore
    // goes low byte first, U+00E9 as E9 00.
    std::string out("\x01\xFF\xFE", 3);
    for (char16_t u : s) out += {char(u & 0xFF), char(u >> 8)};
    return out;
}

// A song as taggers leave it: a 2.3 tag with UTF-16 texts, the player's own
// comments beside the user's, a 200 KB cover picture and padding; then audio
// and a version 1 block.
std::string typicalSong(bool unsynchronised) {
    std::string picture(200 * 1024, '\0');
    // Pseudo-random bytes, the same in every run, put many FFs into the picture, so the
    // unsynchronised variant has places to insert zeros.
    uint32_t seed = 7;
    for (char& c : picture) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    // Bodies with zeros inside need an explicit length, such as 1 + 3 + 9 = 13 for the first
    // comment. The literals are split after \x00 because the e of "eng" would otherwise be read as
    // another hex digit.
    std::string frames = frame("TIT2", utf16(u"Caf\u00E9 del Mar (Extended Mix)")) +
                         frame("TPE1", utf16(u"The Band")) + frame("TALB", latin1("Greatest Hits, Vol. 2")) +
                         frame("TYER", latin1("1999")) + frame("TRCK", latin1("3/12")) +
                         frame("COMM", std::string("\x00" "eng" "iTunNORM\0", 13) + " 0000044E 00000520 000058BE") +
                         frame("COMM", std::string("\x00" "eng" "\0", 5) + "Recorded live in the studio") +
                         frame("APIC", std::string("\x00" "image/jpeg\0" "\x03" "\0", 14) + picture);
    if (unsynchronised) {
        // FF followed by 00 or by E0 and up takes an inserted 00.
        std::string stored;
        for (size_t i = 0; i < frames.size(); ++i) {
            stored += frames[i];
            const bool next = i + 1 < frames.size();
            // FF FE, as in the byte order marks, is stored as FF 00 FE, and FF 00 as FF 00 00. An
            // FF at the very end takes a zero as well.
            if (uint8_t(frames[i]) == 0xFF && (!next || frames[i + 1] == 0 || uint8_t(frames[i + 1]) >= 0xE0))
                stored += '\0';
        }
        frames = stored;
    }
    // Padding goes on after the insertion step, which it does not need, but before the tag size is
    // taken, which must include it.
    frames += std::string(2048, '\0');
    // 3 + 125 = 128 bytes, the fixed length of a version 1 block, which has to be the last thing
    // in the file.
    std::string v1 = "TAG" + std::string(125, ' ');
    // Version 2.3.0, then the flag byte, whose top bit marks the whole tag as unsynchronised. The
    // size is that of the stored bytes, inserted zeros included, without the 10-byte header; the
    // frames' own sizes were set before the insertion.
    return std::string("ID3\x03\x00", 5) + char(unsynchronised ? 0x80 : 0) + syncsafe(uint32_t(frames.size())) +
           frames + std::string(1 << 20, '\x55') + v1;
}

struct SongFiles {
    std::string dir, tagged, unsynchronised, untagged;
    // dir must be set before the write calls, which build their paths from it.
    SongFiles() {
        char pattern[] = "/tmp/folvane-text-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        dir = pattern;
        tagged = write("tagged.mp3", typicalSong(false));
        unsynchronised = write("unsync.mp3", typicalSong(true));
        // Neither an ID3 header nor a TAG block, and a name with an underscore and a %20 for the
        // text built from the file name.
        untagged = write("My_Song%20Live.mp3", std::string(1 << 20, '\x55'));
    }
    ~SongFiles() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::string write(const char* name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
};

SongFiles& songs() {
    // The files are written when a benchmark first asks for one, so running only the in-memory
    // parser creates none.
    static SongFiles s;
    return s;
}

PluginSettings defaultTexts() {
    PluginSettings s{};
    s.usedTag = 2;
    const char* const advanced[FIELD_COUNT] = {"SNG", "ART -", "ALB - ", "YEAR - ", "(CMT)", "TRK -"};
    const char* const fallbacks[FIELD_COUNT] = {"Unknown Song", "Unknown Artist -", "Unknown Album -",
                                                "???? -", "(No Comment)", "? -"};
    // Both arrays follow the same field order: entry i of one is the fallback for entry i of the
    // other.
    for (int i = 0; i < FIELD_COUNT; ++i) {
        std::strcpy(s.fieldText[i], advanced[i]);
        std::strcpy(s.fallbackText[i], fallbacks[i]);
    }
    std::strcpy(s.alternativeText, "%ART %YEAR %ALB %SNG %CMT\r\n\r\nFolvane is not available");
    return s;
}

// pick is a function and not a path because benchmarks are registered before main runs; calling it
// here, ahead of the loop, delays making the files until they are needed and keeps that untimed.
void BM_ReadTags(benchmark::State& state, const std::string& (*pick)()) {
    const std::string& path = pick();
    for (auto _ : state) {
        // A fresh object each pass, so no texts are carried over from the pass before.
        TagFields tags;
        // Asks for all fields from title to track, which relies on the enum values between them
        // being consecutive.
        for (int i = TAG_TITLE; i <= TAG_TRACK; ++i) tags.wanted[i] = true;
        tags.usedTag = 2;
        readTags(tags, path.c_str(), windows1252Codec());
        benchmark::DoNotOptimize(tags.title);
    }
}

// The whole path from file to finished text; only the settings are prepared outside the loop.
void BM_BuildContentText(benchmark::State& state, const std::string& (*pick)()) {
    const std::string& path = pick();
    const PluginSettings s = defaultTexts();
    for (auto _ : state) {
        ContentText ct = buildContentText(path.c_str(), s, 1, windows1252Codec());
        benchmark::DoNotOptimize(ct.text);
    }
}

// The parser alone, on a file image in memory.
void BM_ReadTagsInMemory(benchmark::State& state) {
    const std::string file = typicalSong(false);
    // A view without ownership: file has to stay alive and unchanged through the loop.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    for (auto _ : state) {
        TagFields tags;
        for (int i = TAG_TITLE; i <= TAG_TRACK; ++i) tags.wanted[i] = true;
        tags.usedTag = 2;
        readTags(tags, bytes, windows1252Codec());
        benchmark::DoNotOptimize(tags.title);
    }
}

const std::string& tagged() { return songs().tagged; }
const std::string& unsynchronised() { return songs().unsynchronised; }
const std::string& untagged() { return songs().untagged; }

BENCHMARK_CAPTURE(BM_ReadTags, tagged_song, tagged)->Unit(benchmark::kMicrosecond);
// Whole-tag unsynchronisation: the 200 KB picture is read through, not sought over.
BENCHMARK_CAPTURE(BM_ReadTags, unsynchronised_tag, unsynchronised)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadTags, no_tag, untagged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTagsInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildContentText, tagged_song, tagged)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildContentText, no_tag_file_name, untagged)->Unit(benchmark::kMicrosecond);

} // namespace
