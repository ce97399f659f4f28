#include "content/loader/content_pipeline.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "content/search/embedded_entry.h"
#include "content/tags/tag_reader.h"

namespace folvane {

namespace {

// An unset check, the default argument, must not be called; it counts as not stopped.
bool stopped(const StopCheck& stop) { return stop && stop(); }

// A load tries the song's own folder first and the whole list after: a file
// that failed in the first is refused without a second decode (and without
// a second word in the load's box).
class LoadsOnce final : public ImageLoader {
public:
    explicit LoadsOnce(ImageLoader& inner) : inner_(inner) {}
    std::optional<LoadedImage> load(const char* path, const char* extension) override {
        if (failed_.count(path)) return std::nullopt;
        std::optional<LoadedImage> image = inner_.load(path, extension);
        if (!image || !image->handle) failed_.insert(path);
        return image;
    }
    void release(ImageHandle handle) override { inner_.release(handle); }

private:
    ImageLoader& inner_;
    std::unordered_set<std::string> failed_;
};

// The song's entries in stepping order from the files found so far: the
// song's pictures after them, then the order's rules. The song is opened at
// most once for its pictures and once for its disc, however often the list
// is ordered.
class SongOrder {
public:
    SongOrder(const std::string& song, const PluginSettings& s, ContentSources& sources)
        : song_(song), s_(s), sources_(sources) {}

    void order(ImageList& list) {
        if (s_.embeddedPictures && sources_.songPictures) {
            if (!picturesAsked_) pictures_ = sources_.songPictures(song_);
            picturesAsked_ = true;
            if (pictures_) addSongPictures(list, song_, *pictures_);
        }
        orderSongImages(list, song_, {s_.songImagesFirst != 0, s_.frontCoverFirst != 0}, [this] {
            if (!disc_)
                disc_ = readDiscNumber((sources_.songFile ? sources_.songFile(song_) : song_).c_str());
            return *disc_;
        });
    }

    void order(ImageList& list, const std::vector<std::string>& files) {
        for (const std::string& path : files) addImagePath(list, path);
        order(list);
    }

private:
    const std::string& song_;
    const PluginSettings& s_;
    ContentSources& sources_;
    bool picturesAsked_ = false;
    std::optional<std::vector<EmbeddedPicture>> pictures_;
    std::optional<uint32_t> disc_;
};

bool searchInOrder(ImageList& list, const std::string& song, const PluginSettings& s, ContentSources& sources,
                   const StopCheck& stop, SongOrder& order, const SearchProgress& progress, SearchReport* report) {
    searchSongImages(list, songFolder(song), searchDepth(s), s.discFolders != 0, sources.lister, stop, progress, report);
    if (stopped(stop)) return false;
    order.order(list);
    return true;
}

bool showFirst(SongContent& content, ImageLoader& loader, const StopCheck& stop) {
    if (content.images.count > 0 && showImage(content.images, 0, loader, stop)) {
        content.textMode = 0;
        return true;
    }
    return false;
}

} // namespace

int32_t searchDepth(const PluginSettings& s) {
    return s.subfoldersToSearch == NO_DEPTH_LIMIT ? -1 : s.subfoldersToSearch;
}

bool buildSongImageList(ImageList& list, const std::string& song, const PluginSettings& s, ContentSources& sources,
                        const StopCheck& stop) {
    SongOrder order(song, s, sources);
    return searchInOrder(list, song, s, sources, stop, order, {}, nullptr);
}

bool buildSongContent(SongContent& content, const std::string& song, const PluginSettings& s,
                      ContentSources& sources, const StopCheck& stop, const LoadProgress* progress) {
    LoadsOnce loader(sources.loader);
    SongOrder order(song, s, sources);
    // The song's own folder is tried first, as soon as it is read: its
    // images and the song's pictures, in stepping order. What loads of them
    // is the image shown, whether it goes ahead (progress) or waits here
    // for the whole list; so the choice is the same either way.
    struct Early {
        ImageList list;
        ImageLoader& loader;
        ~Early() { releaseImageList(list, loader); }
    } early{{}, loader};
    SearchProgress told;
    told.songFolderRead = [&](const std::vector<std::string>& files) {
        order.order(early.list, files);
        if (stopped(stop) || early.list.count == 0 || !showImage(early.list, 0, loader, stop))
            releaseImageList(early.list, loader);
    };
    if (progress) {
        told.due = [&] {
            if (!content.shownEarly && early.list.bitmap && progress->shown && progress->late && progress->late() &&
                !stopped(stop)) {
                SongContent ahead;
                swapImageLists(ahead.images, early.list);
                ahead.textMode = 0;
                progress->shown(ahead);
                releaseImageList(ahead.images, loader); // whatever the taker left
                content.shownEarly = true;
            }
            return content.shownEarly && progress->due && progress->due();
        };
        told.grown = [&](const std::vector<std::string>& files) {
            ImageList grown;
            order.order(grown, files);
            if (progress->grown && !stopped(stop)) progress->grown(grown);
            releaseImageList(grown, loader);
        };
    }
    if (!searchInOrder(content.images, song, s, sources, stop, order, told, &content.search)) return false;
    if (content.shownEarly) {
        content.textMode = 0;
        return true;
    }
    if (early.list.bitmap) {
        ImageList& list = content.images;
        const std::string& shown = early.list.paths[early.list.current];
        const auto at = std::find(list.paths.begin(), list.paths.end(), shown);
        if (at != list.paths.end()) {
            list.current = static_cast<uint16_t>(at - list.paths.begin());
            list.bitmap = early.list.bitmap;
            list.width = early.list.width;
            list.height = early.list.height;
            early.list.bitmap = nullptr;
            content.textMode = 0;
            return true;
        }
    }
    if (showFirst(content, loader, stop)) return true;
    if (stopped(stop)) return false;
    content.textMode = 1;
    const std::string tagFile = sources.songFile ? sources.songFile(song) : song;
    content.text = buildContentText(song.c_str(), tagFile.c_str(), s, sources.fixtitles, sources.codec);
    return true;
}

} // namespace folvane
