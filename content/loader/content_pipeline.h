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
};

// The song's entries in stepping order, into a list that holds none yet.
// False when stop ended the search early.
bool buildSongImageList(ImageList& list, const std::string& song, const PluginSettings& s, ContentSources& sources,
                        const StopCheck& stop = {});

// Fills content, fresh, for the song: its list, and the first entry that
// loads through sources.loader (which may be the image in hand already, as
// the loader decides) or else the text. False when stop fired on the way:
// nothing of it is to be shown, and the caller lets it go
// (releaseImageList with the same loader).
bool buildSongContent(SongContent& content, const std::string& song, const PluginSettings& s,
                      ContentSources& sources, const StopCheck& stop = {});

} // namespace folvane
