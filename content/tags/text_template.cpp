#include "content/tags/text_template.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace folvane {

namespace {

struct Keyword {
    std::string_view word;
    int source;    // TagText for a plain keyword, FIELD_* for an advanced one
    bool advanced; // a %-keyword: replaced by the expanded form
};
// Tested in this order at each position of a template.
constexpr Keyword kKeywords[] = {
    {"ART", TAG_ARTIST, false},    {"YEAR", TAG_YEAR, false},      {"ALB", TAG_ALBUM, false},
    {"SNG", TAG_TITLE, false},     {"CMT", TAG_COMMENT, false},    {"TRK", TAG_TRACK, false},
    {"LRC", TAG_TEXT, false},      {"%ART", FIELD_ARTIST, true},   {"%YEAR", FIELD_YEAR, true},
    {"%ALB", FIELD_ALBUM, true},   {"%SNG", FIELD_SONG, true},     {"%CMT", FIELD_COMMENT, true},
    {"%TRK", FIELD_TRACK, true},
};

bool isLyrics(const Keyword& k) { return !k.advanced && k.source == TAG_TEXT; }
bool isComment(const Keyword& k) { return k.advanced ? k.source == FIELD_COMMENT : k.source == TAG_COMMENT; }

void applyFixtitles(std::string& value, uint32_t fixtitles) {
    if (fixtitles & FIXTITLES_PERCENT20) replaceText(value, "%20", " ");
    if (fixtitles & FIXTITLES_UNDERSCORE) replaceChar(value, '_', ' ');
}

bool hasTag(const TagFields& tags) {
    for (int i = TAG_TITLE; i <= TAG_TRACK; ++i)
        if (tagText(tags, static_cast<TagText>(i))) return true;
    return false;
}

bool endsWithMp3(std::string_view ext) {
    if (ext.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != "mp3"[i]) return false;
    }
    return true;
}

// What a song without a tag shows: its file name, without an mp3 extension.
std::string fileNameOf(std::string_view path, uint32_t fixtitles) {
    const size_t slash = path.rfind('\\');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && endsWithMp3(name.substr(dot + 1))) name = name.substr(0, dot);
    std::string out(name);
    applyFixtitles(out, fixtitles);
    return out;
}

const Keyword* keywordAt(std::string_view rest, bool withAdvanced) {
    for (const Keyword& k : kKeywords) {
        if (k.advanced && !withAdvanced) continue;
        if (rest.substr(0, k.word.size()) == k.word) return &k;
    }
    return nullptr;
}

std::string substitute(const TagFields& tags, std::string_view tpl, const ExpandedForms* expanded,
                       std::optional<std::string_view> songPath, bool oneLine, uint32_t fixtitles) {
    const bool noTag = !hasTag(tags);
    std::string fileName;
    if (noTag && songPath) fileName = fileNameOf(*songPath, fixtitles);
    bool fileNameUsed = false;

    std::string out;
    out.reserve(tpl.size());
    size_t copied = 0; // template characters already in `out`
    size_t pos = 0;
    while (pos < tpl.size()) {
        const Keyword* k = keywordAt(tpl.substr(pos), expanded != nullptr);
        if (k == nullptr) {
            ++pos;
            continue;
        }
        out.append(tpl, copied, pos - copied);
        if (noTag && !isLyrics(*k)) {
            // Without a tag only the first keyword says something: the file name.
            if (!fileNameUsed && songPath) out += fileName;
            fileNameUsed = true;
        } else {
            const std::string* value = nullptr;
            if (k->advanced) {
                value = &(*expanded)[static_cast<size_t>(k->source)];
            } else if (const auto& t = tagText(tags, static_cast<TagText>(k->source))) {
                value = &*t;
            }
            if (value != nullptr) {
                std::string v = *value;
                if (isComment(*k) && oneLine) {
                    replaceChar(v, '\r', ' ');
                    replaceChar(v, '\n', ' ');
                }
                if (!isLyrics(*k)) applyFixtitles(v, fixtitles);
                out += v;
            }
        }
        pos += k->word.size();
        copied = pos;
    }
    out.append(tpl, copied, std::string_view::npos);
    return out;
}

