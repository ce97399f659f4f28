// The image search over a small file system made from the input, whose
// folder entries may lead to any folder: back up the walk's path (a loop),
// to one folder from several places (links that converge), or nowhere.
// Checked: every path found is an image file of that system, under the root,
// no longer than a path buffer, no deeper than the depth allows; a folder
// that has an id is walked once per search at most (so the walk stays
// linear in the size of the system); a search stopped early found a prefix
// of what the full search finds; a search empties the list first.
//
// Input: a byte of options (bits 0-2: depth + 1, so 0 is no limit; bit 3:
// the drive root "C:\" rather than a folder), a byte saying after how many
// checks the stopped search stops, a byte for the number of folders (1 to
// 12, the first being the root), then for each folder a byte of flags
// (bit 0: no id; bit 1: its listing cannot be opened; bit 2: long names;
// bit 3: no "." and ".." entries; bits 4-6: the number of entries) and one
// byte per entry: with bit 7 set a folder entry leading to folder
// (byte & 0x7f) % count, else a file whose name's kind is byte % 8.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/search/directory_lister.h"
#include "content/search/image_list.h"
#include "core/utf8.h"
#include "fuzz_support.h"

namespace folvane::fuzz {
namespace {

constexpr const char* kFileEndings[8] = {".jpg", ".JPEG", ".bmp", ".Bmp", ".png", ".jpe", "", ".jpg.txt"};

struct Entry {
    std::string name;
    bool isDirectory;
    size_t target; // the folder an entry leads to
};

struct Folder {
    std::vector<Entry> entries;
    bool hasId;
    bool listable;
};

// Where a path leads: the root, then each component matched by name among
// the entries of the folder reached so far, as a file system with links
// resolves it.
class FakeSystem final : public DirectoryLister {
public:
    std::string root;
    std::vector<Folder> folders;
    size_t opens = 0;
    size_t mostOpens = 0; // reached only by a walk that enters a folder with an id twice

    std::optional<std::string> fullPath(const std::string& folder) override {
        return folder;
    }

    std::unique_ptr<DirectoryListing> open(const std::string& folder) override {
        if (++opens > mostOpens)
            fail("%zu folders opened in one search, at most %zu when each folder with an id is walked once", opens,
                 mostOpens);
        const std::optional<size_t> f = resolve(folder);
        if (!f || !folders[*f].listable) return nullptr;
        return std::make_unique<Listing>(folders[*f], *f);
    }

    // A folder's id and volume (one for the whole system) as the system
    // tells them, by the folder's handle: no listing is opened for them.
    std::optional<FolderId> folderIdAt(const std::string& folder) override {
        const std::optional<size_t> f = resolve(folder);
        if (!f || !folders[*f].hasId) return std::nullopt;
        return FolderId{7, *f + 1};
    }
    std::optional<uint64_t> volumeAt(const std::string& folder) override {
        return resolve(folder) ? std::optional<uint64_t>(7) : std::nullopt;
    }

    // The folder a full path names, if any.
    std::optional<size_t> resolve(const std::string& path) const {
        if (path == root) return 0;
        const std::string prefix = rootPrefix();
        if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
        size_t at = 0, pos = prefix.size();
        while (pos <= path.size()) {
            size_t slash = path.find('\\', pos);
            if (slash == std::string::npos) slash = path.size();
            const std::string part = path.substr(pos, slash - pos);
            const auto& entries = folders[at].entries;
            auto e = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& x) { return x.isDirectory && x.name == part; });
            if (e == entries.end()) return std::nullopt;
            at = e->target;
            pos = slash + 1;
        }
        return at;
    }

    std::string rootPrefix() const { return root.back() == '\\' ? root : root + '\\'; }

private:
    class Listing final : public DirectoryListing {
    public:
        Listing(const Folder& folder, size_t index) : folder_(folder), index_(index) {}
        bool next(DirectoryEntry& entry) override {
            if (next_ == folder_.entries.size()) return false;
            const Entry& e = folder_.entries[next_++];
            entry = {e.name, e.isDirectory};
            return true;
        }
        std::optional<FolderId> folderId() override {
            if (!folder_.hasId) return std::nullopt;
            return FolderId{7, index_ + 1};
        }
        std::optional<uint64_t> volume() override { return 7; } // known where the file index is not

    private:
        const Folder& folder_;
        size_t index_;
        size_t next_ = 0;
    };
};

