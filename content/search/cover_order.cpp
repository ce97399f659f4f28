/*
 * Finds a song's cover in two passes over its images, files before embedded pictures, so a cover
 * file wins even when an embedded front cover stands earlier in the list. Within a pass the first
 * match wins. Only an index is returned; the caller does the reordering.
 */
#include "content/search/cover_order.h"

#include <algorithm>

#include "content/tags/embedded_pictures.h"
#include "core/ascii.h"

namespace folvane {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// A drive's root keeps its backslash in songFolder ("C:\"); the folder
// part of a path in it has none.
std::string_view withoutTrailingSeparator(std::string_view folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
    return folder;
}

bool isCoverFile(std::string_view path, std::string_view songFolder) {
    const size_t slash = path.find_last_of("\\/");
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    // The folders must match whole, so a cover.jpg in a subfolder of the song's folder does not
    // count.
    if (!sameIgnoringCase(withoutTrailingSeparator(folder), withoutTrailingSeparator(songFolder))) return false;
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false; // an image always has its extension
    // Only the last extension goes: "cover.old.jpg" leaves "cover.old", which is no cover name.
    name = name.substr(0, dot);
    return std::any_of(std::begin(kCoverNames), std::end(kCoverNames),
                       [&](std::string_view cover) { return sameIgnoringCase(name, cover); });
}

} // namespace

std::optional<size_t> frontCoverIndex(std::span<const CoverCandidate> entries, std::string_view songFolder) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].embedded && isCoverFile(entries[i].path, songFolder)) return i;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].embedded && entries[i].pictureType == PICTURE_FRONT_COVER) return i;
    return std::nullopt;
}

} // namespace folvane
