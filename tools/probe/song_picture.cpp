/*
 * Turns an image-list entry into pixels: it opens the song, lists its pictures, reads the bytes of
 * the one at the entry's index and decodes them. The decoder is chosen from the bytes themselves
 * and not from the format the listing gives. A failure at any step gives none.
 */
#include "tools/probe/song_picture.h"

#include <cstdio>
#include <vector>

#include "content/search/embedded_entry.h"
#include "content/tags/embedded_pictures.h"
#include "content/pictures/jpeg_decode.h"
#include "core/utf8.h"

namespace folvane::probe {

std::optional<PixelBuffer> decodeSongPicture(const std::string& entry,
                                             const std::function<std::string(const std::string&)>& openable,
                                             const DecodeErrorReport& report) {
    const std::optional<EmbeddedEntry> e = parseEmbeddedEntry(entry);
    if (!e) return std::nullopt;
    std::FILE* file = openForReading(openable(e->song).c_str());
    if (!file) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    {
        // The reader uses the open file, so its block ends before the file is closed.
        FileByteReader reader(file);
        const std::vector<EmbeddedPicture> pictures = listEmbeddedPictures(reader);
        // An index past the end leaves bytes unset, and the return waits until the file is closed.
        if (e->index < pictures.size()) bytes = readEmbeddedPicture(reader, pictures[e->index]);
    }
    std::fclose(file);
    if (!bytes) return std::nullopt;
    const PictureFormat format = pictureFormatOf(*bytes);
    if (format == PictureFormat::Jpeg) {
        std::optional<ScaledPixels> scaled = decodeJpegScaled(*bytes, report, {});
        if (!scaled) return std::nullopt;
        // The move is spelled out because a return does not move a member of a local by itself.
        return std::move(scaled->pixels);
    }
    std::optional<DecodedPicture> picture = decodePicture(format, *bytes, {}, report);
    if (!picture) return std::nullopt;
    return std::move(picture->pixels);
}

} // namespace folvane::probe
