/*
 * Remembers where each song's pictures lie, so that showing one needs no second walk through the
 * file. readSongPicture asks find for a place and, on a miss, goes through
 * listAndKeepSongPictures, which lists the file and hands the result to keep. The first count_
 * entries of the table are live, oldest first, with at most one per song.
 */
#include "content/tags/kept_picture_listings.h"

#include <utility>

namespace folvane {

namespace {

PicturePlace placeOf(const EmbeddedPicture& p) { return {p.offset, p.storedLength, p.unsynchronised}; }

// The mime, format, type and description stay at their defaults, so the result serves to read
// bytes, not to describe the picture.
EmbeddedPicture pictureAt(const PicturePlace& place) {
    EmbeddedPicture p;
    p.offset = place.offset;
    p.storedLength = place.storedLength;
    p.unsynchronised = place.unsynchronised;
    return p;
}

} // namespace

void KeptPictureListings::keep(const std::string& song, const FileStamp& stamp,
                               const std::vector<EmbeddedPicture>& pictures) {
    Kept fresh;
    bool made = true;
    // Copying may throw, so it comes before the lock: a throw between lock and unlock would leave
    // the table locked.
    try {
        fresh.song = song;
        fresh.stamp = stamp;
        fresh.places.reserve(pictures.size());
        for (const EmbeddedPicture& p : pictures) fresh.places.push_back(placeOf(p));
    } catch (...) {
        made = false;
    }
    Kept dropped; // freed after the lock is let go
    lock();
    // The song's older listing goes whether or not the new one is kept: it
    // may describe a file that has changed. Else the oldest song makes room.
    size_t gone = count_;
    for (size_t i = 0; i < count_; ++i) {
        if (kept_[i].song == song) {
            gone = i;
            break;
        }
    }
    // With songs A, B, C and D kept, a new E drops A, the others move down one and E lands at
    // index 3. If E's copy failed, A stays.
    if (gone == count_ && made && count_ == kept_.size()) gone = 0;
    if (gone < count_) {
        dropped = std::move(kept_[gone]);
        for (size_t i = gone + 1; i < count_; ++i) kept_[i - 1] = std::move(kept_[i]);
        --count_;
    }
    if (made) kept_[count_++] = std::move(fresh);
    unlock();
}

std::optional<PicturePlace> KeptPictureListings::find(const std::string& song, const FileStamp& stamp,
                                                      uint32_t index) {
    std::optional<PicturePlace> place;
    lock();
    for (size_t i = 0; i < count_; ++i) {
        const Kept& k = kept_[i];
        if (k.song == song) {
            // The song has no second entry, so a differing stamp or too high an index ends the
            // search with none.
            if (k.stamp == stamp && index < k.places.size()) place = k.places[index];
            break;
        }
    }
    unlock();
    return place;
}

void KeptPictureListings::clear() {
    std::array<Kept, KEPT_SONG_LISTINGS> dropped;
    lock();
    for (size_t i = 0; i < count_; ++i) dropped[i] = std::move(kept_[i]);
    count_ = 0;
    unlock();
}

std::vector<EmbeddedPicture> listAndKeepSongPictures(KeptPictureListings& kept, const std::string& song,
                                                     const std::optional<FileStamp>& stamp, ByteReader& reader) {
    std::vector<EmbeddedPicture> pictures = listEmbeddedPictures(reader);
    if (stamp)
        kept.keep(song, *stamp, pictures);
    return pictures;
}

std::optional<std::vector<uint8_t>> readSongPicture(KeptPictureListings& kept, const std::string& song,
                                                    const std::optional<FileStamp>& stamp, ByteReader& reader,
                                                    uint32_t index, uint64_t maxBytes) {
    if (stamp) {
        // An index past the kept listing misses too, so the file is listed again before the answer
        // is none.
        if (std::optional<PicturePlace> place = kept.find(song, *stamp, index))
            return readEmbeddedPicture(reader, pictureAt(*place), maxBytes);
    }
    const std::vector<EmbeddedPicture> pictures = listAndKeepSongPictures(kept, song, stamp, reader);
    if (index >= pictures.size()) return std::nullopt;
    return readEmbeddedPicture(reader, pictures[index], maxBytes);
}

} // namespace folvane
