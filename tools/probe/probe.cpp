/*
 * Runs the viewer's search and decoding for one song and prints what came of it. The run function
 * checks the arguments and the song, reads the two settings files, works out the window and then
 * has buildSongContent fill the content that the rest of the report is printed from. A recording
 * loader sits between that search and the platform's loader, so that refused files can be named
 * with the decoder's words. The song's embedded pictures are kept on the side in the same way, to
 * describe the entries that refer to them. The result is 0 for a report or the help, and 2 for bad
 * arguments or an unreadable song.
 */
#include "tools/probe/probe.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "content/loader/content_pipeline.h"
#include "content/search/disc_folder.h"
#include "content/search/embedded_entry.h"
#include "content/tags/embedded_pictures.h"
#include "content/search/image_list.h"
#include "content/pictures/picture_decode.h"
#include "content/tags/text_template.h"
#include "core/utf8.h"
#include "display/content_layout.h"
#include "ground/host_interface.h"
#include "ground/settings.h"
#include "tools/probe/ini_file.h"

namespace folvane::probe {

namespace {

// Remembers what the list asked to load, how it went and what the decoder
// said about a file it refused.
class RecordingLoader final : public ImageLoader {
public:
    // Messages reach report() while the inner loader works, so on its return said_ holds what was
    // said since the previous load, and goes with this path. Failures are recorded as well as
    // successes, in the order tried.
    std::optional<LoadedImage> load(const char* path, const char* extension) override {
        std::optional<LoadedImage> r = inner->load(path, extension);
        tried.push_back({path, r && r->handle, std::move(said_)}); // as the list judges it
        // A string that was moved from has no promised content, so it is emptied before the next
        // file's messages arrive.
        said_.clear();
        return r;
    }
    void release(ImageHandle h) override { inner->release(h); }
    void report(const char* message) {
        said_ += message;
        // Ends each message with exactly one added line break where it lacks one, which keeps two
        // messages from running together when printDecoder splits them.
        if (said_.empty() || said_.back() != '\n') said_ += '\n';
    }

