// The loader's threads and what runs on them. A song change builds the whole
// result on a loader thread of its own, handing over the picture of the
// song's own folder as soon as it is read and then the list as it grows; F5 and a drop build theirs on a
// thread too, while the window thread handles its messages and waits. Beside
// the loads run the background decodes: the read-ahead of the next image in
// stepping order, which a step takes instead of decoding, and a sharper
// decode of the shown image when the area has outgrown the pixels held (the
// present ones are drawn enlarged meanwhile). Neither is ever waited for.
// The window thread starts them all, and at quit tells them to stop and
// waits for them, bounded.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "content/loader/decode_failures.h"
#include "content/loader/result_handover_win.h"
#include "ground/settings.h"

namespace folvane {

// How long quit waits for the loader's threads, and a step for the
// read-ahead of its own file.
constexpr DWORD LOADER_STOP_WAIT_MS = 5000;

// Winamp.ini's "fixtitles", which the song's text is built with.
uint32_t fixtitlesBits();

// A full load of F5 or a drop: built on a thread of its own while the
// window thread handles its messages, as a song change's load is.
struct FullBuild {
    std::string path;
    PluginSettings settings; // a snapshot: the dialog may change the live one meanwhile
    DecodeTarget target;
    StopCheck stop;
    DecodeFailures failures;
    std::unique_ptr<ContentResult, void (*)(ContentResult*)> result{nullptr, freeResult};
    bool built = false;
};

// Builds job on a thread of its own (here when none can be had) and returns
// when it is built. Window thread.
void buildBesideWindowThread(FullBuild& job);

// The background decodes under way stop, and what they left is dropped.
void cancelBackgroundDecodes();

// The next image in stepping order, decoded beside the window thread.
void startReadAhead();

// The sharper decode asked for last (window thread): for which image and
// which target, so that redraws while it runs do not ask again.
struct SharperRequest {
    uint32_t serial = 0;
    DecodeTarget target{};
};
extern SharperRequest sharperAsked;

// The loaders' only windows are the decoder's message boxes: a superseded
// load has no use for the one it waits in.
void closeLoaderBoxes();

} // namespace folvane
