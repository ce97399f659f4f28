// The settings parser: loadSettings over a plugin.ini whose every answer comes
// from the input, then the rules it is built of. The loaded record keeps its
// texts inside their buffers and its window on the grid; saving it and
// loading the saved file gives the same record (the colours above 0x7fffffff
// saturate, as their reader's 32-bit strtol does); the line-break rules and
// the hexadecimal reader agree with plain versions of their rules.
//
// Input: the store's answers in the order loadSettings asks. Each starts with
// a byte: even, the key is missing (the default is used); odd, it is there.
// A text then follows, ended by a NUL; a number is 4 bytes little-endian
// when bit 1 is set, else one signed byte.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "ground/settings.h"

namespace folvane::fuzz {
namespace {

class InputStore final : public ProfileStore {
public:
    explicit InputStore(FieldReader& in) : in_(in) {}
    std::vector<std::string> texts; // every text handed out, for the rule checks

    int32_t getInt(const char*, int32_t defaultValue) override {
        const uint8_t b = in_.byte();
        if ((b & 1) == 0) return defaultValue;
        return (b & 2) ? static_cast<int32_t>(in_.u32()) : static_cast<int8_t>(in_.byte());
    }
    std::string getString(const char*, const char* defaultValue) override {
        const uint8_t b = in_.byte();
        if ((b & 1) == 0) return defaultValue;
        texts.emplace_back(in_.text());
        return texts.back();
    }
    void putString(const char*, const std::string&) override { fail("loadSettings wrote to the file"); }

private:
    FieldReader& in_;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A written file read back as the private-profile reader does: blanks
// around a value dropped, then one pair of matching quotes.
class FileStore final : public ProfileStore {
public:
    std::map<std::string, std::string> values;

