// What the viewer shows for a song, decided in one place: the image list
// (the image files of the song's folder and of its subfolders to the depth
// set, then the pictures inside the song, the front cover moved to the
// front), the first of its entries that loads, or else the text from the
// song's tag. The plug-in's loader and the probe both build their content
// here, so that what the probe prints is what the viewer shows. Portable:
// the platform comes in as the folder lister, the image loader, the listing
// of a song's own pictures and the codec of the tag's texts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/search/directory_lister.h"
#include "content/tags/embedded_pictures.h"
#include "content/search/image_list.h"
#include "content/tags/text_codec.h"
#include "content/tags/text_template.h"
#include "ground/settings.h"

namespace folvane {

// "subfolders to search" at this value searches every level.
constexpr int32_t NO_DEPTH_LIMIT = 999;

// The depth searchImages is given for the setting: negative for no limit.
int32_t searchDepth(const PluginSettings& s);

// The pictures inside a song file, in listEmbeddedPictures order; none when
// the file cannot be opened.
using SongPictureLister = std::function<std::optional<std::vector<EmbeddedPicture>>(const std::string& song)>;

// The platform's side of a song's content.
struct ContentSources {
    DirectoryLister& lister;
    ImageLoader& loader;
    SongPictureLister songPictures;
    const TextCodec& codec;
    uint32_t fixtitles = 1; // Winamp.ini's "fixtitles"
    // The name under which the song's file opens, when the path as the host
    // gives it does not (see buildContentText); unset: the path itself.
    std::function<std::string(const std::string& song)> songFile;
};

// A song's content as a full load decides it.
struct SongContent {
    // Every entry in stepping order; current, bitmap and its size are those
    // of the image shown, or current is count when none of them loaded.
    ImageList images;
    int32_t textMode = 1; // 0: images.bitmap is shown; 1: text is
    ContentText text;     // built only when textMode is 1
    SearchReport search;  // how the search of the song's folders ended
    // The image went ahead with the early content (LoadProgress::shown):
    // images holds the whole list alone, no bitmap, and textMode is 0.
    bool shownEarly = false;
};

// What a load tells before its content is whole (a song change's load):
// the song's own folder can be up while the rest of the search goes on.
struct LoadProgress {
    // Asked after each folder searched once the song's own folder has an
    // image loaded: true when the search has gone on long enough for that
    // image to go ahead (a search that ends sooner hands over all at once).
    std::function<bool()> late;
    // The image goes ahead: early holds the song's own folder's list, in
    // stepping order, with the image; it is to be taken (swapped out) whole.
    std::function<void(SongContent& early)> shown;
    // Asked after each folder searched once the image has gone ahead; when
    // it says so, grown is told the list as it stands, in stepping order,
    // paths only.
    std::function<bool()> due;
    std::function<void(ImageList& grown)> grown;
};

// The song's entries in stepping order, into a list that holds none yet.
// False when stop ended the search early.
bool buildSongImageList(ImageList& list, const std::string& song, const PluginSettings& s, ContentSources& sources,
                        const StopCheck& stop = {});

// Fills content, fresh, for the song: its list, and the image shown, loaded
// through sources.loader (which may be the image in hand already, as the
// loader decides): the first that loads of the song's own folder's images
// and the song's pictures, in stepping order, tried as soon as that folder
// is read; else the first that loads of the whole list; else the text. A
// file that failed is not decoded twice. False when stop fired on the way:
// nothing of it is to be shown, and the caller lets it go
// (releaseImageList with the same loader). With progress, the image of the
// song's own folder goes ahead (progress->shown) once the search is late,
// and content.shownEarly says so.
bool buildSongContent(SongContent& content, const std::string& song, const PluginSettings& s,
                      ContentSources& sources, const StopCheck& stop = {}, const LoadProgress* progress = nullptr);

} // namespace folvane
