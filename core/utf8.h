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

// The longest path the wide file functions take, in UTF-16 units: 32,767
// with the \\?\ form's prefix (at most six more than the path, as
// \\?\UNC\ stands for a share's two backslashes) and the terminating zero.
constexpr size_t MAX_LONG_PATH_CHARS = 32767 - 1 - 6;
// From this length on a path is handed to the system in its \\?\ form: the
// 260-unit limit of the plain form, less the 12 that a folder keeps for an
// 8.3 name inside it.
constexpr size_t LONG_PATH_FROM = 260 - 12;

// The \\?\ form of a full path ("C:\x" gives \\?\C:\x, a share's
// "\\server\share\x" gives \\?\UNC\server\share\x), which the wide
// functions take whatever its length. A path in that form or a device's
// (\\.\) already, a relative one and any other is kept as it is.
std::u16string longPathForm(std::u16string_view fullPath);

// A path in UTF-8 as the wide file functions are to be given it: as it is
// when it is shorter than LONG_PATH_FROM (the behaviour of every path that
// the plain form holds stays), else made full (its "." and ".." resolved, its
// slashes turned) and then in the \\?\ form, so that it reaches as far as
// the system's own limit. Elsewhere than on Windows: the path in UTF-16.
std::u16string systemPathFromUtf8(std::string_view path);

// Opens a file named in UTF-8 for binary reading (by its wide name on
// Windows); null when it cannot be opened.
std::FILE* openForReading(const char* utf8Path);

} // namespace folvane
