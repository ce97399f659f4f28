// The probe's platform in the .exe: the plug-in's own folder listing, BMP
// reader and code page, and the project's decoders (the pictures inside
// songs included) with their messages reported instead of shown in a box,
// their pixels made into a bitmap of the screen as the viewer makes them.

#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "content/search/directory_lister_win.h"
#include "content/loader/image_decode_win.h"
#include "content/pictures/jpeg_decode.h"
#include "content/pictures/picture_decode.h"
#include "core/utf8_win.h"
#include "tools/probe/probe.h"
#include "tools/probe/song_picture.h"

namespace folvane::probe {

namespace {

HBITMAP screenBitmap(const PixelBuffer& pixels) {
    // Room for the masks that some formats carry after the header.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD masks[3];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = pixels.width;
    info.header.biHeight = pixels.height; // bottom-up
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    if (!screen) return nullptr;
    HBITMAP b = CreateDIBitmap(screen, &info.header, CBM_INIT, pixels.data.get(),
                               reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return b;
}

std::string same(const std::string& p) { return p; }

class ProbeLoader final : public ImageLoader {
public:
    explicit ProbeLoader(const DecodeErrorReport& report) : report_(report) {}
    std::optional<LoadedImage> load(const char* path, const char* extension) override {
        if (std::strcmp(extension, "BMP") == 0) {
            HBITMAP b = loadBmpFile(path);
            BITMAP bm{};
            if (!b || !GetObjectA(b, sizeof bm, &bm)) {
                if (b) DeleteObject(b);
                return std::nullopt;
            }
            return LoadedImage{b, bm.bmWidth, bm.bmHeight};
        }
        std::optional<PixelBuffer> pixels;
        const PictureFormat other = std::strcmp(extension, "PNG") == 0    ? PictureFormat::Png
                                    : std::strcmp(extension, "GIF") == 0  ? PictureFormat::Gif
                                    : std::strcmp(extension, "WEBP") == 0 ? PictureFormat::Webp
                                                                          : PictureFormat::Unknown;
        if (std::strcmp(extension, EMBEDDED_EXTENSION) == 0) {
            pixels = decodeSongPicture(path, same, report_);
        } else if (other != PictureFormat::Unknown) {
            // PNG, GIF and WebP decode from the file's bytes.
            const auto bytes = readWholeFile(path, MAX_PICTURE_FILE_BYTES);
            if (!bytes) return std::nullopt;
            auto picture = decodePicture(other, *bytes, {}, report_);
            if (picture) pixels = std::move(picture->pixels);
        } else {
            pixels = decodeJpegPixels(path, report_);
        }
        if (!pixels) return std::nullopt;
        // A real bitmap, as the viewer makes it: the list takes a null
        // handle for a failure, and GDI may refuse what the decoder gave.
        HBITMAP b = screenBitmap(*pixels);
        if (!b) return std::nullopt;
        return LoadedImage{b, pixels->width, pixels->height};
    }
    void release(ImageHandle h) override {
        if (h) DeleteObject(static_cast<HBITMAP>(h));
    }

private:
    DecodeErrorReport report_;
};

std::unique_ptr<ImageLoader> makeLoader(const DecodeErrorReport& report) {
    return std::make_unique<ProbeLoader>(report);
}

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

} // namespace

Platform makePlatform() {
    return {std::make_unique<Win32DirectoryLister>(), makeLoader, &unicodeTextCodec(), same, same, wideArguments};
}

} // namespace folvane::probe
