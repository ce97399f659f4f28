#include "content/loader/song_pictures_win.h"

#include <windows.h>

#include <cstdio>

#include "content/tags/kept_picture_listings.h"
#include "core/file_stamp_win.h"
#include "core/utf8.h"

namespace folvane {

namespace {

// A lock that needs no setting up, so the table works from the module's
// load on. It is held for a few moves at most; a waiter gives its time
// away, at last to any thread, so the holder always gets to run.
class SharedListings final : public KeptPictureListings {
protected:
    void lock() override {
        for (int spins = 0; InterlockedExchange(&held_, 1) != 0; ++spins) Sleep(spins < 16 ? 0 : 1);
    }
    void unlock() override { InterlockedExchange(&held_, 0); }

private:
    volatile LONG held_ = 0;
};

// Constant-initialised: ready before any code of the module runs.
constinit SharedListings listings;

// The file opened and stamped through its own handle before anything of it
// is read; the stamp is none when the platform gives none.
struct OpenSong {
    std::FILE* file = nullptr;
    std::optional<FileStamp> stamp;

    explicit OpenSong(const std::string& song) : file(song.empty() ? nullptr : openForReading(song.c_str())) {
        FileStamp s;
        if (file && stampOfOpenFile(file, s)) stamp = s;
    }
    ~OpenSong() {
        if (file) std::fclose(file);
    }
    OpenSong(const OpenSong&) = delete;
    OpenSong& operator=(const OpenSong&) = delete;
};

} // namespace

std::optional<std::vector<EmbeddedPicture>> listSongPictures(const std::string& song) {
    OpenSong open(song);
    if (!open.file) return std::nullopt;
    FileByteReader reader(open.file);
    return listAndKeepSongPictures(listings, song, open.stamp, reader);
}

std::optional<std::vector<uint8_t>> readSongPictureBytes(const std::string& song, uint32_t index, uint64_t maxBytes) {
    OpenSong open(song);
    if (!open.file) return std::nullopt;
    FileByteReader reader(open.file);
    return readSongPicture(listings, song, open.stamp, reader, index, maxBytes);
}

void forgetSongPictures() { listings.clear(); }

} // namespace folvane
