// The probe's platform on a POSIX system: folders through opendir, songs and
// folders named with either slash, JPEG, PNG, GIF and WebP files and the
// pictures inside songs through the decode path the viewer's loader takes
// (picture_file.h), and BMP files by their headers.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "content/pictures/bmp_header.h"
#include "content/pictures/decode_limits.h"
#include "content/pictures/picture_decode.h"
#include "content/pictures/picture_file.h"
#include "content/search/embedded_entry.h"
#include "core/utf8.h"
#include "tools/probe/folder_names.h"
#include "tools/probe/probe.h"

namespace folvane::probe {

namespace {

// The search code works with backslashes and the system calls with slashes, so paths are turned on
// the way in here and back by toBackslashes.
std::string toPosix(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

std::string toBackslashes(std::string p) {
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

class PosixListing final : public DirectoryListing {
public:
    // Takes over the open directory, which the destructor closes.
    PosixListing(DIR* d, std::string folder, std::optional<FolderId> id) : dir_(d), folder_(std::move(folder)), id_(id) {}
    ~PosixListing() override { closedir(dir_); }
    bool next(DirectoryEntry& entry) override {
        dirent* e = readdir(dir_);
        if (!e) return false;
        entry.name = e->d_name;
        struct stat st {};
        // The name alone would be looked up in the working directory, so the folder is put before
        // it. stat follows links, so a link to a folder counts as a folder; an entry that stat
        // cannot reach is listed as a non-folder instead of ending the listing.
        entry.isDirectory = stat((folder_ + "/" + entry.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return true;
    }
    std::optional<FolderId> folderId() override { return id_; }

private:
    DIR* dir_;
    std::string folder_;
    std::optional<FolderId> id_;
};

class PosixLister final : public DirectoryLister {
public:
    std::optional<std::string> fullPath(const std::string& folder) override {
        std::string p = toPosix(folder);
        // A relative path is placed under the working directory and an empty one becomes that
        // directory: "music" in /home/a gives \home\a\music. Parts such as ".." are kept as they
        // are.
        if (p.empty() || p[0] != '/') {
            char cwd[4096];
            // Also fails when the directory's path does not fit the buffer.
            if (!getcwd(cwd, sizeof cwd)) return std::nullopt;
            p = std::string(cwd) + (p.empty() ? "" : "/" + p);
        }
        return toBackslashes(p);
    }
    std::unique_ptr<DirectoryListing> open(const std::string& folder) override {
        std::string p = toPosix(folder);
        DIR* d = opendir(p.c_str());
        if (!d) return nullptr;
        struct stat st {};
        std::optional<FolderId> id;
        // Device and inode together identify a folder whatever path led to it. When stat fails the
        // listing still works, just without an id.
        if (stat(p.c_str(), &st) == 0) id = FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        return std::make_unique<PosixListing>(d, p, id);
    }
};

// What the platform's BMP reader would find, from the file's headers: the
// picture's size, without its pixels.
std::optional<ScaledPixels> bmpFromHeaders(const char* path, const DecodeTarget&, const DecodeErrorReport&) {
    FILE* f = openForReading(path);
    if (!f) return std::nullopt;
    uint8_t h[54] = {};
    size_t n = std::fread(h, 1, sizeof h, f);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    if (size < 0) return std::nullopt;
    std::optional<BmpSize> s = bmpHeaderSize(std::span<const uint8_t>(h, n), static_cast<uint64_t>(size));
    if (!s) return std::nullopt;
    return ScaledPixels{PixelBuffer{}, s->width, s->height, {}};
}

// A folder that cannot be opened gives no names, and that empty answer is cached by FolderNames
// like any other.
std::vector<std::string> listNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The player's file systems ignore case, and a path handed to the probe may
// not match the file's own; here the file is found by its name without
// regard to case.
std::string onDisk(const std::string& listed) {
    // One cache for the whole run, so a file added to a folder after its first lookup is not
    // noticed.
    static FolderNames names(listNames);
    std::string p = toPosix(listed);
    struct stat st {};
    // The exact name is tried first: it needs no listing, and it keeps two files that differ only
    // in case apart.
    if (stat(p.c_str(), &st) == 0) return p;
    size_t slash = p.rfind('/');
    // Only the last part is matched without case; the folder must be spelled as on disk. With
    // cover.jpg on disk, "/m/Album/COVER.JPG" gives "/m/Album/cover.jpg", and a bare "COVER.JPG"
    // gives "./cover.jpg".
    std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    std::optional<std::string> found = names.find(folder, name);
    // With no match the path goes back unchanged, and the caller's attempt to open it fails in the
    // usual way.
    return found ? folder + "/" + *found : p;
}

// A song named relative to the current folder is named in full, as the
// player names every song it plays.
std::string normalise(const std::string& p) {
    std::string full = toPosix(p);
    if (!full.empty() && full[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + full;
    }
    return toBackslashes(full);
}
std::string openable(const std::string& p) { return onDisk(p); }

// A picture inside a song: its bytes read out of the song, no more than a
// decode may hold, and decoded for the target as the viewer does.
std::optional<ScaledPixels> decodeSongPicture(const std::string& entry, const DecodeTarget& target,
                                              const DecodeErrorReport& report) {
    const std::optional<EmbeddedEntry> e = parseEmbeddedEntry(entry);
    if (!e) return std::nullopt;
    std::FILE* file = openForReading(onDisk(e->song).c_str());
    if (!file) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    {
        FileByteReader reader(file);
        const std::vector<EmbeddedPicture> pictures = listEmbeddedPictures(reader);
        if (e->index < pictures.size()) bytes = readEmbeddedPicture(reader, pictures[e->index], DECODE_BUDGET);
    }
    std::fclose(file);
    if (!bytes) return std::nullopt;
    return decodePictureBytesFor(*bytes, target, report);
}

class PosixLoader final : public ImageLoader {
public:
    PosixLoader(const DecodeTarget& target, const DecodeErrorReport& report) : target_(target), report_(report) {}
    std::optional<LoadedImage> load(const char* listed, const char* extension) override {
        std::optional<ScaledPixels> decoded;
        if (std::strcmp(extension, EMBEDDED_EXTENSION) == 0) {
            decoded = decodeSongPicture(listed, target_, report_);
        } else {
            const std::string file = onDisk(listed);
            decoded = decodePictureFileFor(file.c_str(), extension, target_, report_, readFileBytes, {}, bmpFromHeaders);
        }
        if (!decoded) return std::nullopt;
        return LoadedImage{new std::string(std::move(decoded->colour)), decoded->fullWidth, decoded->fullHeight};
    }
    // A handle holds what the colour stage did.
    void release(ImageHandle h) override { delete static_cast<std::string*>(h); }

private:
    DecodeTarget target_;
    // A copy, since the report passed in may be a temporary that is gone once makeLoader returns.
    DecodeErrorReport report_;
};

std::unique_ptr<ImageLoader> makeLoader(const DecodeTarget& target, const DecodeErrorReport& report) {
    return std::make_unique<PosixLoader>(target, report);
}

std::string colourOf(ImageHandle h) { return h ? *static_cast<const std::string*>(h) : std::string(); }

std::optional<std::vector<EmbeddedPicture>> songPictures(const std::string& song) {
    return listEmbeddedPictures(onDisk(song).c_str());
}

std::string ownFile() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::string(buf, size_t(n));
}

std::vector<std::string> plainArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

} // namespace

Platform makePlatform() {
    return {std::make_unique<PosixLister>(), makeLoader, colourOf, songPictures, &windows1252Codec(), normalise, openable,
            plainArguments, ownFile};
}

} // namespace folvane::probe
