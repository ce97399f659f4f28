// How the loader's results cross from the threads that make them to the
// window thread. A finished result waits in a slot that this file owns, and
// the message that tells the viewer about it carries only the generation of
// its load, so that a message from anywhere else can never make the plug-in
// touch memory; only the newest load's result is ever taken. Two more slots
// hold the background decodes (the read-ahead of the next image, a sharper
// copy of the one shown), each taking only the answer to its newest request.
// A thread that waits for one of the loader's threads meanwhile handles its
// messages, so the window it owns stays answering.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "content/loader/content_pipeline.h"
#include "content/loader/image_decode_win.h"

namespace folvane {

// Waits for object with the thread's messages handled meanwhile, as a
// message box's loop handles them; false when the time ran out.
bool waitHandlingMessages(HANDLE object, DWORD timeoutMs);

// The generation of the newest load. Bumping it supersedes every load under
// way (and a step: a song change or quit ends it).
extern std::atomic<uint32_t> latestGeneration;

// Bumps the generation and has the decodes that wait for their turn ask
// their stop again; the new generation.
uint32_t supersedeLoads();

// True once a newer load than generation's has begun.
StopCheck supersededCheck(uint32_t generation);

struct ContentResult {
    SongContent content;
    bool forSongChange = false;
};

// Frees a result with its images (NULL: nothing).
void freeResult(ContentResult* r);

// Gives back the images of list, which is left empty.
void releaseContentImages(ImageList& list);

// The newest finished result not yet installed, with its generation.
class ReadySlot {
public:
    void attach();
    void detach();

    // Keeps the newer of the result held and r; frees the other.
    void offer(uint32_t generation, ContentResult* r);
    // The result held, if it is that of the given generation.
    ContentResult* take(uint32_t generation);
    void clear();

private:
    CRITICAL_SECTION lock_;
    ContentResult* result_ = nullptr;
    uint32_t generation_ = 0;
};

// The list of a load whose early content is up, grown as its search goes
// on: the newest one of the newest load waits here, paths only.
class GrowthSlot {
public:
    void attach();
    void detach();

    // Keeps paths when they are at least as new as those held.
    void offer(uint32_t generation, std::vector<std::string>&& paths);
    // The paths held, if they are of the given generation.
    bool take(uint32_t generation, std::vector<std::string>& paths);
    void clear();

private:
    CRITICAL_SECTION lock_;
    std::vector<std::string> paths_;
    uint32_t generation_ = 0;
    bool held_ = false;
};

// A decoded image waiting for the window thread. Only the result of the
// request made last is taken in: asking anew drops what is held and refuses
// whatever older decodes still offer. While the decode of the last request
// runs, its file is known, so that a step to that file waits for it rather
// than decoding it a second time.
class ImageSlot {
public:
    void attach();
    void detach();

    // The decode answering the request of this generation has started on
    // path (window thread), and has ended, whatever came of it (its thread).
    void started(uint32_t generation, const std::string& path);
    void finished(uint32_t generation);

    // Waits (bounded) for the decode under way when it is of path, the
    // window's messages handled meanwhile. Window thread.
    void awaitDecodeOf(const char* path, DWORD timeoutMs);

    // A new request; its generation. The decodes of older ones stop, those
    // that wait for their turn as well. Window thread.
    uint32_t ask();

    // Keeps image when it answers the request made last, else frees it.
    bool offer(uint32_t generation, DecodedImage* image);
    bool wanted(uint32_t generation);
    // What is held, handed over; NULL when nothing has arrived yet.
    DecodedImage* take();

private:
    void idleNow();

    CRITICAL_SECTION lock_;
    HANDLE idle_ = nullptr; // set while no decode of the last request runs
    std::string underWay_;
    DecodedImage* image_ = nullptr;
    uint32_t wanted_ = 0;
};

extern ReadySlot readySlot;     // a load's result
extern GrowthSlot growthSlot;   // the list of a load shown early, grown since
extern ImageSlot readAheadSlot; // the next image in stepping order
extern ImageSlot sharperSlot;   // a sharper copy of the image shown

} // namespace folvane
