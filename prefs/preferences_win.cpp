// The preferences dialog and the "Jump to image" dialog are not in this
// build yet: the entries exist so that the rest of the plug-in can call them,
// and they do nothing.

#include "prefs/preferences_win.h"

namespace folvane {

void showPreferences() {}
void closePreferences() {}
void relayPageTooltipEvent(HWND, UINT, WPARAM, LPARAM) {}
void showJumpDialog(HWND) {}
HWND jumpDialogWindow() { return nullptr; }

} // namespace folvane
