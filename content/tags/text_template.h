// The text shown when a song has no image: the user's template with its
// keywords (ART, YEAR, ALB, SNG, CMT, TRK, LRC and the advanced %-forms)
// replaced from the song's tag, cut into lines for drawing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/tags/tag_reader.h"
#include "content/tags/text_codec.h"
#include "ground/settings.h"

namespace folvane {

// A song's text cut into lines: built here and returned, a value like any
// other. The one the viewer draws is kept by the loader, with the image list.
struct ContentText {
    std::optional<std::string> text; // lines separated by CR LF
    // Where each line starts, as offsets into `text` rather than pointers, so
    // that a record built on the loader thread can be moved over whole.
    std::vector<size_t> lineStarts;
    int32_t lineCount = 0; // CR LF pairs + 1; 0 without a text
};

// Bits of Winamp.ini's "fixtitles": how a substituted value is cleaned.
constexpr uint32_t FIXTITLES_PERCENT20 = 1; // "%20" -> " "
constexpr uint32_t FIXTITLES_UNDERSCORE = 2; // "_" -> " "

// In FIELD_* order: title, artist, album, year, comment, track.
using FieldTexts = std::array<std::string_view, FIELD_COUNT>;
using ExpandedForms = std::array<std::string, FIELD_COUNT>;

// Reads the song's tag as `s.usedTag` says and builds the text from
// `s.alternativeText`, the advanced forms and the fallbacks. `fixtitles` is
// the host's "fixtitles" value (default 1), read by the caller; the DLL passes
// systemTextCodec(). Touches no global, so it runs on the loader thread. Out
// of memory gives a record without text.
ContentText buildContentText(const char* songPath, const PluginSettings& s, uint32_t fixtitles,
                             const TextCodec& codec) noexcept;
// The same with the tag read from tagFile, the name under which the song's
// file opens where the path as the host gives it does not (the native probe
// takes paths with backslashes); the text still names songPath.
ContentText buildContentText(const char* songPath, const char* tagFile, const PluginSettings& s, uint32_t fixtitles,
                             const TextCodec& codec) noexcept;
// Its two halves: the tag record that the text asks for (the first six texts,
// "used tag"), and the text built from tags already read.
TagFields wantedTextTags(const PluginSettings& s) noexcept;
ContentText buildContentTextFromTags(const char* songPath, const TagFields& tags, const PluginSettings& s,
                                     uint32_t fixtitles) noexcept;

// Each advanced form with the plain keywords replaced when its tag text is
// present and not empty, else its fallback as it is. nullopt: out of memory.
std::optional<ExpandedForms> expandFieldTexts(const TagFields& tags, const FieldTexts& advanced,
                                              const FieldTexts& fallbacks, bool oneLine,
                                              uint32_t fixtitles) noexcept;

// nullopt without a template (or out of memory). The %-keywords count only
// when `expanded` is given; `songPath` gives the file name for a song
// without a tag.
std::optional<std::string> substituteKeywords(const TagFields& tags, std::optional<std::string_view> templateText,
                                              const ExpandedForms* expanded,
                                              std::optional<std::string_view> songPath, bool oneLine,
                                              uint32_t fixtitles) noexcept;

// Start of each line: 0, then right after each separator. Never empty, except
// when memory runs out (or for an empty separator, which splits nothing: one line).
std::vector<size_t> splitLines(std::string_view text, std::string_view separator) noexcept;

// Line `index` without its CR LF; nullopt when the index is not below the count.
std::optional<std::string> lineText(int32_t index, int32_t lineCount, const std::vector<size_t>& lineStarts,
                                    std::string_view text) noexcept;
std::optional<std::string> lineText(const ContentText& content, int32_t index) noexcept;

// From left to right, without overlap; an empty `sought` occurs 0 times.
int32_t countOccurrences(std::string_view text, std::string_view sought) noexcept;

void replaceChar(std::string& text, char c, char replacement) noexcept;

// The text that replacing the first occurrence again and again, searching
// from the start each time, would leave, made in one pass over it.
// `replacement` must not be longer than `sought`; if it is, or `sought` is
// empty, nothing changes. Neither may point into `text`.
void replaceText(std::string& text, std::string_view sought, std::string_view replacement) noexcept;

} // namespace folvane
