// Resource ids of the module, and of the host's resources that it uses.
#pragma once

#define IDB_CAPTION 199        // caption art laid over the built-in frame
#define IDB_CREDITS 111
#define IDR_POPUP_MENU 119
#define IDB_BUILTIN_FRAME 300  // our own frame and font, for a host without them
#define IDB_BUILTIN_FONT 301

#define HOST_FRAME_BITMAP_ID 199
#define HOST_FONT_BITMAP_ID 134
