// Image files to screen-compatible bitmaps, and the drawing of the current
// image at any size. Win32: include after <windows.h>.
#pragma once

#include <windows.h>

#include <utility>

#include "content/image_list.h"

namespace folvane {

// Both give a device-dependent bitmap that the caller releases with
// DeleteObject, or NULL. A JPEG file that the decoder rejects shows the
// decoder's message in a message box first.
HBITMAP loadBmpFile(const char* path);
HBITMAP decodeJpegFile(const char* path);

// A new bitmap of the given size, nearest pixel, or NULL.
HBITMAP resizeBitmap(HBITMAP bitmap, int width, int height);

// The list's bitmap at (x, y) in the given size; at another size than its own
// through a resized copy made for this drawing only.
void drawImage(const ImageList& list, HDC target, int x, int y, int width, int height);

// The readers above behind the ImageList's loader interface. With a quiet
// check, a rejected JPEG shows its message only while the check is false.
class GdiImageLoader final : public ImageLoader {
public:
    GdiImageLoader() = default;
    explicit GdiImageLoader(StopCheck quietWhen) : quietWhen_(std::move(quietWhen)) {}
    std::optional<LoadedImage> load(const char* path, const char* extension) override;
    void release(ImageHandle handle) override;

private:
    StopCheck quietWhen_;
};

} // namespace folvane
