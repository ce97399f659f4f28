// The platform's folder lister and image loader as the content tests give
// them: folders in memory (with links, relative paths and folder ids) that
// count what was opened and listed, and a loader that records its tries and
// the handles alive, so that a leak or a double release shows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/search/directory_lister.h"
#include "content/search/image_list.h"

namespace folvane::testing_fakes {

struct FakeFolder {
    std::vector<DirectoryEntry> entries;
    std::optional<FolderId> id;
    std::optional<uint64_t> volume; // the id's, or 1 for a folder without one
};

class FakeLister final : public DirectoryLister {
public:
    std::map<std::string, FakeFolder> folders;
    std::map<std::string, std::string> links;    // folder path -> the folder it leads to
    std::map<std::string, std::string> relative; // what fullPath makes of a relative path
    std::vector<std::string> opened;
    int openListings = 0;
    int mostOpen = 0;
    int listed = 0; // entries handed out
    int idsAsked = 0;
    int volumesAsked = 0;

    // Adds a folder; ids are unique unless given.
    void add(const std::string& path, std::vector<DirectoryEntry> entries, std::optional<FolderId> id = {}) {
        const FolderId given = id ? *id : FolderId{1, ++lastId_};
        folders[path] = {std::move(entries), given, given.volume};
    }
    void addWithoutId(const std::string& path, std::vector<DirectoryEntry> entries) {
        folders[path] = {std::move(entries), std::nullopt, 1};
    }

    std::optional<std::string> fullPath(const std::string& folder) override {
        auto r = relative.find(folder);
        if (r != relative.end())
            return r->second;
        if (folder.size() >= 2 && folder[1] == ':')
            return folder;
        return std::nullopt;
    }

    std::unique_ptr<DirectoryListing> open(const std::string& folder) override {
        opened.push_back(folder);
        auto f = folders.find(followLinks(folder));
        if (f == folders.end())
            return nullptr;
        return std::make_unique<Listing>(*this, f->second, folder);
    }

    std::optional<FolderId> folderIdAt(const std::string& folder) override {
        ++idsAsked;
        auto f = folders.find(followLinks(folder));
        return f == folders.end() ? std::nullopt : f->second.id;
    }

    // As the system answers it, by the folder's handle: no listing.
    std::optional<uint64_t> volumeAt(const std::string& folder) override {
        ++volumesAsked;
        auto f = folders.find(followLinks(folder));
        return f == folders.end() ? std::nullopt : f->second.volume;
    }

private:
    class Listing final : public DirectoryListing {
    public:
        Listing(FakeLister& owner, const FakeFolder& folder, std::string path)
            : owner_(owner), folder_(folder), path_(std::move(path)) {
            owner_.mostOpen = std::max(owner_.mostOpen, ++owner_.openListings);
        }
        ~Listing() override { --owner_.openListings; }
        bool next(DirectoryEntry& entry) override {
            if (next_ == folder_.entries.size())
                return false;
            entry = folder_.entries[next_++];
            // As the file system tells it: a folder that is no link.
            entry.plainFolder = entry.isDirectory && !owner_.links.count(path_ + "\\" + entry.name);
            ++owner_.listed;
            return true;
        }
        std::optional<FolderId> folderId() override {
            ++owner_.idsAsked;
            return folder_.id;
        }
        std::optional<uint64_t> volume() override { return folder_.volume; }

    private:
        FakeLister& owner_;
        const FakeFolder& folder_;
        std::string path_;
        size_t next_ = 0;
    };

    // A path through a link is the same path under the link's target.
    std::string followLinks(std::string path) const {
        for (int rounds = 0; rounds < 1000; ++rounds) {
            bool changed = false;
            for (const auto& [link, target] : links) {
                if (path == link || path.rfind(link + "\\", 0) == 0) {
                    path = target + path.substr(link.size());
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
        return path;
    }

    uint64_t lastId_ = 0;
};

// Every entry loads at a size of its own (100 + handle by 200 + handle)
// unless it is failing.
class FakeLoader final : public ImageLoader {
public:
    std::set<std::string> failing;
    std::vector<std::string> tried;
    std::vector<std::string> extensions;
    std::set<uintptr_t> live;
    int badReleases = 0;
    std::function<void()> onLoad; // before each load's answer

    std::optional<LoadedImage> load(const char* path, const char* extension) override {
        tried.push_back(path);
        extensions.push_back(extension);
        if (onLoad)
            onLoad();
        if (failing.count(path))
            return std::nullopt;
        uintptr_t h = nextHandle_++;
        live.insert(h);
        return LoadedImage{reinterpret_cast<ImageHandle>(h), int32_t(100 + h), int32_t(200 + h)};
    }
    void release(ImageHandle handle) override {
        if (!live.erase(reinterpret_cast<uintptr_t>(handle)))
            ++badReleases;
    }

private:
    uintptr_t nextHandle_ = 1;
};

} // namespace folvane::testing_fakes
