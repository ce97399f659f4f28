// The probe's platform on a POSIX system: folders through opendir, songs and
// folders named with either slash, JPEG files through the project's decoder
// and BMP files by their headers.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "content/jpeg_decode.h"
#include "tools/probe/probe.h"

namespace folvane::probe {

namespace {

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
    PosixListing(DIR* d, std::string folder, std::optional<FolderId> id) : dir_(d), folder_(std::move(folder)), id_(id) {}
    ~PosixListing() override { closedir(dir_); }
    bool next(DirectoryEntry& entry) override {
        dirent* e = readdir(dir_);
        if (!e) return false;
        entry.name = e->d_name;
        struct stat st {};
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
        if (p.empty() || p[0] != '/') {
            char cwd[4096];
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
        if (stat(p.c_str(), &st) == 0) id = FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        return std::make_unique<PosixListing>(d, p, id);
    }
};

uint32_t le(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// What the platform's BMP reader needs to find in a file's headers.
std::optional<LoadedImage> bmpSize(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return std::nullopt;
    unsigned char h[54] = {};
    size_t n = std::fread(h, 1, sizeof h, f);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    if (n < 26 || h[0] != 'B' || h[1] != 'M') return std::nullopt;
    uint32_t dib = le(h + 14, 4), offset = le(h + 10, 4);
    int32_t w, ht;
    uint32_t bits;
    if (dib == 12) {
        w = static_cast<int32_t>(le(h + 18, 2));
        ht = static_cast<int32_t>(le(h + 20, 2));
        bits = le(h + 24, 2);
    } else if (dib >= 40 && n >= 54) {
        w = static_cast<int32_t>(le(h + 18, 4));
        ht = static_cast<int32_t>(le(h + 22, 4));
        bits = le(h + 28, 2);
    } else {
        return std::nullopt;
    }
    if (ht < 0) ht = -ht;
    bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (w <= 0 || ht <= 0 || !knownDepth || offset >= static_cast<uint32_t>(size)) return std::nullopt;
    return LoadedImage{new int(0), w, ht};
}

// The list holds names with upper-cased extensions, as the platform's file
// systems ignore case; here the file is found by its name without regard to case.
std::string onDisk(const std::string& listed) {
    std::string p = toPosix(listed);
    struct stat st {};
    if (stat(p.c_str(), &st) == 0) return p;
    size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    DIR* d = opendir(folder.c_str());
    if (!d) return p;
    std::string found = p;
    while (dirent* e = readdir(d))
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = folder + "/" + e->d_name;
            break;
        }
    closedir(d);
    return found;
}

class HeaderLoader final : public ImageLoader {
public:
    std::optional<LoadedImage> load(const char* listed, const char* extension) override {
        std::string file = onDisk(listed);
        const char* path = file.c_str();
        if (std::strcmp(extension, "BMP") == 0) return bmpSize(path);
        auto pixels = decodeJpegPixels(path, [](const char* msg) { std::printf("decoder: %s", msg); });
        if (!pixels) return std::nullopt;
        return LoadedImage{new int(0), pixels->width, pixels->height};
    }
    void release(ImageHandle h) override { delete static_cast<int*>(h); }
};

std::string normalise(const std::string& p) { return toBackslashes(p); }
std::string openable(const std::string& p) { return onDisk(p); }

} // namespace

Platform makePlatform() {
    return {std::make_unique<PosixLister>(), std::make_unique<HeaderLoader>(), &windows1252Codec(), normalise, openable};
}

} // namespace folvane::probe
