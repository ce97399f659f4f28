// The system's ANSI code page for the tag texts that ID3v2 holds in Unicode,
// and UTF-8 for the text view.
#include <windows.h>

#include <climits>
#include <string>

#include "content/tags/text_codec.h"
#include "core/utf8_win.h"

namespace folvane {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");

bool isPair(std::u16string_view text, size_t i) {
    return text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
           text[i + 1] <= 0xDFFF;
}

bool hasPair(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (isPair(text, i)) return true;
    return false;
}

// The platform turns each half of a pair into its own '?'; one character
// should show as one '?', as it does everywhere else.
std::u16string pairsAsOneMark(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (isPair(text, i)) {
            out += u'?';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

class AnsiCodec final : public TextCodec {
public:
    std::string narrow(std::u16string_view text) const override {
        if (text.empty() || text.size() > static_cast<size_t>(INT_MAX / 4)) return {};
        std::u16string collapsed;
        if (GetACP() != CP_UTF8 && hasPair(text)) {
            collapsed = pairsAsOneMark(text);
            text = collapsed;
        }
        const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
        const int units = static_cast<int>(text.size());
        // No best fit: a character the code page lacks shows as '?', not as a
        // look-alike. When the ANSI code page is UTF-8 (a Windows 10 option)
        // flags and a default character are refused, and nothing is unmappable.
        DWORD flags = WC_NO_BEST_FIT_CHARS;
        const char* defaultChar = "?";
        int size = WideCharToMultiByte(CP_ACP, flags, wide, units, nullptr, 0, defaultChar, nullptr);
        if (size <= 0) {
            flags = 0;
            defaultChar = nullptr;
            size = WideCharToMultiByte(CP_ACP, flags, wide, units, nullptr, 0, nullptr, nullptr);
        }
        if (size <= 0) return std::string(text.size(), '?');
        std::string out(static_cast<size_t>(size), '\0');
        int written = WideCharToMultiByte(CP_ACP, flags, wide, units, out.data(), size, defaultChar, nullptr);
        if (written <= 0) return std::string(text.size(), '?');
        out.resize(static_cast<size_t>(written));
        return out;
    }
};

const AnsiCodec kAnsiCodec;

class Utf8Codec final : public TextCodec {
public:
    std::string narrow(std::u16string_view text) const override { return utf8FromUtf16(text); }
    std::string fromLocal(std::string_view text) const override { return utf8FromAnsi(text); }
};

const Utf8Codec kUtf8Codec;

} // namespace

const TextCodec& systemTextCodec() noexcept { return kAnsiCodec; }
const TextCodec& unicodeTextCodec() noexcept { return kUtf8Codec; }

} // namespace folvane
