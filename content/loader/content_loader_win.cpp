// Loading a song's content: its images, or the text from its tag when none of
// them shows. A song change builds the whole result on a loader thread of its
// own; F5 and a drop build it on the window thread. Every load carries a
// generation number and only the newest one's result is ever installed.
//
// A finished result waits in a slot that this file owns; the message that
// tells the viewer about it carries only the generation, so a message from
// anywhere else can never make the plug-in touch memory. The window thread
// installs the result when the shared list is not in use: a decoder's message
// box runs a message loop in the middle of a step, and the result that
// arrives meanwhile waits until the step has finished with the list.
//
// Beside the loads, two kinds of decode run in the background, each in a
// slot of its own that takes only the result of the newest request: the
// read-ahead of the next image in stepping order, which a step takes instead
// of decoding, and a sharper decode of the shown image when the area has
// outgrown the pixels held (the present ones are drawn enlarged meanwhile).
// Neither is ever waited for: a step that finds no read-ahead decodes itself.

#include "content/loader/content_loader_win.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "content/loader/content_pipeline.h"
#include "content/search/directory_lister_win.h"
#include "content/loader/image_decode_win.h"
#include "content/loader/song_pictures_win.h"
#include "ground/host_interface.h"
#include "ground/settings.h"
#include "ground/settings_store_win.h"
#include "ground/shell_state_win.h"
#include "res/resource_ids.h"

