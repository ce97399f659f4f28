// The popup menu's commands on the picture shown: open it in the system's
// image viewer, copy it to the clipboard, show it in the file manager.
#pragma once

#include <windows.h>

namespace folvane {

// Greys the three items of the viewer's popup unless a picture is shown.
void markPictureActions(HMENU popup);
// Runs the command when id is one of the three (and says so); the viewer
// window owns the message boxes and the clipboard.
bool runPictureAction(HWND viewerWindow, WORD id);
// At quit: the files written for pictures inside songs are removed.
void removeTemporaryPictures();

} // namespace folvane
