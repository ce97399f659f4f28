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

// One search: the folders walked, what the bounds have left, and the images
// of the folder at the bottom of the walk that are known but not yet
// reached, so that the list so far can be told in its final order.
class Walk {
public:
    Walk(ImageList& list, DirectoryLister& lister, const StopCheck& shouldStop, const SearchProgress& progress,
         const SearchBounds& bounds, SearchReport& report)
        : list_(list), lister_(lister), visited_(lister), shouldStop_(shouldStop), progress_(progress),
          bounds_(bounds), report_(report) {}

    // Depth-first through root (a full path) and its subfolders to depth
    // levels, adding what it finds to the list. Root's own listing is read
    // whole first, so that its images are known before any subfolder is
    // entered (songFolder: the song's own folder, which progress is told
    // of). With leaveOutDiscs the disc folders right below root are passed
    // over (an album folder whose discs have songs of their own).
    SearchEnd walk(const std::string& root, int32_t depth, bool leaveOutDiscs, bool songFolder) {
        if (songFolder)
            songRoot_ = root;
        std::vector<OpenFolder> none;
        SearchEnd end = SearchEnd::WHOLE;
        std::unique_ptr<DirectoryListing> rootListing = enter(root, true, none, end);
        if (!rootListing)
            return end;

        std::vector<DirectoryEntry> entries;
        DirectoryEntry entry;
        while (end == SearchEnd::WHOLE) {
            if (stopped())
                return SearchEnd::STOPPED;
            if (!rootListing->next(entry))
                break;
            if (entry.name == "." || entry.name == "..")
                continue;
            if (!countEntry(end))
                break;
            entries.push_back(entry);
        }
        rootListing.reset();
        pending_.clear();
        nextPending_ = 0;
        for (const DirectoryEntry& e : entries)
            if (!e.isDirectory && isImage(e.name) && utf16Length(joinPath(root, e.name)) <= MAX_PATH_CHARS)
                pending_.push_back(joinPath(root, e.name));
        if (songFolder && progress_.songFolderRead)
            progress_.songFolderRead(soFar());

        for (const DirectoryEntry& e : entries) {
            if (stopped())
                return SearchEnd::STOPPED;
            if (!e.isDirectory) {
                if (nextPending_ == pending_.size() || pending_[nextPending_] != joinPath(root, e.name))
                    continue; // no image, or one whose path is too long
                addImagePath(list_, pending_[nextPending_++]);
                if (list_.count == MAX_IMAGES)
                    return SearchEnd::LIST_FULL;
                continue;
            }
            if (depth == 0 || end != SearchEnd::WHOLE)
                continue;
            if (leaveOutDiscs && isDiscFolderName(e.name))
                continue;
            const SearchEnd below = walkBelow(joinPath(root, e.name), e.plainFolder, depth);
            if (below != SearchEnd::WHOLE) {
                if (below != SearchEnd::FOLDER_BOUND && below != SearchEnd::ENTRY_BOUND)
                    return below;
                end = below; // root's own images still go in
            }
        }
        return end;
    }

private:
    bool stopped() const { return shouldStop_ && shouldStop_(); }

    bool countEntry(SearchEnd& end) {
        if (report_.entries >= bounds_.entries) {
            end = SearchEnd::ENTRY_BOUND;
            return false;
        }
        ++report_.entries;
        return true;
    }

    static bool isImage(const std::string& name) {
        // The name first: a name without '.' must not take an extension
        // from the folder part of the path. The extension is matched without
        // regard to case, on a copy: the list keeps the name as written.
        std::string probe = name;
        return isImageFileName(probe.data()) != nullptr;
    }

    // The listing of a folder to be walked; none when it cannot be listed,
    // leads off the song's volume, has been walked already, or a bound is
    // reached (end says so).
    std::unique_ptr<DirectoryListing> enter(const std::string& path, bool plain, const std::vector<OpenFolder>& open,
                                            SearchEnd& end) {
        if (utf16Length(path) > MAX_PATH_CHARS)
            return nullptr;
        if (report_.folders >= bounds_.folders) {
            end = SearchEnd::FOLDER_BOUND;
            return nullptr;
        }
        std::unique_ptr<DirectoryListing> listing = lister_.open(path);
        if (!listing)
            return nullptr;
        ++report_.folders;
        if (!plain && !onSongVolume(*listing)) {
            ++report_.linksLeft;
            return nullptr;
        }
        if (!visited_.firstVisit(*listing, path, plain, open))
            return nullptr;
        return listing;
    }

    // A link is followed only where it stays on the song's drive or share:
    // one to another drive's root would walk all of that drive, and one
    // whose volume cannot be told is taken for such a one.
    bool onSongVolume(DirectoryListing& listing) {
        if (!songVolumeAsked_)
            songVolume_ = lister_.volumeAt(songRoot_);
        songVolumeAsked_ = true;
        const std::optional<uint64_t> volume = listing.volume();
        return songVolume_ && volume && *volume == *songVolume_;
    }

