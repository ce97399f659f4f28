// Folder listing as the image search needs it: the entries of one folder in
// the file system's order, named by full paths, and an identity of the folder
// so that a walk can tell when a junction or link leads to a folder it has
// already been through.
// The DLL implements it over FindFirstFileW (directory_lister_win.cpp);
// names and paths are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace folvane {

struct DirectoryEntry {
    std::string name; // as listed, "." and ".." included
    bool isDirectory;
    // The listing knows this folder for a plain one, no link or junction: it
    // is reached only from the folder that lists it, so a walk need not ask
    // its id until a link turns up. Listers that cannot tell leave it false.
    bool plainFolder = false;
};

// Two paths that reach the same folder have the same id (on Win32 the volume
// serial number and the file index).
struct FolderId {
    uint64_t volume;
    uint64_t file;
    bool operator==(const FolderId&) const = default;
};

// The id made of a volume serial number and a 64-bit file index in two
// halves. Some file systems and network redirectors report no index (0):
// every folder there would seem to be the same one, so it has no id.
constexpr std::optional<FolderId> folderIdOf(uint32_t volume, uint32_t indexHigh, uint32_t indexLow) {
    const uint64_t index = uint64_t{indexHigh} << 32 | indexLow;
    if (index == 0)
        return std::nullopt;
    return FolderId{volume, index};
}

class DirectoryListing {
public:
    virtual ~DirectoryListing() = default; // closes the listing
    // The next entry; false once the listing is exhausted.
    virtual bool next(DirectoryEntry& entry) = 0;
    // None when the file system cannot say; a folder without an id is
    // never taken for one already walked.
    virtual std::optional<FolderId> folderId() = 0;
    // The volume the folder lies on (its serial number on Win32), which a
    // folder reached through a link shares with the song's folder when the
    // link stays on its drive or share; none when it cannot be told.
    virtual std::optional<uint64_t> volume() {
        const std::optional<FolderId> id = folderId();
        return id ? std::optional<uint64_t>(id->volume) : std::nullopt;
    }
};

class DirectoryLister {
public:
    virtual ~DirectoryLister() = default;
    // The absolute form of a folder path (a relative one is taken from the
    // process's current folder at this moment); none when it has none.
    virtual std::optional<std::string> fullPath(const std::string& folder) = 0;
    // None when the folder cannot be listed.
    virtual std::unique_ptr<DirectoryListing> open(const std::string& folder) = 0;
    // The id of a folder walked earlier, asked by its path.
    virtual std::optional<FolderId> folderIdAt(const std::string& folder) {
        std::unique_ptr<DirectoryListing> listing = open(folder);
        return listing ? listing->folderId() : std::nullopt;
    }
    // Likewise its volume.
    virtual std::optional<uint64_t> volumeAt(const std::string& folder) {
        std::unique_ptr<DirectoryListing> listing = open(folder);
        return listing ? listing->volume() : std::nullopt;
    }
};

} // namespace folvane
