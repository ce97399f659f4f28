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

#include "content/content_loader_win.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "content/directory_lister_win.h"
#include "content/image_decode_win.h"
#include "display/draw_win.h"
#include "plugin/host_hooks_win.h"
#include "plugin/host_interface.h"
#include "plugin/settings.h"
#include "plugin/settings_store_win.h"
#include "plugin/shell_state_win.h"
#include "prefs/preferences_win.h"
#include "res/resource_ids.h"

namespace folvane {

ImageList imageList;

namespace {

constexpr int32_t NO_DEPTH_LIMIT = 999;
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
    ImageList images;
    ContentText text;
    bool textBuilt = false;
    int32_t textMode = 1;
    bool forSongChange = false;
};

struct LoadJob {
    std::string path;
    uint32_t generation;
    PluginSettings settings; // a snapshot: the dialog may change the live one meanwhile
    HWND viewer;
};

void freeResult(ContentResult* r) {
    if (!r) return;
    releaseImageList(r->images, gdiLoader);
    delete r;
}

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

uint32_t fixtitlesBits() { return static_cast<uint32_t>(hostIniInt(HOST_KEY_FIX_TITLES, 1)); }

// Everything a full load decides, built off to the side. False when the load
// was superseded on the way.
bool buildFullResult(ContentResult& r, const std::string& path, const PluginSettings& s, const StopCheck& stop) {
    int32_t depth = s.subfoldersToSearch == NO_DEPTH_LIMIT ? -1 : s.subfoldersToSearch;
    Win32DirectoryLister lister;
    // A superseded load shows no more decoder messages.
    GdiImageLoader loader(stop);
    uint16_t found = searchImages(r.images, songFolder(path), depth, lister, stop);
    if (stop()) return false;
    if (found > 0 && showImage(r.images, 0, loader, stop)) {
        r.textMode = 0;
        return true;
    }
    if (stop()) return false;
    r.textMode = 1;
    r.text = buildContentText(path.c_str(), s, fixtitlesBits(), systemTextCodec());
    r.textBuilt = true;
    return true;
}

void drawAndNotify() {
    renderContent();
    if (HWND jump = jumpDialogWindow()) SendMessageA(jump, WM_USER, JUMP_REFILL_LIST, 0);
}

void install(ContentResult& r) {
    swapImageLists(imageList, r.images); // the old list goes with the result
    if (r.textBuilt) std::swap(contentText, r.text);
    viewerState.textMode = r.textMode;
    drawAndNotify();
    if (r.forSongChange && settings.autoHideWindow == 1) applyAutoHide();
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

class ContentInUse {
public:
    ContentInUse() { ++contentBusy; }
    ~ContentInUse() {
        if (--contentBusy == 0) installReadyResult();
    }
    ContentInUse(const ContentInUse&) = delete;
    ContentInUse& operator=(const ContentInUse&) = delete;
};

StopCheck supersededCheck(uint32_t generation) {
    return [generation] { return latestGeneration.load() != generation; };
}

DWORD WINAPI loaderThread(LPVOID param) {
    std::unique_ptr<LoadJob> job(static_cast<LoadJob*>(param));
    ContentResult* result = nullptr;
    try {
        const uint32_t gen = job->generation;
        StopCheck stop = supersededCheck(gen);
        result = new ContentResult;
        result->forSongChange = true;
        // A viewer that is gone would never take the result: PostMessage to
        // no window posts to this thread's own queue and reports success.
        if (buildFullResult(*result, job->path, job->settings, stop) && !stop() && IsWindow(job->viewer)) {
            readySlot.offer(gen, result);
            result = nullptr; // the slot owns it now; a result nobody takes is freed at quit
            PostMessageA(job->viewer, WM_CONTENT_READY, gen, 0);
        }
    } catch (...) {
        // Out of memory: this song keeps the previous content.
    }
    freeResult(result);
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

} // namespace

void contentLoadingAttach() { readySlot.attach(); }

void contentLoadingDetach() {
    readySlot.clear();
    readySlot.detach();
}

void startContentLoad(const char* path) {
    closeFinishedLoaders();
    LoadJob* job = nullptr;
    try {
        job = new LoadJob{path ? path : "", 0, settings, viewerWindow};
        loaderThreads.reserve(loaderThreads.size() + 1);
    } catch (...) {
        delete job;
        return;
    }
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

void onContentReady(WPARAM generation) {
    if (static_cast<uint32_t>(generation) == latestGeneration.load()) installReadyResult();
}

void loadContent(const char* path, int full) {
    try {
        std::string p = path ? path : "";
        if (full) {
            if (contentBusy > 0) return; // a decoder's box of an earlier step is open
            ContentInUse inUse;
            const uint32_t gen = ++latestGeneration; // whatever is on its way is older now
            closeLoaderBoxes();
            auto* r = new ContentResult;
            if (buildFullResult(*r, p, settings, supersededCheck(gen)))
                readySlot.offer(gen, r); // installed as the guard ends, if still the newest
            else
                freeResult(r);
            return;
        }
        if (viewerState.textMode == 1) contentText = buildContentText(p.c_str(), settings, fixtitlesBits(), systemTextCodec());
    } catch (...) {
        // Out of memory: the content stays as it was.
    }
    drawAndNotify();
}

bool stopContentLoads() {
    ++latestGeneration;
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
    if (allEnded) readySlot.clear();
    return allEnded;
}

void freeContent() {
    releaseImageList(imageList, gdiLoader);
    contentText = ContentText{};
}

int stepImage(uint16_t request) {
    if (contentBusy > 0) return 0;
    ContentInUse inUse;
    return showImage(imageList, request, gdiLoader);
}

int stepPreviousImage() {
    if (contentBusy > 0) return 0;
    ContentInUse inUse;
    return showPreviousImage(imageList, gdiLoader);
}

} // namespace folvane
