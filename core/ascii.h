// Case rules of plain ASCII, for names and keys whose letters the platform's
// code page must not change (a Turkish system's I, say).
#pragma once

namespace folvane {

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace folvane
