/*
 * Converts between the ANSI code page and UTF-8 by way of UTF-16, calling the platform twice: once
 * for the length, once for the text.
 */
#include "core/utf8_win.h"

namespace folvane {

std::string utf8FromAnsi(std::string_view text) {
    if (text.empty()) return {};
    // The explicit length means no terminating zero is counted. A length of 0 is an error to this
    // function, hence the early return for empty text.
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<LPWSTR>(wide.data()),
                        n);
    return utf8FromUtf16(wide);
}

std::string ansiFromUtf8(std::string_view text) {
    std::u16string wide = utf16FromUtf8(text);
    if (wide.empty()) return {};
    const auto* w = reinterpret_cast<LPCWSTR>(wide.data());
    int n = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace folvane
