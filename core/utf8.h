// Paths and texts inside the plug-in are UTF-8, so a folder named in any
// script is reached; the platform is given UTF-16 at its edge.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace folvane {

// Ill-formed input becomes U+FFFD, one for each byte that starts no sequence.
std::u16string utf16FromUtf8(std::string_view text);
// Appends a code point in UTF-16 (a pair of surrogates beyond the first plane).
void appendUtf16(std::u16string& out, char32_t c);
// An unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);

// Appends one code point (at most U+10FFFF) in UTF-8.
void appendUtf8(std::string& out, char32_t c);

// How many UTF-16 units the text takes: the measure of the platform's path
// limit.
size_t utf16Length(std::string_view text);

// Opens a file named in UTF-8 for binary reading (by its wide name on
// Windows); null when it cannot be opened.
std::FILE* openForReading(const char* utf8Path);

} // namespace folvane
