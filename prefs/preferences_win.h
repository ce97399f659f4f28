// The modeless preferences dialog, as the rest of the plug-in sees it.
#pragma once

#include <windows.h>

namespace folvane {

void showPreferences();  // opens the dialog, or brings the open one forward
void closePreferences(); // at quit
void relayPageTooltipEvent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A key retrieved for the dialog or one of its controls, given to the dialog
// manager; true when it took the message (it has then been handled).
bool takePreferencesKey(const MSG& m);
void showJumpDialog(HWND owner); // modal
void refillJumpDialog(); // the open "Jump to image" dialog lists the images anew

} // namespace folvane
