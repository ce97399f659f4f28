#include "content/loader/song_pictures_win.h"

#include <windows.h>

#include <cstdio>

#include "content/tags/kept_picture_listings.h"
#include "core/file_stamp_win.h"
#include "core/utf8.h"

namespace folvane {

namespace {

// The table under a critical section, held for a few moves at most. The
// lock is made with the module's globals, so the table works from the
// module's load on, in the probe and the test host as well.
class SharedListings final : public KeptPictureListings {
public:
    SharedListings() { InitializeCriticalSection(&lock_); }
    ~SharedListings() override { DeleteCriticalSection(&lock_); }

protected:
    void lock() override { EnterCriticalSection(&lock_); }
    void unlock() override { LeaveCriticalSection(&lock_); }

private:
    CRITICAL_SECTION lock_;
};

// The process's one table, shared by the loader's threads and the window
// thread.
SharedListings listings;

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
