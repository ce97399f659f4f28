// The order of a song's images. "Song images first": the images in the
// song's folder named after the song file ("Mix 4.jpg", "Mix 4 - front.png"
// for "Mix 4.mp3") lead, then, for a song whose tag names its disc in a
// folder that holds the whole album, the images named for that disc
// ("cd2.jpg", "Disc 2 - front.png"). "Front cover first": then the cover,
// the first image in the song's own folder whose name without its extension
// is cover, front or folder, else the first picture in the song file whose
// type is the front cover. Everything else keeps its order after them. Names
// are compared without regard to ASCII case. Pure: the image list applies it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Whether an image's file name (without its folder) is one of the song's
// own: it starts with songStem, the song file's name without its extension,
// and goes on with '.', a blank, '-' or '_' ("Mix 4.jpg", "Mix 4_cover.jpg",
// not "Mix 40.jpg").
bool isSongImageName(std::string_view imageName, std::string_view songStem);

// The disc an image's file name is named for: "cd", "disc" or "disk", blanks,
// '-' or '_' if any, a number of one to three digits, then the extension, or
// a blank, '-' or '_' and more ("CD2.jpg", "cd 02 - front.png", "Disc2_back.jpg").
// 0 for any other name ("cd2a.jpg", "cd.jpg", "discography.jpg").
uint32_t discImageNumber(std::string_view imageName);

struct SongImageRules {
    bool songImagesFirst = true; // the song's own images, then its disc's, lead
    bool frontCoverFirst = true; // then the cover
};

// The song's disc number, 0 for none. Asked at most once, and only when the
// song's folder holds an image named for a disc and is no disc folder
// itself: reading it opens the song.
using DiscNumberSource = std::function<uint32_t()>;

// The entries' indices in the order shown: the song's own images, the
// disc's, the cover, then the rest, each group in the order found. song is
// the song's full path.
std::vector<size_t> songImageOrder(std::span<const CoverCandidate> entries, std::string_view song,
                                   const SongImageRules& rules, const DiscNumberSource& discNumber);

// Moves entry `index` to the front, the others keeping their order.
template <typename T>
void moveToFront(std::vector<T>& items, size_t index) {
    if (index == 0 || index >= items.size()) return;
    T chosen = std::move(items[index]);
    for (size_t i = index; i > 0; --i) items[i] = std::move(items[i - 1]);
    items[0] = std::move(chosen);
}

} // namespace folvane
