// The text templates: replaceText, splitLines and countOccurrences against
// plain versions written straight from their rules (search from the start
// after every replacement; scan left to right), and the keyword substitution
// with the line table of the text it builds.
//
// Input: a byte of flags (bits 0-1 fixtitles, bit 2 one line, bit 3 a song
// path), a byte saying which of the seven tag texts are present, then the
// texts, each ended by a NUL: sought, replacement, separator, template, song
// path, the six advanced forms, the six fallbacks, the seven tag texts.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/tags/tag_reader.h"
#include "content/tags/text_template.h"
#include "fuzz_support.h"
#include "ground/settings.h"

namespace folvane::fuzz {
namespace {

// While the sought text occurs, its first occurrence is replaced and the
// search starts again from the beginning.
std::string referenceReplace(std::string text, std::string_view sought, std::string_view replacement) {
    for (;;) {
        const size_t at = text.find(sought);
        if (at == std::string::npos) return text;
        text = text.substr(0, at) + std::string(replacement) + text.substr(at + sought.size());
    }
}

// Left to right, without overlap: the start of each occurrence.
std::vector<size_t> referenceOccurrences(std::string_view text, std::string_view sought) {
    std::vector<size_t> found;
    if (sought.empty()) return found;
    size_t i = 0;
    while (i + sought.size() <= text.size()) {
        if (text.compare(i, sought.size(), sought) == 0) {
            found.push_back(i);
            i += sought.size();
        } else {
            ++i;
        }
    }
    return found;
}

std::vector<size_t> referenceLineStarts(std::string_view text, std::string_view separator) {
    std::vector<size_t> starts{0};
    for (size_t at : referenceOccurrences(text, separator)) starts.push_back(at + separator.size());
    return starts;
}

bool containsKeywordWord(std::string_view text) {
    for (std::string_view w : {"ART", "YEAR", "ALB", "SNG", "CMT", "TRK", "LRC"})
        if (text.find(w) != std::string_view::npos) return true;
    return false;
}

void checkReplace(std::string_view subject, std::string_view sought, std::string_view replacement) {
    std::string got(subject);
    replaceText(got, sought, replacement);
    if (sought.empty() || replacement.size() > sought.size()) {
        if (got != subject) fail("replaceText changed a text with sought \"%s\", replacement \"%s\"",
                                 shown(sought).c_str(), shown(replacement).c_str());
        return;
    }
    if (replacement.size() == sought.size()) {
        // May cycle for ever by its rule ("a" for "a"): only the length is certain.
        if (got.size() != subject.size()) fail("replaceText with an equal-length replacement changed the length");
        return;
    }
    const std::string want = referenceReplace(std::string(subject), sought, replacement);
    if (got != want)
        fail("replaceText(\"%s\", \"%s\", \"%s\") gives \"%s\", want \"%s\"", shown(subject).c_str(),
             shown(sought).c_str(), shown(replacement).c_str(), shown(got).c_str(), shown(want).c_str());
}

void checkSplit(std::string_view text, std::string_view separator) {
    const std::vector<size_t> got = splitLines(text, separator);
    const std::vector<size_t> want = referenceLineStarts(text, separator);
    if (got != want)
        fail("splitLines(\"%s\", \"%s\") gives %zu starts, want %zu", shown(text).c_str(), shown(separator).c_str(),
             got.size(), want.size());
    const int32_t count = countOccurrences(text, separator);
    const size_t wantCount = referenceOccurrences(text, separator).size();
    if (count < 0 || size_t(count) != wantCount)
        fail("countOccurrences(\"%s\", \"%s\") is %d, want %zu", shown(text).c_str(), shown(separator).c_str(), count,
             wantCount);
}

// The built text's line table, and each line as lineText gives it.
void checkLines(const ContentText& content) {
    if (!content.text) {
        if (content.lineCount != 0) fail("a record without text has %d lines", content.lineCount);
        return;
    }
    const std::string& text = *content.text;
    const std::vector<size_t> want = referenceLineStarts(text, "\r\n");
    if (content.lineStarts != want || content.lineCount < 0 || size_t(content.lineCount) != want.size())
        fail("line table of \"%s\": %d lines, want %zu", shown(text).c_str(), content.lineCount, want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const size_t end = i + 1 < want.size() ? want[i + 1] - 2 : text.size();
        const std::optional<std::string> line = lineText(content, static_cast<int32_t>(i));
        if (!line || *line != std::string_view(text).substr(want[i], end - want[i]))
            fail("line %zu of \"%s\" is wrong", i, shown(text).c_str());
    }
    if (lineText(content, content.lineCount) || lineText(content, -1)) fail("a line past the table");
}

void copyField(char* dest, size_t capacity, std::string_view text) {
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

void checkSubstitution(FieldReader& in, uint8_t flags, uint8_t present, std::string_view tpl) {
    const uint32_t fixtitles = flags & 3;
    const bool oneLine = (flags & 4) != 0;
    const std::string_view path = in.text();
    std::optional<std::string_view> songPath;
    if (flags & 8) songPath = path;

    FieldTexts advanced, fallbacks;
    for (auto& t : advanced) t = in.text();
    for (auto& t : fallbacks) t = in.text();
    TagFields tags;
    for (int i = 0; i < TAG_TEXT_COUNT; ++i) {
        const std::string_view t = in.text();
        if ((present >> i) & 1) tagText(tags, static_cast<TagText>(i)) = std::string(t);
    }

    const std::optional<ExpandedForms> expanded = expandFieldTexts(tags, advanced, fallbacks, oneLine, fixtitles);
    if (!expanded) fail("expandFieldTexts ran out of memory");
    for (int i = 0; i < FIELD_COUNT; ++i) {
        const auto& value = tagText(tags, static_cast<TagText>(i));
        const bool usesForm = value && !value->empty();
        const std::string_view form = usesForm ? advanced[i] : fallbacks[i];
        // A fallback stands as it is; a form without keywords has nothing to replace.
        if ((!usesForm || !containsKeywordWord(form)) && (*expanded)[i] != form)
            fail("expanded form %d is \"%s\", want \"%s\"", i, shown((*expanded)[i]).c_str(), shown(form).c_str());
    }

    const std::optional<std::string> plain = substituteKeywords(tags, tpl, nullptr, songPath, oneLine, fixtitles);
    const std::optional<std::string> full = substituteKeywords(tags, tpl, &*expanded, songPath, oneLine, fixtitles);
    if (!plain || !full) fail("substituteKeywords gave no text for a template");
    if (!containsKeywordWord(tpl) && (*plain != tpl || *full != tpl))
        fail("a template without keywords came out changed: \"%s\"", shown(*full).c_str());
    if (substituteKeywords(tags, std::nullopt, &*expanded, songPath, oneLine, fixtitles))
        fail("a text without a template");

    PluginSettings s{};
    s.entersOnOneLine = oneLine;
    copyField(s.alternativeText, sizeof s.alternativeText, tpl);
    for (int i = 0; i < FIELD_COUNT; ++i) {
        copyField(s.fieldText[i], sizeof s.fieldText[i], advanced[i]);
        copyField(s.fallbackText[i], sizeof s.fallbackText[i], fallbacks[i]);
    }
    const std::string pathText(path);
    checkLines(buildContentTextFromTags(songPath ? pathText.c_str() : nullptr, tags, s, fixtitles));
}

} // namespace
} // namespace folvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folvane::fuzz;
    FieldReader in(data, size);
    const uint8_t flags = in.byte();
    const uint8_t present = in.byte();
    const std::string_view sought = in.text();
    const std::string_view replacement = in.text();
    const std::string_view separator = in.text();
    const std::string_view tpl = in.text();

    checkReplace(tpl, sought, replacement);
    checkReplace(tpl, "%20", " "); // the one use
    checkSplit(tpl, separator);
    checkSplit(tpl, "\r\n");
    checkSubstitution(in, flags, present, tpl);
    return 0;
}
