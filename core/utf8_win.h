// The platform's side of the plug-in's UTF-8: texts the host and the system
// give in the ANSI code page or in UTF-16.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/utf8.h"

namespace folvane {

// ANSI (CP_ACP) text to UTF-8.
std::string utf8FromAnsi(std::string_view text);
// UTF-8 to ANSI, '?' for what the code page cannot hold.
std::string ansiFromUtf8(std::string_view text);

inline std::string utf8FromWide(const wchar_t* text) {
    return utf8FromUtf16(reinterpret_cast<const char16_t*>(text));
}
inline std::wstring wideFromUtf8(std::string_view text) {
    std::u16string u = utf16FromUtf8(text);
    return std::wstring(u.begin(), u.end());
}

} // namespace folvane
