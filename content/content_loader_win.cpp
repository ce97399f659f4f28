// Loading a song's content: its images, or the text from its tag when none of
// them shows. A song change builds the whole result on a loader thread of its
// own and posts it to the viewer with a generation number; the window thread
// installs only the newest result and frees any other, so a superseded load
// never shows and the window thread never waits for one.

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

GdiImageLoader gdiLoader;
std::atomic<uint32_t> latestGeneration;
std::vector<HANDLE> loaderThreads; // touched on the window thread only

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

uint32_t fixtitlesBits() { return static_cast<uint32_t>(hostIniInt(HOST_KEY_FIX_TITLES, 1)); }

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

// Everything a full load decides, built off to the side. False when the load
// was superseded on the way.
bool buildFullResult(ContentResult& r, const std::string& path, const PluginSettings& s, const StopCheck& stop) {
    int32_t depth = s.subfoldersToSearch == NO_DEPTH_LIMIT ? -1 : s.subfoldersToSearch;
    Win32DirectoryLister lister;
    uint16_t found = searchImages(r.images, folderOf(path), depth, lister, stop);
    if (stop && stop()) return false;
    if (found > 0 && showImage(r.images, 0, gdiLoader, stop)) {
        r.textMode = 0;
        return true;
    }
    if (stop && stop()) return false;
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

DWORD WINAPI loaderThread(LPVOID param) {
    std::unique_ptr<LoadJob> job(static_cast<LoadJob*>(param));
    ContentResult* result = nullptr;
    try {
        const uint32_t gen = job->generation;
        StopCheck stop = [gen] { return latestGeneration.load() != gen; };
        result = new ContentResult;
        result->forSongChange = true;
        if (buildFullResult(*result, job->path, job->settings, stop) && !stop() &&
            PostMessageA(job->viewer, WM_CONTENT_READY, gen, reinterpret_cast<LPARAM>(result)))
            return 0; // the window thread owns it now
    } catch (...) {
        // Out of memory: this song keeps the previous content.
    }
    freeResult(result);
    return 0;
}

void closeFinishedLoaders() {
    std::erase_if(loaderThreads, [](HANDLE h) {
        if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return false;
        CloseHandle(h);
        return true;
    });
}

} // namespace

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
    HANDLE h = CreateThread(nullptr, 0, loaderThread, job, 0, nullptr);
    if (!h) {
        delete job;
        return;
    }
    loaderThreads.push_back(h);
}

void onContentReady(WPARAM generation, LPARAM param) {
    auto* result = reinterpret_cast<ContentResult*>(param);
    if (result && static_cast<uint32_t>(generation) == latestGeneration.load()) install(*result);
    freeResult(result);
}

void loadContent(const char* path, int full) {
    std::string p = path ? path : "";
    try {
        if (full) {
            ++latestGeneration; // a result still on its way is older than this one
            ContentResult r;
            buildFullResult(r, p, settings, {});
            install(r);
            releaseImageList(r.images, gdiLoader);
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
    for (HANDLE h : loaderThreads) {
        DWORD spent = GetTickCount() - start;
        DWORD left = spent < LOADER_STOP_WAIT_MS ? LOADER_STOP_WAIT_MS - spent : 0;
        if (WaitForSingleObject(h, left) != WAIT_OBJECT_0) allEnded = false;
        CloseHandle(h);
    }
    loaderThreads.clear();
    // Results posted before the stop would die with the window: free them.
    MSG m;
    while (viewerWindow && PeekMessageA(&m, viewerWindow, WM_CONTENT_READY, WM_CONTENT_READY, PM_REMOVE))
        freeResult(reinterpret_cast<ContentResult*>(m.lParam));
    return allEnded;
}

void freeContent() {
    releaseImageList(imageList, gdiLoader);
    contentText = ContentText{};
}

int stepImage(uint16_t request) { return showImage(imageList, request, gdiLoader); }
int stepPreviousImage() { return showPreviousImage(imageList, gdiLoader); }

} // namespace folvane