FieldTexts viewsOf(const char (&texts)[FIELD_COUNT][FIELD_TEXT_CHARS + 1]) {
    FieldTexts views;
    for (size_t i = 0; i < FIELD_COUNT; ++i) views[i] = std::string_view(texts[i], strnlen(texts[i], sizeof texts[i]));
    return views;
}

} // namespace

std::optional<ExpandedForms> expandFieldTexts(const TagFields& tags, const FieldTexts& advanced,
                                              const FieldTexts& fallbacks, bool oneLine,
                                              uint32_t fixtitles) noexcept {
    try {
        ExpandedForms out;
        for (size_t i = 0; i < FIELD_COUNT; ++i) {
            const auto& value = tagText(tags, static_cast<TagText>(i));
            if (value && !value->empty())
                out[i] = substitute(tags, advanced[i], nullptr, std::nullopt, oneLine, fixtitles);
            else
                out[i] = std::string(fallbacks[i]);
        }
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> substituteKeywords(const TagFields& tags, std::optional<std::string_view> templateText,
                                              const ExpandedForms* expanded,
                                              std::optional<std::string_view> songPath, bool oneLine,
                                              uint32_t fixtitles) noexcept {
    if (!templateText) return std::nullopt;
    try {
        return substitute(tags, *templateText, expanded, songPath, oneLine, fixtitles);
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<size_t> splitLines(std::string_view text, std::string_view separator) noexcept {
    try {
        std::vector<size_t> starts;
        starts.reserve(10);
        starts.push_back(0);
        if (separator.empty()) return starts;
        for (size_t at = text.find(separator); at != std::string_view::npos;
             at = text.find(separator, at + separator.size())) {
            if (starts.size() == starts.capacity()) starts.reserve(starts.capacity() + 10);
            starts.push_back(at + separator.size());
        }
        return starts;
    } catch (...) {
        return {};
    }
}

std::optional<std::string> lineText(int32_t index, int32_t lineCount, const std::vector<size_t>& lineStarts,
                                    std::string_view text) noexcept {
    if (index < 0 || index >= lineCount || static_cast<size_t>(index) >= lineStarts.size()) return std::nullopt;
    const size_t start = lineStarts[static_cast<size_t>(index)];
    if (start > text.size()) return std::nullopt;
    const size_t end = text.find("\r\n", start);
    try {
        return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> lineText(const ContentText& content, int32_t index) noexcept {
    if (!content.text) return std::nullopt;
    return lineText(index, content.lineCount, content.lineStarts, *content.text);
}

int32_t countOccurrences(std::string_view text, std::string_view sought) noexcept {
    if (sought.empty()) return 0;
    int32_t n = 0;
    for (size_t at = text.find(sought); at != std::string_view::npos; at = text.find(sought, at + sought.size())) ++n;
    return n;
}

void replaceChar(std::string& text, char c, char replacement) noexcept {
    for (char& ch : text)
        if (ch == c) ch = replacement;
}

void replaceText(std::string& text, std::string_view sought, std::string_view replacement) noexcept {
    if (sought.empty() || replacement.size() > sought.size()) return;
    // One pass that gives what searching again from the start after every
    // replacement gives. text[0, w) is the result so far and text[r, end)
    // what is still to be read (w <= r, as the text never grows); every
    // occurrence that ends at or before `checked` has been ruled out. After
    // a replacement only occurrences that end inside or after it can be the
    // new first one, so the check goes back by the length of the sought text
    // and walks over the replacement again.
    const size_t m = sought.size();
    const size_t shrink = m - replacement.size();
    // Each replacement shortens the text or, with a replacement of equal
    // length, could cycle; the guard ends both long before any real text would.
    size_t roundsLeft = text.size() + 1;
    char* const p = text.data();
    const size_t end = text.size();
    size_t w = 0, r = 0, checked = 0;
    while (roundsLeft > 0) {
        if (checked == w) {
            if (r == end) break;
            p[w++] = p[r++];
        }
        ++checked;
        if (checked < m || p[checked - 1] != sought.back() || std::memcmp(p + checked - m, sought.data(), m) != 0)
            continue;
        // Replace [checked - m, checked): what stands after it in the result
        // (left there by an earlier replacement) moves up behind the new text.
        const size_t at = checked - m;
        std::memmove(p + at + replacement.size(), p + checked, w - checked);
        if (!replacement.empty()) std::memcpy(p + at, replacement.data(), replacement.size());
        w -= shrink;
        checked = at;
        --roundsLeft;
    }
    if (r > w) std::memmove(p + w, p + r, end - r);
    text.resize(w + (end - r));
}

namespace {

// A text of the settings in place, read no further than its buffer (which a
// full text fills without a terminating zero). ASCII is the same in both
// forms and is left as it is.
template <size_t N>
void toTextForm(char (&buffer)[N], const TextCodec& codec) {
    const size_t n = strnlen(buffer, N);
    if (std::all_of(buffer, buffer + n, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return;
    const std::string text = codec.fromLocal(std::string_view(buffer, n));
    const size_t m = std::min(text.size(), N);
    std::memcpy(buffer, text.data(), m);
    if (m < N) buffer[m] = '\0';
}

} // namespace

ContentText buildContentText(const char* songPath, const PluginSettings& s, uint32_t fixtitles,
                             const TextCodec& codec) noexcept {
    return buildContentText(songPath, songPath, s, fixtitles, codec);
}

ContentText buildContentText(const char* songPath, const char* tagFile, const PluginSettings& s, uint32_t fixtitles,
                             const TextCodec& codec) noexcept {
    TagFields tags = wantedTextTags(s);
    readTags(tags, tagFile, codec);
    // The user's own texts come from plugin.ini in the system's code page:
    // into the tags' form before they meet.
    std::unique_ptr<PluginSettings> own;
    try {
        own = std::make_unique<PluginSettings>(s);
        for (int i = 0; i < FIELD_COUNT; ++i) {
            toTextForm(own->fieldText[i], codec);
            toTextForm(own->fallbackText[i], codec);
        }
        toTextForm(own->alternativeText, codec);
    } catch (...) {
        own.reset();
    }
    return buildContentTextFromTags(songPath, tags, own ? *own : s, fixtitles);
}

TagFields wantedTextTags(const PluginSettings& s) noexcept {
    TagFields tags;
    for (int i = TAG_TITLE; i <= TAG_TRACK; ++i) tags.wanted[i] = true;
    tags.usedTag = s.usedTag;
    return tags;
}

ContentText buildContentTextFromTags(const char* songPath, const TagFields& tags, const PluginSettings& s,
                                     uint32_t fixtitles) noexcept {
    ContentText out;
    const bool oneLine = s.entersOnOneLine != 0;
    const std::optional<ExpandedForms> expanded =
        expandFieldTexts(tags, viewsOf(s.fieldText), viewsOf(s.fallbackText), oneLine, fixtitles);
    if (!expanded) return out;
    std::optional<std::string_view> path;
    if (songPath != nullptr) path = songPath;
    const std::string_view tpl(s.alternativeText, strnlen(s.alternativeText, sizeof s.alternativeText));
    out.text = substituteKeywords(tags, tpl, &*expanded, path, oneLine, fixtitles);
    if (out.text) {
        out.lineStarts = splitLines(*out.text, "\r\n");
        if (out.lineStarts.empty()) out.text.reset(); // out of memory
        out.lineCount = static_cast<int32_t>(out.lineStarts.size());
    }
    return out;
}

} // namespace folvane
