// A picture inside the song file as an entry of the image list. The list
// holds paths, so such an entry is the song's path with the picture's number
// and type after a '|', which no file name on the platform may contain: the
// Jump list, the stepping and the reuse checks treat it as any other entry,
// and the loader reads the picture out of the song when it is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "content/search/cover_order.h"
#include "content/search/image_list.h"
#include "content/tags/embedded_pictures.h"

namespace folvane {

constexpr char EMBEDDED_ENTRY_MARK = '|';

struct EmbeddedEntry {
    std::string song;
    uint32_t index = 0; // in listEmbeddedPictures order
    uint32_t type = PICTURE_OTHER;
};

std::string embeddedEntryPath(const std::string& song, uint32_t index, uint32_t type);
// None for a plain file's path.
std::optional<EmbeddedEntry> parseEmbeddedEntry(const std::string& path);

// Appends an entry for each of the song's pictures, after the files found
// (as long as the list has room).
void addSongPictures(ImageList& list, const std::string& song, const std::vector<EmbeddedPicture>& pictures);

// Puts the song's own images, its disc's and its cover first, as the rules
// say (see cover_order.h); the rest keep their order.
void orderSongImages(ImageList& list, const std::string& song, const SongImageRules& rules,
                     const DiscNumberSource& discNumber);

} // namespace folvane
