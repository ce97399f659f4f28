/*
 * Packs a song path, a picture index and a type into one path string and unpacks it again, so that
 * an embedded picture can be named wherever a file path is expected. A path that does not parse is
 * treated as an ordinary file.
 */
#include "content/embedded_entry.h"

#include <charconv>

namespace folvane {

namespace {

std::string fileNameOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool parseNumber(const std::string& text, size_t from, size_t to, uint32_t& out) {
    if (from >= to) return false;
    // from_chars takes no sign or blank for an unsigned value and reports overflow; the end check
    // refuses trailing characters, so "12x" fails.
    auto [end, error] = std::from_chars(text.data() + from, text.data() + to, out);
    return error == std::errc() && end == text.data() + to;
}

} // namespace

std::string embeddedEntryPath(const std::string& song, uint32_t index, uint32_t type) {
    return song + EMBEDDED_ENTRY_MARK + std::to_string(index) + EMBEDDED_ENTRY_MARK + std::to_string(type);
}

std::optional<EmbeddedEntry> parseEmbeddedEntry(const std::string& path) {
    // Searched from the right, so a mark inside the song's own path stays in it: with | as the
    // mark, "a|b.mp3|2|3" gives song "a|b.mp3", index 2, type 3. Position 0 is refused because the
    // song would be empty and second - 1 would wrap.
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

std::string entryDisplayName(const std::string& path) {
    std::optional<EmbeddedEntry> e = parseEmbeddedEntry(path);
    if (!e) return fileNameOf(path);
    EmbeddedPicture picture;
    picture.type = e->type;
    return embeddedPictureDisplayName(e->song, picture);
}

} // namespace folvane
