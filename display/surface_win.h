// An off-screen drawing target: a memory DC, the bitmap selected into it and
// the object it displaced.
#pragma once

#include <windows.h>

namespace folvane {

struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

bool createSurface(Surface* surface, int width, int height);
bool loadSurface(Surface* surface, const char* path, HBITMAP bitmap);
void freeSurface(Surface* surface);

} // namespace folvane
