// "Front cover first": of a song's images, the one that is its cover goes
// to the front of the list and the rest keep their order. The cover is the
// first image in the song's own folder whose name without its extension is
// cover, front or folder (any case), else the first picture in the song
// file whose type is the front cover. Pure: the image list applies it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace folvane {

struct CoverCandidate {
    std::string_view path;     // a file's full path; for a picture in the song, the song's
    bool embedded = false;     // a picture inside the song file
    uint32_t pictureType = 0;  // its ID3 picture type, when embedded
};

// The names, without extension, that make a file the cover.
constexpr std::string_view kCoverNames[] = {"cover", "front", "folder"};

// The index of the cover, or none when there is none. songFolder is the
// folder searched for the song, as songFolder() gives it.
std::optional<size_t> frontCoverIndex(std::span<const CoverCandidate> entries, std::string_view songFolder);

// Moves entry `index` to the front, the others keeping their order.
template <typename T>
void moveToFront(std::vector<T>& items, size_t index) {
    if (index == 0 || index >= items.size()) return;
    T chosen = std::move(items[index]);
    for (size_t i = index; i > 0; --i) items[i] = std::move(items[i - 1]);
    items[0] = std::move(chosen);
}

} // namespace folvane
