// GDI side of the image readers: pixel arrays from the portable decoder and
// resize become device-dependent bitmaps compatible with the screen.
#include "content/image_decode_win.h"

#include <cstring>

#include "content/jpeg_decode.h"
#include "content/pixel_resize.h"
#include "display/gdi_win.h"

namespace folvane {

namespace {

// A 32-bit BI_RGB header has no colour table, but GetDIBits is given room
// for the three masks that it writes for some formats, to be safe.
struct DibInfo {
    BITMAPINFOHEADER header;
    RGBQUAD masks[3];
};

DibInfo dibInfo(int32_t width, int32_t height) {
    DibInfo info;
    // Zero is a valid biSizeImage for BI_RGB, and biClrUsed must not hold garbage.
    std::memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height; // positive: bottom-up
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
    return info;
}

static_assert(sizeof(BITMAPINFOHEADER) == 40);

HBITMAP bitmapFromPixels(const PixelBuffer& pixels) {
    DibInfo info = dibInfo(pixels.width, pixels.height);
    // The screen's DC, not a memory DC, sets the bitmap's format: a fresh memory DC would make it
    // monochrome.
    WindowDc screen(nullptr);
    if (!screen)
        return nullptr;
    // CBM_INIT copies the pixels into the new bitmap, so the caller may free its buffer straight
    // afterwards.
    return CreateDIBitmap(screen.get(), &info.header, CBM_INIT, pixels.data.get(),
                          reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

void showDecoderMessage(const char* message) {
    MessageBoxA(nullptr, message, nullptr, MB_OK);
}

} // namespace

HBITMAP loadBmpFile(const char* path) {
    // Size 0, 0 without LR_DEFAULTSIZE keeps the file's own dimensions.
    return static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

namespace {

HBITMAP decodeJpegReporting(const char* path, const JpegErrorReport& report) {
    std::optional<PixelBuffer> pixels = decodeJpegPixels(path, report);
    if (!pixels)
        return nullptr;
    return bitmapFromPixels(*pixels);
}

} // namespace

HBITMAP decodeJpegFile(const char* path) { return decodeJpegReporting(path, showDecoderMessage); }

HBITMAP resizeBitmap(HBITMAP bitmap, int width, int height) {
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm))
        return nullptr;
    std::optional<PixelBuffer> src = allocatePixelBuffer(bm.bmWidth, bm.bmHeight);
    // The target size is checked here, before the pixels are copied out, so an impossible size
    // costs no GetDIBits call.
    if (!src || pixelArrayBytes(width, height) == 0)
        return nullptr;
    int lines;
    {
        // The inner scope lets the screen DC go before the resize, which does not need it.
        WindowDc screen(nullptr);
        if (!screen)
            return nullptr;
        // The positive height asks for bottom-up rows, the same order that bitmapFromPixels
        // declares when the result goes back to GDI.
        DibInfo info = dibInfo(bm.bmWidth, bm.bmHeight);
        lines = GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(bm.bmHeight), src->data.get(),
                          reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    }
    if (lines <= 0)
        return nullptr;
    std::optional<PixelBuffer> dst = resizePixels(*src, width, height);
    if (!dst)
        return nullptr;
    src.reset(); // the source may be large: let it go before GDI copies the result
    return bitmapFromPixels(*dst);
}

void drawImage(const ImageList& list, HDC target, int x, int y, int width, int height) {
    HBITMAP bitmap = static_cast<HBITMAP>(list.bitmap);
    if (!bitmap)
        return;
    // An 800x600 image drawn at 800x600 is blitted directly; at 400x300 it goes through
    // resizeBitmap on each call, and nothing is drawn if that fails.
    const bool ownSize = width == list.width && height == list.height;
    GdiObject<HBITMAP> resized(ownSize ? nullptr : resizeBitmap(bitmap, width, height));
    if (!ownSize) {
        if (!resized)
            return;
        bitmap = resized.get();
    }
    MemoryDc memory;
    if (!memory)
        return;
    // Declared after resized and memory, so it is destroyed before them: GDI does not delete a
    // bitmap that is still selected into a DC.
    Selection selected(memory.get(), bitmap);
    BitBlt(target, x, y, width, height, memory.get(), 0, 0, SRCCOPY);
}

std::optional<LoadedImage> GdiImageLoader::load(const char* path, const char* extension) {
    // The comparison is case-sensitive, and any extension other than "BMP" goes to the JPEG
    // decoder.
    HBITMAP bitmap = std::strcmp(extension, "BMP") == 0 ? loadBmpFile(path)
                     : decodeJpegReporting(path, [this](const char* message) {
                           // Asked when the message is due, not when the load starts, so a load
                           // that becomes quiet midway shows no box. Without a check the message
                           // is shown.
                           if (!quietWhen_ || !quietWhen_())
                               showDecoderMessage(message);
                       });
    if (!bitmap)
        return std::nullopt;
    BITMAP bm;
    if (!GetObjectA(bitmap, sizeof bm, &bm)) {
        // The handle has not been passed on yet, so it must be deleted here or it would leak.
        DeleteObject(bitmap);
        return std::nullopt;
    }
    // Ownership passes to the caller, who gives the bitmap back through release.
    return LoadedImage{bitmap, bm.bmWidth, bm.bmHeight};
}

void GdiImageLoader::release(ImageHandle handle) {
    DeleteObject(static_cast<HBITMAP>(handle));
}

} // namespace folvane
