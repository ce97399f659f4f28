// The state that the shell's files share, as one record: the viewer context.
// In the manner of a control's own state record, the files that change it
// are handed it: the viewer window keeps it in its own record on its window
// (display/viewer_window_state_win.h), the host hooks and the loader are
// given it by the entry at init. Everybody else reads it through viewer().
// Each field has one writer, named beside it; the entry zeroes the whole
// record at init.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/geometry.h"
#include "core/utf8.h"
#include "ground/host_plugin_record_win.h"
#include "res/version.h"

namespace folvane {

constexpr const char* PLUGIN_NAME = FOLVANE_PRODUCT_NAME; // also the viewer's title
constexpr const char* PLUGIN_VERSION = FOLVANE_VERSION_TEXT;

struct HostWindows { // written by the entry, at init
    HWND hostMain;
    HWND hostEq;
    HWND hostPe;
    HWND hostAl;
    WNDPROC mainProc;       // the host hooks, as they chain in: the main window's own procedure,
                            // to which the viewer passes the keys it does not use
    uint32_t playerVersion; // IPC_GET_VERSION's answer, asked once
};

// The viewer window's place as it runs. The settings hold it only for the
// file: the entry takes it from them at init, and the save copies it in.
struct ViewerPlace {
    Rect windowRect;      // the viewer window, at each move and size change
    int32_t width;        // the viewer window, at each size change (0 before the first)
    int32_t height;       // likewise
    int32_t normalHeight; // the frame's mouse, as it rolls the viewer up: the height to unroll to
    int32_t windowshade;  // the frame's mouse: 1 while rolled up
    int32_t visible;      // the viewer window (setViewerVisible)
};

// A song's path in UTF-8, as long as the system's wide functions reach.
constexpr size_t SONG_PATH_BYTES = 3 * MAX_LONG_PATH_CHARS + 1;

struct ViewerState {
    ViewerPlace place;                     // as ViewerPlace says
    int32_t fullScreen;                    // the viewer window
    RECT savedRect;                        // the viewer window: its place before full screen
    uint32_t slideHoldUntil;               // the viewer window (the Jump dialog asks it to hold)
    int32_t textMode;                      // the loader, as it installs a result (1 from init)
    char currentSongPath[SONG_PATH_BYTES]; // the host hooks, at a song change; UTF-8
    int32_t hostMinimized;                 // the host hooks, at the main window's WM_SIZE
};

// What the folders below the shell tell it; the entry installs them at init,
// and outside a run they are empty and nothing is told.
struct ShellNotifications {
    void (*contentChanged)(bool songChanged); // the loader installed a result
    void (*pictureSharpened)();                // the loader installed a sharper copy of the picture
    void (*visibilityWished)(int visible);     // the frame's close button
    void (*autoHideChanged)();                 // the Advanced page
    void (*slideTimeChanged)();                // the Setup page
    void (*slideShowHeld)(uint32_t until);     // the Jump dialog, while it is open
};

struct ViewerContext {
    HWND window;               // the viewer window, as it is made and destroyed
    HostWindows host;
    ViewerState state;
    ShellNotifications notify; // the entry, at init
};

// The one record, to read. It is kept here, below every file that reads it;
// the entry fills it in at init.
const ViewerContext& viewer();
// The same record to write: the entry's alone, which hands it to the
// writers named above.
ViewerContext& viewerToFill();

// Each notification, when one is installed.
void notifyContentChanged(bool songChanged);
void notifyPictureSharpened();
void notifyVisibilityWished(int visible);
void notifyAutoHideChanged();
void notifySlideTimeChanged();
void notifySlideShowHeld(uint32_t until);

// The record the host asks for; the entry puts its procedures in at DllMain
// and writes the description at init.
extern HostPluginRecord hostPluginRecord;
constexpr size_t PLUGIN_DESCRIPTION_BYTES = 256;
extern char pluginDescription[PLUGIN_DESCRIPTION_BYTES];

// The plug-in's own module (the record's hDllInstance once the host set it,
// else the one DllMain was given, which the entry notes here).
HINSTANCE pluginModule();
void notePluginModule(HINSTANCE module);

// Keeps the module loaded for the rest of the process: used when quit finds
// that something of ours would still run after an unload.
void pinPluginModule();

} // namespace folvane
