// The content the viewer shows (the song's images or its text) and the loader
// thread that builds it for each song change.
#pragma once

#include <windows.h>

#include <cstdint>

#include "content/image_list.h"
#include "content/text_template.h"

namespace folvane {

// The shared image list, read and stepped on the window thread only (the
// shared text, contentText, lives with the templates).
extern ImageList imageList;

// The message by which a loader hands a finished result to the viewer.
constexpr UINT WM_CONTENT_READY = WM_APP + 0x46;

void loadContent(const char* path, int full); // on the window thread
void startContentLoad(const char* path);      // on a new loader thread
void onContentReady(WPARAM generation, LPARAM result); // the viewer's WM_CONTENT_READY
// Tells running loaders to stop and waits for them (bounded); false when one
// did not end in time.
bool stopContentLoads();
void freeContent();

// Stepping through the shared list with the platform's image loader.
int stepImage(uint16_t request);
int stepPreviousImage();

} // namespace folvane
