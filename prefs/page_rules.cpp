#include "prefs/page_rules.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace folvane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The longest slide time whose timer period in milliseconds fits.
constexpr int64_t MAX_TYPED_TENTHS = INT32_MAX / 100;

} // namespace

// The leading number is read as atof reads it (blanks, sign, digits, point,
// digits, exponent) but worked out exactly in decimal: "2.3" is 23 tenths,
// never the 22 that a binary fraction cut toward zero could give. A box holds
// at most nine characters, so the digits fit a 64-bit integer.
std::optional<int32_t> parseSlideTime(const char* text) {
    char buf[PAGE_BOX_READ_CHARS + 1] = "";
    if (text) std::strncpy(buf, text, PAGE_BOX_READ_CHARS);
    for (char& c : buf)
        if (c == ',') c = '.';
    const char* s = buf;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = *s == '-';
    if (*s == '+' || *s == '-') ++s;
    int64_t digits = 0;
    int exponent = 1; // in tenths
    bool any = false;
    for (; isDigit(*s); ++s, any = true) digits = digits * 10 + (*s - '0');
    if (*s == '.')
        for (++s; isDigit(*s); ++s, any = true, --exponent) digits = digits * 10 + (*s - '0');
    if (!any) return std::nullopt;
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        bool down = *e == '-';
        if (*e == '+' || *e == '-') ++e;
        int value = 0;
        for (; isDigit(*e); ++e) value = value * 10 + (*e - '0'); // at most seven digits fit the box
        exponent += down ? -value : value;
    }
    if (negative || digits == 0) return std::nullopt;
    for (; exponent < 0 && digits > 0; ++exponent) digits /= 10;
    for (; exponent > 0 && digits <= MAX_TYPED_TENTHS; --exponent) digits *= 10;
    if (digits < 1 || digits > MAX_TYPED_TENTHS) return std::nullopt;
    return static_cast<int32_t>(digits);
}

bool slideTimeStillTyping(const char* text) {
    if (!text) return true;
    int separators = 0;
    for (const char* s = text; *s && s < text + PAGE_BOX_READ_CHARS; ++s) {
        if (*s == '.' || *s == ',') {
            if (++separators > 1) return false;
        } else if (*s != '0' && *s != ' ') {
            return false;
        }
    }
    return true;
}

std::string formatSlideTime(int32_t tenths) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%i.%i", tenths / 10, tenths % 10);
    return buf;
}

std::string fontButtonText(const LogFont& font, bool useSkinFont) {
    if (useSkinFont) return "Skin's font";
    const bool bold = font.lfWeight > 400;
    const char* style = bold ? (font.lfItalic ? "Bold Italic" : "Bold") : (font.lfItalic ? "Italic" : "Regular");
    char face[sizeof font.lfFaceName + 1] = "";
    std::memcpy(face, font.lfFaceName, sizeof font.lfFaceName); // a full face name has no terminator of its own
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s  - %2dpt. - %s", face, static_cast<int>(font.lfHeight), style);
    return buf;
}

} // namespace folvane