    // Depth-first below one of a root's subfolders; depth is the root's.
    SearchEnd walkBelow(std::string folder, bool plain, int32_t depth) {
        std::vector<OpenFolder> stack;
        SearchEnd end = SearchEnd::WHOLE;
        std::unique_ptr<DirectoryListing> first = enter(folder, plain, stack, end);
        if (!first)
            return end;
        stack.push_back({std::move(first), std::move(folder)});
        int32_t remaining = depth - 1;
        DirectoryEntry entry;
        uint16_t toldAt = list_.count;

        while (!stack.empty()) {
            if (stopped())
                return SearchEnd::STOPPED;
            OpenFolder& top = stack.back();
            if (!top.listing->next(entry)) {
                stack.pop_back();
                ++remaining;
                if (progress_.due && progress_.due() && list_.count != toldAt && progress_.grown) {
                    toldAt = list_.count;
                    progress_.grown(soFar());
                }
                continue;
            }
            if (entry.name == "." || entry.name == "..")
                continue;
            if (!countEntry(end))
                return end;
            if (entry.isDirectory) {
                if (remaining == 0)
                    continue;
                std::string path = joinPath(top.path, entry.name);
                std::unique_ptr<DirectoryListing> sub = enter(path, entry.plainFolder, stack, end);
                if (end != SearchEnd::WHOLE)
                    return end;
                if (!sub)
                    continue;
                stack.push_back({std::move(sub), std::move(path)});
                --remaining;
                continue;
            }
            if (!isImage(entry.name))
                continue;
            std::string path = joinPath(top.path, entry.name);
            if (utf16Length(path) > MAX_PATH_CHARS)
                continue;
            addImagePath(list_, path);
            if (list_.count == MAX_IMAGES)
                return SearchEnd::LIST_FULL;
        }
        return SearchEnd::WHOLE;
    }

    // The images found, then those of the root's listing not yet reached.
    std::vector<std::string> soFar() const {
        std::vector<std::string> paths;
        const size_t more = std::min(pending_.size() - nextPending_, size_t{MAX_IMAGES} - list_.paths.size());
        paths.reserve(list_.paths.size() + more);
        paths = list_.paths;
        paths.insert(paths.end(), pending_.begin() + static_cast<std::ptrdiff_t>(nextPending_),
                     pending_.begin() + static_cast<std::ptrdiff_t>(nextPending_ + more));
        return paths;
    }

    ImageList& list_;
    DirectoryLister& lister_;
    VisitedFolders visited_;
    const StopCheck& shouldStop_;
    const SearchProgress& progress_;
    const SearchBounds& bounds_;
    SearchReport& report_;
    std::string songRoot_;
    bool songVolumeAsked_ = false;
    std::optional<uint64_t> songVolume_;
    std::vector<std::string> pending_;
    size_t nextPending_ = 0;
};

// The folder's images, then, with discFolders, those of its album folder
// when it is a disc folder. One record of the folders walked serves both,
// so that a link from the album folder back into the disc is not followed.
void search(ImageList& list, const std::string& folder, int32_t depth, bool discFolders, DirectoryLister& lister,
            const StopCheck& shouldStop, const SearchProgress& progress, const SearchBounds& bounds,
            SearchReport& report) {
    std::optional<std::string> root = lister.fullPath(folder);
    if (!root || root->empty() || utf16Length(*root) > MAX_PATH_CHARS)
        return;
    Walk walk(list, lister, shouldStop, progress, bounds, report);
    report.end = walk.walk(*root, depth, false, true);
    if (report.end != SearchEnd::WHOLE || !discFolders)
        return;
    if (shouldStop && shouldStop()) {
        report.end = SearchEnd::STOPPED;
        return;
    }
    if (std::optional<std::string> album = albumFolderOf(*root))
        report.end = walk.walk(*album, depth, true, false);
}

} // namespace

uint16_t searchImages(ImageList& list, const std::string& folder, int32_t depth, DirectoryLister& lister,
                      const StopCheck& shouldStop) {
    return searchSongImages(list, folder, depth, false, lister, shouldStop);
}

uint16_t searchSongImages(ImageList& list, const std::string& folder, int32_t depth, bool discFolders,
                          DirectoryLister& lister, const StopCheck& shouldStop, const SearchProgress& progress,
                          SearchReport* report, const SearchBounds& bounds) {
    clearImages(list);
    SearchReport told;
    try {
        search(list, folder, depth, discFolders, lister, shouldStop, progress, bounds, told);
    } catch (const std::exception&) {
        // Out of memory or a failing listing: keep what was found so far.
    }
    if (report)
        *report = told;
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

void takeGrownPaths(ImageList& list, std::vector<std::string>&& paths) {
    if (paths.size() > MAX_IMAGES)
        paths.resize(MAX_IMAGES);
    const uint16_t count = static_cast<uint16_t>(paths.size());
    uint16_t current = count; // a list with no entry loaded stays so
    if (list.current < list.count) {
        const std::string& shown = list.paths[list.current];
        const auto at = std::find(paths.begin(), paths.end(), shown);
        current = at != paths.end() ? static_cast<uint16_t>(at - paths.begin()) : std::min(list.current, count);
    }
    list.paths.swap(paths);
    list.count = count;
    list.current = current;
    list.capacity = static_cast<uint16_t>(
        std::min<uint32_t>((uint32_t{count} + IMAGE_CAPACITY_STEP - 1) / IMAGE_CAPACITY_STEP * IMAGE_CAPACITY_STEP,
                           MAX_IMAGES));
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
