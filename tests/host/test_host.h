// The stand-in for the player: its four windows, an in-memory playlist that
// answers the player's messages, a main menu, Winamp.ini and a skin folder,
// a record of what reached the host's own window procedures, and the loading
// of a general-purpose plug-in as the player does it.
#pragma once

#include <windows.h>

#include <functional>

#include "ground/host_plugin_record_win.h"
#include <string>
#include <utility>
#include <vector>

namespace host {

using PluginRecord = folvane::HostPluginRecord;

struct Recorded {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool viewerExisted;  // for WM_COMMAND: a "Winamp FV" window existed then
    bool mainSubclassed; // for WM_COMMAND: the main window ran through another procedure
};

// What one generation of the player answers and has. The 2.x row was
// measured in a real copy of 2.5; the 5.x row follows the public SDK's
// comments. An older player answers 1, not 0, to a message it does not know.
struct PlayerGeneration {
    const char* name;          // the suffix of a test's name
    const char* title;         // its main window's title before the first song
    LRESULT version;           // WM_USER 0
    LRESULT unknownAnswer;     // what an IPC it does not know answers
    bool wideFileNames;        // WM_USER 214 gives the entry's name in UTF-16
    bool settingsFileIpc;      // WM_USER 334 gives its settings file's path
    bool oneTextBuffer;        // 211 and 212 answer in the same static buffer
    bool mainWindowItem;       // its main menu holds "Main Window" (40298)
    bool iniNamedAfterProgram; // keeps <program>.ini (Wa.exe, Wa.ini), not Winamp.ini
};
enum PlayerGenerationId { PLAYER_2X = 0, PLAYER_5X, PLAYER_GENERATION_COUNT };
extern const PlayerGeneration kPlayerGenerations[PLAYER_GENERATION_COUNT];
// The generation the host plays: from the next TestHost and the next host
// settings file on. The newest unless a test says otherwise; a child started
// by runIsolated plays its parent's.
const PlayerGeneration& playerGeneration();
void playAsGeneration(const PlayerGeneration& g);
const PlayerGeneration* generationNamed(const std::string& name);

struct HostOptions {
    bool eq = true;
    bool pe = true;
    bool al = true;
    bool startMinimized = false;
    std::string skinFolder; // what WM_USER 201 answers
    std::string settingsFile; // what WM_USER 334 answers where the player has it; empty: hostIniPath()
    // The main window, equalizer and playlist editor drawn from the demo's
    // player skin (the host's bitmaps 400 to 402, by the art generator), with
    // the song's title in the main window's display, in place of the plain
    // panels the tests read.
    bool skinnedWindows = false;
};

struct PlaylistEntry {
    PlaylistEntry(std::string f, std::string t, std::wstring w = {})
        : file(std::move(f)), title(std::move(t)), wideFile(std::move(w)) {}
    std::string file;
    std::string title;
    std::wstring wideFile; // what WM_USER 214 answers where the player has it; empty: the file in UTF-16
};

enum HostWindow { MAIN = 0, EQ, PE, AL, WINDOW_COUNT };

class TestHost {
public:
    explicit TestHost(const HostOptions& options = {});
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    HWND window(HostWindow w) const { return windows_[w]; }
    HWND main() const { return windows_[MAIN]; }
    WNDPROC ownProc(HostWindow w) const;

    // Loads Plugins\<name> with LoadLibrary, fills the record, calls init.
    bool loadPlugin(const std::string& dllName = "gen_folvane.dll");
    // quit, then FreeLibrary, as the player does when the plug-in is removed.
    void unloadPlugin();
    PluginRecord* pluginRecord() const { return record_; }
    HMODULE module() const { return module_; }

    // Playlist
    std::vector<PlaylistEntry> playlist;
    int position = 0;
    // Plays entry i: the title changes, then WM_COPYDATA 1014, as the player does.
    void play(int index);
    void setTitleOnly(int index);
    void sendSongCopyData();

    HMENU mainMenu() const { return mainMenu_; }
    std::string skinFolder;
    std::string settingsFile;

    // The host's windows as the player moves them: a press in the main window
    // drags it (with the host windows docked to it) until the release; a
    // press in the equalizer or the playlist editor drags that window alone,
    // snapping it to the host's other windows and the screen's edges at most
    // "snaplen" away (not while Shift is held); a roll-up keeps the window's
    // top and makes it 14 high, and the main window's moves the windows
    // docked below it by the change; parking puts it off screen.
    void place(HostWindow w, const RECT& r);
    RECT rectOf(HostWindow w) const;
    void rollUp(HostWindow w, bool up);
    int mainDragMoves = 0; // moves made by the host's own drags

