// The images of the shown song: the image files found in and below the
// song's folder, in the order found, then the pictures inside the song, and
// the decoded current one. Stepping passes over files that do not load. Portable: folders are reached through
// a DirectoryLister and images through an ImageLoader, which the DLL
// implements over Win32 and GDI and the tests fake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/search/directory_lister.h"
#include "core/utf8.h"

namespace folvane {

// A bitmap as the loader hands it out (an HBITMAP in the DLL).
using ImageHandle = void*;

// The request of showImage for the entry after the current one. Being a
// request it is never an index, so a list holds at most 65,535 entries
// (indices 0 to 65,534) and its 16-bit capacity stops there.
constexpr uint16_t NEXT_IMAGE = 0xFFFF;
constexpr uint16_t MAX_IMAGES = 0xFFFF;
constexpr uint16_t IMAGE_CAPACITY_STEP = 50;
// The longest path held, counted in UTF-16 units (paths are held in UTF-8):
// as long as the system's wide functions reach.
constexpr size_t MAX_PATH_CHARS = MAX_LONG_PATH_CHARS;
// The most bytes an entry takes: such a path in UTF-8, and for a picture
// inside the song its number and type.
constexpr size_t MAX_ENTRY_BYTES = 3 * MAX_PATH_CHARS + 24;
// The extension the loader is given for a picture inside the song.
constexpr const char* EMBEDDED_EXTENSION = "EMBEDDED";

struct LoadedImage {
    ImageHandle handle;
    int32_t width;
    int32_t height;
};

class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    // extension is one of the image extensions, or EMBEDDED_EXTENSION for a
    // picture inside the song; none when the entry does not load.
    virtual std::optional<LoadedImage> load(const char* path, const char* extension) = 0;
    virtual void release(ImageHandle handle) = 0;
};

// A plain record with one owner: the DLL keeps one shared instance and each
// full load builds a fresh one that is handed over whole (swapImageLists).
// It is not copyable, since it owns its bitmap.
struct ImageList {
    uint16_t capacity = 0;          // path slots reserved; grows by 50
    std::vector<std::string> paths; // full paths, in the order found
    uint16_t count = 0;             // paths.size()
    uint16_t current = 0;           // may equal count after a step that loaded nothing
    ImageHandle bitmap = nullptr;   // the decoded current image, owned
    int32_t width = 0;              // size of bitmap; kept when a load fails
    int32_t height = 0;

    ImageList() = default;
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;
};

// Called between folder entries and before each decode; true ends the work
// early (a newer song has superseded this load).
using StopCheck = std::function<bool()>;

// How far one search goes at most. A real album with its discs, scans and
// booklets holds a few dozen folders and a few hundred files; a box set, or
// a composer's works filed by work, performers and disc, some hundreds of
// folders and a few thousand files. 4,096 folders and 65,536 entries cover
// such trees many times over, and end within seconds a search that a link
// has led into the whole of a drive (where nothing else would end it).
constexpr uint32_t MAX_SEARCH_FOLDERS = 4096;
constexpr uint32_t MAX_SEARCH_ENTRIES = 65536;

struct SearchBounds {
    uint32_t folders = MAX_SEARCH_FOLDERS; // listed, the song's own among them
    uint32_t entries = MAX_SEARCH_ENTRIES; // of every kind, "." and ".." not counted
};

enum class SearchEnd : uint8_t {
    WHOLE,        // every folder within the depth was searched
    STOPPED,      // the stop check fired
    LIST_FULL,    // MAX_IMAGES images found
    FOLDER_BOUND, // the bounds' number of folders listed
    ENTRY_BOUND,  // the bounds' number of entries listed
};

// How a search went, for those who tell it (the probe).
struct SearchReport {
    SearchEnd end = SearchEnd::WHOLE;
    uint32_t folders = 0; // listed
    uint32_t entries = 0; // listed
    uint32_t linksLeft = 0; // links and junctions not followed, as they lead off the song's drive or share
};

