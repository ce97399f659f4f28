// Image files to pixels and bitmaps: the Part's readers (a device-dependent
// bitmap at the file's own size), and the viewer's decoded images, which
// hold only the pixels that the size shown needs and the fitted copy that
// every redraw copies. Win32: include after <windows.h>.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "content/loader/decode_failures.h"
#include "content/search/image_list.h"
#include "core/file_stamp_win.h"
#include "content/pictures/jpeg_decode.h"
#include "content/pictures/image_fitting.h"

namespace folvane {

// Both give a device-dependent bitmap that the caller releases with
// DeleteObject, or NULL. A JPEG file that the decoder rejects shows the
// decoder's message in a message box first.
HBITMAP loadBmpFile(const char* path);
HBITMAP decodeJpegFile(const char* path);

// A new bitmap of the given size, nearest pixel, or NULL.
HBITMAP resizeBitmap(HBITMAP bitmap, int width, int height);

// The stamp of an entry's file (for a picture inside a song, the song's).
bool readFileStamp(const char* path, FileStamp& stamp);

// The fitted copy kept with an image: a DIB section of the size drawn.
struct FittedCopy {
    HBITMAP bitmap = nullptr;
    FittedPlan plan{};
};

// A decoded image as the viewer holds it (the ImageList's handle): the
// picture's own size, which the fitting works with, the pixels decoded for
// the size shown (the whole picture, or a JPEG at a DCT scale, or a BMP
// reduced on load) and the fitted copy. Shared by reference count between
// the window thread and a loader that may reuse it; the pixels never change
// after the decode, and only the window thread touches the fitted copy of
// an image it shares.
struct DecodedImage {
    volatile LONG refs = 1;
    uint32_t serial = 0;   // tells images apart where an address may be reused
    std::string path;
    std::string extension; // "BMP", "JPG" or "JPEG"
    FileStamp stamp;
    bool stamped = false;
    int32_t width = 0; // the picture's own size, upright when turned
    int32_t height = 0;
    bool upright = true; // decoded with "exif orientation" on: turned as its EXIF says
    bool managed = true; // decoded with "colour management" on: turned into sRGB by its profile
    std::string colour;  // what the colour stage did, as the probe says it
    PixelBuffer pixels; // bottom-up 32-bit rows
    FittedCopy fitted;
};

// Whether the image was decoded as the target asks it to be turned and
// coloured, so that it may serve the target again.
bool decodedAsAsked(const DecodedImage& image, const DecodeTarget& target);

DecodedImage* retainImage(DecodedImage* image);
void releaseImage(DecodedImage* image); // frees it with the last reference

// Reads path for target: a JPEG at the smallest scale that covers its
// fitted size, a BMP reduced once to the size drawn when it is larger. A
// JPEG that the decoder rejects is reported (when report is set). NULL when
// the file does not load.
//
// One decode runs at a time in the process, each within DECODE_BUDGET, so
// that the decodes under way never hold more together: a later one waits
// for its turn, and the turns go in the order the decodes came. stop is
// asked as it begins to wait, at each wakeWaitingDecodes while it waits, and
// at every row or scan of the decode; a stopped decode gives NULL and
// reports nothing. The report comes once the turn is given back, so a
// message box that waits for the user holds no other decode up.
DecodedImage* loadDecodedImage(const char* path, const char* extension, const DecodeTarget& target,
                               const JpegErrorReport& report, const StopCheck& stop = {});

// A stop of some decode may have fired: the decodes that wait for their
// turn ask theirs again. Whoever fires a stop that a waiting decode asks
// calls it afterwards.
void wakeWaitingDecodes();

// The kept fitted copy for target, made now when the plan has changed; NULL
// when nothing is drawn or the copy cannot be made, and for a zoomed target,
// which draws from the held pixels.
const FittedCopy* fittedCopyFor(DecodedImage& image, const DecodeTarget& target);

// Decoded images behind the ImageList's loader interface, for a target.
// The files that do not load are gathered in failures (none: quiet), and
// nothing more is gathered once quietWhen is true (a superseded load). With
// a stop check, a decode ends as soon as it is true (a superseded load's).
class GdiImageLoader : public ImageLoader {
public:
    GdiImageLoader() = default;
    explicit GdiImageLoader(const DecodeTarget& target, DecodeFailures* failures = nullptr, StopCheck quietWhen = {},
                            StopCheck stop = {})
        : target_(target), failures_(failures), quietWhen_(std::move(quietWhen)), stop_(std::move(stop)) {}
    std::optional<LoadedImage> load(const char* path, const char* extension) override;
    void release(ImageHandle handle) override;

protected:
    bool quiet() const { return !failures_ || (quietWhen_ && quietWhen_()); }

    DecodeTarget target_{};
    DecodeFailures* failures_ = nullptr;
    StopCheck quietWhen_;
    StopCheck stop_;
};

// The one box of a load or a step whose files did not all load (no owner,
// no caption, as the decoder's messages have always been shown); nothing
// when all did. Blocks the calling thread until it is answered.
void showDecodeFailures(const DecodeFailures& failures);

} // namespace folvane