FakeSystem buildSystem(FieldReader& in, bool driveRoot) {
    FakeSystem fs;
    fs.root = driveRoot ? "C:\\" : "C:\\Music\\Album";
    const size_t count = 1 + in.byte() % 12;
    fs.folders.resize(count);
    for (Folder& f : fs.folders) {
        const uint8_t flags = in.byte();
        f.hasId = (flags & 1) == 0;
        f.listable = (flags & 2) == 0;
        const bool longNames = (flags & 4) != 0;
        if ((flags & 8) == 0) {
            f.entries.push_back({".", true, 0});
            f.entries.push_back({"..", true, 0});
        }
        const size_t entries = (flags >> 4) & 7;
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t e = in.byte();
            std::string name = (e & 0x80 ? "d" : "f") + std::to_string(i);
            if (longNames) name += std::string(100, e & 0x80 ? 'D' : 'F');
            if (e & 0x80) {
                // A folder without an id cannot be told from a new one: with
                // links of its own it could be walked until paths grow too
                // long, twice as often at each level. Such folders are leaves.
                if (!f.hasId) continue;
                f.entries.push_back({name, true, static_cast<size_t>(e & 0x7f) % count});
            } else {
                f.entries.push_back({name + kFileEndings[e % 8], false, 0});
            }
        }
    }
    // The root first, then once more for each folder entry of a folder walked
    // once; the "." and ".." entries are never opened.
    fs.mostOpens = 1;
    for (const Folder& f : fs.folders)
        if (f.hasId)
            for (const Entry& e : f.entries)
                if (e.isDirectory && e.name != "." && e.name != "..") ++fs.mostOpens;
    return fs;
}

void checkFound(FakeSystem& fs, const ImageList& list, int32_t depth) {
    if (list.count != list.paths.size()) fail("count %u but %zu paths", list.count, list.paths.size());
    if (list.capacity < list.count) fail("capacity %u below count %u", list.capacity, list.count);
    const std::string prefix = fs.rootPrefix();
    std::set<std::pair<size_t, std::string>> seenInFoldersWithId;
    for (const std::string& path : list.paths) {
        if (utf16Length(path) > MAX_PATH_CHARS) fail("a path of %zu characters", utf16Length(path));
        if (path.compare(0, prefix.size(), prefix) != 0) fail("\"%s\" is not under the root", shown(path).c_str());
        const size_t slash = path.rfind('\\');
        const std::string folderPath = slash + 1 == prefix.size() ? fs.root : path.substr(0, slash);
        const std::string name = path.substr(slash + 1);
        const size_t levels = static_cast<size_t>(std::count(path.begin() + static_cast<ptrdiff_t>(prefix.size()),
                                                             path.end(), '\\'));
        if (depth >= 0 && levels > static_cast<size_t>(depth))
            fail("\"%s\" is %zu levels down, depth %d", shown(path).c_str(), levels, depth);
        const std::optional<size_t> folder = fs.resolve(folderPath);
        if (!folder) fail("\"%s\" is in no folder of the system", shown(path).c_str());
        // Listed by its name as written, an image file by its extension.
        const auto& entries = fs.folders[*folder].entries;
        const bool listed = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
            std::string upper = e.name;
            return !e.isDirectory && isImageFileName(upper.data()) && e.name == name;
        });
        if (!listed) fail("\"%s\" is no image file of its folder", shown(path).c_str());
        if (fs.folders[*folder].hasId && !seenInFoldersWithId.emplace(*folder, name).second)
            fail("\"%s\" found twice: its folder was walked twice", shown(path).c_str());
    }
}

} // namespace
} // namespace folvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folvane;
    using namespace folvane::fuzz;
    FieldReader in(data, size);
    const uint8_t options = in.byte();
    const int32_t depth = static_cast<int32_t>(options & 7) - 1;
    const uint8_t stopAfter = in.byte();
    FakeSystem fs = buildSystem(in, (options & 8) != 0);

    ImageList full;
    addImagePath(full, "C:\\elsewhere\\old.JPG"); // what an earlier search left
    const uint16_t found = searchImages(full, fs.root, depth, fs);
    if (found != full.count) fail("searchImages returned %u, count %u", found, full.count);
    checkFound(fs, full, depth);

    fs.opens = 0;
    ImageList stopped;
    unsigned checks = 0;
    searchImages(stopped, fs.root, depth, fs, [&] { return ++checks > stopAfter; });
    if (stopped.paths.size() > full.paths.size() ||
        !std::equal(stopped.paths.begin(), stopped.paths.end(), full.paths.begin()))
        fail("a search stopped after %u checks found what the full search does not", unsigned{stopAfter});
    return 0;
}
