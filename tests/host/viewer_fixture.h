// What the host tests ask of the viewer from outside: its window, its
// pixels, its section of plugin.ini and the decoder's message boxes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/test_host.h"

namespace host {

// ---- the window ---------------------------------------------------------------

// The viewer window, or null while there is none.
HWND viewer();
// Its rectangle on screen (empty when there is no viewer).
RECT viewerRect();
// Its pixels as it holds them (an empty capture when there is no viewer).
Capture captureViewer();
// The middle of a default viewer's content area, (137, 60), which a fitted
// image fills; black when there is no viewer or it is smaller than that.
uint32_t viewerCentre();
// The pixels of a capture's content area (as a viewer of the capture's size
// has it) within `within` of a colour, channel by channel.
int contentPixelsNear(const Capture& shot, uint32_t rgb, int within = 60);

// ---- plugin.ini ---------------------------------------------------------------

// The section the plug-in keeps its settings in.
constexpr const char* VIEWER_SECTION = "QUENTARO Folvane";

using IniKeys = std::vector<std::pair<std::string, std::string>>;
// The keys that put the viewer at (x, y), followed by more.
IniKeys placedAt(int x, int y, const IniKeys& more = {});
// plugin.ini holds just these keys of the viewer's section: the file is
// removed first, and the profile cache flushed after, so that the plug-in
// reads what is on disk.
void writePluginIni(const IniKeys& keys);
// The player closing: its main window's WM_CLOSE, on which the plug-in
// writes plugin.ini; the profile cache is flushed after.
void closePlayer(TestHost& h);
// A key of the viewer's section as the file holds it (the profile cache
// flushed first), or "<none>" when it has no such key, so that an empty
// value is told from a missing one.
std::string pluginIniValue(const char* key);
// closePlayer, then pluginIniValue.
std::string savedOnClose(TestHost& h, const char* key);

// ---- the decoder's message boxes ---------------------------------------------

// A visible dialog box of this process, or null.
HWND openBox();
// How many visible dialog boxes this process has.
int openBoxes();
// Answers every dialog box of this process with OK and pumps until none is
// left showing.
void closeBoxes();

} // namespace host
