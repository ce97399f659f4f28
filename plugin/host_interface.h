// What the plug-in asks of the host and relies on: the host's window classes,
// the messages sent to its main window and their numbers, its command ids,
// its resources, and the keys of its Winamp.ini that the plug-in reads.
// Numbers only, so that portable code may name them too.
#pragma once

#include <cstdint>

namespace folvane {

// Top-level windows of the host besides its main window (the record's parent).
constexpr const char* HOST_EQ_CLASS = "Winamp EQ";
constexpr const char* HOST_PE_CLASS = "Winamp PE";
constexpr const char* HOST_AL_CLASS = "Winamp AL";

// lParam of WM_USER sent to the main window.
constexpr intptr_t IPC_GET_POSITION = 125;   // wParam 0: the current playlist position
constexpr intptr_t IPC_GET_FILE_NAME = 211;  // wParam position: the entry's file name text, 0 when none
constexpr intptr_t IPC_GET_TITLE = 212;      // wParam position: the entry's title text, 0 when none
constexpr intptr_t IPC_GET_WIDE_FILE_NAME = 214; // wParam position: the file name in UTF-16; 0 on older hosts
constexpr intptr_t IPC_GET_SKIN_FOLDER = 201; // wParam a 260-byte buffer: the skin folder, empty when built in
constexpr intptr_t IPC_GET_SETTINGS_FILE = 334; // the full path of the host's settings file; 0 on older hosts

// dwData of the WM_COPYDATA by which the host reports a song change.
constexpr uintptr_t SONG_CHANGE_COPYDATA = 1014;

// Command ids of the host.
constexpr unsigned HOST_PLAY_COMMAND = 40045;      // WM_COMMAND: playback starts
constexpr unsigned HOST_MENU_FIRST_ITEM = 40041;   // the first item of the host's main menu
constexpr unsigned HOST_MENU_ANCHOR_ITEM = 40298;  // the plug-in's item goes right after it

// A hidden main window is parked off screen: at this left edge by the host's
// older versions, at this top edge by later ones.
constexpr int32_t HOST_PARKED_X = 3000;
constexpr int32_t HOST_PARKED_Y = -30000;
constexpr bool isParkedHostWindow(int32_t left, int32_t top) { return left == HOST_PARKED_X || top == HOST_PARKED_Y; }

// Resources of the host's module.
constexpr int HOST_FRAME_BITMAP_ID = 199;
constexpr int HOST_FONT_BITMAP_ID = 134;
constexpr int HOST_CURSOR_TITLE_BAR = 205;
constexpr int HOST_CURSOR_SHADE_SIZE = 206;
constexpr int HOST_CURSOR_CLOSE = 207;
constexpr int HOST_CURSOR_NORMAL = 208;
constexpr int HOST_CURSOR_SIZE = 210;

// The host's settings file (Winamp.ini beside its program, unless the host
// says otherwise), section "Winamp": read only, at the moment of use.
constexpr const char* HOST_INI_FILE = "Winamp.ini";
constexpr const char* HOST_INI_SECTION = "Winamp";
constexpr const char* HOST_KEY_FONT_SIZE = "pe_fontsize";
constexpr const char* HOST_KEY_HILITE = "hilite";
constexpr const char* HOST_KEY_EASYMOVE = "easymove";
constexpr const char* HOST_KEY_USE_CURSORS = "usecursors";
constexpr const char* HOST_KEY_SNAP = "snap";
constexpr const char* HOST_KEY_SNAP_LENGTH = "snaplen";
constexpr const char* HOST_KEY_FIX_TITLES = "fixtitles";

} // namespace folvane
