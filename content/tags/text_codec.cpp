/*
 * Turns UTF-16 text into Windows-1252 bytes without any system call, through one constant codec
 * object that holds no state and is shared by reference.
 */
#include "content/tags/text_codec.h"

#include <cstdint>

namespace folvane {

namespace {

// Windows-1252 at 0x80-0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// ASCII and 0xA0-0xFF keep their value; the rest is sought in the table, where the index gives the
// byte: 0x2122 stands at 25, so it becomes 0x99. A C1 control such as 0x0081 is not found and
// gives '?'.
char toWindows1252(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == unit) return static_cast<char>(0x80 + i);
    return '?';
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

class Windows1252Codec final : public TextCodec {
public:
    std::string narrow(std::u16string_view text) const override {
        std::string out;
        // Enough for the whole result, since each unit adds at most one byte.
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            char16_t u = text[i];
            // A character beyond the BMP is one character, so one '?'.
            if (isHighSurrogate(u) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
                out += '?';
                ++i;
                continue;
            }
            // An unpaired surrogate also lands here and becomes '?'.
            out += toWindows1252(u);
        }
        return out;
    }
};

const Windows1252Codec kWindows1252;

} // namespace

const TextCodec& windows1252Codec() noexcept { return kWindows1252; }

} // namespace folvane