    std::vector<Recorded> received;
    std::vector<Recorded> recorded(UINT msg) const;
    void clearRecord() { received.clear(); }

    static void pump();
    static bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
    static void pumpFor(DWORD ms);

private:
    friend LRESULT CALLBACK hostWindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void startDrag();
    void dragTo();
    void startSideDrag(HostWindow w);
    void sideDragTo(HostWindow w, WPARAM keys);

    LRESULT answerIpc(WPARAM wParam, LPARAM lParam);

    const PlayerGeneration& generation_;
    char textBuffer_[MAX_PATH] = ""; // 211's and 212's on a player that has one for both
    std::wstring wideAnswer_;
    std::string settingsAnswer_;
    HWND windows_[WINDOW_COUNT] = {};
    bool dragging_ = false;
    POINT dragFrom_{};
    std::vector<HostWindow> carried_;
    HostWindow sideDragged_ = WINDOW_COUNT; // the equalizer or playlist being dragged
    POINT sideGrab_{};                      // the pointer minus its top-left at the press
    int normalHeight_[WINDOW_COUNT] = {};
    HMENU mainMenu_ = nullptr;
    bool skinned_ = false;
    HMODULE module_ = nullptr;
    PluginRecord* record_ = nullptr;
    bool initialised_ = false;
};

// Folders and files of the host's installation (beside folvane_host.exe).
std::string hostFolder();                  // ends without a backslash
std::string pluginsFolder();               // hostFolder()\Plugins
std::string hostIniPath();                 // the player's settings file: hostFolder()\Winamp.ini,
                                           // or named after the program on a player that does so
std::string pluginIniPath();               // pluginsFolder()\plugin.ini
void writeHostIni(const std::vector<std::pair<std::string, std::string>>& keys);
void removeFile(const std::string& path);
std::string readIniString(const std::string& file, const char* section, const char* key, const char* def = "");
std::string tempFolder(const std::string& name); // a fresh empty folder
// The \\?\ form of one of the tests' own full paths (ASCII, on a drive),
// which the wide functions take at any length.
std::wstring longPath(const std::string& path);
// Under Wine: the system's own path of a Windows one, and one of its own
// programs (Z:\bin\name) run (Wine tells no exit code of such a program,
// and may say it ended before it has run); elsewhere empty and false.
std::string unixPathOf(const std::string& path);
bool runUnixProgram(const std::string& name, const std::string& arguments);
// Removes a folder link (a junction, or Wine's link of the system below it),
// never what it leads to.
void removeFolderLink(const std::string& link);
bool writeFile(const std::string& path, const std::string& bytes);

// Bitmap capture of a window's on-screen pixels (top-down 0x00RRGGBB rows).
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Capture captureScreen(const RECT& area);
Capture captureDc(HDC dc, int width, int height);
Capture captureBitmap(HBITMAP bitmap); // at its own size
// A window's pixels as the window holds them, through its own DC: the screen
// may show them a moment later.
Capture captureWindow(HWND hwnd);
bool writePng(const std::string& path, const Capture& image);

// The user's input: the host's pointer moved to a screen point, the left
// button pressed and released there (delivered to the window under the
// pointer or holding the capture), a key held (real input). Each pumps after.
// The plug-in's GetCursorPos reads the pointer (its import is patched).
void mouseTo(int x, int y);
void mouseTo(HWND hwnd, int clientX, int clientY); // a point of a window
void leftDown();
void leftUp();
void keyDown(WORD vk);
void keyUp(WORD vk);
// Press at a window's point, move in the given steps, release at the last.
void dragInWindow(HWND hwnd, POINT from, const std::vector<POINT>& path);
// The same with modifier keys (MK_SHIFT, MK_CONTROL) in the moves' key state.
void dragWithKeys(HWND hwnd, POINT from, const std::vector<POINT>& path, WPARAM keys);

BOOL WINAPI hostGetCursorPos(POINT* p);

// The system's taskbar: the primary monitor's work area as the plug-in's
// GetMonitorInfoA tells it (its import is patched, since Wine's monitors keep
// the whole screen as their work area); null for the system's own.
void setWorkArea(const RECT* area);
BOOL WINAPI hostGetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);

// Runs the test Isolated.<test> in a child process, playing this process's
// player generation; its exit code.
int runIsolated(const std::string& test, DWORD timeoutMs = 60000);

} // namespace host