    int32_t getInt(const char* key, int32_t defaultValue) override {
        auto v = values.find(key);
        if (v == values.end()) return defaultValue;
        errno = 0;
        char* end = nullptr;
        const long long n = std::strtoll(v->second.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || end == v->second.c_str() || n < INT32_MIN || n > INT32_MAX)
            fail("saved \"%s\" for %s, which reads as no 32-bit number", shown(v->second).c_str(), key);
        return static_cast<int32_t>(n);
    }
    std::string getString(const char* key, const char* defaultValue) override {
        auto v = values.find(key);
        if (v == values.end()) return defaultValue;
        std::string_view t = v->second;
        while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
        while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
        if (t.size() > 1 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
            t = t.substr(1, t.size() - 2);
        return std::string(t);
    }
    void putString(const char* key, const std::string& value) override {
        if (!values.emplace(key, value).second) fail("saveSettings wrote %s twice", key);
    }
};

void expectTerminated(const char* text, size_t capacity, const char* what) {
    if (strnlen(text, capacity) == capacity) fail("%s has no NUL inside its %zu bytes", what, capacity);
}

// The grid rule: sides of 275 + 25k by 116 + 29k, at least 150 by 116, the far
// edge kept in range (where the side may end off the grid).
void checkWindow(const Rect& r) {
    const int64_t w = int64_t{r.right} - r.left, h = int64_t{r.bottom} - r.top;
    if (w < 150 || h < 116) fail("window of %lld x %lld", static_cast<long long>(w), static_cast<long long>(h));
    if (r.right != INT32_MAX && (w - 275) % 25 != 0) fail("width %lld is off the grid", static_cast<long long>(w));
    if (r.bottom != INT32_MAX && (h - 116) % 29 != 0) fail("height %lld is off the grid", static_cast<long long>(h));
}

uint32_t savedColour(uint32_t c) { return c <= uint32_t{INT32_MAX} ? c : uint32_t{INT32_MAX}; }

void expectSameRecord(const PluginSettings& a, const PluginSettings& b) {
    const struct {
        const char* name;
        int32_t PluginSettings::*field;
    } kInts[] = {
        {"normalHeight", &PluginSettings::normalHeight},
        {"windowshade", &PluginSettings::windowshade},
        {"visible", &PluginSettings::visible},
        {"useWinampSkin", &PluginSettings::useWinampSkin},
        {"hideTitle", &PluginSettings::hideTitle},
        {"useSkinColor", &PluginSettings::useSkinColor},
        {"useSkinFont", &PluginSettings::useSkinFont},
        {"autoPlay", &PluginSettings::autoPlay},
        {"subfoldersToSearch", &PluginSettings::subfoldersToSearch},
        {"autoSlideshow", &PluginSettings::autoSlideshow},
        {"slidetime", &PluginSettings::slidetime},
        {"fitImage", &PluginSettings::fitImage},
        {"keepRatio", &PluginSettings::keepRatio},
        {"textAlignmentHor", &PluginSettings::textAlignmentHor},
        {"textAlignmentVer", &PluginSettings::textAlignmentVer},
        {"tabSize", &PluginSettings::tabSize},
        {"autoHideWindow", &PluginSettings::autoHideWindow},
        {"entersOnOneLine", &PluginSettings::entersOnOneLine},
        {"usedTag", &PluginSettings::usedTag},
    };
    for (const auto& k : kInts)
        if (a.*k.field != b.*k.field) fail("%s: %d saved, %d read back", k.name, a.*k.field, b.*k.field);
    const struct {
        const char* name;
        uint32_t PluginSettings::*field;
    } kColours[] = {
        {"normalColor", &PluginSettings::normalColor},
        {"currentColor", &PluginSettings::currentColor},
        {"normalBgColor", &PluginSettings::normalBgColor},
        {"selectedBgColor", &PluginSettings::selectedBgColor},
    };
    for (const auto& k : kColours)
        if (savedColour(a.*k.field) != b.*k.field) fail("%s: %x saved, %x read back", k.name, a.*k.field, b.*k.field);
    if (a.font.lfHeight != b.font.lfHeight || a.font.lfWeight != b.font.lfWeight ||
        a.font.lfItalic != b.font.lfItalic || a.font.lfCharSet != b.font.lfCharSet)
        fail("font numbers changed on the way through the file");
    auto sameText = [](const char* x, const char* y, const char* what) {
        if (std::strcmp(x, y) != 0) fail("%s: \"%s\" saved, \"%s\" read back", what, shown(x).c_str(), shown(y).c_str());
    };
    sameText(a.font.lfFaceName, b.font.lfFaceName, "font name");
    for (int i = 0; i < FIELD_COUNT; ++i) {
        sameText(a.fieldText[i], b.fieldText[i], "field text");
        sameText(a.fallbackText[i], b.fallbackText[i], "fallback text");
    }
    sameText(a.alternativeText, b.alternativeText, "alternative text");
}

// Every backslash-n, searched from the start again after each replacement.
std::string referenceUnescape(std::string text) {
    for (size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\r\n");
    return text;
}

std::string referenceEscape(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\\n");
    return text;
}

// strtol(text, NULL, 16) with the 32-bit long of the platform the file comes from.
uint32_t referenceHex(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 16); // saturates at 64 bits, far past 32
    return static_cast<uint32_t>(static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v));
}

void checkTextRules(const std::string& text) {
    if (unescapeLineBreaks(text) != referenceUnescape(text)) fail("unescapeLineBreaks(\"%s\")", shown(text).c_str());
    if (escapeLineBreaks(text) != referenceEscape(text)) fail("escapeLineBreaks(\"%s\")", shown(text).c_str());
    if (parseHexColour(text) != referenceHex(text))
        fail("parseHexColour(\"%s\") is %x, strtol gives %x", shown(text).c_str(), parseHexColour(text),
             referenceHex(text));
}

} // namespace
} // namespace folvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folvane;
    using namespace folvane::fuzz;
    FieldReader in(data, size);
    InputStore store(in);
    PluginSettings loaded{};
    loadSettings(loaded, store);

    expectTerminated(loaded.font.lfFaceName, FACE_NAME_CHARS + 1, "the font name");
    for (int i = 0; i < FIELD_COUNT; ++i) {
        expectTerminated(loaded.fieldText[i], FIELD_TEXT_CHARS + 1, "a field text");
        expectTerminated(loaded.fallbackText[i], FIELD_TEXT_CHARS + 1, "a fallback text");
    }
    expectTerminated(loaded.alternativeText, ALTERNATIVE_TEXT_CHARS + 1, "the alternative text");
    checkWindow(loaded.windowRect);

    FileStore file;
    saveSettings(loaded, file);
    PluginSettings again{};
    loadSettings(again, file);
    expectSameRecord(loaded, again);

    for (const std::string& t : store.texts) {
        checkTextRules(t);
        const uint32_t v = parseHexColour(t);
        if (parseHexColour(formatHexColour(v)) != savedColour(v)) fail("formatHexColour(%x) does not read back", v);
    }
    return 0;
}
