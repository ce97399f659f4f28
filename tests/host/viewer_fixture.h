// What the host tests ask of the viewer from outside: its window, its
// pixels, its section of plugin.ini, the decoder's message boxes, and the
// signs that its background work has come in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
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
// A key of the viewer's section in plugin.ini, or "<none>" when it has no
// such key, so that an empty value is told from a missing one.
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

// ---- the "Jump to image" dialog ----------------------------------------------

// The open dialog, or null; its list.
HWND jumpDialog();
HWND jumpList();
// The list's entries, as it shows them.
std::vector<std::string> jumpEntries();
// Opens the dialog as Shift+J does and runs inside in its message loop
// (inside ends it; one left open is ended after 5 s, so that a failed check
// cannot hold the loop for ever); true when the dialog had come up and ended
// by the time the command returned.
bool withJumpDialog(const std::function<void()>& inside);

// ---- what there is to wait for -----------------------------------------------

// The results the viewer takes in: counts the plug-in's content-ready
// messages for the viewer as the window thread takes them from its queue,
// from the watch's making on (a song's content, or a sharper copy of the
// image shown). The count is read after a pump, so that what a message
// brings is installed and drawn. One watch at a time.
class ContentArrivals {
public:
    ContentArrivals();
    ~ContentArrivals();
    ContentArrivals(const ContentArrivals&) = delete;
    ContentArrivals& operator=(const ContentArrivals&) = delete;
    int count() const;
};

// Plays entry index and pumps until its content is installed; false when
// none came within the time.
bool playAndWait(TestHost& h, int index, DWORD timeoutMs = 5000);

// The plug-in's background work: each load, read-ahead and sharper decode
// runs on a thread of its own. Marks the threads of the process that run at
// its making; done() once every thread started since has ended, after one
// more pump, so that what they posted on their way out has been handled.
// Made before the song change or step that starts the work.
class BackgroundWork {
public:
    BackgroundWork();
    bool done() const;

private:
    std::vector<DWORD> before_;
};

} // namespace host