    struct Try {
        std::string path;
        bool loaded;
        std::string decoder; // its messages, each ending in a line break
    };
    std::vector<Try> tried;
    // Not owned. It must be set before the first load and stay alive until the last release.
    ImageLoader* inner = nullptr;

private:
    std::string said_;
};

const char* onOff(int32_t value) { return value ? "on" : "off"; }

// What an entry is: a file's path, or which of the song's pictures.
std::string entryDetail(const std::string& path, const std::optional<std::vector<EmbeddedPicture>>& pictures) {
    const std::optional<EmbeddedEntry> e = parseEmbeddedEntry(path);
    if (!e) return path;
    std::string detail = "inside the song: picture " + std::to_string(e->index + 1);
    // Without the list, or with an index beyond it, only the picture's number can be told.
    if (!pictures || e->index >= pictures->size()) return detail;
    const EmbeddedPicture& p = (*pictures)[e->index];
    const char* format = pictureFormatName(p.format);
    detail += std::string(", ") + pictureTypeName(p.type) + ", " + (format[0] ? format : "unknown format") + ", " +
              (p.mime.empty() ? "no MIME type" : p.mime) + ", " + std::to_string(p.storedLength) + " bytes at " +
              std::to_string(p.offset);
    if (p.unsynchronised) detail += ", unsynchronised";
    if (!p.description.empty()) {
        // The tag's own text: kept to the entry's one line.
        std::string description = p.description;
        // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be
        // negative there, and would be blanked along with the control characters.
        for (char& c : description)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        detail += ", \"" + description + "\"";
    }
    return detail;
}

// Prints one output line for each line of the messages: "a\nb\n" gives two, since the search stops
// once the last line break is passed.
void printDecoder(const std::string& said, FILE* out) {
    size_t from = 0;
    while (from < said.size()) {
        size_t end = said.find('\n', from);
        if (end == std::string::npos) end = said.size();
        std::fprintf(out, "  decoder: %s\n", said.substr(from, end - from).c_str());
        from = end + 1;
    }
}

constexpr const char* USAGE =
    "usage: folvane-probe <song> [plugin.ini [Winamp.ini]]\n"
    "Prints what the viewer shows for the song: its images in the order they\n"
    "are stepped through and the one shown, or the text built from its tag.\n"
    "The pictures are decoded as the viewer decodes them, for its window at the\n"
    "size plugin.ini stores. Without plugin.ini, the one beside folvane-probe is\n"
    "read (the installer puts it beside the plug-in, where the plug-in keeps its\n"
    "settings); without Winamp.ini, the player's in the folder above.\n";

// path with its last name replaced; levels more names go first.
std::string besideOf(const std::string& path, const char* name, int levels = 0) {
    std::string folder = path;
    // One name is cut off per round, levels + 1 in all. With levels 1, "/opt/player/plugins/probe"
    // becomes "/opt/player". A path with too few separators gives an empty string, which the
    // caller prints as none found.
    for (int i = 0; i <= levels; ++i) {
        const size_t sep = folder.find_last_of("\\/");
        if (sep == std::string::npos) return "";
        folder.erase(sep);
    }
    // The separator is taken from the path itself, so the result keeps its style of slash. There
    // is one to find, as the loop has already returned for a path without any.
    const size_t sep = path.find_last_of("\\/");
    return folder + path[sep] + name;
}

// Why the song cannot be read; none when it can.
std::optional<std::string> unreadable(const std::string& song, Platform& platform) {
    const std::string file = platform.openablePath(song);
    // Cleared so that a value left by an earlier call is not reported as the reason; it is read
    // again right after the open, before the folder check can change it.
    errno = 0;
    std::FILE* f = openForReading(file.c_str());
    const int opening = errno;
    if (!f && platform.lister->open(song)) return std::string("it is a folder");
    if (!f) return std::string(opening ? std::strerror(opening) : "it is not a file");
    char byte;
    errno = 0;
    // Some systems open a folder as if it were a file and fail only on reading, so one byte is
    // tried. An empty file also reads nothing but sets no error, and counts as readable.
    const bool failed = std::fread(&byte, 1, 1, f) == 0 && std::ferror(f);
    // Kept before fclose, which may overwrite errno.
    const int error = errno;
    std::fclose(f);
    if (failed) return std::string(error ? std::strerror(error) : "it cannot be read");
    return std::nullopt;
}

void printSettingsFile(FILE* out, const char* what, const std::string& path, const IniSection& file) {
    if (path.empty())
        std::fprintf(out, "%s: none found (the defaults)\n", what);
    else
        std::fprintf(out, "%s: %s%s\n", what, path.c_str(), file.fileRead() ? "" : " (not found: the defaults)");
}

// The window the viewer opens with these settings: its stored size, and
// when it is stored rolled up the height it unrolls to.
DecodeTarget storedWindowTarget(const PluginSettings& s, FILE* out) {
    const int32_t w = s.windowRect.right - s.windowRect.left;
    // While rolled up, the stored rectangle has the height of the rolled-up window, so
    // normalHeight is used in its place.
    const int32_t h = s.windowshade == 1 ? s.normalHeight : s.windowRect.bottom - s.windowRect.top;
    const DecodeTarget target = decodeTargetFor(w, h, false, s, false, s.normalBgColor);
    std::fprintf(out, "window: %d x %d; pictures drawn in its %d x %d\n", w, h,
                 target.area.right - target.area.left, target.area.bottom - target.area.top);
    // Only the value 1 counts as on for fitting, whereas the other switches are on for any value
    // but 0.
    std::fprintf(out, "fit image: %s; keep ratio: %s; exif orientation: %s\n", onOff(s.fitImage == 1),
                 onOff(s.keepRatio), onOff(s.exifOrientation));
    std::fprintf(out, "colour management: %s\n", onOff(s.colourManagement));
    return target;
}

} // namespace

int run(int argc, char** argv, Platform& platform, FILE* out, FILE* err) {
    // Tested before the argument count, so a request for help succeeds whatever follows it.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                      std::strcmp(argv[1], "/?") == 0)) {
        std::fputs(USAGE, out);
        return 0;
    }
    if (argc < 2 || argc > 4 || argv[1][0] == '\0') {
        std::fputs(USAGE, err);
        return 2;
    }
    std::string song = platform.normalisePath(argv[1]);
    if (std::optional<std::string> why = unreadable(song, platform)) {
        std::fprintf(err, "folvane-probe: cannot read the song %s: %s\n", song.c_str(), why->c_str());
        return 2;
    }
    const std::string self = platform.ownFile();
    const std::string pluginIni = argc > 2 ? std::string(argv[2]) : besideOf(self, "plugin.ini");
    const std::string hostIni = argc > 3 ? std::string(argv[3]) : besideOf(self, HOST_INI_FILE, 1);
    // An empty path is handed on as it is, since IniSection opens nothing for it and the settings
    // fall back to their defaults.
    IniSection plugin(pluginIni.empty() ? "" : platform.openablePath(pluginIni), SETTINGS_SECTION);
    IniSection host(hostIni.empty() ? "" : platform.openablePath(hostIni), HOST_INI_SECTION);
    PluginSettings s{};
    loadSettings(s, plugin);

    const int32_t depth = searchDepth(s);
    std::fprintf(out, "song: %s\n", song.c_str());
    printSettingsFile(out, "settings", pluginIni, plugin);
    printSettingsFile(out, "player settings", hostIni, host);
    std::fprintf(out, "folder: %s (subfolders: %s; disc folders: %s)\n", songFolder(song).c_str(),
                 depth < 0 ? "all" : std::to_string(depth).c_str(), onOff(s.discFolders));
    if (s.discFolders) {
        if (std::optional<std::string> album = albumFolderOf(songFolder(song)))
            std::fprintf(out, "album folder: %s (after the disc's own images; its other disc folders left out)\n",
                         album->c_str());
    }
    const DecodeTarget target = storedWindowTarget(s, out);

