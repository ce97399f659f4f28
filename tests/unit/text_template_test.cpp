#include "content/tags/text_template.h"
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace folvane;

namespace {

// The default texts of plugin.ini, in FIELD_* order: song, artist, album, year, comment, track.
const FieldTexts kAdvanced = {"SNG", "ART -", "ALB - ", "YEAR - ", "(CMT)", "TRK -"};
const FieldTexts kFallbacks = {"Unknown Song", "Unknown Artist -", "Unknown Album -", "???? -", "(No Comment)", "? -"};
const std::string kTemplate = "%ART %YEAR %ALB %SNG %CMT\r\n\r\nFolvane is not available";

// Tag texts; nullptr is absent.
struct Tag {
    const char* title = nullptr;
    const char* artist = nullptr;
    const char* album = nullptr;
    const char* year = nullptr;
    const char* comment = nullptr;
    const char* track = nullptr;
    const char* text = nullptr;
};

std::string repeated(std::string_view part, size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i) out += part;
    return out;
}

TagFields fieldsOf(const Tag& t) {
    TagFields f;
    const char* const texts[TAG_TEXT_COUNT] = {t.title, t.artist, t.album, t.year, t.comment, t.track, t.text};
    for (int i = 0; i < TAG_TEXT_COUNT; ++i)
        if (texts[i] != nullptr) tagText(f, static_cast<TagText>(i)) = texts[i];
    return f;
}

// The text build without the file: expand the forms, then substitute.
std::string compose(const Tag& tag, std::string_view tpl, const char* path, bool oneLine, uint32_t fixtitles,
                    const FieldTexts& advanced = kAdvanced) {
    const TagFields fields = fieldsOf(tag);
    const std::optional<ExpandedForms> forms = expandFieldTexts(fields, advanced, kFallbacks, oneLine, fixtitles);
    if (!forms) return "(out of memory)";
    std::optional<std::string_view> p;
    if (path != nullptr) p = path;
    return substituteKeywords(fields, tpl, &*forms, p, oneLine, fixtitles).value_or("(none)");
}

const Tag kBand = {.title = "Song", .artist = "Band", .album = "Disc", .year = "1999", .comment = "", .track = "3"};
const std::string kTail = "\r\n\r\nFolvane is not available";

PluginSettings defaultSettings() {
    PluginSettings s{};
    s.usedTag = 2;
    for (int i = 0; i < FIELD_COUNT; ++i) {
        std::memcpy(s.fieldText[i], kAdvanced[i].data(), kAdvanced[i].size());
        std::memcpy(s.fallbackText[i], kFallbacks[i].data(), kFallbacks[i].size());
    }
    std::memcpy(s.alternativeText, kTemplate.data(), kTemplate.size());
    return s;
}

std::string be32(uint32_t n) { return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; }
std::string frame(const char* id, const std::string& body) { return std::string(id, 4) + be32(uint32_t(body.size())) + std::string(2, '\0') + body; }
std::string textFrame(const char* id, const std::string& text) { return frame(id, std::string(1, '\0') + text); }
std::string id3v23(const std::string& frames) {
    const uint32_t n = uint32_t(frames.size());
    return std::string("ID3\x03\x00\x00", 6) + char(n >> 21 & 0x7F) + char(n >> 14 & 0x7F) + char(n >> 7 & 0x7F) +
           char(n & 0x7F) + frames;
}

std::string writeTemp(const char* name, const std::string& bytes) {
    const std::string path = testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

std::vector<std::string> linesOf(const ContentText& ct) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < ct.lineCount; ++i) out.push_back(lineText(ct, i).value_or("(none)"));
    return out;
}

} // namespace

