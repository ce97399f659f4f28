/*
 * Builds the content for one song through the plug-in's pipeline and prints how it came out: where
 * it searched, the pictures found, the image list, the files that would not load, and the image or
 * text shown. The pipeline is given a loader that wraps the platform's own and records each
 * attempt, and a picture-listing function that leaves its result behind for the printout. Both
 * records are complete only once the pipeline has returned, so the printing follows it. The loaded
 * images are released last, through the same wrapper.
 */
#include "tools/probe/probe.h"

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
#include "ground/settings.h"
#include "tools/probe/ini_file.h"

namespace folvane::probe {

namespace {

// Remembers what the list asked to load, how it went and what the decoder
// said about a file it refused.
class RecordingLoader final : public ImageLoader {
public:
    std::optional<LoadedImage> load(const char* path, const char* extension) override {
        // Has to run before the attempt is recorded: what the decoder reports during this call
        // gathers in said_ and is then moved into this file's record.
        std::optional<LoadedImage> r = inner->load(path, extension);
        tried.push_back({path, r && r->handle, std::move(said_)}); // as the list judges it
        // A moved-from string may hold anything, so it is emptied before the next file's messages
        // are added to it.
        said_.clear();
        return r;
    }
    void release(ImageHandle h) override { inner->release(h); }
    void report(const char* message) { said_ += message; }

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
    // Indexes count from 0 and the printout from 1, so index 0 reads "picture 1".
    std::string detail = "inside the song: picture " + std::to_string(e->index + 1);
    // Without a list, or with an index past its end, there are no details to add and the short
    // form stands.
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
        // Without the cast, a signed char would make the bytes of UTF-8 letters negative, and they
        // would be blanked along with the control characters.
        for (char& c : description)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        detail += ", \"" + description + "\"";
    }
    return detail;
}

// Gives each line of the joined messages its own prefix. "a\nb\n" prints two lines, since from
// then equals the size and the loop ends; a last line without a break is printed too.
void printDecoder(const std::string& said, FILE* out) {
    size_t from = 0;
    while (from < said.size()) {
        size_t end = said.find('\n', from);
        if (end == std::string::npos) end = said.size();
        std::fprintf(out, "  decoder: %s\n", said.substr(from, end - from).c_str());
        from = end + 1;
    }
}

} // namespace

int run(int argc, char** argv, Platform& platform, FILE* out) {
    if (argc < 2) {
        // Usage goes to stderr, so that out carries nothing but the report.
        std::fprintf(stderr, "usage: folvane-probe <song path> [plugin.ini] [Winamp.ini]\n"
                             "Prints what the viewer shows for the song: its images in the order\n"
                             "they are stepped through and which one loads, or the text.\n");
        return 2;
    }
    std::string song = platform.normalisePath(argv[1]);
    IniSection plugin(argc > 2 ? argv[2] : "", SETTINGS_SECTION);
    IniSection host(argc > 3 ? argv[3] : "", "Winamp");
    PluginSettings s{};
    loadSettings(s, plugin);

    const int32_t depth = searchDepth(s);
    std::fprintf(out, "song: %s\n", song.c_str());
    std::fprintf(out, "folder: %s (subfolders: %s; disc folders: %s)\n", songFolder(song).c_str(),
                 depth < 0 ? "all" : std::to_string(depth).c_str(), onOff(s.discFolders));
    if (s.discFolders) {
        if (std::optional<std::string> album = albumFolderOf(songFolder(song)))
            std::fprintf(out, "album folder: %s (after the disc's own images; its other disc folders left out)\n",
                         album->c_str());
    }

    // The song's pictures as the viewer lists them, kept to tell what each
    // entry of them is.
    std::optional<std::vector<EmbeddedPicture>> pictures;
    // Besides answering the pipeline, this keeps the latest result in pictures, where entryDetail
    // looks up an entry's type, format and position.
    const auto listPictures = [&](const std::string& path) {
        pictures = listEmbeddedPictures(platform.openablePath(path).c_str());
        return pictures;
    };
    RecordingLoader loader;
    // The callback holds a reference to loader, so loader is declared first and outlives the
    // object made here; loader in turn keeps a bare pointer to that object.
    std::unique_ptr<ImageLoader> inner = platform.makeLoader([&loader](const char* m) { loader.report(m); });
    loader.inner = inner.get();
    ContentSources sources{*platform.lister,
                           loader,
                           listPictures,
                           *platform.codec,
                           static_cast<uint32_t>(host.getInt("fixtitles", 1)),
                           platform.openablePath};
    SongContent content;
    buildSongContent(content, song, s, sources);

    if (!s.embeddedPictures) listPictures(song); // not in the list, but worth telling
    // A song whose pictures could not be listed counts as having none.
    const size_t inSong = pictures ? pictures->size() : 0;
    std::fprintf(out, "pictures inside the song: %zu%s; front cover first: %s\n", inSong,
                 s.embeddedPictures || inSong == 0 ? "" : " (not listed: embedded pictures off)",
                 onOff(s.frontCoverFirst));

    const ImageList& list = content.images;
    std::fprintf(out, "images: %u\n", static_cast<unsigned>(list.count));
    for (uint16_t i = 0; i < list.count; ++i)
        std::fprintf(out, "  %u. %s  (%s)\n", static_cast<unsigned>(i + 1), imageDisplayName(list.paths[i]).c_str(),
                     entryDetail(list.paths[i], pictures).c_str());
    // Only failures are printed, in the order in which the pipeline tried them.
    for (const RecordingLoader::Try& t : loader.tried) {
        if (t.loaded) continue;
        std::fprintf(out, "not loadable: %s\n", imageDisplayName(t.path).c_str());
        printDecoder(t.decoder, out);
    }

    // Text mode 0 means that an image is shown, so current is an index into the list; any other
    // mode prints the text lines.
    if (content.textMode == 0) {
        std::fprintf(out, "shown: image %u, %s, %d x %d\n", static_cast<unsigned>(list.current + 1),
                     imageDisplayName(list.paths[list.current]).c_str(), list.width, list.height);
    } else {
        const ContentText& text = content.text;
        std::fprintf(out, "shown: text, %d line%s\n", text.lineCount, text.lineCount == 1 ? "" : "s");
        for (int32_t i = 0; i < text.lineCount; ++i) {
            std::optional<std::string> line = lineText(text, i);
            std::fprintf(out, "  | %s\n", line ? line->c_str() : "");
        }
    }
    // Needs both loaders alive, so it comes before the return that destroys them.
    releaseImageList(content.images, loader);
    return 0;
}

} // namespace folvane::probe

int main(int argc, char** argv) {
    folvane::probe::Platform platform = folvane::probe::makePlatform();
    std::vector<std::string> args = platform.arguments(argc, argv);
    std::vector<char*> pointers;
    // The pointers lead into the strings of args, which must therefore stay unchanged until run
    // returns.
    for (std::string& a : args) pointers.push_back(a.data());
    // Ends the array with a null as main's own argv does; the count passed to run leaves it out.
    pointers.push_back(nullptr);
    return folvane::probe::run(static_cast<int>(args.size()), pointers.data(), platform, stdout);
}
