// The replaced window procedures of the host's four windows and the message
// hook on its thread, and the operations on the host that other files call.
#pragma once

#include <windows.h>

#include <string>

#include "ground/shell_state_win.h"

namespace folvane {

void subclassHostWindows(ViewerContext& v); // the record whose song and host state the hooks keep
void restoreHostWindows(); // ours left in a chain it cannot leave keeps the module loaded
void installMessageHook();
void removeMessageHook();

int querySongPath(std::string& path); // UTF-8, at most SONG_PATH_BYTES - 1 bytes
int toggleVisibility(WPARAM wParam, LPARAM lParam); // Alt+B; 1 when it was that key
void cycleWindows(HWND from);                       // Ctrl+Tab
void applyAutoHide();
bool hostIsMinimized();
// Puts the check mark of our host menu item in line with "visible" while the
// host's menu holds it.
void markHostMenuItem();

} // namespace folvane
