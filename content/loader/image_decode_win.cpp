// GDI side of the image readers: pixel arrays from the portable decoder and
// resizes become bitmaps. The viewer's images keep their decoded pixels in
// memory and one fitted copy as a DIB section, written in place, so a redraw
// copies a bitmap of the size drawn and nothing else.
#include "content/loader/image_decode_win.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "content/loader/file_mapping_win.h"
#include "content/pictures/bmp_header.h"
#include "content/loader/song_pictures_win.h"
#include "content/search/embedded_entry.h"
#include "content/tags/embedded_pictures.h"
#include "content/search/image_list.h"
#include "content/pictures/picture_decode.h"
#include "content/pictures/picture_file.h"
#include "content/pictures/pixel_resize.h"
#include "core/utf8.h"
#include "core/gdi_win.h"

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
    WindowDc screen(nullptr);
    if (!screen)
        return nullptr;
    return CreateDIBitmap(screen.get(), &info.header, CBM_INIT, pixels.data.get(),
                          reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

void showDecoderMessage(const char* message) {
    MessageBoxA(nullptr, message, nullptr, MB_OK);
}

// All rows of a bitmap as 32-bit bottom-up pixels, or none.
std::optional<PixelBuffer> pixelsOfBitmap(HBITMAP bitmap) {
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm))
        return std::nullopt;
    std::optional<PixelBuffer> pixels = allocatePixelBuffer(bm.bmWidth, bm.bmHeight);
    if (!pixels)
        return std::nullopt;
    WindowDc screen(nullptr);
    if (!screen)
        return std::nullopt;
    DibInfo info = dibInfo(bm.bmWidth, bm.bmHeight);
    if (GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels->data.get(),
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) <= 0)
        return std::nullopt;
    return pixels;
}

// The serial given last, process-wide so that no two images ever share one.
std::atomic<uint32_t> lastSerial;

} // namespace

