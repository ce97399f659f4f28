#include "content/search/image_list.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <unordered_set>
#include <utility>

#include "content/search/disc_folder.h"
#include "content/search/embedded_entry.h"
#include "core/utf8.h"

namespace folvane {

namespace {

constexpr const char* IMAGE_EXTENSIONS[] = {"BMP", "JPG", "JPEG", "PNG", "GIF", "WEBP"};

std::string joinPath(const std::string& folder, const std::string& name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path = folder;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += name;
    return path;
}

struct OpenFolder {
    std::unique_ptr<DirectoryListing> listing;
    std::string path;
};

struct FolderIdHash {
    size_t operator()(const FolderId& id) const noexcept {
        return std::hash<uint64_t>()(id.file * 0x9E3779B97F4A7C15ull ^ id.volume);
    }
};

// Junctions and links can lead back up the walk's own path (with no depth
// limit the walk would go round until paths grew too long) or converge on
// one folder from many places (two links a level to the same folder double
// the work at each level). Either way a folder is walked where the walk
// first reaches it and passed over everywhere else. A folder without an id
// is always walked.
//
// Asking a folder for its id costs a file opening, and only links and
// junctions can make a folder reachable twice: so plain folders are only
// remembered by path until the walk meets the first link, and then every
// folder walked so far is asked at once, and every later one as it comes.
class VisitedFolders {
public:
    explicit VisitedFolders(DirectoryLister& lister) : lister_(lister) {}

    // True when the folder has not been walked yet; it now counts as walked.
    // The folders still open are asked through their own listings.
    bool firstVisit(DirectoryListing& listing, const std::string& path, bool plain,
                    const std::vector<OpenFolder>& open) {
        if (!asking_) {
            if (plain) {
                unasked_.push_back(path);
                return true;
            }
            asking_ = true;
            for (const std::string& walked : unasked_) {
                auto still = std::find_if(open.begin(), open.end(), [&](const OpenFolder& f) { return f.path == walked; });
                remember(still != open.end() ? still->listing->folderId() : lister_.folderIdAt(walked));
            }
            unasked_.clear();
        }
        return remember(listing.folderId());
    }

private:
    bool remember(const std::optional<FolderId>& id) { return !id || seen_.insert(*id).second; }

