// The module's entry: the export that hands the host its record, and the
// init, config and quit entries that build and take down the plug-in's world.
//
// The player calls quit at shutdown and, when the user removes the plug-in,
// unloads the module right after it. So quit takes back everything that could
// run our code later: the host windows' procedures, the message hook, the
// timer, the loader thread and the viewer window.

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "content/loader/content_loader_win.h"
#include "core/late_imports_win.h"
#include "display/draw_win.h"
#include "display/skin_win.h"
#include "display/snapping_win.h"
#include "display/viewer_window_state_win.h"
#include "plugin/host_hooks_win.h"
#include "plugin/picture_actions_win.h"
#include "ground/host_interface.h"
#include "ground/player_ipc_win.h"
#include "ground/settings.h"
#include "ground/settings_store_win.h"
#include "ground/shell_state_win.h"
#include "plugin/viewer_window_win.h"
#include "prefs/preferences_win.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

void buildDescription(HINSTANCE module) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(module, path, MAX_PATH);
    path[MAX_PATH - 1] = '\0';
    const char* slash = std::strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;
    std::snprintf(pluginDescription, sizeof pluginDescription, "%s Plug-in v%s (%s)", PLUGIN_NAME, PLUGIN_VERSION, name);
}

// What the folders below tell the shell.
void onContentChanged(bool songChanged) {
    if (ViewerWindowState* w = viewerWindowState(); w && songChanged) fitPictureAgain(w->zoom);
    renderContent();
    refillJumpDialog();
    if (songChanged && settings.autoHideWindow == 1) applyAutoHide();
}

void onPictureSharpened() { renderContent(); }

void onVisibilityWished(int visible) { setViewerVisible(visible, true); }

void onAutoHideChanged() {
    if (settings.autoHideWindow) applyAutoHide();
}

int pluginInit() {
    ViewerContext& record = viewerToFill();
    record = {};
    record.host.hostMain = hostPluginRecord.hwndParent;
    record.host.playerVersion = askPlayerVersion();
    record.host.hostEq = FindWindowA(HOST_EQ_CLASS, nullptr);
    record.host.hostPe = FindWindowA(HOST_PE_CLASS, nullptr);
    record.host.hostAl = FindWindowA(HOST_AL_CLASS, nullptr);
    record.state.textMode = 1;
    record.notify = {onContentChanged, onPictureSharpened, onVisibilityWished, onAutoHideChanged, setSlideTimer,
                     holdSlideShowUntil};

    buildDescription(pluginModule());

    resetSkinState();
    buildSettingsPaths();
    loadSettingsFromFile();
    // The viewer's place as the file left it; the window keeps it from here.
    record.state.place = {settings.windowRect, 0, 0, settings.normalHeight, settings.windowshade, settings.visible};

    startContentLoading(record, currentDecodeTarget);
    createViewerWindow(record);
    noteViewerPlaceTaken();
    subclassHostWindows(record);
    installMessageHook();
    setSlideTimer();

    if (settings.autoPlay == 1) SendMessageA(viewer().host.hostMain, WM_COMMAND, HOST_PLAY_COMMAND, 0);
    return 0;
}

void pluginConfig() { showPreferences(); }

void pluginQuit() {
    if (viewer().window) KillTimer(viewer().window, SLIDE_TIMER_ID);
    removeMessageHook();
    if (ViewerWindowState* w = viewerWindowState()) removeDockLinks(w->docking); // they sit over our host procedures
    restoreHostWindows();
    closePreferences();
    // A loader that would not stop must find its code, and so must a step
    // or a load further down this thread's stack (quit came through the
    // messages it handles while it waits).
    if (!stopContentLoads() || contentInUse()) pinPluginModule();
    destroyViewerWindow();
    freeSkinSurfaces();
    freeContent();
    viewerToFill().notify = {}; // nothing is told any more
    removeTemporaryPictures();
    freeLateImports();
}

// The record and the viewer context are kept in ground/, below the files
// that read them; the entry fills them in.
void fillHostPluginRecord(HINSTANCE module) {
    notePluginModule(module);
    hostPluginRecord.init = pluginInit;
    hostPluginRecord.config = pluginConfig;
    hostPluginRecord.quit = pluginQuit;
}

} // namespace

} // namespace folvane

extern "C" __declspec(dllexport) folvane::HostPluginRecord* winampGetGeneralPurposePlugin() {
    return &folvane::hostPluginRecord;
}

namespace __gnu_cxx {
void __freeres() noexcept;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        folvane::fillHostPluginRecord(instance);
        DisableThreadLibraryCalls(instance);
        folvane::contentLoadingAttach();
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        folvane::freeContent(); // the image paths go with the module
        folvane::contentLoadingDetach();
        // The C++ runtime linked into us keeps a pool for throwing when memory
        // is short; it would stay behind in the host at every unload.
        __gnu_cxx::__freeres();
    }
    return TRUE;
}