HBITMAP loadBmpFile(const char* path) {
    std::u16string wide = utf16FromUtf8(path);
    return static_cast<HBITMAP>(
        LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(wide.c_str()), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

HBITMAP decodeJpegFile(const char* path) {
    std::optional<PixelBuffer> pixels = decodeJpegPixels(path, showDecoderMessage);
    if (!pixels)
        return nullptr;
    return bitmapFromPixels(*pixels);
}

HBITMAP resizeBitmap(HBITMAP bitmap, int width, int height) {
    if (pixelArrayBytes(width, height) == 0)
        return nullptr;
    std::optional<PixelBuffer> src = pixelsOfBitmap(bitmap);
    if (!src)
        return nullptr;
    std::optional<PixelBuffer> dst = resizePixels(*src, width, height);
    if (!dst)
        return nullptr;
    src.reset(); // the source may be large: let it go before GDI copies the result
    return bitmapFromPixels(*dst);
}

bool readFileStamp(const char* path, FileStamp& stamp) {
    // A picture inside a song changes with the song.
    std::optional<EmbeddedEntry> embedded = parseEmbeddedEntry(path);
    if (embedded)
        path = embedded->song.c_str();
    return stampOfFile(path, stamp);
}

bool decodedAsAsked(const DecodedImage& image, const DecodeTarget& target) {
    return image.upright == (target.exifOrientation != 0) && image.managed == (target.colourManagement != 0);
}

DecodedImage* retainImage(DecodedImage* image) {
    if (image)
        InterlockedIncrement(&image->refs);
    return image;
}

void releaseImage(DecodedImage* image) {
    if (!image || InterlockedDecrement(&image->refs) != 0)
        return;
    if (image->fitted.bitmap)
        DeleteObject(image->fitted.bitmap);
    delete image;
}

namespace {

// The picture of an entry for a picture inside the song, read out of the
// song when it is shown, where the song's listing found it. Its bytes count
// toward the decode's budget.
std::optional<ScaledPixels> readEmbedded(const char* entry, const DecodeTarget& target, const JpegErrorReport& report,
                                         const StopCheck& stop) {
    std::optional<EmbeddedEntry> e = parseEmbeddedEntry(entry);
    if (!e)
        return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = readSongPictureBytes(e->song, e->index, DECODE_BUDGET);
    if (!bytes || (stop && stop()))
        return std::nullopt;
    return decodePictureBytesFor(*bytes, target, report, stop);
}

// A BMP's size from its headers, and the file's; none when they cannot be
// read (the platform's reader then judges the file).
struct BmpFacts {
    BmpSize size;
    uint64_t fileBytes;
};

std::optional<BmpFacts> bmpFacts(const char* path) {
    std::FILE* file = openForReading(path);
    if (!file)
        return std::nullopt;
    uint8_t head[54];
    const size_t got = std::fread(head, 1, sizeof head, file);
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    std::fclose(file);
    if (size < 0)
        return std::nullopt;
    std::optional<BmpSize> bmp = bmpHeaderSize(std::span<const uint8_t>(head, got), uint64_t(size));
    if (!bmp)
        return std::nullopt;
    return BmpFacts{*bmp, uint64_t(size)};
}

std::optional<PixelBuffer> platformBmp(const char* path, int width, int height) {
    GdiObject<HBITMAP> bitmap(static_cast<HBITMAP>(
        LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(utf16FromUtf8(path).c_str()), IMAGE_BITMAP, width, height,
                   LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    return pixelsOfBitmap(bitmap.get());
}

// The platform reads a BMP, and a picture larger than drawn is reduced at
// once, so only the reduced copy is kept. While it reads, the platform
// holds the file, its bitmap of the picture and our copy of that: when
// that would pass the budget at the picture's own size, the platform is
// asked for the picture at the size drawn, which it stretches as it reads.
std::optional<ScaledPixels> readBmp(const char* path, const DecodeTarget& target, const JpegErrorReport& report) {
    const std::optional<BmpFacts> facts = bmpFacts(path);
    if (facts) {
        const int32_t w = facts->size.width, h = facts->size.height;
        const uint64_t whole = facts->fileBytes + 2 * uint64_t{pixelArrayBytes(w, h)};
        if (pixelArrayBytes(w, h) == 0 || whole > DECODE_BUDGET) {
            const FittedPlan plan = planFittedCopy(target, w, h, w, h);
            const bool reduces = plan.kind == FittedKind::AVERAGE || plan.kind == FittedKind::NEAREST;
            const uint64_t reduced = facts->fileBytes + 2 * uint64_t{pixelArrayBytes(plan.width, plan.height)};
            if (!reduces || pixelArrayBytes(plan.width, plan.height) == 0 || reduced > DECODE_BUDGET) {
                char text[256];
                formatOverBudget(text, sizeof text, reduces ? reduced : whole, DECODE_BUDGET);
                if (report)
                    report(text);
                return std::nullopt;
            }
            std::optional<PixelBuffer> pixels = platformBmp(path, plan.width, plan.height);
            if (!pixels)
                return std::nullopt;
            return ScaledPixels{std::move(*pixels), w, h, {}};
        }
    }
    std::optional<PixelBuffer> full = platformBmp(path, 0, 0);
    if (!full)
        return std::nullopt;
    return reduceForTarget(std::move(*full), target);
}

std::optional<ScaledPixels> readPixels(const char* path, const char* extension, const DecodeTarget& target,
                                       const JpegErrorReport& report, const StopCheck& stop) {
    if (std::strcmp(extension, EMBEDDED_EXTENSION) == 0)
        return readEmbedded(path, target, report, stop);
    return decodePictureFileFor(path, extension, target, report, mapFileBytes, stop, readBmp);
}

// Decodes take turns, one at a time in the process, in the order they came.
// The waiters queue behind the holder, each on an event of its own; giving
// the turn back hands it to the first of them at once, so a decode that
// comes meanwhile queues behind them. A waiter wakes when the turn is handed
// to it, or when a stop may have fired (wakeWaitingDecodes), to ask its stop
// again. The lock is made with the module's globals, so the turn works from
// the module's load on, in the probe and the test host as well.
class DecodeTurns {
public:
    DecodeTurns() { InitializeCriticalSection(&lock_); }
    ~DecodeTurns() { DeleteCriticalSection(&lock_); }
    DecodeTurns(const DecodeTurns&) = delete;
    DecodeTurns& operator=(const DecodeTurns&) = delete;

    // Waits for the turn; false, without it, when stop fired first.
    bool take(const StopCheck& stop);
    void giveBack();
    void wakeWaiters();

private:
    struct Waiter {
        HANDLE wake = nullptr; // auto-reset; none when the system had none to give
        bool granted = false;  // the turn was handed to it
        Waiter* next = nullptr;
    };
    void unlink(const Waiter& waiter); // under the lock

    // A stop is asked outside the lock: it may take locks of its own.
    CRITICAL_SECTION lock_;
    bool held_ = false;
    Waiter* first_ = nullptr; // the queue, in the order they came
    Waiter* last_ = nullptr;
};

// A waiter without an event of its own looks again this often rather than
// being refused.
constexpr DWORD NO_EVENT_LOOK_MS = 2;

bool DecodeTurns::take(const StopCheck& stop) {
    if (stop && stop())
        return false;
    Waiter me;
    EnterCriticalSection(&lock_);
    if (!held_) {
        held_ = true;
        LeaveCriticalSection(&lock_);
        return true;
    }
    me.wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (last_)
        last_->next = &me;
    else
        first_ = &me;
    last_ = &me;
    LeaveCriticalSection(&lock_);
    // Asked once more in the queue: a stop that fired before it joined
    // woke nobody.
    bool granted = false;
    for (;;) {
        EnterCriticalSection(&lock_);
        granted = me.granted;
        LeaveCriticalSection(&lock_);
        if (granted || (stop && stop()))
            break;
        if (me.wake)
            WaitForSingleObject(me.wake, INFINITE);
        else
            Sleep(NO_EVENT_LOOK_MS);
    }
    if (!granted) {
        EnterCriticalSection(&lock_);
        granted = me.granted; // it may have been handed over since
        if (!granted)
            unlink(me);
        LeaveCriticalSection(&lock_);
    }
    // Nobody sets the event once the waiter is out of the queue.
    if (me.wake)
        CloseHandle(me.wake);
    if (!granted)
        return false;
    if (stop && stop()) {
        giveBack();
        return false;
    }
    return true;
}

void DecodeTurns::giveBack() {
    EnterCriticalSection(&lock_);
    if (Waiter* next = first_) {
        first_ = next->next;
        if (!first_)
            last_ = nullptr;
        next->granted = true; // still held: the turn passes straight on
        if (next->wake)
            SetEvent(next->wake);
    } else {
        held_ = false;
    }
    LeaveCriticalSection(&lock_);
}

void DecodeTurns::wakeWaiters() {
    EnterCriticalSection(&lock_);
    for (Waiter* w = first_; w; w = w->next)
        if (w->wake)
            SetEvent(w->wake);
    LeaveCriticalSection(&lock_);
}

void DecodeTurns::unlink(const Waiter& waiter) {
    Waiter* before = nullptr;
    Waiter** link = &first_;
    while (*link != &waiter) {
        before = *link;
        link = &before->next;
    }
    *link = waiter.next;
    if (last_ == &waiter)
        last_ = before;
}

// The process's one turn: what keeps the decodes under way within one budget.
DecodeTurns decodeTurns;

class DecodeTurn {
public:
    explicit DecodeTurn(const StopCheck& stop) : held_(decodeTurns.take(stop)) {}
    ~DecodeTurn() { giveBack(); }
    DecodeTurn(const DecodeTurn&) = delete;
    DecodeTurn& operator=(const DecodeTurn&) = delete;
    explicit operator bool() const { return held_; }
    void giveBack() {
        if (held_)
            decodeTurns.giveBack();
        held_ = false;
    }

private:
    bool held_;
};

struct AverageRows {
    const PixelBuffer* src;
    const FittedPlan* plan;
    uint8_t* bits;
    int32_t first, end;
    bool ok;
};

DWORD WINAPI averageRowsThread(LPVOID param) {
    AverageRows* job = static_cast<AverageRows*>(param);
    job->ok = averagePixelRows(job->src->data.get(), job->src->width, job->src->height, job->bits, job->plan->width,
                               job->plan->height, job->first, job->end);
    return 0;
}

bool severalProcessors() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 1;
}

// A large copy (full screen) is made in two halves at once, one on a helper
// thread: it is part of the time from a song change to the picture.
bool averageFitted(const PixelBuffer& src, const FittedPlan& plan, uint8_t* bits) {
    constexpr uint64_t PARALLEL_PIXELS = 256 * 1024;
    if (uint64_t(plan.width) * uint64_t(plan.height) < PARALLEL_PIXELS || !severalProcessors())
        return averagePixels(src.data.get(), src.width, src.height, bits, plan.width, plan.height);
    const int32_t split = plan.height / 2;
    AverageRows upper{&src, &plan, bits, split, plan.height, false};
    HANDLE helper = CreateThread(nullptr, 0, averageRowsThread, &upper, 0, nullptr);
    if (!helper)
        return averagePixels(src.data.get(), src.width, src.height, bits, plan.width, plan.height);
    const bool lower = averagePixelRows(src.data.get(), src.width, src.height, bits, plan.width, plan.height, 0, split);
    WaitForSingleObject(helper, INFINITE);
    CloseHandle(helper);
    return lower && upper.ok;
}

// Writes the fitted copy's pixels into the DIB section's bits.
bool fillFitted(const DecodedImage& image, const FittedPlan& plan, HBITMAP section, uint8_t* bits) {
    const PixelBuffer& src = image.pixels;
    switch (plan.kind) {
    case FittedKind::OWN:
    case FittedKind::COPY:
        std::memcpy(bits, src.data.get(), src.rowBytes() * size_t(src.height));
        return true;
    case FittedKind::NEAREST:
        return resizePixelsFrom(src.data.get(), src.width, src.height, image.width, image.height, bits, plan.width,
                                plan.height);
    case FittedKind::AVERAGE:
        return averageFitted(src, plan, bits);
    case FittedKind::STRETCH: {
        // The platform's stretch, as a StretchBlt of the picture would draw
        // it; the stretch mode of the DC is left as it comes.
        MemoryDc dc;
        if (!dc)
            return false;
        Selection selected(dc.get(), section);
        DibInfo info = dibInfo(src.width, src.height);
        return StretchDIBits(dc.get(), 0, 0, plan.width, plan.height, 0, 0, src.width, src.height, src.data.get(),
                             reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY) != 0;
    }
    case FittedKind::NONE:
        break;
    }
    return false;
}

} // namespace

void wakeWaitingDecodes() { decodeTurns.wakeWaiters(); }

DecodedImage* loadDecodedImage(const char* path, const char* extension, const DecodeTarget& target,
                               const JpegErrorReport& report, const StopCheck& stop) {
    FileStamp stamp;
    const bool stamped = readFileStamp(path, stamp);
    std::optional<ScaledPixels> decoded;
    std::string refusal;
    {
        DecodeTurn turn(stop);
        if (!turn)
            return nullptr;
        try {
            decoded = readPixels(path, extension, target, [&refusal](const char* message) { refusal = message; },
                                 stop);
        } catch (...) {
            decoded.reset(); // out of memory: as a file that does not load
        }
    }
    if (!decoded && !refusal.empty() && report && !(stop && stop()))
        report(refusal.c_str());
    if (decoded && target.zoomed())
        decoded = reduceForZoom(std::move(*decoded), target);
    if (!decoded || !decoded->pixels.data)
        return nullptr;
    DecodedImage* image = new (std::nothrow) DecodedImage;
    if (!image)
        return nullptr;
    try {
        image->path = path;
        image->extension = extension;
    } catch (...) {
        delete image;
        return nullptr;
    }
    image->serial = ++lastSerial;
    image->stamp = stamp;
    image->stamped = stamped;
    image->width = decoded->fullWidth;
    image->height = decoded->fullHeight;
    image->upright = target.exifOrientation != 0;
    image->managed = target.colourManagement != 0;
    image->colour = std::move(decoded->colour);
    image->pixels = std::move(decoded->pixels);
    return image;
}

const FittedCopy* fittedCopyFor(DecodedImage& image, const DecodeTarget& target) {
    // A zoomed view draws its part of the held pixels themselves.
    if (target.zoomed())
        return nullptr;
    const FittedPlan plan = planFittedCopy(target, image.width, image.height, image.pixels.width, image.pixels.height);
    if (plan.kind == FittedKind::NONE)
        return nullptr;
    if (image.fitted.bitmap && image.fitted.plan == plan)
        return &image.fitted;
    // The old copy goes first: at no time are two held.
    if (image.fitted.bitmap) {
        DeleteObject(image.fitted.bitmap);
        image.fitted = {};
    }
    if (pixelArrayBytes(plan.width, plan.height) == 0)
        return nullptr;
    DibInfo info = dibInfo(plan.width, plan.height);
    void* bits = nullptr;
    GdiObject<HBITMAP> section(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits)
        return nullptr;
    if (!fillFitted(image, plan, section.get(), static_cast<uint8_t*>(bits)))
        return nullptr;
    GdiFlush(); // the pixels written through the pointer are complete before any blit
    image.fitted.bitmap = section.release();
    image.fitted.plan = plan;
    return &image.fitted;
}

std::optional<LoadedImage> GdiImageLoader::load(const char* path, const char* extension) {
    DecodeFailures here;
    DecodedImage* image = loadDecodedImage(
        path, extension, target_,
        [&here, path](const char* message) {
            try {
                here.add(path, message);
            } catch (...) {
                // Out of memory: the file goes unreported.
            }
        },
        stop_);
    if (!here.empty() && !quiet()) failures_->add(here);
    if (!image)
        return std::nullopt;
    return LoadedImage{image, image->width, image->height};
}

void showDecodeFailures(const DecodeFailures& failures) {
    if (failures.empty())
        return;
    try {
        std::u16string text = utf16FromUtf8(failures.text().c_str());
        MessageBoxW(nullptr, reinterpret_cast<LPCWSTR>(text.c_str()), nullptr, MB_OK);
    } catch (...) {
        // Out of memory: no box.
    }
}

void GdiImageLoader::release(ImageHandle handle) {
    releaseImage(static_cast<DecodedImage*>(handle));
}

} // namespace folvane
