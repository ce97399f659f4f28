/*
 * Turns a song's pictures into text entries of the image list and back, and puts the list in
 * order. Ordering parses every path again to tell pictures from files, lets songImageOrder rank
 * them, then moves the paths to match. Pictures appended after that call stay at the end.
 */
#include "content/search/embedded_entry.h"

#include <algorithm>
#include <charconv>

#include "content/search/cover_order.h"

namespace folvane {

namespace {

// The whole range must be digits: an empty range, a sign, a trailing character or a value beyond
// 32 bits gives false.
bool parseNumber(const std::string& text, size_t from, size_t to, uint32_t& out) {
    if (from >= to) return false;
    auto [end, error] = std::from_chars(text.data() + from, text.data() + to, out);
    return error == std::errc() && end == text.data() + to;
}

} // namespace

std::string embeddedEntryPath(const std::string& song, uint32_t index, uint32_t type) {
    return song + EMBEDDED_ENTRY_MARK + std::to_string(index) + EMBEDDED_ENTRY_MARK + std::to_string(type);
}

std::optional<EmbeddedEntry> parseEmbeddedEntry(const std::string& path) {
    // Split from the right: "a.mp3|0|3" gives song "a.mp3", index 0, type 3.
    size_t second = path.rfind(EMBEDDED_ENTRY_MARK);
    if (second == std::string::npos || second == 0) return std::nullopt;
    size_t first = path.rfind(EMBEDDED_ENTRY_MARK, second - 1);
    if (first == std::string::npos || first == 0) return std::nullopt;
    EmbeddedEntry e;
    if (!parseNumber(path, first + 1, second, e.index) || !parseNumber(path, second + 1, path.size(), e.type))
        return std::nullopt;
    e.song = path.substr(0, first);
    return e;
}

void addSongPictures(ImageList& list, const std::string& song, const std::vector<EmbeddedPicture>& pictures) {
    for (size_t i = 0; i < pictures.size() && list.count < MAX_IMAGES; ++i) {
        list.paths.push_back(embeddedEntryPath(song, static_cast<uint32_t>(i), pictures[i].type));
        list.count = static_cast<uint16_t>(list.paths.size());
    }
    // These entries bypass addImagePath, whose growth test expects count never to exceed capacity.
    list.capacity = std::max(list.capacity, list.count);
}

void orderSongImages(ImageList& list, const std::string& song, const SongImageRules& rules,
                     const DiscNumberSource& discNumber) {
    if (!rules.songImagesFirst && !rules.frontCoverFirst) return;
    // Sized once and never grown: the candidates hold views into these songs, which a reallocation
    // could leave dangling.
    std::vector<EmbeddedEntry> parsed(list.paths.size());
    std::vector<CoverCandidate> candidates;
    candidates.reserve(list.paths.size());
    for (size_t i = 0; i < list.paths.size(); ++i) {
        std::optional<EmbeddedEntry> e = parseEmbeddedEntry(list.paths[i]);
        if (e) parsed[i] = std::move(*e);
        candidates.push_back(e ? CoverCandidate{parsed[i].song, true, parsed[i].type}
                               : CoverCandidate{list.paths[i], false, 0});
    }
    const std::vector<size_t> order = songImageOrder(candidates, song, rules, discNumber);
    std::vector<std::string> paths;
    paths.reserve(list.paths.capacity());
    // Moving a path out invalidates its candidate's view, so the order is complete before this
    // starts.
    for (size_t i : order) paths.push_back(std::move(list.paths[i]));
    list.paths.swap(paths);
}

} // namespace folvane
