// A song's pictures are listed once. The content pipeline lists them to
// build the image list; showing one of them later (the first image, a step,
// the read-ahead) reads only its bytes, at the place that listing found,
// as long as the song's file still has the stamp it had when it was listed.
// A song file changed since (another size or write time) is listed again,
// so a place found in an older file is never read. A few songs are kept:
// the one playing and those just before it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/tags/embedded_pictures.h"
#include "core/file_stamp.h"

namespace folvane {

constexpr size_t KEPT_SONG_LISTINGS = 4;

// Where a listed picture's bytes lie in its song file.
struct PicturePlace {
    uint64_t offset = 0;
    uint64_t storedLength = 0;
    bool unsynchronised = false;
};

// The table is shared by the loader threads and the window thread: lock and
// unlock guard it, held only while the table is read or changed, never while
// a file is read.
class KeptPictureListings {
public:
    KeptPictureListings() = default;
    KeptPictureListings(const KeptPictureListings&) = delete;
    KeptPictureListings& operator=(const KeptPictureListings&) = delete;
    virtual ~KeptPictureListings() = default;

    // Keeps what a listing of song found, the file stamped as given before
    // it was listed; the song's older listing and the oldest song beyond
    // KEPT_SONG_LISTINGS go. Out of memory, the song is simply not kept.
    void keep(const std::string& song, const FileStamp& stamp, const std::vector<EmbeddedPicture>& pictures);
    // The place of the song's picture number index, when the song was kept
    // with this very stamp and has that many pictures.
    std::optional<PicturePlace> find(const std::string& song, const FileStamp& stamp, uint32_t index);
    void clear();

protected:
    virtual void lock() {}
    virtual void unlock() {}

private:
    struct Kept {
        std::string song;
        FileStamp stamp;
        std::vector<PicturePlace> places;
    };
    // The newest last. Under the lock entries are only moved, which
    // cannot fail: nothing is allocated while it is held.
    std::array<Kept, KEPT_SONG_LISTINGS> kept_;
    size_t count_ = 0;
};

// Lists the song's pictures through reader and keeps the listing with the
// stamp the file had before it was read; without a stamp nothing is kept.
std::vector<EmbeddedPicture> listAndKeepSongPictures(KeptPictureListings& kept, const std::string& song,
                                                     const std::optional<FileStamp>& stamp, ByteReader& reader);

// The bytes of the song's picture number index (unsynchronisation undone):
// read at the kept place while the file's stamp (taken before reading) is
// the one kept; otherwise the file is listed again, and that listing kept.
// None when there is no such picture or its bytes cannot be read whole.
std::optional<std::vector<uint8_t>> readSongPicture(KeptPictureListings& kept, const std::string& song,
                                                    const std::optional<FileStamp>& stamp, ByteReader& reader,
                                                    uint32_t index, uint64_t maxBytes = MAX_PICTURE_FILE_BYTES);

} // namespace folvane
