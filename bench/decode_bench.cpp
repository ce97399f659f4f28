// Speed of the two costly steps of a song change: decoding a large scan (a
// 6000 x 4000 JPEG; versus_djpeg.cpp holds it against djpeg, both run as
// processes) and searching a deep folder tree (10,100 folders, in memory and
// on disk). Figures are printed, never checked.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "content/search/image_list.h"
#include "content/pictures/jpeg_decode.h"
#include "tools/imagewrite/image_write.h"

namespace {

using folvane::DirectoryEntry;
using folvane::DirectoryListing;
using folvane::FolderId;

// A temporary folder for the benchmark's files, removed at exit.
struct Scratch {
    // An empty dir means that no folder could be made; makeScanJpeg and the disk search test for
    // it before they write anything.
    std::string dir;
    Scratch() {
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/folvane-bench-XXXXXX";
        if (mkdtemp(pattern))
            dir = pattern;
    }
    ~Scratch() {
        // With an error_code, remove_all reports a failed removal there instead of throwing out of
        // a destructor.
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
};

Scratch& scratch() {
    // Made at the first call and destroyed at exit, so a run that touches no files leaves /tmp
    // alone.
    static Scratch s;
    return s;
}

// A page as a scanner delivers it: off-white paper with grain, lines of
// dark "type" and a photo block with smooth shading.
std::string makeScanJpeg(int width, int height) {
    // An empty path is the failure signal, here and after a failed encode or write below.
    if (scratch().dir.empty())
        return {};
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);
    // The fixed seed gives the same picture in every run, so timings of different runs are for the
    // same input.
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        // Bands of 40 rows, every second one type, in the lower half only. At height 4000 the
        // first band is rows 2040 to 2079, where y / 40 is 51.
        bool typeLine = (y / 40) % 2 == 1 && y > height / 2;
        uint8_t* row = rows.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so grain runs from -8 to 7. The low bits of such a
            // generator repeat after short periods and are not used.
            int grain = int(seed >> 28) - 8;
            int r = 236 + grain, g = 230 + grain, b = 214 + grain;
            if (y < height / 2 && x > width / 8 && x < width * 7 / 8) { // the photo
                // The mask wraps rather than clamps: at x = 5249, y = 1999 of the large scan, 223
                // + 124 = 347 becomes 91, so the shading has a few hard edges.
                r = (x * 255 / width + y / 16) & 0xFF;
                g = (y * 255 / height + 40) & 0xFF;
                b = ((x + y) / 24) & 0xFF;
            } else if (typeLine && x > width / 10 && x < width * 9 / 10 && ((x / 7) % 5) != 0 &&
                       ((seed >> 20) & 3) != 0) {
                // Type comes in runs of 28 dark columns and 7 blank ones, from (x / 7) % 5, and
                // two seed bits leave about a quarter of its pixels as paper, which gives ragged
                // letters with much fine detail.
                r = g = b = 30 + grain;
            }
            row[size_t(x) * 3] = uint8_t(std::clamp(r, 0, 255));
            row[size_t(x) * 3 + 1] = uint8_t(std::clamp(g, 0, 255));
            row[size_t(x) * 3 + 2] = uint8_t(std::clamp(b, 0, 255));
        }
    }
    std::vector<uint8_t> bytes;
    std::string error;
    std::string path = scratch().dir + "/scan.jpg";
    if (!folvane::imagewrite::encodeJpeg({width, height, 3, rows.data()}, {}, bytes, error) ||
        !folvane::imagewrite::writeFile(path, bytes, error))
        return {};
    return path;
}

const std::string& scanPath() {
    // The picture is painted and encoded once, however often the library calls the benchmark to
    // settle its iteration count. A failure is kept too and not tried again.
    static std::string path = makeScanJpeg(6000, 4000);
    return path;
}

