// The slots where the loader's results wait for the window thread, the
// generation that says which result is still wanted, and the wait that
// handles a thread's messages while one of the loader's threads works. Each
// slot is a critical section over what it holds; a waiter waits on an event
// that the slot sets, never on the lock.

#include "content/loader/result_handover_win.h"

namespace folvane {

// One for the process, since every load, step and decode compares its own
// with it; any thread reads it, the window thread bumps it (supersedeLoads)
// as loads begin and at quit.
std::atomic<uint32_t> latestGeneration;

// One of each for the process, made and taken down with the module; the
// window thread and the loader's threads meet in them.
ReadySlot readySlot;
GrowthSlot growthSlot;
ImageSlot readAheadSlot;
ImageSlot sharperSlot;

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

uint32_t supersedeLoads() {
    const uint32_t generation = ++latestGeneration;
    wakeWaitingDecodes();
    return generation;
}

StopCheck supersededCheck(uint32_t generation) {
    return [generation] { return latestGeneration.load() != generation; };
}

void releaseContentImages(ImageList& list) {
    GdiImageLoader images;
    releaseImageList(list, images);
}

void freeResult(ContentResult* r) {
    if (!r) return;
    releaseContentImages(r->content.images);
    delete r;
}

void ReadySlot::attach() { InitializeCriticalSection(&lock_); }
void ReadySlot::detach() { DeleteCriticalSection(&lock_); }

void ReadySlot::offer(uint32_t generation, ContentResult* r) {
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

ContentResult* ReadySlot::take(uint32_t generation) {
    ContentResult* r = nullptr;
    EnterCriticalSection(&lock_);
    if (result_ && generation_ == generation) {
        r = result_;
        result_ = nullptr;
    }
    LeaveCriticalSection(&lock_);
    return r;
}

void ReadySlot::clear() {
    EnterCriticalSection(&lock_);
    ContentResult* r = result_;
    result_ = nullptr;
    LeaveCriticalSection(&lock_);
    freeResult(r);
}

void GrowthSlot::attach() { InitializeCriticalSection(&lock_); }
void GrowthSlot::detach() {
    clear();
    DeleteCriticalSection(&lock_);
}

void GrowthSlot::offer(uint32_t generation, std::vector<std::string>&& paths) {
    std::vector<std::string> dropped; // freed outside the lock
    EnterCriticalSection(&lock_);
    if (!held_ || generation >= generation_) {
        dropped.swap(paths_);
        paths_.swap(paths);
        generation_ = generation;
        held_ = true;
    }
    LeaveCriticalSection(&lock_);
}

bool GrowthSlot::take(uint32_t generation, std::vector<std::string>& paths) {
    EnterCriticalSection(&lock_);
    const bool taken = held_ && generation_ == generation;
    if (taken) {
        paths.swap(paths_);
        held_ = false;
    }
    LeaveCriticalSection(&lock_);
    return taken;
}

void GrowthSlot::clear() {
    std::vector<std::string> dropped;
    EnterCriticalSection(&lock_);
    dropped.swap(paths_);
    held_ = false;
    LeaveCriticalSection(&lock_);
}

void ImageSlot::attach() {
    InitializeCriticalSection(&lock_);
    idle_ = CreateEventA(nullptr, TRUE, TRUE, nullptr);
}

void ImageSlot::detach() {
    ask();
    if (idle_) CloseHandle(idle_);
    idle_ = nullptr;
    DeleteCriticalSection(&lock_);
}

void ImageSlot::started(uint32_t generation, const std::string& path) {
    EnterCriticalSection(&lock_);
    if (generation == wanted_) {
        underWay_ = path;
        if (idle_) ResetEvent(idle_);
    }
    LeaveCriticalSection(&lock_);
}

void ImageSlot::finished(uint32_t generation) {
    EnterCriticalSection(&lock_);
    if (generation == wanted_) idleNow();
    LeaveCriticalSection(&lock_);
}

void ImageSlot::awaitDecodeOf(const char* path, DWORD timeoutMs) {
    EnterCriticalSection(&lock_);
    const bool same = !underWay_.empty() && underWay_ == path;
    LeaveCriticalSection(&lock_);
    if (same && idle_) waitHandlingMessages(idle_, timeoutMs);
}

uint32_t ImageSlot::ask() {
    EnterCriticalSection(&lock_);
    DecodedImage* dropped = image_;
    image_ = nullptr;
    idleNow(); // whatever runs now answers an older request
    const uint32_t generation = ++wanted_;
    LeaveCriticalSection(&lock_);
    wakeWaitingDecodes(); // outside the lock, which their stop takes
    releaseImage(dropped);
    return generation;
}

bool ImageSlot::offer(uint32_t generation, DecodedImage* image) {
    EnterCriticalSection(&lock_);
    const bool taken = generation == wanted_ && !image_;
    if (taken) image_ = image;
    LeaveCriticalSection(&lock_);
    if (!taken) releaseImage(image);
    return taken;
}

bool ImageSlot::wanted(uint32_t generation) {
    EnterCriticalSection(&lock_);
    const bool w = generation == wanted_;
    LeaveCriticalSection(&lock_);
    return w;
}

DecodedImage* ImageSlot::take() {
    EnterCriticalSection(&lock_);
    DecodedImage* image = image_;
    image_ = nullptr;
    LeaveCriticalSection(&lock_);
    return image;
}

void ImageSlot::idleNow() {
    underWay_.clear();
    if (idle_) SetEvent(idle_);
}

} // namespace folvane
