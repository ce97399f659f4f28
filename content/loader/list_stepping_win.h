// A step through the shared image list (stepImage, stepPreviousImage; see
// content_loader_win.h). The step runs on the window thread, but its decodes
// run beside it on a thread of the step's own, so that the window thread
// handles its messages while it waits: a step over many damaged files, or one
// slow file, never leaves the player's window unanswered. A step takes the
// read-ahead image instead of decoding when that is the one asked for.
#pragma once

#include <windows.h>

#include <optional>

#include "content/loader/decode_failures.h"
#include "content/loader/image_decode_win.h"

namespace folvane {

// A step's decodes, on a thread of its own while the window thread handles
// its messages. One thread serves the whole step.
class StepDecoder {
public:
    StepDecoder() = default;
    ~StepDecoder(); // the thread ends with it
    StepDecoder(const StepDecoder&) = delete;
    StepDecoder& operator=(const StepDecoder&) = delete;

    // The image, or NULL; the file's failure, if any, into failures.
    DecodedImage* decode(const char* path, const char* extension, const DecodeTarget& target, const StopCheck& stop,
                         DecodeFailures& failures);

private:
    bool started();
    static DWORD WINAPI run(LPVOID param);
    void decodeHere();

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
    std::optional<LoadedImage> load(const char* path, const char* extension) override;

private:
    StepDecoder decoder_;
};

} // namespace folvane
