#include "content/loader/content_pipeline.h"

#include "content/search/embedded_entry.h"
#include "content/tags/tag_reader.h"

namespace folvane {

namespace {

bool stopped(const StopCheck& stop) { return stop && stop(); }

} // namespace

int32_t searchDepth(const PluginSettings& s) {
    return s.subfoldersToSearch == NO_DEPTH_LIMIT ? -1 : s.subfoldersToSearch;
}

bool buildSongImageList(ImageList& list, const std::string& song, const PluginSettings& s, ContentSources& sources,
                        const StopCheck& stop) {
    searchSongImages(list, songFolder(song), searchDepth(s), s.discFolders != 0, sources.lister, stop);
    if (stopped(stop)) return false;
    if (s.embeddedPictures && sources.songPictures) {
        if (std::optional<std::vector<EmbeddedPicture>> pictures = sources.songPictures(song))
            addSongPictures(list, song, *pictures);
    }
    orderSongImages(list, song, {s.songImagesFirst != 0, s.frontCoverFirst != 0},
                    [&] { return readDiscNumber((sources.songFile ? sources.songFile(song) : song).c_str()); });
    return true;
}

bool buildSongContent(SongContent& content, const std::string& song, const PluginSettings& s,
                      ContentSources& sources, const StopCheck& stop) {
    if (!buildSongImageList(content.images, song, s, sources, stop)) return false;
    if (content.images.count > 0 && showImage(content.images, 0, sources.loader, stop)) {
        content.textMode = 0;
        return true;
    }
    if (stopped(stop)) return false;
    content.textMode = 1;
    const std::string tagFile = sources.songFile ? sources.songFile(song) : song;
    content.text = buildContentText(song.c_str(), tagFile.c_str(), s, sources.fixtitles, sources.codec);
    return true;
}

} // namespace folvane
