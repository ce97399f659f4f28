// Loading a song's content: its images, or the text from its tag when none of
// them shows. A song change builds the whole result on a loader thread of its
// own; F5 and a drop build it on a thread too, while the window thread waits
// (loader_threads_win.cpp). Every load carries a generation number and only
// the newest one's result is ever installed (result_handover_win.cpp). A
// song change whose own folder holds a picture installs it at once, and then
// the list as the search behind it grows it, the shown image kept.
//
// This file holds what the viewer shows, the shared list and text, and puts a
// result in their place. The window thread installs a result when the shared
// list is not in use: a decoder's message box runs a message loop in the
// middle of a step (list_stepping_win.cpp), and the result that arrives
// meanwhile waits until the step has finished with the list.

#include "content/loader/content_loader_win.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/loader/content_pipeline.h"
#include "content/loader/image_decode_win.h"
#include "content/loader/loader_threads_win.h"
#include "content/loader/result_handover_win.h"
#include "content/loader/song_pictures_win.h"
#include "ground/settings.h"
#include "ground/shell_state_win.h"

namespace folvane {

// One of each, as there is one viewer: the display, the Jump dialog and the
// actions read them where the loader keeps them.
ImageList imageList;
ContentText contentText;

namespace {

// Set by quit while a step or a load is under way on the window thread
// (quit came through the messages handled while it waited): the step ends
// at its next check and the content goes when it has. File-scope: quit
// comes from the entry, far from the step it ends.
bool quitWhileBusy;
bool quitting;

// Window thread only: steps and synchronous loads in progress. While it is
// above zero the shared list is in use and a new step is refused, so that a
// decoder's box never opens inside another one. File-scope: they nest on
// the one window thread, each unaware of the others.
int contentBusy;

// The load whose result the shared list holds: the list it goes on growing
// is taken for that one alone. Window thread.
uint32_t installedGeneration;

// Handed in once, at init, by the entry.
ViewerContext* context; // the entry's record: the loader writes textMode
DecodeTarget (*targetNow)(); // the display's: what the viewer draws into now

void install(ContentResult& r) {
    cancelBackgroundDecodes();
    swapImageLists(imageList, r.content.images);
    // The old content goes before anything is drawn: never three copies.
    releaseContentImages(r.content.images);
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
    const uint32_t generation = latestGeneration.load();
    ContentResult* r = readySlot.take(generation);
    if (!r) return;
    ++contentBusy; // drawing and the dialog's refill must not see a second install
    install(*r);
    installedGeneration = generation;
    --contentBusy;
    freeResult(r);
}

// The list of the content shown, grown as its search went on, when the list
// is free: the image shown stays, and the Jump list follows.
void installGrownList() {
    if (contentBusy > 0) return;
    const uint32_t generation = latestGeneration.load();
    if (generation != installedGeneration) return; // its early content is not up yet
    std::vector<std::string> paths;
    if (!growthSlot.take(generation, paths)) return;
    auto nextPath = [] {
        return imageList.count < 2 ? std::string()
                                   : imageList.paths[imageList.current + 1 >= imageList.count ? 0 : imageList.current + 1];
    };
    const std::string nextBefore = nextPath();
    takeGrownPaths(imageList, std::move(paths));
    ++contentBusy;
    notifyContentChanged(false);
    --contentBusy;
    if (nextPath() != nextBefore) startReadAhead(); // the read-ahead under way is of another entry now
}

void freeContentNow() {
    cancelBackgroundDecodes();
    releaseContentImages(imageList);
    contentText = ContentText{};
}

} // namespace

ContentInUse::ContentInUse() { ++contentBusy; }

ContentInUse::~ContentInUse() {
    if (--contentBusy != 0) return;
    if (quitWhileBusy) {
        quitWhileBusy = false;
        freeContentNow();
        return;
    }
    installReadyResult();
    installGrownList();
    installSharperImage();
}

bool contentQuitting() { return quitting; }

DecodeTarget decodeTargetNow() { return targetNow ? targetNow() : DecodeTarget{}; }

void contentLoadingAttach() {
    readySlot.attach();
    growthSlot.attach();
    readAheadSlot.attach();
    sharperSlot.attach();
}

void contentLoadingDetach() {
    readySlot.clear();
    readySlot.detach();
    growthSlot.detach();
    readAheadSlot.detach();
    sharperSlot.detach();
    forgetSongPictures();
}

void startContentLoading(ViewerContext& viewerContext, DecodeTarget (*decodeTarget)()) {
    context = &viewerContext;
    targetNow = decodeTarget;
    quitting = false;
}

void onContentReady(WPARAM generation) {
    if (static_cast<uint32_t>(generation) != latestGeneration.load()) return;
    installReadyResult();
    installGrownList();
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
                const uint32_t gen = supersedeLoads(); // whatever is on its way is older now
                cancelBackgroundDecodes();
                closeLoaderBoxes();
                std::unique_ptr<FullBuild> job(new FullBuild);
                job->path = p;
                job->settings = settings;
                job->target = decodeTargetNow();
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

} // namespace folvane
