// The state that the shell's files share: the host's windows, the viewer's
// runtime state, the viewer window and the plug-in's module. Each lives in the
// file that owns it (named below); the others read it here.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ground/host_plugin_record_win.h"
#include "res/version.h"

namespace folvane {

constexpr const char* PLUGIN_NAME = FOLVANE_PRODUCT_NAME; // also the viewer's title
constexpr const char* PLUGIN_VERSION = FOLVANE_VERSION_TEXT;

struct HostWindows {
    HWND hostMain;
    HWND hostEq;
    HWND hostPe;
    HWND hostAl;
    WNDPROC mainProc; // the main window's procedure that ours replaced: the viewer passes keys to it
    uint32_t playerVersion; // IPC_GET_VERSION's answer, asked once at init
};

// A song's path of up to MAX_PATH - 1 UTF-16 units, in UTF-8.
constexpr size_t SONG_PATH_BYTES = 3 * (MAX_PATH - 1) + 1;

struct ViewerState {
    int32_t fullScreen;
    RECT savedRect;
    uint32_t slideHoldUntil;
    int32_t textMode;
    char currentSongPath[SONG_PATH_BYTES]; // UTF-8
    int32_t hostMinimized;
};

// plugin_entry_win.cpp
extern HostPluginRecord hostPluginRecord;
extern HostWindows hostWindows;
extern ViewerState viewerState;

// viewer_window_win.cpp
extern HWND viewerWindow;

// The plug-in's own module (the record's hDllInstance once the host set it).
HINSTANCE pluginModule();

// Keeps the module loaded for the rest of the process: used when quit finds
// that something of ours would still run after an unload.
void pinPluginModule();

} // namespace folvane
