/*
 * Pairs a memory DC with the bitmap selected into it, either newly created or taken from a handle
 * or file, and takes the pair apart again. Both makers overwrite the struct without releasing its
 * contents, so a surface in use goes through freeSurface first.
 */
#include "display/surface_win.h"

#include "core/gdi_win.h"

namespace folvane {

bool createSurface(Surface* surface, int width, int height) {
    *surface = {};
    WindowDc screen(GetDesktopWindow());
    surface->dc = CreateCompatibleDC(screen.get());
    if (surface->dc) {
        // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one created from
        // it would be monochrome too.
        surface->bitmap = CreateCompatibleBitmap(screen.get(), width, height);
        if (surface->bitmap) surface->previous = SelectObject(surface->dc, surface->bitmap);
    }
    return surface->dc && surface->bitmap;
}

bool loadSurface(Surface* surface, const char* path, HBITMAP bitmap) {
    *surface = {};
    if (!bitmap && path)
        bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap) return false;
    surface->bitmap = bitmap;
    surface->dc = CreateCompatibleDC(WindowDc(GetDesktopWindow()).get());
    if (!surface->dc) {
        // The surface owns the bitmap from here on, also when it cannot be used.
        DeleteObject(bitmap);
        surface->bitmap = nullptr;
        return false;
    }
    surface->previous = SelectObject(surface->dc, bitmap);
    return true;
}

void freeSurface(Surface* surface) {
    if (!surface || !surface->dc) return;
    if (surface->bitmap) {
        // A bitmap cannot be deleted while it is selected into a DC.
        SelectObject(surface->dc, surface->previous);
        DeleteObject(surface->bitmap);
        surface->bitmap = nullptr;
        surface->previous = nullptr;
    }
    DeleteDC(surface->dc);
    surface->dc = nullptr;
}

} // namespace folvane
