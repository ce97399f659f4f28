// The tag reader over a song file's bytes, once from memory and once from a
// file holding the same bytes: the two ways in must give the same texts and
// the same answers, each version alone and both as "used tag" 2 combines
// them; a text that was not wanted stays absent. The disc number likewise.
//
// Input: one byte whose low seven bits say which texts are wanted (in
// TagText order), then the file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "content/tags/tag_reader.h"
#include "content/tags/text_codec.h"
#include "fuzz_support.h"

namespace folvane::fuzz {
namespace {

constexpr const char* kTextNames[TAG_TEXT_COUNT] = {"title", "artist", "album", "year", "comment", "track", "text"};

TagFields wantedFields(uint8_t bits, int32_t usedTag) {
    TagFields tags;
    for (int i = 0; i < TAG_TEXT_COUNT; ++i) tags.wanted[i] = (bits >> i) & 1;
    tags.usedTag = usedTag;
    return tags;
}

std::string describe(const std::optional<std::string>& t) { return t ? "\"" + shown(*t) + "\"" : "absent"; }

void expectSame(const TagFields& fromMemory, const TagFields& fromFile, const char* what) {
    for (int i = 0; i < TAG_TEXT_COUNT; ++i) {
        const auto which = static_cast<TagText>(i);
        const auto& m = tagText(fromMemory, which);
        const auto& f = tagText(fromFile, which);
        if (m != f)
            fail("%s: %s from memory is %s, from the file %s", what, kTextNames[i], describe(m).c_str(),
                 describe(f).c_str());
        if (m && !fromMemory.wanted[i]) fail("%s: %s was not wanted but is %s", what, kTextNames[i], describe(m).c_str());
    }
    if (fromMemory.usedTag != fromFile.usedTag) fail("%s: usedTag changed", what);
}

bool sameTexts(const TagFields& a, const TagFields& b) {
    for (int i = 0; i < TAG_TEXT_COUNT; ++i)
        if (tagText(a, static_cast<TagText>(i)) != tagText(b, static_cast<TagText>(i))) return false;
    return true;
}

void checkTags(uint8_t bits, std::span<const uint8_t> file, const char* path) {
    const TextCodec& codec = windows1252Codec();

    TagFields v1Memory = wantedFields(bits, 0), v1File = wantedFields(bits, 0);
    const int v1m = readId3v1(v1Memory, file), v1f = readId3v1(v1File, path);
    if (v1m != v1f) fail("readId3v1 gives %d from memory and %d from the file", v1m, v1f);
    expectSame(v1Memory, v1File, "readId3v1");
    // A version 1 block holds 30 bytes a text and a 4-byte year.
    for (int i = TAG_TITLE; i <= TAG_COMMENT; ++i) {
        const auto& t = tagText(v1Memory, static_cast<TagText>(i));
        const size_t most = i == TAG_YEAR ? 4 : 30;
        if (t && t->size() > most) fail("version 1 %s has %zu bytes", kTextNames[i], t->size());
    }
    if (v1Memory.text) fail("version 1 gave the text writer");

    TagFields v2Memory = wantedFields(bits, 1), v2File = wantedFields(bits, 1);
    const int v2m = readId3v2(v2Memory, file, codec), v2f = readId3v2(v2File, path, codec);
    if (v2m != v2f) fail("readId3v2 gives %d from memory and %d from the file", v2m, v2f);
    expectSame(v2Memory, v2File, "readId3v2");
    // The first four bytes are read at once: a file of just "ID3" has no tag.
    const bool startsWithId3 = file.size() >= 4 && file[0] == 'I' && file[1] == 'D' && file[2] == '3';
    if (v2m != (startsWithId3 ? 1 : 0))
        fail("readId3v2 gives %d for a file of %zu bytes %s \"ID3\"", v2m, file.size(),
             startsWithId3 ? "starting with" : "not starting with");

    // "Version 2 or else version 1": the same texts as the reader that counts.
    TagFields bothMemory = wantedFields(bits, 2), bothFile = wantedFields(bits, 2);
    readTags(bothMemory, file, codec);
    readTags(bothFile, path, codec);
    expectSame(bothMemory, bothFile, "readTags, used tag 2");
    if (!sameTexts(bothMemory, v2m ? v2Memory : v1Memory))
        fail("readTags with used tag 2 differs from version %d read alone", v2m ? 2 : 1);

    // Any other choice reads no tag.
    TagFields none = wantedFields(bits, 3);
    readTags(none, file, codec);
    if (!sameTexts(none, TagFields{})) fail("used tag 3 read a text");

    freeTags(bothMemory);
    if (!sameTexts(bothMemory, TagFields{})) fail("freeTags left a text");

    // The disc number, from any of the containers, the same both ways in.
    const uint32_t discMemory = readDiscNumber(file), discFile = readDiscNumber(path);
    if (discMemory != discFile) fail("disc %u from memory and %u from the file", discMemory, discFile);
}

} // namespace
} // namespace folvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folvane::fuzz;
    if (size == 0) return 0;
    static MemoryFile disk;
    const std::span<const uint8_t> file(data + 1, size - 1);
    checkTags(data[0], file, disk.write(file));
    return 0;
}
