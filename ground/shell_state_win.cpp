#include "ground/shell_state_win.h"

namespace folvane {

namespace {

HINSTANCE ownModule;  // the module, from DllMain: valid before the host fills the record
ViewerContext record; // the one viewer context of the process

} // namespace

// The module's one record, which the host keeps a pointer to, as it does to
// the description.
HostPluginRecord hostPluginRecord = {0x10, pluginDescription, nullptr, nullptr, nullptr, nullptr, nullptr};
char pluginDescription[PLUGIN_DESCRIPTION_BYTES] = "";

const ViewerContext& viewer() { return record; }
ViewerContext& viewerToFill() { return record; }

HINSTANCE pluginModule() { return hostPluginRecord.hDllInstance ? hostPluginRecord.hDllInstance : ownModule; }
void notePluginModule(HINSTANCE module) { ownModule = module; }

void pinPluginModule() {
    HMODULE pinned;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&pinPluginModule), &pinned);
}

void notifyContentChanged(bool songChanged) {
    if (auto f = viewer().notify.contentChanged) f(songChanged);
}

void notifyPictureSharpened() {
    if (auto f = viewer().notify.pictureSharpened) f();
}

void notifyVisibilityWished(int visible) {
    if (auto f = viewer().notify.visibilityWished) f(visible);
}

void notifyAutoHideChanged() {
    if (auto f = viewer().notify.autoHideChanged) f();
}

void notifySlideTimeChanged() {
    if (auto f = viewer().notify.slideTimeChanged) f();
}

void notifySlideShowHeld(uint32_t until) {
    if (auto f = viewer().notify.slideShowHeld) f(until);
}

} // namespace folvane