void BM_DecodeScan6000x4000(benchmark::State& state) {
    // This first call makes the file, ahead of the loop, so that its cost stays out of the timing.
    if (scanPath().empty()) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    for (auto _ : state) {
        auto pixels = folvane::decodeJpegPixels(scanPath().c_str(), {});
        if (!pixels) {
            state.SkipWithError("decode failed");
            // After SkipWithError the loop has to be left by hand; the library does not end it.
            return;
        }
        benchmark::DoNotOptimize(pixels->data.get());
    }
    // Counts decoded bytes at 4 a pixel, not the file's size. The cast comes first because one
    // pass is 96,000,000 bytes, and 23 of them would overflow a 32-bit int.
    state.SetBytesProcessed(int64_t(state.iterations()) * 6000 * 4000 * 4);
}
BENCHMARK(BM_DecodeScan6000x4000)->Unit(benchmark::kMillisecond);

// ---- search ---------------------------------------------------------------

constexpr int TOP_FOLDERS = 100, SUB_FOLDERS = 100; // 100 + 100 * 100 = 10,100 folders

class MemoryListing final : public DirectoryListing {
public:
    // The entries are held by reference, not copied, so the MemoryLister must outlive the listing
    // and keep its folder unchanged meanwhile.
    MemoryListing(const std::vector<DirectoryEntry>& entries, uint64_t id) : entries_(entries), id_(id) {}
    bool next(DirectoryEntry& entry) override {
        // next_ stays at the end once it gets there, so further calls keep returning false.
        if (next_ == entries_.size())
            return false;
        entry = entries_[next_++];
        return true;
    }
    // The first number is the same for the whole tree and the second is the folder's own, the pair
    // that PosixListing fills from st_dev and st_ino.
    std::optional<FolderId> folderId() override { return FolderId{1, id_}; }

private:
    const std::vector<DirectoryEntry>& entries_;
    uint64_t id_;
    size_t next_ = 0;
};

class MemoryLister final : public folvane::DirectoryLister {
public:
    // Full path with backslashes, to the folder's entries and its id. open() looks the path up as
    // it stands, so the keys must match the walk's spelling exactly.
    std::map<std::string, std::pair<std::vector<DirectoryEntry>, uint64_t>> folders;
    std::optional<std::string> fullPath(const std::string& folder) override { return folder; }
    std::unique_ptr<DirectoryListing> open(const std::string& folder) override {
        auto f = folders.find(folder);
        if (f == folders.end())
            return nullptr;
        return std::make_unique<MemoryListing>(f->second.first, f->second.second);
    }
};

// One .jpg among other names, with the dot entries a real listing also returns.
std::vector<DirectoryEntry> leafEntries() {
    return {{".", true}, {"..", true}, {"scan.jpg", false}, {"track.mp3", false}, {"notes.txt", false}};
}

MemoryLister& memoryTree() {
    static MemoryLister lister = [] {
        MemoryLister l;
        // Raised before each use, so ids start at 1 and no two folders share one: the first top
        // folder gets 101, after its 100 subfolders, and the root gets 10,101.
        uint64_t id = 0;
        std::vector<DirectoryEntry> root{{".", true}, {"..", true}};
        for (int i = 0; i < TOP_FOLDERS; ++i) {
            std::string top = "C:\\music\\" + std::to_string(i);
            root.push_back({std::to_string(i), true});
            std::vector<DirectoryEntry> mid{{".", true}, {"..", true}, {"cover.jpg", false}};
            for (int j = 0; j < SUB_FOLDERS; ++j) {
                mid.push_back({"disc " + std::to_string(j), true});
                l.folders[top + "\\disc " + std::to_string(j)] = {leafEntries(), ++id};
            }
            l.folders[top] = {mid, ++id};
        }
        // Stored last, because root gains an entry in each pass of the loop above.
        l.folders["C:\\music"] = {root, ++id};
        return l;
    }();
    return lister;
}