// Told as the search goes, on its own thread. paths: every image found so
// far, in the order that the whole search gives them.
struct SearchProgress {
    // Once, as soon as the song's own folder has been read: its images, in
    // place; those of its subfolders are still to come.
    std::function<void(const std::vector<std::string>& paths)> songFolderRead;
    // Asked after each folder left below the song's own; when it says so
    // and images have been found since grown was last told, grown is told
    // the list as it stands.
    std::function<bool()> due;
    std::function<void(const std::vector<std::string>& paths)> grown;
};

// Empties the list and fills it depth-first with the image files of folder
// and of its subfolders down to depth levels (negative: every level), within
// the bounds. A link or junction is followed only to a folder on the drive
// or share of folder itself. Never changes the process's current folder.
// Returns count.
uint16_t searchImages(ImageList& list, const std::string& folder, int32_t depth, DirectoryLister& lister,
                      const StopCheck& shouldStop = {});

// The search of a song's folder: as searchImages, and with discFolders,
// when the folder is a disc folder of an album ("CD1", "Disc 2", see
// disc_folder.h), the album folder above it after it, to the same depth,
// but without its disc folders (the other discs'). The disc's own images
// come first. The bounds hold for both together.
uint16_t searchSongImages(ImageList& list, const std::string& folder, int32_t depth, bool discFolders,
                          DirectoryLister& lister, const StopCheck& shouldStop = {},
                          const SearchProgress& progress = {}, SearchReport* report = nullptr,
                          const SearchBounds& bounds = {});

// Upper-cases the text after the last '.' of name in place; returns it when it
// is "BMP", "JPG", "JPEG", "PNG", "GIF" or "WEBP", else nullptr.
char* isImageFileName(char* name);
// The extension an entry of the list is loaded by: a file's (upper-cased in
// place, as isImageFileName), EMBEDDED_EXTENSION for a picture in the song,
// else nullptr.
const char* entryExtension(char* entry);
// Copies an entry of the list into name for loading, as it is written, and
// returns its extension upper-cased (a constant that outlives the call), as
// entryExtension gives it; nullptr when the entry is too long, holds a zero
// byte or is not loadable.
const char* copyEntryForLoading(const std::string& path, std::string& name);

// Stores a copy of path (at most MAX_PATH_CHARS, at most MAX_IMAGES entries;
// the surplus is skipped).
void addImagePath(ImageList& list, const std::string& path);

// Frees the paths; current, bitmap, width and height stay.
void clearImages(ImageList& list);

// request: an index, or NEXT_IMAGE. Returns 1 when an image was loaded.
int showImage(ImageList& list, uint16_t request, ImageLoader& loader, const StopCheck& shouldStop = {});
int showPreviousImage(ImageList& list, ImageLoader& loader, const StopCheck& shouldStop = {});

// Returns 1 when list.bitmap now holds the image of path.
int loadImageFile(ImageList& list, const std::string& path, ImageLoader& loader);

// The part of path after its last backslash, or all of it; a picture inside
// the song by the song's name and the picture's type ("Song.mp3 (front cover)").
std::string imageDisplayName(const std::string& path);

// The folder searched for a song: the part of its path before the last
// backslash, which a root keeps (C:\song.mp3 gives C:\ and not C:). A
// path without a backslash (a CD track's title) is taken whole.
std::string songFolder(const std::string& path);

// The list of a load whose image is up already, grown as its search went
// on, takes the new paths (at most MAX_IMAGES): the image held and its size
// stay, and current follows its entry to its new place.
void takeGrownPaths(ImageList& list, std::vector<std::string>&& paths);

// Hand-over of a freshly built list: exchanges everything, bitmaps included.
void swapImageLists(ImageList& a, ImageList& b) noexcept;

// Back to the state at start: bitmap released, paths freed, all fields 0.
void releaseImageList(ImageList& list, ImageLoader& loader);

} // namespace folvane