    DirectoryLister& lister_;
    bool asking_ = false;
    std::vector<std::string> unasked_;
    std::unordered_set<FolderId, FolderIdHash> seen_;
};

enum class WalkEnd { DONE, STOPPED, FULL };

// Depth-first through root (a full path) and its subfolders to depth
// levels, adding what it finds to the list. With leaveOutDiscs the disc
// folders right below root are passed over (an album folder whose discs
// have songs of their own).
WalkEnd walk(ImageList& list, const std::string& root, int32_t depth, DirectoryLister& lister,
             VisitedFolders& visited, bool leaveOutDiscs, const StopCheck& shouldStop) {
    std::unique_ptr<DirectoryListing> rootListing = lister.open(root);
    if (!rootListing)
        return WalkEnd::DONE;

    // The root counts as plain: only a link can lead back to it.
    std::vector<OpenFolder> stack;
    if (!visited.firstVisit(*rootListing, root, true, stack))
        return WalkEnd::DONE;
    stack.push_back({std::move(rootListing), root});
    int32_t remaining = depth;
    DirectoryEntry entry;

    while (!stack.empty()) {
        if (shouldStop && shouldStop())
            return WalkEnd::STOPPED;
        OpenFolder& top = stack.back();
        if (!top.listing->next(entry)) {
            stack.pop_back();
            ++remaining;
            continue;
        }
        if (entry.name == "." || entry.name == "..")
            continue;
        if (entry.isDirectory) {
            if (remaining == 0)
                continue;
            if (leaveOutDiscs && stack.size() == 1 && isDiscFolderName(entry.name))
                continue;
            std::string path = joinPath(top.path, entry.name);
            if (utf16Length(path) > MAX_PATH_CHARS)
                continue;
            std::unique_ptr<DirectoryListing> sub = lister.open(path);
            if (!sub)
                continue;
            if (!visited.firstVisit(*sub, path, entry.plainFolder, stack))
                continue;
            stack.push_back({std::move(sub), std::move(path)});
            --remaining;
            continue;
        }
        // The name first: a name without '.' must not take an extension
        // from the folder part of the path. The extension is matched without
        // regard to case, on a copy: the list keeps the name as written.
        std::string probe = entry.name;
        if (!isImageFileName(probe.data()))
            continue;
        std::string path = joinPath(top.path, entry.name);
        if (utf16Length(path) > MAX_PATH_CHARS)
            continue;
        addImagePath(list, path);
        if (list.count == MAX_IMAGES)
            return WalkEnd::FULL;
    }
    return WalkEnd::DONE;
}

// The folder's images, then, with discFolders, those of its album folder
// when it is a disc folder. One record of the folders walked serves both,
// so that a link from the album folder back into the disc is not followed.
void search(ImageList& list, const std::string& folder, int32_t depth, bool discFolders, DirectoryLister& lister,
            const StopCheck& shouldStop) {
    std::optional<std::string> root = lister.fullPath(folder);
    if (!root || root->empty() || utf16Length(*root) > MAX_PATH_CHARS)
        return;
    VisitedFolders visited(lister);
    if (walk(list, *root, depth, lister, visited, false, shouldStop) != WalkEnd::DONE || !discFolders)
        return;
    if (shouldStop && shouldStop())
        return;
    if (std::optional<std::string> album = albumFolderOf(*root))
        walk(list, *album, depth, lister, visited, true, shouldStop);
}

} // namespace

uint16_t searchImages(ImageList& list, const std::string& folder, int32_t depth, DirectoryLister& lister,
                      const StopCheck& shouldStop) {
    return searchSongImages(list, folder, depth, false, lister, shouldStop);
}

uint16_t searchSongImages(ImageList& list, const std::string& folder, int32_t depth, bool discFolders,
                          DirectoryLister& lister, const StopCheck& shouldStop) {
    clearImages(list);
    try {
        search(list, folder, depth, discFolders, lister, shouldStop);
    } catch (const std::exception&) {
        // Out of memory or a failing listing: keep what was found so far.
    }
    return list.count;
}

char* isImageFileName(char* name) {
    char* dot = std::strrchr(name, '.');
    if (!dot)
        return nullptr;
    char* extension = dot + 1;
    // ASCII only: the names to match are ASCII, and the locale of the host
    // must not change how other bytes are stored.
    for (char* p = extension; *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
    for (const char* known : IMAGE_EXTENSIONS)
        if (std::strcmp(extension, known) == 0)
            return extension;
    return nullptr;
}

void addImagePath(ImageList& list, const std::string& path) {
    if (list.count >= MAX_IMAGES || utf16Length(path) > MAX_PATH_CHARS)
        return;
    try {
        if (list.count == list.capacity) {
            uint16_t grown = static_cast<uint16_t>(
                std::min<uint32_t>(uint32_t{list.capacity} + IMAGE_CAPACITY_STEP, MAX_IMAGES));
            // The slots counted in 50s are what the list reports; the storage
            // below grows geometrically, as moving every path at each 50th
            // entry would make a large search quadratic.
            if (list.paths.capacity() < grown)
                list.paths.reserve(std::max<size_t>(grown, list.paths.capacity() * 2));
            list.capacity = grown;
        }
        list.paths.push_back(path);
        ++list.count;
    } catch (const std::bad_alloc&) {
        // The entry is skipped, like one beyond the limit.
    }
}

void clearImages(ImageList& list) {
    if (list.count == 0)
        return;
    std::vector<std::string>().swap(list.paths);
    list.capacity = 0;
    list.count = 0;
}

int showImage(ImageList& list, uint16_t request, ImageLoader& loader, const StopCheck& shouldStop) {
    const uint16_t count = list.count;
    if (count == 0)
        return 0;
    uint16_t start;
    if (request == NEXT_IMAGE) {
        if (count == 1)
            return 0; // the only image is not loaded again
        start = list.current;
    } else {
        start = static_cast<uint16_t>(request - 1); // 0 gives 0xFFFF
    }
    if (start >= count)
        start = count;

    // A start of count is no entry, so the walk never meets it again: it
    // ends after every entry has been tried once.
    uint16_t pos = start;
    for (uint32_t tried = 0; tried < count; ++tried) {
        pos = static_cast<uint16_t>(pos + 1);
        if (pos >= count)
            pos = 0;
        if (pos == start)
            break;
        if (shouldStop && shouldStop())
            break;
        list.current = pos;
        if (loadImageFile(list, list.paths[pos], loader))
            return 1;
    }
    list.current = start;
    return 0;
}

int showPreviousImage(ImageList& list, ImageLoader& loader, const StopCheck& shouldStop) {
    const uint16_t count = list.count;
    if (count == 0)
        return 0;
    const uint16_t start = list.current;
    uint16_t pos = start;
    for (uint32_t tried = 0; tried < count; ++tried) {
        pos = static_cast<uint16_t>(pos - 1);
        if (pos >= count)
            pos = static_cast<uint16_t>(count - 1);
        if (pos == start)
            break;
        if (shouldStop && shouldStop())
            break;
        list.current = pos;
        if (loadImageFile(list, list.paths[pos], loader))
            return 1;
    }
    list.current = start;
    return 0;
}

const char* entryExtension(char* entry) {
    if (parseEmbeddedEntry(entry))
        return EMBEDDED_EXTENSION;
    return isImageFileName(entry);
}

const char* copyEntryForLoading(const std::string& path, std::string& name) {
    if (path.size() > MAX_ENTRY_BYTES || path.find('\0') != std::string::npos)
        return nullptr;
    try {
        // The extension is read from a scratch copy that it may upper-case;
        // the name handed on stays as written.
        std::string scratch = path;
        const char* extension = entryExtension(scratch.data());
        if (!extension)
            return nullptr;
        name = path;
        if (extension == EMBEDDED_EXTENSION)
            return EMBEDDED_EXTENSION;
        for (const char* known : IMAGE_EXTENSIONS)
            if (std::strcmp(extension, known) == 0)
                return known;
    } catch (const std::bad_alloc&) {
        // Out of memory: the entry does not load.
    }
    return nullptr;
}

int loadImageFile(ImageList& list, const std::string& path, ImageLoader& loader) {
    std::string name;
    const char* extension = copyEntryForLoading(path, name);
    if (!extension)
        return 0;
    if (list.bitmap) {
        loader.release(list.bitmap);
        list.bitmap = nullptr;
    }
    std::optional<LoadedImage> image = loader.load(name.c_str(), extension);
    if (!image || !image->handle)
        return 0;
    list.bitmap = image->handle;
    list.width = image->width;
    list.height = image->height;
    return 1;
}

std::string songFolder(const std::string& path) {
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        return path;
    // A root keeps its backslash: "X:" alone names the current folder of
    // drive X, and "" names nothing.
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

std::string imageDisplayName(const std::string& path) {
    if (std::optional<EmbeddedEntry> e = parseEmbeddedEntry(path)) {
        EmbeddedPicture picture;
        picture.type = e->type;
        return embeddedPictureDisplayName(e->song, picture);
    }
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void swapImageLists(ImageList& a, ImageList& b) noexcept {
    std::swap(a.capacity, b.capacity);
    a.paths.swap(b.paths);
    std::swap(a.count, b.count);
    std::swap(a.current, b.current);
    std::swap(a.bitmap, b.bitmap);
    std::swap(a.width, b.width);
    std::swap(a.height, b.height);
}

void releaseImageList(ImageList& list, ImageLoader& loader) {
    if (list.bitmap)
        loader.release(list.bitmap);
    list.bitmap = nullptr;
    std::vector<std::string>().swap(list.paths);
    list.capacity = 0;
    list.count = 0;
    list.current = 0;
    list.width = 0;
    list.height = 0;
}

} // namespace folvane