void BM_SearchTenThousandFoldersInMemory(benchmark::State& state) {
    // Builds the tree on first use, before the timed loop.
    MemoryLister& lister = memoryTree();
    folvane::ImageList list;
    for (auto _ : state)
        benchmark::DoNotOptimize(folvane::searchImages(list, "C:\\music", -1, lister));
    // The list is reused by every pass, so this is the count the last search left.
    state.counters["images"] = list.count;
}
BENCHMARK(BM_SearchTenThousandFoldersInMemory)->Unit(benchmark::kMillisecond);

// The same tree on disk, listed with readdir in the file system's order.
// The walk's paths use backslashes, as on Windows; they are turned into
// slashes here.
class PosixListing final : public DirectoryListing {
public:
    // Takes over dir, which the destructor closes; path is kept for the stat in folderId.
    PosixListing(DIR* dir, std::string path) : dir_(dir), path_(std::move(path)) {}
    ~PosixListing() override { closedir(dir_); }
    bool next(DirectoryEntry& entry) override {
        dirent* e = readdir(dir_);
        if (!e)
            return false;
        // Copied into the entry's string, since a later readdir on the same stream may overwrite
        // the dirent.
        entry.name = e->d_name;
        // d_type comes with the entry and saves a stat for each name.
        entry.isDirectory = e->d_type == DT_DIR;
        return true;
    }
    std::optional<FolderId> folderId() override {
        struct stat st;
        // stat follows links, so two paths to one folder give the same id.
        if (stat(path_.c_str(), &st) != 0)
            return std::nullopt;
        return FolderId{uint64_t(st.st_dev), uint64_t(st.st_ino)};
    }

private:
    DIR* dir_;
    std::string path_;
};

class PosixLister final : public folvane::DirectoryLister {
public:
    std::optional<std::string> fullPath(const std::string& folder) override { return folder; }
    std::unique_ptr<DirectoryListing> open(const std::string& folder) override {
        std::string path = folder;
        // "/tmp/x/music\0\disc 3" becomes "/tmp/x/music/0/disc 3"; slashes already there stay.
        for (char& c : path)
            if (c == '\\')
                c = '/';
        DIR* dir = opendir(path.c_str());
        if (!dir)
            return nullptr;
        return std::make_unique<PosixListing>(dir, path);
    }
};

const std::string& diskTree() {
    // Writes 10,100 folders below the root and 30,100 files, once per process. Their names match
    // memoryTree's, so the two image counters can be compared.
    static std::string root = [] {
        std::string r = scratch().dir + "/music";
        std::error_code ec;
        for (int i = 0; i < TOP_FOLDERS; ++i) {
            std::string top = r + "/" + std::to_string(i);
            // Also makes the music folder itself on the first pass; the subfolders below then need
            // only create_directory.
            std::filesystem::create_directories(top, ec);
            // Opened and closed at once, which leaves an empty file: a listing hands on only names
            // and the directory flag.
            std::FILE* f = std::fopen((top + "/cover.jpg").c_str(), "wb");
            if (f)
                std::fclose(f);
            for (int j = 0; j < SUB_FOLDERS; ++j) {
                std::string leaf = top + "/disc " + std::to_string(j);
                std::filesystem::create_directory(leaf, ec);
                for (const char* name : {"scan.jpg", "track.mp3", "notes.txt"})
                    if (std::FILE* g = std::fopen((leaf + "/" + name).c_str(), "wb"))
                        std::fclose(g);
            }
        }
        return r;
    }();
    return root;
}

void BM_SearchTenThousandFoldersOnDisk(benchmark::State& state) {
    // Must come before diskTree(), which would otherwise build its tree at /music.
    if (scratch().dir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    PosixLister lister;
    folvane::ImageList list;
    const std::string& root = diskTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(folvane::searchImages(list, root, -1, lister));
    state.counters["images"] = list.count;
}
BENCHMARK(BM_SearchTenThousandFoldersOnDisk)->Unit(benchmark::kMillisecond);

} // namespace
