// The content the viewer shows (the song's images or its text) and the
// loader that builds it for each song change, F5 and drop: the loader's face
// to the rest of the plug-in. Its parts are the hand-over of results to the
// window thread (result_handover_win.h), the threads that build them
// (loader_threads_win.h) and the step through the list (list_stepping_win.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "content/pictures/image_fitting.h"
#include "content/search/image_list.h"
#include "content/tags/text_template.h"
#include "ground/shell_state_win.h"

namespace folvane {

// What the viewer shows, installed from a load's result: the shared image
// list, read and stepped on the window thread only, and the shared text,
// which only the window thread touches (a load builds a new one and hands
// it over with its result).
extern ImageList imageList;
extern ContentText contentText;

// The message by which a loader tells the viewer that a result is ready;
// wParam is its generation, and the result waits in the loader's own slot.
constexpr UINT WM_CONTENT_READY = WM_APP + 0x46;

// Module load and unload: the locks of the slots where results wait.
void contentLoadingAttach();
void contentLoadingDetach();

// At init: the record whose textMode the loader keeps, and the display's
// answer to what a picture is decoded for now.
void startContentLoading(ViewerContext& viewerContext, DecodeTarget (*decodeTarget)());

void loadContent(const char* path, int full); // on the window thread
void startContentLoad(const char* path);      // on a new loader thread
void onContentReady(WPARAM generation);       // the viewer's WM_CONTENT_READY
// Tells running loaders to stop and waits for them (bounded); false when one
// did not end in time.
bool stopContentLoads();
// At quit: the content goes, or, while a step or a load is under way on
// the window thread (quit came through the messages it handles), it goes
// when that has ended, which then shows nothing more.
void freeContent();
// A step or a load runs on the window thread now, further down its stack.
bool contentInUse();

// Stepping through the shared list with the platform's image loader. The
// decodes run beside the window thread, which handles its messages while
// it waits; a step asked for meanwhile, or while the step's box stands, is
// refused (result 0), and results that arrive meanwhile are installed
// after it. The files stepped over that did not load are told in one box.
int stepImage(uint16_t request);
int stepPreviousImage();

// The drawing found the shown image's pixels short of the size drawn (or,
// zoomed, not of the size held): a copy for target is decoded in the
// background and shown when it is ready.
void requestSharperImage(const DecodeTarget& target);
void requestSharperImage(); // for the viewer's fitted target now

// For the loader's parts.

// Holds the shared list in use while it lives (a step or a load on the
// window thread, or the box after it). A result that arrives meanwhile is
// installed as the last one ends; the content goes then if quit came.
class ContentInUse {
public:
    ContentInUse();
    ~ContentInUse();
    ContentInUse(const ContentInUse&) = delete;
    ContentInUse& operator=(const ContentInUse&) = delete;
};

// Quit came while the content was in use: a step under way ends.
bool contentQuitting();

// What a picture is decoded for now, as the display answers (none before init).
DecodeTarget decodeTargetNow();

} // namespace folvane
