/*
 * Splits a section into entries once, in the constructor, and answers each lookup by a linear
 * search with the key lower-cased. The list does not change afterwards, so what find returns stays
 * valid as long as the object. Numbers are worked out from the stored text at each call, by
 * profileNumber.
 */
#include "ground/profile_section.h"

#include "core/ascii.h"

namespace folvane {

namespace {

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Above every base in use, so such a character ends the number.
    return 99;
}

} // namespace

ProfileSection::ProfileSection(std::string_view entries) {
    size_t at = 0;
    // A zero where a line would start is the closing one; whatever follows it is not read.
    while (at < entries.size() && entries[at] != '\0') {
        size_t end = entries.find('\0', at);
        if (end == std::string_view::npos) end = entries.size();
        std::string_view line = entries.substr(at, end - at);
        at = end + 1;
        size_t eq = line.find('=');
        // Without an '=', eq is npos and the whole line becomes the key.
        std::string_view key = line.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
        std::string lower = lowered(key);
        bool seen = false;
        for (const Entry& e : entries_) seen = seen || e.key == lower;
        if (!seen) entries_.push_back({std::move(lower), std::string(value), eq != std::string_view::npos});
    }
}

const ProfileSection::Entry* ProfileSection::find(const char* key) const {
    const std::string lower = lowered(key);
    for (const Entry& e : entries_)
        if (e.key == lower) return &e;
    return nullptr;
}

std::string ProfileSection::getString(const char* key, const char* defaultValue) {
    const Entry* e = find(key);
    if (!e || !e->hasValue) return defaultValue;
    std::string_view v = e->value;
    // The length test keeps a lone quote from counting as both ends of a pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return std::string(v.substr(0, PROFILE_TEXT_CHARS));
}

int32_t ProfileSection::getInt(const char* key, int32_t defaultValue) {
    const Entry* e = find(key);
    if (!e || e->value.empty()) return defaultValue;
    return profileNumber(std::string_view(e->value).substr(0, PROFILE_TEXT_CHARS));
}

int32_t profileNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ' && text[i] != '\0') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    // "0x1F" skips two characters and gives 1 * 16 + 15 = 31; "0x" alone leaves no digits and
    // gives 0.
    if (i + 1 < text.size() && text[i] == '0') {
        const char p = lowerAscii(text[i + 1]);
        base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i]);
        if (d >= static_cast<int>(base)) break;
        value = value * base + static_cast<uint32_t>(d);
    }
    // Unsigned arithmetic makes the wrap well defined: "4294967295" comes out as -1.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

} // namespace folvane
