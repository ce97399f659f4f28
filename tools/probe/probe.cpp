#include "tools/probe/probe.h"

#include <vector>

#include "content/embedded_pictures.h"
#include "content/image_list.h"
#include "content/picture_decode.h"
#include "content/tag_reader.h"
#include "content/text_template.h"
#include "core/utf8.h"
#include "ground/settings.h"
#include "tools/probe/ini_file.h"

namespace folvane::probe {

namespace {

// Remembers what the list asked to load and how it went.
class RecordingLoader final : public ImageLoader {
public:
    explicit RecordingLoader(ImageLoader& inner) : inner_(inner) {}
    std::optional<LoadedImage> load(const char* path, const char* extension) override {
        std::optional<LoadedImage> r = inner_.load(path, extension);
        tried.push_back({path, r && r->handle}); // as the list judges it
        return r;
    }
    void release(ImageHandle h) override { inner_.release(h); }
    struct Try {
        std::string path;
        bool loaded;
    };
    std::vector<Try> tried;

private:
    ImageLoader& inner_;
};

// The song's own pictures, each with what its decoder makes of it (JPEG and
// BMP data are only named: their decoders read files).
void printEmbeddedPictures(const std::string& song, const std::string& openable, uint32_t background, FILE* out) {
    std::FILE* f = openForReading(openable.c_str());
    if (f == nullptr) return;
    FileByteReader reader(f);
    const std::vector<EmbeddedPicture> pictures = listEmbeddedPictures(reader);
    std::fprintf(out, "embedded pictures: %zu\n", pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        const EmbeddedPicture& p = pictures[i];
        std::fprintf(out, "  %zu. %s  (%s, %s, %llu bytes at %llu%s)\n", i + 1, embeddedPictureDisplayName(song, p).c_str(),
                     pictureFormatName(p.format)[0] ? pictureFormatName(p.format) : "unknown format",
                     p.mime.empty() ? "no MIME type" : p.mime.c_str(), static_cast<unsigned long long>(p.storedLength),
                     static_cast<unsigned long long>(p.offset), p.unsynchronised ? ", unsynchronised" : "");
        const std::optional<std::vector<uint8_t>> bytes = readEmbeddedPicture(reader, p);
        if (!bytes) {
            std::fprintf(out, "     not readable\n");
            continue;
        }
        std::string message;
        const auto picture = decodePicture(p.format, *bytes, {background}, [&](const char* m) { message = m; });
        if (picture)
            std::fprintf(out, "     decodes: %d x %d\n", picture->pixels.width, picture->pixels.height);
        else if (!message.empty())
            std::fprintf(out, "     decoder: %s", message.c_str());
    }
    std::fclose(f);
}

} // namespace

int run(int argc, char** argv, Platform& platform, FILE* out) {
    if (argc < 2) {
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
    uint32_t fixtitles = static_cast<uint32_t>(host.getInt("fixtitles", 1));

    std::string folder = songFolder(song);
    int32_t depth = s.subfoldersToSearch == 999 ? -1 : s.subfoldersToSearch;
    std::fprintf(out, "song: %s\n", song.c_str());
    std::fprintf(out, "folder: %s (subfolders: %s)\n", folder.c_str(),
                 depth < 0 ? "all" : std::to_string(depth).c_str());

    ImageList list;
    uint16_t found = searchImages(list, folder, depth, *platform.lister);
    std::fprintf(out, "images: %u\n", static_cast<unsigned>(found));
    for (uint16_t i = 0; i < found; ++i)
        std::fprintf(out, "  %u. %s  (%s)\n", static_cast<unsigned>(i + 1), imageDisplayName(list.paths[i]).c_str(),
                     list.paths[i].c_str());

    printEmbeddedPictures(song, platform.openablePath(song), s.normalBgColor, out);

    RecordingLoader loader(*platform.loader);
    if (found > 0 && showImage(list, 0, loader)) {
        for (const auto& t : loader.tried)
            if (!t.loaded) std::fprintf(out, "not loadable: %s\n", imageDisplayName(t.path).c_str());
        std::fprintf(out, "shown: image %u, %s, %d x %d\n", static_cast<unsigned>(list.current + 1),
                     imageDisplayName(list.paths[list.current]).c_str(), list.width, list.height);
        releaseImageList(list, loader);
        return 0;
    }
    for (const auto& t : loader.tried) std::fprintf(out, "not loadable: %s\n", imageDisplayName(t.path).c_str());
    releaseImageList(list, loader);

    TagFields tags = wantedTextTags(s);
    readTags(tags, platform.openablePath(song).c_str(), *platform.codec);
    ContentText text = buildContentTextFromTags(song.c_str(), tags, s, fixtitles);
    std::fprintf(out, "shown: text, %d line%s\n", text.lineCount, text.lineCount == 1 ? "" : "s");
    for (int32_t i = 0; i < text.lineCount; ++i) {
        std::optional<std::string> line = lineText(text, i);
        std::fprintf(out, "  | %s\n", line ? line->c_str() : "");
    }
    return 0;
}

} // namespace folvane::probe

int main(int argc, char** argv) {
    folvane::probe::Platform platform = folvane::probe::makePlatform();
    std::vector<std::string> args = platform.arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return folvane::probe::run(static_cast<int>(args.size()), pointers.data(), platform, stdout);
}
