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
    // The generation each of them carried (its wParam), in the order taken.
    std::vector<WPARAM> generations() const;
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

// ---- the player acting while a thread of the plug-in is held --------------------

// A manual-reset event that a watch and a test share. Made before the watch,
// it outlives it.
class Signal {
public:
    Signal() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Signal() { CloseHandle(event_); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    void set() { SetEvent(event_); }
    bool isSet() const { return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }
    // False when it was not set within the time.
    bool wait(DWORD ms) const { return WaitForSingleObject(event_, ms) == WAIT_OBJECT_0; }

private:
    HANDLE event_;
};

// Runs work on the window thread (the tests' own, where it is made) when
// that next handles its messages, asked from any thread: a watch that holds
// a thread of the plug-in at a file (gdi_count.h) has the player act
// meanwhile, in whatever message loop the window thread is in then (a
// step's wait, a box's).
class OnWindowThread {
public:
    OnWindowThread();
    ~OnWindowThread();
    OnWindowThread(const OnWindowThread&) = delete;
    OnWindowThread& operator=(const OnWindowThread&) = delete;
    // Posts work; false when it could not be posted.
    bool post(std::function<void()> work);
    // Posts work and waits until it has run; false when it had not within
    // the time (the window thread handled no message meanwhile).
    bool runAndWait(std::function<void()> work, DWORD timeoutMs = 10000);

private:
    HWND window_ = nullptr;
};

} // namespace host
