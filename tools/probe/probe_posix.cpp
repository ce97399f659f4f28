// The probe's platform on a POSIX system: folders through opendir, songs and
// folders named with either slash, JPEG, PNG, GIF and WebP files and the
// pictures inside songs through the project's decoders, and BMP files by
// their headers.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "content/pictures/jpeg_decode.h"
#include "core/utf8.h"
#include "content/pictures/picture_decode.h"
#include "content/pictures/bmp_header.h"
#include "tools/probe/folder_names.h"
#include "tools/probe/probe.h"
#include "tools/probe/song_picture.h"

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

// What the platform's BMP reader needs to find in a file's headers.
std::optional<LoadedImage> bmpSize(const char* path) {
    FILE* f = openForReading(path);
    if (!f) return std::nullopt;
    uint8_t h[54] = {};
    size_t n = std::fread(h, 1, sizeof h, f);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    // ftell gives -1 on failure, which the cast to unsigned below would turn into a huge size.
    if (size < 0) return std::nullopt;
    // The span covers the n bytes read and not the whole array, so a short file is not judged by
    // the zeros after its end.
    std::optional<BmpSize> s = bmpHeaderSize(std::span<const uint8_t>(h, n), static_cast<uint64_t>(size));
    if (!s) return std::nullopt;
    // No bitmap is made here. The int is allocated only to give a non-null handle, because a null
    // one counts as a failed load; release deletes it.
    return LoadedImage{new int(0), s->width, s->height};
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

// PNG, GIF and WebP files, decoded from their bytes; none for other kinds.
std::optional<PictureSize> decodeOther(const char* path, const char* extension, const DecodeErrorReport& report) {
    const struct {
        const char* extension;
        PictureFormat format;
    } kFormats[] = {{"PNG", PictureFormat::Png}, {"GIF", PictureFormat::Gif}, {"WEBP", PictureFormat::Webp}};
    for (const auto& f : kFormats) {
        // An exact comparison, so the extension has to arrive in capitals.
        if (std::strcmp(extension, f.extension) != 0) continue;
        const auto bytes = readWholeFile(path, MAX_PICTURE_FILE_BYTES);
        if (!bytes) return std::nullopt;
        const auto picture = decodePicture(f.format, *bytes, {}, report);
        if (!picture) return std::nullopt;
        return PictureSize{picture->pixels.width, picture->pixels.height};
    }
    return std::nullopt;
}

std::string normalise(const std::string& p) { return toBackslashes(p); }
std::string openable(const std::string& p) { return onDisk(p); }

class HeaderLoader final : public ImageLoader {
public:
    explicit HeaderLoader(const DecodeErrorReport& report) : report_(report) {}
    std::optional<LoadedImage> load(const char* listed, const char* extension) override {
        // Comes before onDisk because such an entry names a picture within a song and not a file
        // of its own.
        if (std::strcmp(extension, EMBEDDED_EXTENSION) == 0) {
            auto pixels = decodeSongPicture(listed, openable, report_);
            if (!pixels) return std::nullopt;
            return LoadedImage{new int(0), pixels->width, pixels->height};
        }
        std::string file = onDisk(listed);
        const char* path = file.c_str();
        if (std::strcmp(extension, "BMP") == 0) return bmpSize(path);
        // None can mean another kind of file or a failed decode; the JPEG test below turns the
        // failed ones away.
        if (auto other = decodeOther(path, extension, report_))
            return LoadedImage{new int(0), other->width, other->height};
        if (std::strcmp(extension, "JPG") != 0 && std::strcmp(extension, "JPEG") != 0) return std::nullopt;
        auto pixels = decodeJpegPixels(path, report_);
        if (!pixels) return std::nullopt;
        return LoadedImage{new int(0), pixels->width, pixels->height};
    }
    // The cast restores the type given to new, since deleting through a void pointer is undefined.
    void release(ImageHandle h) override { delete static_cast<int*>(h); }

private:
    // A copy, since the report passed in may be a temporary that is gone once makeLoader returns.
    DecodeErrorReport report_;
};

std::unique_ptr<ImageLoader> makeLoader(const DecodeErrorReport& report) {
    return std::make_unique<HeaderLoader>(report);
}

std::vector<std::string> plainArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

} // namespace

Platform makePlatform() {
    // The values go by position in Platform. normalise and openable have the same type, so
    // swapping them would still compile.
    return {std::make_unique<PosixLister>(), makeLoader, &windows1252Codec(), normalise, openable, plainArguments};
}

} // namespace folvane::probe
