// The content the viewer shows (the song's images or its text) and the loader
// thread that builds it for each song change.
#pragma once

#include <windows.h>

#include <cstdint>

#include "content/pictures/image_fitting.h"
#include "content/search/image_list.h"
#include "content/tags/text_template.h"
#include "ground/shell_state_win.h"

namespace folvane {

// The shared image list, read and stepped on the window thread only (the
// shared text, contentText, lives with the templates).
extern ImageList imageList;

// The message by which a loader tells the viewer that a result is ready;
// wParam is its generation, and the result waits in the loader's own slot.
constexpr UINT WM_CONTENT_READY = WM_APP + 0x46;

// Module load and unload: the lock of the slot where results wait.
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

} // namespace folvane