TEST(SubstituteKeywords, DefaultTextsWithATag) {
    struct Case {
        int line;
        Tag tag;
        std::string want; // the first line; the other two follow unchanged
    } kCases[] = {
        {__LINE__, kBand, "Band - 1999 -  Disc -  Song (No Comment)"},
        // An absent year takes its fallback, which has no trailing blank.
        {__LINE__, {.title = "Song", .artist = "Band", .album = "Disc", .comment = "", .track = "3"},
         "Band - ???? - Disc -  Song (No Comment)"},
        // An empty text counts as a tag but takes the fallback too.
        {__LINE__, {.artist = ""}, "Unknown Artist - ???? - Unknown Album - Unknown Song (No Comment)"},
        {__LINE__, {.comment = "Nice"}, "Unknown Artist - ???? - Unknown Album - Unknown Song (Nice)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(compose(c.tag, kTemplate, "C:\\Music\\x.mp3", false, 1), c.want + kTail);
    }
}

TEST(SubstituteKeywords, SongWithoutATagShowsItsFileName) {
    struct Case {
        int line;
        const char* path;
        uint32_t fixtitles;
        std::string want;
    } kCases[] = {
        {__LINE__, "C:\\Music\\My_Song%20Live.mp3", 1, "My_Song Live    "},
        {__LINE__, "C:\\Music\\My_Song%20Live.mp3", 3, "My Song Live    "},
        {__LINE__, "C:\\Music\\My_Song%20Live.mp3", 2, "My Song%20Live    "},
        {__LINE__, "C:\\Music\\My_Song%20Live.mp3", 0, "My_Song%20Live    "},
        {__LINE__, "C:\\Music\\Loud.MP3", 1, "Loud    "},        // the extension in any case
        {__LINE__, "C:\\Music\\Loud.Mp3", 1, "Loud    "},
        {__LINE__, "C:\\Music\\Quiet.wav", 1, "Quiet.wav    "},  // any other extension stays
        {__LINE__, "C:\\Music\\a.b.mp3", 1, "a.b    "},          // only the last one goes
        {__LINE__, "C:\\Music\\mp3", 1, "mp3    "},
        {__LINE__, "C:\\Music.mp3\\Song", 1, "Song    "},        // a dot in the folder is not the name's
        {__LINE__, "Track 01 by Band", 1, "Track 01 by Band    "}, // a CD track's title, no backslash
        {__LINE__, "C:\\Music\\", 1, "    "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(compose({}, kTemplate, c.path, false, c.fixtitles), c.want + kTail);
    }
}

TEST(SubstituteKeywords, KeywordRules) {
    struct Case {
        int line;
        Tag tag;
        const char* tpl;
        const char* path;
        bool oneLine;
        uint32_t fixtitles;
        const char* want;
    } kCases[] = {
        // Keywords match anywhere, also inside words, tested in table order.
        {__LINE__, {.artist = "Band"}, "START", nullptr, false, 1, "STBand"},
        {__LINE__, {.year = "1999"}, "YEART", nullptr, false, 1, "1999T"},
        {__LINE__, {.artist = "Band"}, "PARTY", nullptr, false, 1, "PBandY"},
        {__LINE__, {.artist = "Band"}, "art Art aRT", nullptr, false, 1, "art Art aRT"}, // case-sensitive
        // LRC takes the text writer, which the viewer never reads.
        {__LINE__, kBand, "[LRC]", nullptr, false, 1, "[]"},
        {__LINE__, {.artist = "Band", .text = "Pen_Name%20"}, "LRC", nullptr, false, 3, "Pen_Name%20"}, // not cleaned
        // Plain keywords in a template, one of each.
        {__LINE__, kBand, "ART|YEAR|ALB|SNG|CMT|TRK", nullptr, false, 1, "Band|1999|Disc|Song||3"},
        {__LINE__, kBand, "%TRK%SNG", nullptr, false, 1, "3 -Song"},
        // Absent or empty: the fallback, whose keywords are not replaced.
        {__LINE__, {.title = "Song"}, "%ART", nullptr, false, 1, "Unknown Artist -"},
        {__LINE__, {.title = "Song", .artist = ""}, "%ART", nullptr, false, 1, "Unknown Artist -"},
        {__LINE__, {.title = "Song", .track = ""}, "%TRK", nullptr, false, 1, "? -"},
        // An absent plain keyword gives nothing.
        {__LINE__, {.title = "Song"}, "<ART>", nullptr, false, 1, "<>"},
        // The template's own text is never cleaned, only the values put in.
        {__LINE__, {.title = "A_B%20C"}, "x_y%20 SNG", nullptr, false, 3, "x_y%20 A B C"},
        {__LINE__, {.comment = "_x"}, "CMT", nullptr, false, 2, " x"},
        {__LINE__, {.comment = "_x"}, "%CMT", nullptr, false, 2, "( x)"},
        // One line: the comment's line breaks become blanks, other texts keep theirs.
        {__LINE__, {.comment = "a\r\nb"}, "%CMT", nullptr, true, 1, "(a  b)"},
        {__LINE__, {.comment = "a\r\nb"}, "CMT", nullptr, true, 1, "a  b"},
        {__LINE__, {.comment = "a\r\nb"}, "%CMT", nullptr, false, 1, "(a\r\nb)"},
        {__LINE__, {.artist = "a\r\nb"}, "ART", nullptr, true, 1, "a\r\nb"},
        // Without a tag: the first keyword but LRC takes the file name, the rest nothing.
        {__LINE__, {}, "LRC SNG ART %CMT", "C:\\x\\Song.mp3", false, 1, " Song  "},
        {__LINE__, {}, "ART and ART", nullptr, false, 1, " and "},
        {__LINE__, {.text = "Pen"}, "LRC ART", "C:\\x\\Song.mp3", false, 1, "Pen Song"},
        // An empty text is a tag: no file name.
        {__LINE__, {.year = ""}, "SNG ART", "C:\\x\\Song.mp3", false, 1, " "},
        {__LINE__, {}, "no keyword", "C:\\x\\Song.mp3", false, 1, "no keyword"},
        {__LINE__, {}, "", "C:\\x\\Song.mp3", false, 1, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(compose(c.tag, c.tpl, c.path, c.oneLine, c.fixtitles), c.want);
    }
}

TEST(SubstituteKeywords, AdvancedFormsKnowOnlyPlainKeywords) {
    FieldTexts advanced = kAdvanced;
    advanced[FIELD_ARTIST] = "%ART";      // the '%' stays, ART is replaced
    advanced[FIELD_SONG] = "SNG by %SNG"; // and no form is put into another
    EXPECT_EQ(compose({.title = "Song", .artist = "Band"}, "%ART / %SNG", nullptr, false, 1, advanced),
              "%Band / Song by %Song");

    // Without expanded forms the %-keywords are not keywords either.
    const TagFields fields = fieldsOf({.artist = "Band", .year = "1999"});
    EXPECT_EQ(substituteKeywords(fields, "%ART %YEAR", nullptr, std::nullopt, false, 1), "%Band %1999");
    EXPECT_EQ(substituteKeywords(fields, std::nullopt, nullptr, std::nullopt, false, 1), std::nullopt);
}

TEST(ExpandFieldTexts, PresentTextsUseTheFormAndOthersTheFallback) {
    const TagFields fields = fieldsOf({.title = "Song", .artist = "", .year = "1999_%20", .comment = "a\r\nb"});
    const std::optional<ExpandedForms> forms = expandFieldTexts(fields, kAdvanced, kFallbacks, true, 3);
    ASSERT_TRUE(forms);
    const ExpandedForms want = {"Song", "Unknown Artist -", "Unknown Album -", "1999   - ", "(a  b)", "? -"};
    for (int i = 0; i < FIELD_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*forms)[i], want[i]);
    }
}

TEST(SplitLines, StartsAfterEachSeparator) {
    std::string many;
    for (int i = 0; i < 24; ++i) many += "l\r\n";
    std::vector<size_t> manyStarts;
    for (size_t i = 0; i <= 24; ++i) manyStarts.push_back(i * 3);
    struct Case {
        int line;
        std::string text;
        std::string separator;
        std::vector<size_t> want;
    } kCases[] = {
        {__LINE__, "one", "\r\n", {0}},
        {__LINE__, "", "\r\n", {0}},
        {__LINE__, "a\r\nb", "\r\n", {0, 3}},
        {__LINE__, "a\r\n", "\r\n", {0, 3}},       // ends in a break: a last empty line
        {__LINE__, "\r\n\r\n", "\r\n", {0, 2, 4}},
        {__LINE__, "a\nb\rc\n\r", "\r\n", {0}},    // lone CR and LF do not break
        {__LINE__, "a\r\r\nb", "\r\n", {0, 4}},
        {__LINE__, many, "\r\n", manyStarts},      // past the first ten
        {__LINE__, "a--b---c", "--", {0, 3, 6}},   // no overlap
        {__LINE__, "a\r\nb", "", {0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitLines(c.text, c.separator), c.want);
    }
}

TEST(LineText, CopiesOneLineWithoutItsBreak) {
    const std::string text = "first\r\n\r\nlast\rline";
    const std::vector<size_t> starts = splitLines(text, "\r\n");
    ASSERT_EQ(starts.size(), 3u);
    struct Case {
        int line;
        int32_t index;
        std::optional<std::string> want;
    } kCases[] = {
        {__LINE__, 0, "first"}, {__LINE__, 1, ""}, {__LINE__, 2, "last\rline"},
        {__LINE__, 3, std::nullopt}, {__LINE__, -1, std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lineText(c.index, 3, starts, text), c.want);
    }
    EXPECT_EQ(lineText(2, 2, starts, text), std::nullopt); // the count decides, not the table
    EXPECT_EQ(lineText(ContentText{}, 0), std::nullopt);
}

TEST(TextHelpers, CountReplaceChar) {
    struct Count {
        int line;
        const char* text;
        const char* sought;
        int32_t want;
    } kCounts[] = {
        {__LINE__, "ART ART", "ART", 2}, {__LINE__, "aaaa", "aa", 2}, {__LINE__, "aaa", "aa", 1},
        {__LINE__, "abc", "", 0},        {__LINE__, "", "a", 0},      {__LINE__, "%20%20x%2", "%20", 2},
    };
    for (const Count& c : kCounts) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(countOccurrences(c.text, c.sought), c.want);
    }
    std::string s = "_a__b_";
    replaceChar(s, '_', ' ');
    EXPECT_EQ(s, " a  b ");
}

TEST(TextHelpers, ReplaceTextSearchesFromTheStartAgain) {
    struct Case {
        int line;
        std::string text;
        const char* sought;
        const char* replacement;
        std::string want;
    } kCases[] = {
        {__LINE__, "My%20Song%20", "%20", " ", "My Song "},
        {__LINE__, "%2020", "%20", " ", " 20"},
        {__LINE__, "%%200", "%20", " ", "% 0"},
        {__LINE__, "abb", "ab", "a", "a"},      // a new match made by the last replacement
        {__LINE__, "xaaay", "a", "", "xy"},
        {__LINE__, "aab", "ab", "ba", "baa"},   // equal length
        {__LINE__, "abab", "ab", "ab", "abab"}, // replacing a text by itself ends too
        {__LINE__, "abc", "b", "longer", "abc"}, // a longer replacement is refused
        {__LINE__, "abc", "", "", "abc"},
        {__LINE__, "", "%20", " ", ""},
        {__LINE__, "aabb", "ab", "", ""},         // each removal joins a new match across it
        {__LINE__, "xaabbaby", "ab", "", "xy"},
        {__LINE__, "abcbc", "abc", "a", "a"},    // the replacement starts the next match
        {__LINE__, "aaab", "aab", "ab", "ab"},   // ... and the text before it too
        {__LINE__, "%20", "%20", " ", " "},      // the whole text
        {__LINE__, "x%20", "%20", "", "x"},      // at the very end
        {__LINE__, "%20%20%20", "%20", "", ""},
        {__LINE__, "%2%200", "%20", " ", "%2 0"},
        // Large titles, which are what once took minutes.
        {__LINE__, repeated("%20", 1 << 20), "%20", " ", std::string(1 << 20, ' ')},
        {__LINE__, std::string(1 << 20, 'a') + std::string(1 << 20, 'b'), "ab", "", ""},
        {__LINE__, std::string(1 << 20, 'a'), "aa", "aa", std::string(1 << 20, 'a')}, // ends by the guard
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string t = c.text;
        replaceText(t, c.sought, c.replacement);
        EXPECT_EQ(t, c.want);
    }
}

// The rule as first written: search from the start, replace the first
// occurrence, move the tail up; at most one round more than the text has
// characters.
void replaceTextByRestarting(std::string& text, std::string_view sought, std::string_view replacement) {
    if (sought.empty() || replacement.size() > sought.size()) return;
    for (size_t rounds = text.size() + 1; rounds > 0; --rounds) {
        const size_t at = text.find(sought);
        if (at == std::string::npos) return;
        text.replace(at, sought.size(), replacement);
    }
}

TEST(TextHelpers, ReplaceTextGivesWhatRestartingGives) {
    // Small alphabets, so that occurrences overlap, touch and form anew.
    struct Pattern {
        int line;
        const char* alphabet;
        const char* sought;
        const char* replacement;
    } const kPatterns[] = {
        {__LINE__, "%20 ", "%20", " "},  // the one real use
        {__LINE__, "%20", "%20", ""},
        {__LINE__, "ab", "ab", ""},      // removals join their neighbours
        {__LINE__, "ab", "ab", "a"},
        {__LINE__, "ab", "aab", "ab"},
        {__LINE__, "abc", "abc", "ab"},
        {__LINE__, "ab", "ab", "ba"},    // equal lengths: cut by the round limit
        {__LINE__, "a", "aa", "aa"},     // replacing by itself never ends on its own
        {__LINE__, "ab", "aba", "ab"},   // overlapping with itself
        {__LINE__, "ab", "b", "b"},
        {__LINE__, "abc", "abca", "bc"},
    };
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (const Pattern& p : kPatterns) {
        SCOPED_TRACE(testing::Message() << "line " << p.line << ": " << p.sought << " -> " << p.replacement);
        const size_t letters = std::strlen(p.alphabet);
        for (int round = 0; round < 3000; ++round) {
            std::string text(next() % 40, ' ');
            for (char& ch : text) ch = p.alphabet[next() % letters];
            std::string want = text, got = text;
            replaceTextByRestarting(want, p.sought, p.replacement);
            replaceText(got, p.sought, p.replacement);
            ASSERT_EQ(got, want) << "text \"" << text << "\"";
        }
    }
}

TEST(BuildContentText, FromTheSongsFile) {
    const std::string tagged = writeTemp(
        "folvane_text_tagged.mp3",
        id3v23(textFrame("TPE1", "Band") + textFrame("TYER", "1999") + textFrame("TALB", "Disc") +
               frame("TIT2", std::string("\x01\xFF\xFES\x00o\x00n\x00g\x00\xE9\x00", 13)) +
               frame("COMM", std::string("\x00" "eng" "\x00" "a\r\nb", 9)) + textFrame("TRCK", "3") +
               textFrame("TEXT", "Pen")) +
            "audio");
    const PluginSettings defaults = defaultSettings();
    struct Case {
        int line;
        const char* tpl;
        int32_t usedTag;
        int32_t oneLine;
        std::vector<std::string> want;
    } kCases[] = {
        // The title is UTF-16 in the file and 8-bit here.
        {__LINE__, nullptr, 2, 1, {"Band - 1999 -  Disc -  Song\xE9 (a  b)", "", "Folvane is not available"}},
        {__LINE__, nullptr, 2, 0, {"Band - 1999 -  Disc -  Song\xE9 (a", "b)", "", "Folvane is not available"}},
        // The text writer is not read for the viewer, so LRC stays empty.
        {__LINE__, "TRK. SNG [LRC]", 1, 0, {"3. Song\xE9 []"}},
        // No version 1 block: without a tag, the file name (here all of the
        // path, which has no backslash).
        {__LINE__, nullptr, 0, 0, {tagged.substr(0, tagged.size() - 4) + "    ", "", "Folvane is not available"}},
        {__LINE__, "", 2, 0, {""}},
        {__LINE__, "line\r\n", 2, 0, {"line", ""}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        PluginSettings s = defaults;
        s.usedTag = c.usedTag;
        s.entersOnOneLine = c.oneLine;
        if (c.tpl != nullptr) {
            std::memset(s.alternativeText, 0, sizeof s.alternativeText);
            std::strcpy(s.alternativeText, c.tpl);
        }
        const ContentText ct = buildContentText(tagged.c_str(), s, 1, windows1252Codec());
        ASSERT_TRUE(ct.text);
        EXPECT_EQ(ct.lineCount, static_cast<int32_t>(ct.lineStarts.size()));
        EXPECT_EQ(linesOf(ct), c.want);
    }
    std::remove(tagged.c_str());
}

TEST(BuildContentText, WithoutAFileOrWithFullBuffers) {
    PluginSettings s = defaultSettings();
    ContentText ct = buildContentText("C:\\Music\\My_Song%20Live.mp3", s, 3, windows1252Codec());
    EXPECT_EQ(linesOf(ct), (std::vector<std::string>{"My Song Live    ", "", "Folvane is not available"}));
    EXPECT_EQ(ct.lineStarts, (std::vector<size_t>{0, 18, 20}));

    ct = buildContentText(nullptr, s, 1, windows1252Codec());
    EXPECT_EQ(linesOf(ct), (std::vector<std::string>{"    ", "", "Folvane is not available"}));

    // Buffers filled to their last byte, without a terminating zero, are read
    // no further than their size.
    const std::string path = writeTemp("folvane_text_full.mp3", id3v23(textFrame("TPE1", "Band")));
    std::memset(s.fieldText[FIELD_ARTIST], '-', sizeof s.fieldText[FIELD_ARTIST]);
    std::memcpy(s.fieldText[FIELD_ALBUM], "ZZZ", 4);
    std::string tpl;
    for (int i = 0; i < 50; ++i) tpl += "%ART";
    tpl += '!';
    ASSERT_EQ(tpl.size(), sizeof s.alternativeText);
    std::memcpy(s.alternativeText, tpl.data(), tpl.size());
    ct = buildContentText(path.c_str(), s, 1, windows1252Codec());
    std::string want;
    for (int i = 0; i < 50; ++i) want += std::string(sizeof s.fieldText[FIELD_ARTIST], '-');
    EXPECT_EQ(ct.text, want + "!");
    std::remove(path.c_str());
}

// The text view builds its lines in the codec's form: the 8-bit texts (the
// user's template, a tag's own 8-bit text) through fromLocal, the Unicode
// ones through narrow, so that both meet in one form (UTF-8 in the DLL).
TEST(BuildContentText, EightBitAndUnicodeTextsMeetInTheCodecsForm) {
    struct Latin1ToUtf8 final : TextCodec {
        std::string narrow(std::u16string_view text) const override { return utf8FromUtf16(text); }
        std::string fromLocal(std::string_view text) const override {
            std::u16string wide(text.begin(), text.end());
            for (char16_t& c : wide) c &= 0xFF;
            return utf8FromUtf16(wide);
        }
    } codec;
    std::string utf16Title = std::string("\x01\xFF\xFE", 3) + std::string("\xF3\x97\x7D\x69", 4); // 音楽, little-endian
    const std::string path = writeTemp("folvane_text_forms.mp3",
                                       id3v23(textFrame("TPE1", "\xC5se") + frame("TIT2", utf16Title)));
    PluginSettings s = defaultSettings();
    copyCut(s.alternativeText, "Caf\xE9 %ART %SNG", ALTERNATIVE_TEXT_CHARS);
    ContentText ct = buildContentText(path.c_str(), s, 0, codec);
    EXPECT_EQ(ct.text, "Caf\xC3\xA9 \xC3\x85se - \xE9\x9F\xB3\xE6\xA5\xBD"); // Café Åse - 音楽
    std::remove(path.c_str());
}
