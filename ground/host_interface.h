// What the plug-in asks of the host and relies on: the host's window classes,
// the messages sent to its main window and their numbers, its command ids,
// its resources, and the keys of its Winamp.ini that the plug-in reads.
// Numbers only, so that portable code may name them too.
#pragma once

#include <cstdint>

namespace folvane {

// Top-level windows of the host besides its main window (the record's parent),
// looked up by class at init; every version has them, and a missing one is
// left alone.
constexpr const char* HOST_EQ_CLASS = "Winamp EQ";
constexpr const char* HOST_PE_CLASS = "Winamp PE";
constexpr const char* HOST_AL_CLASS = "Winamp AL";

// lParam of WM_USER sent to the main window. Players of every age answer 1,
// not 0, to a number they do not know, so an answer is only taken from a
// version that has the message (playerHas), and one used as a pointer only
// when it can be one (usableAsPointer). The versions are the SDK's.
constexpr intptr_t IPC_GET_VERSION = 0;        // every version: its number, 0xMmmm (0x2500 is 2.50)
constexpr intptr_t IPC_GET_POSITION = 125;     // from 2.05; wParam 0: the current playlist position
constexpr intptr_t IPC_GET_FILE_NAME = 211;    // from 2.04; wParam position: the entry's file name text, 0
                                               // past the list's end
constexpr intptr_t IPC_GET_TITLE = 212;        // from 2.04; wParam position: the entry's title text, 0 past
                                               // the end. Up to 2.x in the same static buffer as 211's
                                               // answer: copy that before asking this
constexpr intptr_t IPC_GET_WIDE_FILE_NAME = 214; // from 5.0; wParam position: the file name in UTF-16.
                                                 // 2.x answers 1
constexpr intptr_t IPC_GET_SKIN_FOLDER = 201;  // from 2.04; wParam a 260-byte buffer: the skin folder, empty
                                               // when built in. Only the buffer is read, cleared first
constexpr intptr_t IPC_GET_SETTINGS_FILE = 334; // from 2.9; the full path of the player's settings file.
                                                // 2.5 answers 1

// Player versions, as IPC_GET_VERSION gives them.
constexpr uint32_t PLAYER_VERSION_2_9 = 0x2900;
constexpr uint32_t PLAYER_VERSION_5_0 = 0x5000;

// The first version that answers an IPC; 0 for those sent to every player.
constexpr uint32_t firstPlayerVersionWith(intptr_t ipc) {
    switch (ipc) {
    case IPC_GET_WIDE_FILE_NAME:
        return PLAYER_VERSION_5_0;
    case IPC_GET_SETTINGS_FILE:
        return PLAYER_VERSION_2_9;
    default:
        return 0;
    }
}
constexpr bool playerHas(uint32_t version, intptr_t ipc) { return version >= firstPlayerVersionWith(ipc); }

// Nothing below 64 KiB is ever a valid address on Windows: a 1 from a player
// that does not know the message is not a text to read.
constexpr uintptr_t LOWEST_POINTER = 0x10000;
constexpr bool usableAsPointer(intptr_t answer) { return static_cast<uintptr_t>(answer) >= LOWEST_POINTER; }

// dwData of the WM_COPYDATA by which the host reports a song change (received,
// never sent; the title change, WM_SETTEXT, comes with every version).
constexpr uintptr_t SONG_CHANGE_COPYDATA = 1014;

// Command ids of the host. Sent ones: the answer is not used.
constexpr unsigned HOST_PLAY_COMMAND = 40045;      // WM_COMMAND: playback starts; every version
constexpr unsigned HOST_MENU_FIRST_ITEM = 40041;   // the first item of the host's main menu ("About")
constexpr unsigned HOST_MENU_ANCHOR_ITEM = 40298;  // the plug-in's item goes right after it; 2.x has no
                                                   // such item, and the plug-in's goes last

// A hidden main window is parked off screen: at this left edge by the host's
// older versions, at this top edge by later ones.
constexpr int32_t HOST_PARKED_X = 3000;
constexpr int32_t HOST_PARKED_Y = -30000;
constexpr bool isParkedHostWindow(int32_t left, int32_t top) { return left == HOST_PARKED_X || top == HOST_PARKED_Y; }

// Resources of the host's module, in every version; one that a player lacks
// loads as none, and the built-in art stands in.
constexpr int HOST_FRAME_BITMAP_ID = 199;
constexpr int HOST_FONT_BITMAP_ID = 134;
constexpr int HOST_CURSOR_TITLE_BAR = 205;
constexpr int HOST_CURSOR_SHADE_SIZE = 206;
constexpr int HOST_CURSOR_CLOSE = 207;
constexpr int HOST_CURSOR_NORMAL = 208;
constexpr int HOST_CURSOR_SIZE = 210;

// The host's settings file, section "Winamp": read only, at the moment of use.
// From 2.9 the player says where it is (IPC_GET_SETTINGS_FILE); before, it is
// named after the player's program (Wa.exe keeps Wa.ini), as a rule
// Winamp.ini beside it.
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
