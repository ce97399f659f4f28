// The probe's platform in the .exe: the plug-in's own folder listing, code
// page, song-picture listing and image loader, so that a picture is decoded
// as the viewer decodes it (at the scale its window needs, turned upright,
// within the decode budget, its file read in bounded parts), with the
// decoders' messages reported instead of shown in a box.

#include <windows.h>
#include <shellapi.h>

#include "content/loader/image_decode_win.h"
#include "content/loader/song_pictures_win.h"
#include "content/search/directory_lister_win.h"
#include "core/utf8_win.h"
#include "tools/probe/probe.h"

namespace folvane::probe {

namespace {

std::string same(const std::string& p) { return p; }

// A song named relative to the current folder, as a user may type it, is
// named in full, as the player names every song it plays.
std::string fullSongPath(const std::string& p) {
    const std::u16string wide = utf16FromUtf8(p);
    const auto* name = reinterpret_cast<const wchar_t*>(wide.c_str());
    const DWORD need = GetFullPathNameW(name, 0, nullptr, nullptr);
    if (need == 0) return p;
    std::vector<wchar_t> full(need + 1);
    const DWORD n = GetFullPathNameW(name, need + 1, full.data(), nullptr);
    if (n == 0 || n > need) return p;
    return utf8FromWide(full.data());
}

class ViewerLoader final : public ImageLoader {
public:
    ViewerLoader(const DecodeTarget& target, const DecodeErrorReport& report) : target_(target), report_(report) {}
    std::optional<LoadedImage> load(const char* path, const char* extension) override {
        DecodedImage* image = loadDecodedImage(path, extension, target_, report_);
        if (!image) return std::nullopt;
        return LoadedImage{image, image->width, image->height};
    }
    void release(ImageHandle h) override { releaseImage(static_cast<DecodedImage*>(h)); }

private:
    DecodeTarget target_;
    DecodeErrorReport report_;
};

std::unique_ptr<ImageLoader> makeLoader(const DecodeTarget& target, const DecodeErrorReport& report) {
    return std::make_unique<ViewerLoader>(target, report);
}

std::string colourOf(ImageHandle h) { return h ? static_cast<const DecodedImage*>(h)->colour : std::string(); }

std::optional<std::vector<EmbeddedPicture>> songPictures(const std::string& song) { return listSongPictures(song); }

std::vector<std::string> wideArguments(int argc, char** argv) {
    std::vector<std::string> out;
    int n = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n)) {
        for (int i = 0; i < n; ++i) out.push_back(utf8FromWide(wide[i]));
        LocalFree(wide);
        return out;
    }
    for (int i = 0; i < argc; ++i) out.push_back(utf8FromAnsi(argv[i]));
    return out;
}

std::string ownFile() {
    // Long enough for any path the system gives a module.
    std::vector<wchar_t> name(32768);
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0 || n >= name.size()) return "";
    return utf8FromWide(name.data());
}

} // namespace

Platform makePlatform() {
    return {std::make_unique<Win32DirectoryLister>(), makeLoader, colourOf, songPictures, &unicodeTextCodec(), fullSongPath, same,
            wideArguments, ownFile};
}

} // namespace folvane::probe
