// Every id of the module: its resources, the commands of its menus, its
// timers. Plain defines, since the resource compiler reads this file too.
#pragma once

// Bitmaps
#define IDB_CAPTION 199        // caption art laid over the built-in frame
#define IDB_CREDITS 111
#define IDB_BUILTIN_FRAME 300  // our own frame and font, for a host without them
#define IDB_BUILTIN_FONT 301

// Menus
#define IDR_POPUP_MENU 119

// Dialog templates
#define IDD_PREFERENCES 104
#define IDD_PAGE_SETUP 105
#define IDD_PAGE_ADVANCED 106
#define IDD_PAGE_SUBSTITUTIONS 110
#define IDD_PAGE_FONTS_COLOURS 101
#define IDD_PAGE_INFORMATION 109
#define IDD_PAGE_CREDITS 108
#define IDD_JUMP_TO_IMAGE 120

// Commands of the viewer's popup menu (and of its keys)
#define CMD_PREFERENCES 40001
#define CMD_DONT_FIT 40005
#define CMD_STRETCH 40006
#define CMD_STRETCH_KEEP_ASPECT 40007
#define CMD_PREVIOUS_IMAGE 40009
#define CMD_NEXT_IMAGE 40010
#define CMD_AUTOMATIC 40011
#define CMD_JUMP_TO_IMAGE 40012
#define CMD_FIRST_IMAGE 40013
#define CMD_LAST_IMAGE 40014
#define CMD_FULL_SCREEN 40015

// The item the plug-in puts into the host's main menu
#define HOST_MENU_ITEM_ID 1977

// Timers of the viewer window
#define SLIDE_TIMER_ID 123

// wParam of WM_USER to the "Jump to image" dialog: refill the list
#define JUMP_REFILL_LIST 456
