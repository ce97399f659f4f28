// Stepping through the shared list, forwards to a request or back by one,
// with the platform's image loader. The list is in use for the whole step, so
// that a result that arrives meanwhile is installed after it and a step asked
// for meanwhile is refused; the files stepped over that did not load are told
// in one box when the step is done.

#include "content/loader/list_stepping_win.h"

#include "content/loader/content_loader_win.h"
#include "content/loader/loader_threads_win.h"
#include "content/loader/result_handover_win.h"
#include "ground/shell_state_win.h"

namespace folvane {

StepDecoder::~StepDecoder() {
    if (!thread_) return;
    path_ = nullptr; // the end
    SetEvent(asked_);
    waitHandlingMessages(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(asked_);
    CloseHandle(done_);
}

DecodedImage* StepDecoder::decode(const char* path, const char* extension, const DecodeTarget& target,
                                  const StopCheck& stop, DecodeFailures& failures) {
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

bool StepDecoder::started() {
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

DWORD WINAPI StepDecoder::run(LPVOID param) {
    StepDecoder* self = static_cast<StepDecoder*>(param);
    for (;;) {
        WaitForSingleObject(self->asked_, INFINITE);
        if (!self->path_) return 0;
        self->decodeHere();
        SetEvent(self->done_);
    }
}

void StepDecoder::decodeHere() {
    try {
        GdiImageLoader loader(target_, &failures_, {}, *stop_);
        if (std::optional<LoadedImage> loaded = loader.load(path_, extension_))
            image_ = static_cast<DecodedImage*>(loaded->handle);
    } catch (...) {
        // Out of memory: the file does not load.
    }
}

std::optional<LoadedImage> SteppingLoader::load(const char* path, const char* extension) {
    // The read-ahead of this very file is under way: its decode is as
    // quick as one of our own, and the file is not decoded twice.
    readAheadSlot.awaitDecodeOf(path, LOADER_STOP_WAIT_MS);
    if (DecodedImage* ahead = readAheadSlot.take()) {
        FileStamp now;
        if (ahead->path == path && ahead->stamped && decodedAsAsked(*ahead, target_) &&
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

namespace {

// One step through the shared list, forwards to request or back by one; its
// files that do not load are told in one box after it.
int step(bool back, uint16_t request) {
    if (contentInUse()) return 0;
    int shown;
    DecodeFailures failures;
    // A song change or quit while the step waits for a decode ends it.
    const StopCheck stop = [gen = latestGeneration.load()] { return contentQuitting() || latestGeneration.load() != gen; };
    {
        ContentInUse inUse;
        SteppingLoader loader(decodeTargetNow(), &failures, stop, stop);
        shown = back ? showPreviousImage(imageList, loader, stop) : showImage(imageList, request, loader, stop);
    }
    if (stop()) return 0;
    if (!failures.empty()) {
        if (shown) notifyContentChanged(false); // the image stepped to is up before the box
        ContentInUse boxOpen;
        showDecodeFailures(failures);
    }
    if (shown) startReadAhead();
    return shown;
}

} // namespace

int stepImage(uint16_t request) { return step(false, request); }

int stepPreviousImage() { return step(true, 0); }

} // namespace folvane