    // The song's pictures as the viewer lists them, kept to tell what each
    // entry of them is.
    std::optional<std::vector<EmbeddedPicture>> pictures;
    // Passed to the search as its source of embedded pictures. It leaves a copy in pictures, so
    // the indexes in the list's entries can be looked up later in the same set.
    const auto listPictures = [&](const std::string& path) {
        pictures = platform.songPictures(path);
        return pictures;
    };
    RecordingLoader loader;
    // The callback refers to loader, which is declared first and therefore outlives inner.
    std::unique_ptr<ImageLoader> inner = platform.makeLoader(target, [&loader](const char* m) { loader.report(m); });
    loader.inner = inner.get();
    ContentSources sources{*platform.lister,
                           loader,
                           listPictures,
                           *platform.codec,
                           static_cast<uint32_t>(host.getInt("fixtitles", 1)),
                           platform.openablePath};
    SongContent content;
    buildSongContent(content, song, s, sources);

    // With embedded pictures off the list does not show them, so they are read here just for the
    // count.
    if (!s.embeddedPictures) listPictures(song); // not in the list, but worth telling
    const size_t inSong = pictures ? pictures->size() : 0;
    std::fprintf(out, "pictures inside the song: %zu%s\n", inSong,
                 s.embeddedPictures || inSong == 0 ? "" : " (not listed: embedded pictures off)");
    std::fprintf(out, "song images first: %s; front cover first: %s\n", onOff(s.songImagesFirst),
                 onOff(s.frontCoverFirst));

    const ImageList& list = content.images;
    std::fprintf(out, "images: %u\n", static_cast<unsigned>(list.count));
    const SearchReport& search = content.search;
    if (search.end == SearchEnd::FOLDER_BOUND)
        std::fprintf(out, "search: stopped by a bound: %u folders listed, the most one search lists\n",
                     static_cast<unsigned>(search.folders));
    else if (search.end == SearchEnd::ENTRY_BOUND)
        std::fprintf(out, "search: stopped by a bound: %u entries listed, the most one search lists\n",
                     static_cast<unsigned>(search.entries));
    if (search.linksLeft > 0)
        std::fprintf(out, "links not followed: %u (they lead off the song's drive or share)\n",
                     static_cast<unsigned>(search.linksLeft));
    for (uint16_t i = 0; i < list.count; ++i)
        std::fprintf(out, "  %u. %s  (%s)\n", static_cast<unsigned>(i + 1), imageDisplayName(list.paths[i]).c_str(),
                     entryDetail(list.paths[i], pictures).c_str());
    for (const RecordingLoader::Try& t : loader.tried) {
        if (t.loaded) continue;
        std::fprintf(out, "not loadable: %s\n", imageDisplayName(t.path).c_str());
        printDecoder(t.decoder, out);
    }

    // In mode 0 an image is shown, and list.current is its index from 0, printed from 1 to agree
    // with the list above. Any other mode shows the text.
    if (content.textMode == 0) {
        // The picture's own size, upright as the viewer turns it, and what
        // of the window it covers (centred, an odd size loses a column).
        std::fprintf(out, "shown: image %u, %s, %d x %d\n", static_cast<unsigned>(list.current + 1),
                     imageDisplayName(list.paths[list.current]).c_str(), list.width, list.height);
        // Uses the same target the pictures were decoded for, so the size printed belongs to the
        // window reported earlier.
        const ImageFit fit = fitFor(target, list.width, list.height);
        if (fit.drawn)
            std::fprintf(out, "  drawn at %d x %d\n", fit.dest.right - fit.dest.left, fit.dest.bottom - fit.dest.top);
        else
            std::fprintf(out, "  not drawn: the window has no room for it\n");
        const std::string colour = platform.colourOf(list.bitmap);
        if (!colour.empty()) std::fprintf(out, "  colour: %s\n", colour.c_str());
    } else {
        const ContentText& text = content.text;
        std::fprintf(out, "shown: text, %d line%s\n", text.lineCount, text.lineCount == 1 ? "" : "s");
        for (int32_t i = 0; i < text.lineCount; ++i) {
            std::optional<std::string> line = lineText(text, i);
            // A line that cannot be had is printed blank, which keeps the number of lines equal to
            // the count above.
            std::fprintf(out, "  | %s\n", line ? line->c_str() : "");
        }
    }
    // The release passes through loader to inner, so it must happen before inner is destroyed at
    // the return.
    releaseImageList(content.images, loader);
    return 0;
}

} // namespace folvane::probe

// The platform may supply its own form of the arguments, so run gets pointers into args rather
// than argv. They are taken once args is complete, as a later change could move the strings, and
// args outlives the call. The closing null follows the convention for argv and is not counted.
int main(int argc, char** argv) {
    folvane::probe::Platform platform = folvane::probe::makePlatform();
    std::vector<std::string> args = platform.arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return folvane::probe::run(static_cast<int>(args.size()), pointers.data(), platform, stdout, stderr);
}
