// The loader's threads: a song change's loader, the build of F5 or a drop,
// and the background decodes, each started by the window thread with a job
// that is its own (a copy of the path, a snapshot of the settings, the
// target decoded for), and each handing what it made over through its slot.
// A thread that is superseded ends at its next check and shows nothing more;
// quit closes the message boxes the loaders wait in and waits for them.

#include "content/loader/loader_threads_win.h"

#include <atomic>
#include <new>
#include <utility>
#include <vector>

#include "content/loader/content_loader_win.h"
#include "content/loader/content_pipeline.h"
#include "content/loader/image_decode_win.h"
#include "content/loader/song_pictures_win.h"
#include "content/search/directory_lister_win.h"
#include "ground/host_interface.h"
#include "ground/settings_store_win.h"
#include "ground/shell_state_win.h"

namespace folvane {

// Kept from one draw to the next, which may ask again; window thread only.
SharperRequest sharperAsked;

namespace {

constexpr DWORD LOADER_STOP_SLICE_MS = 50;

struct LoaderThread {
    HANDLE handle;
    DWORD id;
};
// Every thread the loader has started and not yet closed: quit waits for
// them. Touched on the window thread only.
std::vector<LoaderThread> loaderThreads;

// Sharper decodes under way. One at a time: while the area is dragged
// larger step by step, the steps in between ask for nothing, and the draw
// that shows the result asks again if the area has grown past it. Any
// thread: the decode's own counts it down.
std::atomic<int> sharperDecodes;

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
        if (!decodedAsAsked(*image, target_)) return false; // turned or coloured otherwise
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
// was superseded on the way. With progress, the song's own folder's image
// goes ahead as it is found (progress->shown, its fitted copy made), and
// r.content.shownEarly says so.
bool buildFullResult(ContentResult& r, const std::string& path, const PluginSettings& s, const DecodeTarget& target,
                     const StopCheck& stop, DecodeFailures& failures, DecodedImage** reuse = nullptr,
                     const LoadProgress* progress = nullptr) {
    Win32DirectoryLister lister;
    FullLoadLoader loader(target, &failures, stop, reuse);
    ContentSources sources{lister, loader,
                           [](const std::string& song) { return listSongPictures(song); },
                           unicodeTextCodec(), fixtitlesBits(), {}};
    // Nobody else has a newly decoded image yet: its fitted copy is made
    // here, and the window thread only copies it.
    const auto fitted = [&](ImageHandle shown) {
        if (!loader.isReused(shown)) fittedCopyFor(*static_cast<DecodedImage*>(shown), target);
    };
    LoadProgress early;
    if (progress) {
        early = *progress;
        early.shown = [&](SongContent& content) {
            fitted(content.images.bitmap);
            progress->shown(content);
        };
    }
    if (!buildSongContent(r.content, path, s, sources, stop, progress ? &early : nullptr)) return false;
    if (r.content.textMode == 0 && !r.content.shownEarly) fitted(r.content.images.bitmap);
    return true;
}

// When a song's load hands over its own folder's image ahead of the rest:
// a search that has ended by then hands over everything at once, so that an
// album as most are comes up whole, list and all. And how often the load
// then hands over its list as the search grows it: often enough that the
// Jump list is seen to follow, seldom enough that copying a large list costs
// little beside the search.
constexpr DWORD EARLY_AFTER_MS = 100;
constexpr DWORD GROWTH_INTERVAL_MS = 250;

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
        const HWND viewer = job->viewer;
        const auto wanted = [&] { return !stop() && IsWindow(viewer); };
        // The song's own folder's image goes to the screen at once; the
        // list follows as the search grows it, then whole at its end.
        LoadProgress progress;
        progress.late = [start = GetTickCount()] { return GetTickCount() - start >= EARLY_AFTER_MS; };
        progress.shown = [&](SongContent& early) {
            if (!wanted()) return;
            std::unique_ptr<ContentResult, void (*)(ContentResult*)> first(new ContentResult, freeResult);
            first->forSongChange = true;
            swapImageLists(first->content.images, early.images);
            first->content.textMode = early.textMode;
            readySlot.offer(gen, first.release());
            PostMessageA(viewer, WM_CONTENT_READY, gen, 0);
        };
        progress.due = [last = GetTickCount()]() mutable {
            const DWORD now = GetTickCount();
            if (now - last < GROWTH_INTERVAL_MS) return false;
            last = now;
            return true;
        };
        progress.grown = [&](ImageList& grown) {
            if (!wanted()) return;
            growthSlot.offer(gen, std::move(grown.paths));
            PostMessageA(viewer, WM_CONTENT_READY, gen, 0);
        };
        if (buildFullResult(*result, job->path, job->settings, job->target, stop, failures, &job->reuse, &progress) &&
            wanted()) {
            if (result->content.shownEarly) {
                growthSlot.offer(gen, std::move(result->content.images.paths));
            } else {
                readySlot.offer(gen, result);
                result = nullptr; // the slot owns it now; a result nobody takes is freed at quit
            }
            PostMessageA(viewer, WM_CONTENT_READY, gen, 0);
            // The song's content is on its way to the screen; the box says
            // which of its files did not load, one box for the whole load.
            // A newer load closes it.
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

} // namespace

uint32_t fixtitlesBits() { return static_cast<uint32_t>(hostIniInt(HOST_KEY_FIX_TITLES, 1)); }

void buildBesideWindowThread(FullBuild& job) {
    HANDLE thread = CreateThread(nullptr, 0, fullBuildThread, &job, 0, nullptr);
    if (!thread) {
        fullBuildThread(&job);
        return;
    }
    waitHandlingMessages(thread, INFINITE);
    CloseHandle(thread);
}

void cancelBackgroundDecodes() {
    readAheadSlot.ask();
    sharperSlot.ask();
    sharperAsked = {};
}

void startReadAhead() {
    const uint32_t generation = readAheadSlot.ask();
    if (imageList.count < 2 || !imageList.bitmap || viewer().state.textMode != 0) return;
    const uint16_t next = static_cast<uint16_t>(imageList.current + 1 >= imageList.count ? 0 : imageList.current + 1);
    std::string name;
    const std::string& path = imageList.paths[next];
    const char* extension = copyEntryForLoading(path, name);
    if (!extension) return;
    DecodeJob* job = nullptr;
    try {
        job = new DecodeJob{DecodeKind::READ_AHEAD, path, extension, decodeTargetNow(), generation, {},
                            latestGeneration.load(), viewer().window};
    } catch (...) {
        return;
    }
    readAheadSlot.started(generation, path);
    if (!startDecode(job)) readAheadSlot.finished(generation);
}

void closeLoaderBoxes() {
    for (const LoaderThread& t : loaderThreads) EnumThreadWindows(t.id, closeDecoderBox, 0);
}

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

void requestSharperImage() { requestSharperImage(decodeTargetNow()); }

void startContentLoad(const char* path) {
    closeFinishedLoaders();
    LoadJob* job = nullptr;
    try {
        job = new LoadJob{path ? path : "", 0, settings, viewer().window, decodeTargetNow()};
        loaderThreads.reserve(loaderThreads.size() + 1);
    } catch (...) {
        delete job;
        return;
    }
    job->reuse = retainImage(static_cast<DecodedImage*>(imageList.bitmap));
    cancelBackgroundDecodes();
    // Bumping the generation supersedes the load that runs now, if any.
    job->generation = supersedeLoads();
    closeLoaderBoxes();
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, loaderThread, job, 0, &id);
    if (!h) {
        delete job;
        return;
    }
    loaderThreads.push_back({h, id});
}

bool stopContentLoads() {
    supersedeLoads();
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
        growthSlot.clear();
        cancelBackgroundDecodes();
    }
    return allEnded;
}

} // namespace folvane
