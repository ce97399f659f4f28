// Process-wide state of the plug-in's Win32 shell: the record handed to the
// host, the host's windows, the viewer's runtime state, and the entry points
// that the shell's files call in each other.
#pragma once

#include <windows.h>

#include <cstdint>

#include "plugin/geometry.h"
#include "plugin/host_plugin_record_win.h"

namespace folvane {

constexpr const char* PLUGIN_NAME = "Winamp Folvane";
constexpr const char* PLUGIN_VERSION = "1.02";
constexpr WORD HOST_MENU_ITEM_ID = 1977;

struct HostWindows {
    HWND hostMain;
    HWND hostEq;
    HWND hostPe;
    HWND hostAl;
    WNDPROC mainProc; // the procedures ours replaced
    WNDPROC eqProc;
    WNDPROC peProc;
    WNDPROC alProc;
};

struct ViewerState {
    int32_t fullScreen;
    RECT savedRect;
    uint32_t slideHoldUntil;
    int32_t textMode;
    char currentSongPath[MAX_PATH];
    int32_t hostMinimized;
};

extern HostPluginRecord hostPluginRecord;
extern HostWindows hostWindows;
extern ViewerState viewerState;
extern HWND viewerWindow;
extern char settingsFilePath[MAX_PATH];
extern char hostSettingsFilePath[MAX_PATH];

// The plug-in's own module (the record's hDllInstance once the host set it).
HINSTANCE pluginModule();

// Keeps the module loaded for the rest of the process: used when quit finds
// that something of ours would still run after an unload.
void pinPluginModule();

inline Rect toRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
inline RECT toRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// settings_store_win.cpp
void buildSettingsPaths();
void loadSettingsFromFile();
void saveSettingsToFile();
int hostIniInt(const char* key, int defaultValue); // Winamp.ini, section "Winamp"

// host_hooks_win.cpp
void subclassHostWindows();
void restoreHostWindows(); // hostWindowsRestored() then says whether every window got its own back
bool hostWindowsRestored();
void installMessageHook();
void removeMessageHook();
int querySongPath(char* buffer);
int toggleVisibility(WPARAM wParam, LPARAM lParam);
void cycleWindows(HWND from);
void applyAutoHide();
bool hostIsMinimized();

// viewer_window_win.cpp
void createViewerWindow();
void destroyViewerWindow();
void setFullScreen(int on);
void showViewer(bool show); // SW_SHOWNOACTIVATE or SW_HIDE

// plugin_entry_win.cpp: (re)starts the slide-show timer at "slidetime" x 100 ms
void setSlideTimer();

} // namespace folvane