namespace folvane {

ImageList imageList;

namespace {

// Set by quit while a step or a load is under way on the window thread
// (quit came through the messages handled while it waited): the step ends
// at its next check and the content goes when it has.
bool quitWhileBusy;
bool quitting;

// Waits for object with the thread's messages handled meanwhile, as a
// message box's loop handles them; false when the time ran out.
bool waitHandlingMessages(HANDLE object, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    // A WM_QUIT taken from the queue meanwhile is posted again afterwards,
    // so that the host's own loop still ends.
    bool quitSeen = false;
    WPARAM quitCode = 0;
    bool signalled;
    for (;;) {
        DWORD left = INFINITE;
        if (timeoutMs != INFINITE) {
            const DWORD spent = GetTickCount() - start;
            left = spent < timeoutMs ? timeoutMs - spent : 0;
        }
        const DWORD r = MsgWaitForMultipleObjects(1, &object, FALSE, left, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1) {
            signalled = r == WAIT_OBJECT_0 || WaitForSingleObject(object, 0) == WAIT_OBJECT_0;
            break;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quitSeen = true;
                quitCode = msg.wParam;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (quitSeen) PostQuitMessage(static_cast<int>(quitCode));
    return signalled;
}

constexpr DWORD LOADER_STOP_WAIT_MS = 5000;
constexpr DWORD LOADER_STOP_SLICE_MS = 50;

GdiImageLoader gdiLoader;
std::atomic<uint32_t> latestGeneration;

struct LoaderThread {
    HANDLE handle;
    DWORD id;
};
std::vector<LoaderThread> loaderThreads; // touched on the window thread only

// Window thread only: steps and synchronous loads in progress. While it is
// above zero the shared list is in use and a new step is refused, so that a
// decoder's box never opens inside another one.
int contentBusy;

struct ContentResult {
    SongContent content;
    bool forSongChange = false;
};

struct LoadJob {
    std::string path;
    uint32_t generation;
    PluginSettings settings; // a snapshot: the dialog may change the live one meanwhile
    HWND viewer;
    DecodeTarget target;
    // The image shown when the song changed, for a list that starts with it.
    DecodedImage* reuse = nullptr;
    ~LoadJob() { releaseImage(reuse); }
};

void freeResult(ContentResult* r) {
    if (!r) return;
    releaseImageList(r->content.images, gdiLoader);
    delete r;
}

// A decoded image waiting for the window thread. Only the result of the
// request made last is taken in: asking anew drops what is held and refuses
// whatever older decodes still offer. While the decode of the last request
// runs, its file is known, so that a step to that file waits for it rather
// than decoding it a second time.
class ImageSlot {
public:
    void attach() {
        InitializeCriticalSection(&lock_);
        idle_ = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    }
    void detach() {
        ask();
        if (idle_) CloseHandle(idle_);
        idle_ = nullptr;
        DeleteCriticalSection(&lock_);
    }

    // The decode answering the request of this generation has started on
    // path (window thread), and has ended, whatever came of it (its thread).
    void started(uint32_t generation, const std::string& path) {
        EnterCriticalSection(&lock_);
        if (generation == wanted_) {
            underWay_ = path;
            if (idle_) ResetEvent(idle_);
        }
        LeaveCriticalSection(&lock_);
    }
    void finished(uint32_t generation) {
        EnterCriticalSection(&lock_);
        if (generation == wanted_) idleNow();
        LeaveCriticalSection(&lock_);
    }

    // Waits (bounded) for the decode under way when it is of path, the
    // window's messages handled meanwhile. Window thread.
    void awaitDecodeOf(const char* path, DWORD timeoutMs) {
        EnterCriticalSection(&lock_);
        const bool same = !underWay_.empty() && underWay_ == path;
        LeaveCriticalSection(&lock_);
        if (same && idle_) waitHandlingMessages(idle_, timeoutMs);
    }

    // A new request; its generation. Window thread.
    uint32_t ask() {
        EnterCriticalSection(&lock_);
        DecodedImage* dropped = image_;
        image_ = nullptr;
        idleNow(); // whatever runs now answers an older request
        const uint32_t generation = ++wanted_;
        LeaveCriticalSection(&lock_);
        releaseImage(dropped);
        return generation;
    }

    // Keeps image when it answers the request made last, else frees it.
    bool offer(uint32_t generation, DecodedImage* image) {
        EnterCriticalSection(&lock_);
        const bool taken = generation == wanted_ && !image_;
        if (taken) image_ = image;
        LeaveCriticalSection(&lock_);
        if (!taken) releaseImage(image);
        return taken;
    }

    bool wanted(uint32_t generation) {
        EnterCriticalSection(&lock_);
        const bool w = generation == wanted_;
        LeaveCriticalSection(&lock_);
        return w;
    }

    // What is held, handed over; NULL when nothing has arrived yet.
    DecodedImage* take() {
        EnterCriticalSection(&lock_);
        DecodedImage* image = image_;
        image_ = nullptr;
        LeaveCriticalSection(&lock_);
        return image;
    }

private:
    void idleNow() {
        underWay_.clear();
        if (idle_) SetEvent(idle_);
    }

    CRITICAL_SECTION lock_;
    HANDLE idle_ = nullptr; // set while no decode of the last request runs
    std::string underWay_;
    DecodedImage* image_ = nullptr;
    uint32_t wanted_ = 0;
};

ImageSlot readAheadSlot;
ImageSlot sharperSlot;

// The sharper decode asked for last (window thread): for which image and
// which target, so that redraws while it runs do not ask again.
struct SharperRequest {
    uint32_t serial = 0;
    DecodeTarget target{};
};
SharperRequest sharperAsked;
// Sharper decodes under way. One at a time: while the area is dragged
// larger step by step, the steps in between ask for nothing, and the draw
// that shows the result asks again if the area has grown past it.
std::atomic<int> sharperDecodes;

class SharperUnderWay {
public:
    explicit SharperUnderWay(bool counts) : counts_(counts) {}
    ~SharperUnderWay() { done(); }
    SharperUnderWay(const SharperUnderWay&) = delete;
    SharperUnderWay& operator=(const SharperUnderWay&) = delete;
    void done() {
        if (counts_) --sharperDecodes;
        counts_ = false;
    }

private:
    bool counts_;
};

enum class DecodeKind { READ_AHEAD, SHARPER };

struct DecodeJob {
    DecodeKind kind;
    std::string path;
    std::string extension;
    DecodeTarget target;
    uint32_t generation;     // of its slot's request
    FileStamp stamp;         // a sharper decode: the file must still be the one shown
    uint32_t contentGeneration;
    HWND viewer;
};

// The newest finished result not yet installed, with its generation.
class ReadySlot {
public:
    void attach() { InitializeCriticalSection(&lock_); }
    void detach() { DeleteCriticalSection(&lock_); }

    // Keeps the newer of the result held and r; frees the other.
    void offer(uint32_t generation, ContentResult* r) {
        ContentResult* loser = r;
        EnterCriticalSection(&lock_);
        if (!result_ || generation >= generation_) {
            loser = result_;
            result_ = r;
            generation_ = generation;
        }
        LeaveCriticalSection(&lock_);
        freeResult(loser);
    }

    // The result held, if it is that of the given generation.
    ContentResult* take(uint32_t generation) {
        ContentResult* r = nullptr;
        EnterCriticalSection(&lock_);
        if (result_ && generation_ == generation) {
            r = result_;
            result_ = nullptr;
        }
        LeaveCriticalSection(&lock_);
        return r;
    }

    void clear() {
        EnterCriticalSection(&lock_);
        ContentResult* r = result_;
        result_ = nullptr;
        LeaveCriticalSection(&lock_);
        freeResult(r);
    }

private:
    CRITICAL_SECTION lock_;
    ContentResult* result_ = nullptr;
    uint32_t generation_ = 0;
};

ReadySlot readySlot;

ViewerContext* context; // the entry's, from init: the loader writes textMode
DecodeTarget (*targetNow)(); // the display's: what the viewer draws into now

DecodeTarget currentDecodeTarget() { return targetNow ? targetNow() : DecodeTarget{}; }

uint32_t fixtitlesBits() { return static_cast<uint32_t>(hostIniInt(HOST_KEY_FIX_TITLES, 1)); }

// A full load's loader. The list's first entry, when it is the image shown
// before (the same file, unchanged since it was read, and its pixels still
// cover the size drawn), is that image again instead of a new decode.
class FullLoadLoader final : public GdiImageLoader {
public:
    // A superseded load shows no more decoder messages, and its decode
    // ends at its next row or scan.
    FullLoadLoader(const DecodeTarget& target, DecodeFailures* failures, const StopCheck& stop, DecodedImage** reuse)
        : GdiImageLoader(target, failures, stop, stop), reuse_(reuse) {}

    std::optional<LoadedImage> load(const char* path, const char* extension) override {
        const bool first = !asked_;
        asked_ = true;
        if (first && reusable(path)) {
            DecodedImage* image = *reuse_;
            *reuse_ = nullptr; // the job's reference goes with it
            reused_ = image;
            return LoadedImage{image, image->width, image->height};
        }
        return GdiImageLoader::load(path, extension);
    }

    // The image handed over again, which others hold as well.
    bool isReused(ImageHandle handle) const { return handle && handle == reused_; }

private:
    bool reusable(const char* path) const {
        const DecodedImage* image = reuse_ ? *reuse_ : nullptr;
        if (!image || image->path != path || !image->stamped) return false;
        if (image->upright != (target_.exifOrientation != 0)) return false; // turned otherwise
        FileStamp now;
        if (!readFileStamp(path, now) || !(now == image->stamp)) return false;
        return !planFittedCopy(target_, image->width, image->height, image->pixels.width, image->pixels.height)
                    .provisional;
    }

    DecodedImage** reuse_;
    bool asked_ = false;
    ImageHandle reused_ = nullptr;
};

// Everything a full load decides, built off to the side. False when the load
// was superseded on the way.
bool buildFullResult(ContentResult& r, const std::string& path, const PluginSettings& s, const DecodeTarget& target,
                     const StopCheck& stop, DecodeFailures& failures, DecodedImage** reuse = nullptr) {
    Win32DirectoryLister lister;
    FullLoadLoader loader(target, &failures, stop, reuse);
    ContentSources sources{lister, loader,
                           [](const std::string& song) { return listSongPictures(song); },
                           unicodeTextCodec(), fixtitlesBits(), {}};
    if (!buildSongContent(r.content, path, s, sources, stop)) return false;
    // Nobody else has a newly decoded image yet: its fitted copy is made
    // here, and the window thread only copies it.
    if (r.content.textMode == 0 && !loader.isReused(r.content.images.bitmap))
        fittedCopyFor(*static_cast<DecodedImage*>(r.content.images.bitmap), target);
    return true;
}

void cancelBackgroundDecodes() {
    readAheadSlot.ask();
    sharperSlot.ask();
    sharperAsked = {};
}

bool startDecode(DecodeJob* job);

// The next image in stepping order, decoded beside the window thread.
void startReadAhead() {
    const uint32_t generation = readAheadSlot.ask();
    if (imageList.count < 2 || !imageList.bitmap || viewer().state.textMode != 0) return;
    const uint16_t next = static_cast<uint16_t>(imageList.current + 1 >= imageList.count ? 0 : imageList.current + 1);
    char name[MAX_ENTRY_BYTES + 1];
    const std::string& path = imageList.paths[next];
    const char* extension = copyEntryForLoading(path, name);
    if (!extension) return;
    DecodeJob* job = nullptr;
    try {
        job = new DecodeJob{DecodeKind::READ_AHEAD, path, extension, currentDecodeTarget(), generation, {},
                            latestGeneration.load(), viewer().window};
    } catch (...) {
        return;
    }
    readAheadSlot.started(generation, path);
    if (!startDecode(job)) readAheadSlot.finished(generation);
}

void install(ContentResult& r) {
    cancelBackgroundDecodes();
    swapImageLists(imageList, r.content.images);
    // The old content goes before anything is drawn: never three copies.
    releaseImageList(r.content.images, gdiLoader);
    if (r.content.textMode == 1) std::swap(contentText, r.content.text);
    if (context) context->state.textMode = r.content.textMode;
    notifyContentChanged(r.forSongChange);
    startReadAhead();
}

// A sharper copy of the shown image, if one has come for it.
void installSharperImage() {
    if (contentBusy > 0) return;
    DecodedImage* sharper = sharperSlot.take();
    if (!sharper) return;
    DecodedImage* shown = static_cast<DecodedImage*>(imageList.bitmap);
    if (!shown || shown->serial != sharperAsked.serial || viewer().state.textMode != 0) {
        releaseImage(sharper);
        return;
    }
    // A picture that the budget holds to a smaller scale comes out no
    // sharper than the one shown and still short of the size drawn: the
    // shown one stays, and the request stays answered, so that the draw
    // does not ask for it again and again.
    if (sharper->pixels.width <= shown->pixels.width && sharper->pixels.height <= shown->pixels.height &&
        planFittedCopy(sharperAsked.target, sharper->width, sharper->height, sharper->pixels.width,
                       sharper->pixels.height)
            .provisional) {
        releaseImage(sharper);
        return;
    }
    imageList.bitmap = sharper;
    releaseImage(shown);
    sharperAsked = {};
    ++contentBusy;
    notifyPictureSharpened();
    --contentBusy;
}

// Installs the waiting result when it is the newest and the list is free.
void installReadyResult() {
    if (contentBusy > 0) return;
    ContentResult* r = readySlot.take(latestGeneration.load());
    if (!r) return;
    ++contentBusy; // drawing and the dialog's refill must not see a second install
    install(*r);
    --contentBusy;
    freeResult(r);
}

void freeContentNow();

class ContentInUse {
public:
    ContentInUse() { ++contentBusy; }
    ~ContentInUse() {
        if (--contentBusy != 0) return;
        if (quitWhileBusy) {
            quitWhileBusy = false;
            freeContentNow();
            return;
        }
        installReadyResult();
        installSharperImage();
    }
    ContentInUse(const ContentInUse&) = delete;
    ContentInUse& operator=(const ContentInUse&) = delete;
};

StopCheck supersededCheck(uint32_t generation) {
    return [generation] { return latestGeneration.load() != generation; };
}

// A full load of F5 or a drop: built on a thread of its own while the
// window thread handles its messages, as a song change's load is.
struct FullBuild {
    std::string path;
    PluginSettings settings; // a snapshot: the dialog may change the live one meanwhile
    DecodeTarget target;
    StopCheck stop;
    DecodeFailures failures;
    std::unique_ptr<ContentResult, void (*)(ContentResult*)> result{nullptr, freeResult};
    bool built = false;
};

DWORD WINAPI fullBuildThread(LPVOID param) {
    FullBuild* job = static_cast<FullBuild*>(param);
    try {
        job->result.reset(new ContentResult);
        job->built = buildFullResult(*job->result, job->path, job->settings, job->target, job->stop, job->failures);
    } catch (...) {
        job->built = false; // out of memory: the content stays as it was
    }
    return 0;
}

void buildBesideWindowThread(FullBuild& job) {
    HANDLE thread = CreateThread(nullptr, 0, fullBuildThread, &job, 0, nullptr);
    if (!thread) {
        fullBuildThread(&job);
        return;
    }
    waitHandlingMessages(thread, INFINITE);
    CloseHandle(thread);
}

DWORD WINAPI loaderThread(LPVOID param) {
    std::unique_ptr<LoadJob> job(static_cast<LoadJob*>(param));
    ContentResult* result = nullptr;
    try {
        const uint32_t gen = job->generation;
        StopCheck stop = supersededCheck(gen);
        result = new ContentResult;
        result->forSongChange = true;
        DecodeFailures failures;
        // A viewer that is gone would never take the result: PostMessage to
        // no window posts to this thread's own queue and reports success.
        if (buildFullResult(*result, job->path, job->settings, job->target, stop, failures, &job->reuse) &&
            !stop() && IsWindow(job->viewer)) {
            readySlot.offer(gen, result);
            result = nullptr; // the slot owns it now; a result nobody takes is freed at quit
            PostMessageA(job->viewer, WM_CONTENT_READY, gen, 0);
            // The song's content is on its way to the screen; the box says
            // which of its files did not load. A newer load closes it.
            if (!stop()) showDecodeFailures(failures);
        }
    } catch (...) {
        // Out of memory: this song keeps the previous content.
    }
    freeResult(result);
    return 0;
}

// Tells the slot that its decode has ended, on every way out of the thread;
// after the offer, so that a step that waited finds the image.
class DecodeEnds {
public:
    DecodeEnds(ImageSlot& slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    ~DecodeEnds() { slot_.finished(generation_); }
    DecodeEnds(const DecodeEnds&) = delete;
    DecodeEnds& operator=(const DecodeEnds&) = delete;

private:
    ImageSlot& slot_;
    uint32_t generation_;
};

DWORD WINAPI decodeThread(LPVOID param) {
    std::unique_ptr<DecodeJob> job(static_cast<DecodeJob*>(param));
    ImageSlot& slot = job->kind == DecodeKind::READ_AHEAD ? readAheadSlot : sharperSlot;
    DecodeEnds ends(slot, job->generation);
    SharperUnderWay underWay(job->kind == DecodeKind::SHARPER);
    try {
        if (!slot.wanted(job->generation)) return 0;
        // Quiet: a file that fails here is tried again by the step, which
        // shows the decoder's message. Overtaken by a step, a song change,
        // F5 or quit, the decode ends at its next row or scan.
        const uint32_t generation = job->generation;
        DecodedImage* image = loadDecodedImage(job->path.c_str(), job->extension.c_str(), job->target, {},
                                               [&slot, generation] { return !slot.wanted(generation); });
        if (!image) return 0;
        if (job->kind == DecodeKind::SHARPER && !(image->stamp == job->stamp)) {
            releaseImage(image); // another file now: the next song change or F5 shows it
            return 0;
        }
        // Overtaken by a step or a song change meanwhile: nothing more to do.
        if (!slot.wanted(job->generation)) {
            releaseImage(image);
            return 0;
        }
        // Nobody else has the image yet: its fitted copy is made here, so
        // that the window thread only copies it.
        fittedCopyFor(*image, job->target);
        // Done before the message: the draw that it brings may ask again.
        underWay.done();
        if (slot.offer(job->generation, image) && job->kind == DecodeKind::SHARPER && IsWindow(job->viewer))
            PostMessageA(job->viewer, WM_CONTENT_READY, job->contentGeneration, 0);
    } catch (...) {
        // Out of memory: the step decodes for itself.
    }
    return 0;
}

void closeFinishedLoaders() {
    std::erase_if(loaderThreads, [](const LoaderThread& t) {
        if (WaitForSingleObject(t.handle, 0) != WAIT_OBJECT_0) return false;
        CloseHandle(t.handle);
        return true;
    });
}

BOOL CALLBACK closeDecoderBox(HWND hwnd, LPARAM) {
    char cls[16] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") == 0) PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    return TRUE;
}

// The loaders' only windows are the decoder's message boxes: a superseded
// load has no use for the one it waits in.
void closeLoaderBoxes() {
    for (const LoaderThread& t : loaderThreads) EnumThreadWindows(t.id, closeDecoderBox, 0);
}

// False when the thread could not be started (the job is freed).
bool startDecode(DecodeJob* job) {
    closeFinishedLoaders();
    try {
        loaderThreads.reserve(loaderThreads.size() + 1);
    } catch (...) {
        delete job;
        return false;
    }
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, decodeThread, job, 0, &id);
    if (!h) {
        delete job;
        return false;
    }
    loaderThreads.push_back({h, id});
    return true;
}

// A step's decodes, on a thread of its own while the window thread handles
// its messages: a step over many damaged files, or one slow file, never
// leaves the player's window unanswered. One thread serves the whole step.
class StepDecoder {
public:
    StepDecoder() = default;
    ~StepDecoder() {
        if (!thread_) return;
        path_ = nullptr; // the end
        SetEvent(asked_);
        waitHandlingMessages(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(asked_);
        CloseHandle(done_);
    }
    StepDecoder(const StepDecoder&) = delete;
    StepDecoder& operator=(const StepDecoder&) = delete;

    // The image, or NULL; the file's failure, if any, into failures.
    DecodedImage* decode(const char* path, const char* extension, const DecodeTarget& target, const StopCheck& stop,
                         DecodeFailures& failures) {
        path_ = path;
        extension_ = extension;
        target_ = target;
        stop_ = &stop;
        image_ = nullptr;
        failures_.clear();
        if (started() && SetEvent(asked_)) {
            waitHandlingMessages(done_, INFINITE);
        } else {
            decodeHere(); // no thread to be had: here, then
        }
        failures.add(failures_);
        return image_;
    }

private:
    bool started() {
        if (thread_) return true;
        if (failed_) return false;
        asked_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        done_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (asked_ && done_) thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
        if (thread_) return true;
        if (asked_) CloseHandle(asked_);
        if (done_) CloseHandle(done_);
        asked_ = done_ = nullptr;
        failed_ = true;
        return false;
    }

    static DWORD WINAPI run(LPVOID param) {
        StepDecoder* self = static_cast<StepDecoder*>(param);
        for (;;) {
            WaitForSingleObject(self->asked_, INFINITE);
            if (!self->path_) return 0;
            self->decodeHere();
            SetEvent(self->done_);
        }
    }

    void decodeHere() {
        try {
            GdiImageLoader loader(target_, &failures_, {}, *stop_);
            if (std::optional<LoadedImage> loaded = loader.load(path_, extension_))
                image_ = static_cast<DecodedImage*>(loaded->handle);
        } catch (...) {
            // Out of memory: the file does not load.
        }
    }

    HANDLE thread_ = nullptr;
    HANDLE asked_ = nullptr;
    HANDLE done_ = nullptr;
    bool failed_ = false;
    // The request and its answer, handed over by the two events.
    const char* path_ = nullptr;
    const char* extension_ = nullptr;
    DecodeTarget target_{};
    const StopCheck* stop_ = nullptr;
    DecodeFailures failures_;
    DecodedImage* image_ = nullptr;
};

// Steps take the read-ahead image when it is the one asked for and its file
// is unchanged; otherwise they decode beside the window thread.
class SteppingLoader final : public GdiImageLoader {
public:
    using GdiImageLoader::GdiImageLoader;
    std::optional<LoadedImage> load(const char* path, const char* extension) override {
        // The read-ahead of this very file is under way: its decode is as
        // quick as one of our own, and the file is not decoded twice.
        readAheadSlot.awaitDecodeOf(path, LOADER_STOP_WAIT_MS);
        if (DecodedImage* ahead = readAheadSlot.take()) {
            FileStamp now;
            if (ahead->path == path && ahead->stamped && ahead->upright == (target_.exifOrientation != 0) &&
                readFileStamp(path, now) && now == ahead->stamp)
                return LoadedImage{ahead, ahead->width, ahead->height};
            releaseImage(ahead);
        }
        // Whatever still decodes beside the window thread is of no use now
        // (the step replaces the shown image, and a new read-ahead follows
        // it): it ends at its next row and leaves the decode's turn to this one.
        cancelBackgroundDecodes();
        DecodeFailures failed;
        DecodedImage* image = decoder_.decode(path, extension, target_, stop_, failed);
        if (!failed.empty() && !quiet()) failures_->add(failed);
        if (!image) return std::nullopt;
        return LoadedImage{image, image->width, image->height};
    }

private:
    StepDecoder decoder_;
};

} // namespace

void requestSharperImage(const DecodeTarget& target) {
    DecodedImage* shown = static_cast<DecodedImage*>(imageList.bitmap);
    if (!shown || viewer().state.textMode != 0) return;
    if (sharperAsked.serial == shown->serial && sharperAsked.target == target) return;
    if (sharperDecodes.load() > 0) return;
    DecodeJob* job = nullptr;
    try {
        job = new DecodeJob{DecodeKind::SHARPER, shown->path, shown->extension, target, 0, shown->stamp,
                            latestGeneration.load(), viewer().window};
    } catch (...) {
        return;
    }
    job->generation = sharperSlot.ask();
    sharperAsked = {shown->serial, target};
    ++sharperDecodes;
    if (!startDecode(job)) --sharperDecodes;
}

void requestSharperImage() { requestSharperImage(currentDecodeTarget()); }

namespace {

int afterStep(int shown) {
    if (shown) startReadAhead();
    return shown;
}

} // namespace

void contentLoadingAttach() {
    readySlot.attach();
    readAheadSlot.attach();
    sharperSlot.attach();
}

void contentLoadingDetach() {
    readySlot.clear();
    readySlot.detach();
    readAheadSlot.detach();
    sharperSlot.detach();
    forgetSongPictures();
}

void startContentLoad(const char* path) {
    closeFinishedLoaders();
    LoadJob* job = nullptr;
    try {
        job = new LoadJob{path ? path : "", 0, settings, viewer().window, currentDecodeTarget()};
        loaderThreads.reserve(loaderThreads.size() + 1);
    } catch (...) {
        delete job;
        return;
    }
    job->reuse = retainImage(static_cast<DecodedImage*>(imageList.bitmap));
    cancelBackgroundDecodes();
    // Bumping the generation supersedes the load that runs now, if any.
    job->generation = ++latestGeneration;
    closeLoaderBoxes();
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, loaderThread, job, 0, &id);
    if (!h) {
        delete job;
        return;
    }
    loaderThreads.push_back({h, id});
}

void startContentLoading(ViewerContext& viewerContext, DecodeTarget (*decodeTarget)()) {
    context = &viewerContext;
    targetNow = decodeTarget;
    quitting = false;
}

void onContentReady(WPARAM generation) {
    if (static_cast<uint32_t>(generation) != latestGeneration.load()) return;
    installReadyResult();
    installSharperImage();
}

void loadContent(const char* path, int full) {
    try {
        std::string p = path ? path : "";
        if (full) {
            if (contentBusy > 0) return; // a step or an earlier load is under way
            DecodeFailures failures;
            bool superseded = false;
            {
                ContentInUse inUse;
                const uint32_t gen = ++latestGeneration; // whatever is on its way is older now
                cancelBackgroundDecodes();
                closeLoaderBoxes();
                std::unique_ptr<FullBuild> job(new FullBuild);
                job->path = p;
                job->settings = settings;
                job->target = currentDecodeTarget();
                job->stop = supersededCheck(gen);
                buildBesideWindowThread(*job);
                superseded = job->stop() || quitting;
                if (job->built && !superseded)
                    readySlot.offer(gen, job->result.release()); // installed as the guard ends
                failures = std::move(job->failures);
            }
            if (!superseded) {
                ContentInUse boxOpen; // no step or load while the box stands
                showDecodeFailures(failures);
            }
            return;
        }
        if (viewer().state.textMode == 1) contentText = buildContentText(p.c_str(), settings, fixtitlesBits(), unicodeTextCodec());
    } catch (...) {
        // Out of memory: the content stays as it was.
    }
    notifyContentChanged(false);
}

bool stopContentLoads() {
    ++latestGeneration;
    cancelBackgroundDecodes();
    bool allEnded = true;
    DWORD start = GetTickCount();
    for (const LoaderThread& t : loaderThreads) {
        // A loader that waits in a decoder's box would hold quit up: close
        // the boxes, again at each slice, since one may open meanwhile.
        DWORD result;
        do {
            closeLoaderBoxes();
            DWORD spent = GetTickCount() - start;
            DWORD left = spent < LOADER_STOP_WAIT_MS ? LOADER_STOP_WAIT_MS - spent : 0;
            result = WaitForSingleObject(t.handle, left < LOADER_STOP_SLICE_MS ? left : LOADER_STOP_SLICE_MS);
            if (result == WAIT_TIMEOUT && left <= LOADER_STOP_SLICE_MS) break;
        } while (result == WAIT_TIMEOUT);
        if (result != WAIT_OBJECT_0) allEnded = false;
    }
    for (const LoaderThread& t : loaderThreads) CloseHandle(t.handle);
    loaderThreads.clear();
    // A result posted before the stop would never be taken; its messages, if
    // any, find an empty slot.
    if (allEnded) {
        readySlot.clear();
        cancelBackgroundDecodes();
    }
    return allEnded;
}

namespace {

void freeContentNow() {
    cancelBackgroundDecodes();
    releaseImageList(imageList, gdiLoader);
    contentText = ContentText{};
}

} // namespace

void freeContent() {
    // Quit came while a step or a load waited on the window thread: the
    // list goes when that has ended, and nothing more is shown meanwhile.
    if (contentBusy > 0) {
        quitting = true;
        quitWhileBusy = true;
        cancelBackgroundDecodes();
        return;
    }
    freeContentNow();
}

bool contentInUse() { return contentBusy > 0; }

namespace {

// One step through the shared list, forwards to request or back by one; its
// files that do not load are told in one box after it.
int step(bool back, uint16_t request) {
    if (contentBusy > 0) return 0;
    int shown;
    DecodeFailures failures;
    // A song change or quit while the step waits for a decode ends it.
    const StopCheck stop = [gen = latestGeneration.load()] { return quitting || latestGeneration.load() != gen; };
    {
        ContentInUse inUse;
        SteppingLoader loader(currentDecodeTarget(), &failures, stop, stop);
        shown = back ? showPreviousImage(imageList, loader, stop) : showImage(imageList, request, loader, stop);
    }
    if (stop()) return 0;
    if (!failures.empty()) {
        if (shown) notifyContentChanged(false); // the image stepped to is up before the box
        ContentInUse boxOpen;
        showDecodeFailures(failures);
    }
    return afterStep(shown);
}

} // namespace

int stepImage(uint16_t request) { return step(false, request); }

int stepPreviousImage() { return step(true, 0); }

} // namespace folvane
