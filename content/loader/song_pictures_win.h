// The pictures inside song files as the viewer lists and reads them: each
// song's listing is kept with its file's stamp, so that showing one of its
// pictures reads that picture's bytes and no tag again (see
// content/tags/kept_picture_listings.h). Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/tags/embedded_pictures.h"

namespace folvane {

// The song's pictures, listed and kept; none when the file cannot be opened.
std::optional<std::vector<EmbeddedPicture>> listSongPictures(const std::string& song);

// The bytes of the song's picture number index, from the kept listing while
// the file is unchanged, else from a new listing; none when it cannot be
// read or holds more than maxBytes.
std::optional<std::vector<uint8_t>> readSongPictureBytes(const std::string& song, uint32_t index,
                                                         uint64_t maxBytes = MAX_PICTURE_FILE_BYTES);

// Lets every kept listing go.
void forgetSongPictures();

} // namespace folvane
