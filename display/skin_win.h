// The skin state: frame and font bitmaps, text colours, font and line
// height, loaded from the host's current skin or the built-in art.
#pragma once

#include <windows.h>

#include "display/surface_win.h"

namespace folvane {

enum ColourKey { COLOUR_NORMAL = 0, COLOUR_CURRENT, COLOUR_NORMAL_BG, COLOUR_SELECTED_BG, COLOUR_COUNT };

// Made and freed here only; the others draw with them.
extern Surface frameSurface;
extern Surface fontSurface;
extern Surface backBuffer; // the viewer's, at the window's size
extern bool usingBuiltInFrame;
extern COLORREF activeColours[COLOUR_COUNT];
extern LOGFONTA activeFont;
extern int lineHeight;

void reloadSkin();
// Reloads the skin only when its folder, one of its files or the player's
// settings file changed since the last load; true when it did.
bool reloadSkinIfChanged();
void resetSkinState();   // init: empty surfaces, zeroed fonts
void freeSkinSurfaces(); // quit: frame, font and back buffer
// The back buffer made anew at the viewer's new size; false when it could
// not be made, and nothing is drawn until a later one succeeds.
bool resizeBackBuffer(int width, int height);

// The host's current skin folder (empty for its built-in skin).
void querySkinFolder(char* folder);

} // namespace folvane
