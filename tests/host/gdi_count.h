// Counts the GDI objects that the plug-in's module makes and has not deleted
// yet. The platform's own count (GetGuiResources) is not kept under Wine, so
// the host patches the module's import table: the functions that make a DC,
// bitmap, font or brush, and DeleteObject and DeleteDC, go through counting
// wrappers. Objects that change hands (a bitmap loaded into a surface) stay
// counted until somebody deletes them, which is what a leak check needs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace host {

// Patches module's imports; safe to call once per load of the module.
void countGdiObjectsOf(HMODULE module);
// Objects made through the patched imports and not deleted since.
long liveGdiObjects();
// How often the module has opened the file through the C library (_wfopen)
// since it was loaded (the path compared without case).
int timesOpened(const std::wstring& path);
// How often the module has rewritten the file since it was loaded: a call
// of the profile functions' writers that names it (each rewrites the whole
// file), or a replacement of it by another file (MoveFileExA onto it).
int timesRewritten(const std::string& path);
// While set, the module's CreateCompatibleBitmap fails, as when the system
// has run out of GDI memory.
void refuseBitmaps(bool refuse);

// What the module asks of the system about a file, as it goes through the
// patched imports: the stamp it reads before a decode (GetFileAttributesExW)
// and the opens through the C library (_wfopen).
enum class FileCall { STAMP, OPEN };
// Sees each such call on the thread that makes it, before the system is
// asked; a watch may hold the thread there to put the module's threads in
// an order that timing alone would not give.
using FileCallWatch = std::function<void(FileCall call, const std::wstring& path)>;
// Sees each message the module posts (PostMessageA), once it is posted,
// on the thread that posts it.
using PostWatch = std::function<void(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)>;

// One watch of each kind at a time, from its making to its end; the end
// waits for the calls that are in it, so that nothing it uses is gone
// under a thread of the module.
class ModuleCallWatch {
public:
    explicit ModuleCallWatch(FileCallWatch files, PostWatch posts = {});
    ~ModuleCallWatch();
    ModuleCallWatch(const ModuleCallWatch&) = delete;
    ModuleCallWatch& operator=(const ModuleCallWatch&) = delete;
};

// The module's writes of bytes to a file (WriteFile) and its replacements
// of one file by another (MoveFileExA), seen on the window thread before
// the system is asked: a test may end the process there, as an End Task
// in the middle of the close would. One at a time; made and ended on the
// window thread, where the settings are written.
enum class FileWrite { BYTES, REPLACE };
using FileWriteWatch = std::function<void(FileWrite what, HANDLE file, const void* data, DWORD bytes)>;
class FileWriteWatchOnThisThread {
public:
    explicit FileWriteWatchOnThisThread(FileWriteWatch watch);
    ~FileWriteWatchOnThisThread();
    FileWriteWatchOnThisThread(const FileWriteWatchOnThisThread&) = delete;
    FileWriteWatchOnThisThread& operator=(const FileWriteWatchOnThisThread&) = delete;
};

} // namespace host
