/*
 * Recognises a disc folder by its name and gives the folder above it as the album. albumFolderOf
 * cuts the path at its last backslash, has isDiscFolderName judge the part after it, and gives up
 * when isRoot finds that the part before it is a root. It is text work alone: the disk is not
 * asked whether the folders exist.
 */
#include "content/search/disc_folder.h"

namespace folvane {

namespace {

constexpr std::string_view kDiscWords[] = {"cd", "disc", "disk"};
constexpr size_t MAX_DISC_DIGITS = 3;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes outside ASCII are not word characters, so a UTF-8 accented letter right after the number
// ends it as a blank would.
bool isWordChar(char c) { return isDigit(c) || (lowerAscii(c) >= 'a' && lowerAscii(c) <= 'z'); }
bool isGap(char c) { return c == ' ' || c == '-' || c == '_' || c == '.'; }

bool startsWithWord(std::string_view name, std::string_view word) {
    if (name.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (lowerAscii(name[i]) != word[i]) return false;
    return true;
}

// A path's root: "X:" or "X:\", "\" alone, or a share, "\\server\share".
bool isRoot(std::string_view path) {
    while (path.size() > 1 && path.back() == '\\') path.remove_suffix(1);
    if (path.empty() || path == "\\") return true;
    if (path.size() == 2 && path[1] == ':') return true;
    if (path.substr(0, 2) == "\\\\") {
        const std::string_view rest = path.substr(2);
        const size_t slash = rest.find('\\');
        // "\\server\share" has one backslash in rest and is a root; "\\server\share\Album" has two
        // and is not.
        return slash == std::string_view::npos || rest.find('\\', slash + 1) == std::string_view::npos;
    }
    return false;
}

} // namespace

bool isDiscFolderName(std::string_view name) {
    for (std::string_view word : kDiscWords) {
        if (!startsWithWord(name, word)) continue;
        // In "Disc 2 (Bonus)" this goes from 4 over the blank to 5 and past the digit to 6, where
        // another blank ends the number.
        size_t at = word.size();
        while (at < name.size() && isGap(name[at])) ++at;
        const size_t digitsFrom = at;
        while (at < name.size() && isDigit(name[at])) ++at;
        const size_t digits = at - digitsFrom;
        if (digits == 0 || digits > MAX_DISC_DIGITS) continue;
        // "CD1 - Title" and "Disc 2 (Bonus)", not "CD1a" or "CD 2nd".
        if (at == name.size() || !isWordChar(name[at])) return true;
    }
    return false;
}

std::optional<std::string> albumFolderOf(const std::string& discFolder) {
    std::string_view folder = discFolder;
    while (folder.size() > 1 && folder.back() == '\\') folder.remove_suffix(1);
    const size_t slash = folder.rfind('\\');
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    if (!isDiscFolderName(folder.substr(slash + 1))) return std::nullopt;
    const std::string_view album = folder.substr(0, slash);
    if (isRoot(album)) return std::nullopt;
    return std::string(album);
}

} // namespace folvane
