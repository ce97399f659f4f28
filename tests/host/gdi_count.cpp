#include "tests/host/gdi_count.h"

#include "tests/host/shell_record.h"
#include "tests/host/test_host.h"

#include <cstring>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace host {

namespace {

CRITICAL_SECTION lock;
bool lockReady;
std::set<HGDIOBJ>* live; // made on first use, never freed: loaders may still run at exit
std::map<std::wstring, int>* opened; // files the module opened through the C library, by path
std::map<std::string, int>* rewritten; // files the module wrote through the profile writers or replaced, by path
// Kept outside the lock: refuseBitmaps sets it with an interlocked write and
// countCreateCompatibleBitmap merely reads it.
volatile LONG refusing;

// The watches, and the calls in them now (under lock).
FileCallWatch* fileWatch;
PostWatch* postWatch;
FileWriteWatch* writeWatch; // the window thread's alone: set and used there
int watchCallsInFlight;

template <class Watch>
class InWatch {
public:
    explicit InWatch(Watch* const& watch) {
        if (!lockReady) return;
        EnterCriticalSection(&lock);
        if (watch) {
            watch_ = watch;
            ++watchCallsInFlight;
        }
        LeaveCriticalSection(&lock);
    }
    ~InWatch() {
        if (!watch_) return;
        EnterCriticalSection(&lock);
        --watchCallsInFlight;
        LeaveCriticalSection(&lock);
    }
    InWatch(const InWatch&) = delete;
    InWatch& operator=(const InWatch&) = delete;
    Watch* watch() const { return watch_; }

private:
    Watch* watch_ = nullptr;
};

void seeFileCall(FileCall call, const wchar_t* path) {
    if (!path) return;
    InWatch<FileCallWatch> in(fileWatch);
    if (in.watch()) (*in.watch())(call, path);
}

// Holds the lock for the enclosing scope, so an early return or an exception still releases it.
struct Locked {
    Locked() { EnterCriticalSection(&lock); }
    ~Locked() { LeaveCriticalSection(&lock); }
};

// Records a new handle and passes it through unchanged, so a wrapper can return the result
// directly. A null handle means the call failed and is not counted.
template <class H>
H made(H h) {
    if (h) {
        Locked l;
        live->insert(reinterpret_cast<HGDIOBJ>(h));
    }
    return h;
}

// Erasing a handle that was never recorded does nothing, so deleting an object made by some
// unpatched function does not disturb the count.
void gone(HGDIOBJ h) {
    Locked l;
    live->erase(h);
}

HBITMAP WINAPI countCreateDIBitmap(HDC dc, const BITMAPINFOHEADER* h, DWORD init, const void* bits,
                                   const BITMAPINFO* info, UINT usage) {
    return made(CreateDIBitmap(dc, h, init, bits, info, usage));
}
HBITMAP WINAPI countCreateCompatibleBitmap(HDC dc, int w, int h) {
    // Refuses before the real call, so nothing is made and nothing needs to be counted. The other
    // creating wrappers ignore the flag.
    if (refusing) return nullptr;
    return made(CreateCompatibleBitmap(dc, w, h));
}
HBITMAP WINAPI countCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                     DWORD offset) {
    return made(CreateDIBSection(dc, info, usage, bits, section, offset));
}
HDC WINAPI countCreateCompatibleDC(HDC dc) { return made(CreateCompatibleDC(dc)); }
HFONT WINAPI countCreateFontA(int h, int w, int e, int o, int weight, DWORD italic, DWORD underline, DWORD strike,
                              DWORD charset, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitch,
                              LPCSTR face) {
    return made(CreateFontA(h, w, e, o, weight, italic, underline, strike, charset, outPrecision, clipPrecision,
                            quality, pitch, face));
}
HFONT WINAPI countCreateFontIndirectA(const LOGFONTA* lf) { return made(CreateFontIndirectA(lf)); }
HBRUSH WINAPI countCreateSolidBrush(COLORREF c) { return made(CreateSolidBrush(c)); }
HANDLE WINAPI countLoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int w, int h, UINT flags) {
    HANDLE r = LoadImageA(instance, name, type, w, h, flags);
    // LoadImage also returns icons and cursors, which are not released through DeleteObject.
    // Counting them would leave entries that no wrapper could remove.
    return type == IMAGE_BITMAP ? made(r) : r;
}
HANDLE WINAPI countLoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int w, int h, UINT flags) {
    HANDLE r = LoadImageW(instance, name, type, w, h, flags);
    return type == IMAGE_BITMAP ? made(r) : r;
}
HBITMAP WINAPI countLoadBitmapA(HINSTANCE instance, LPCSTR name) { return made(LoadBitmapA(instance, name)); }
BOOL WINAPI countDeleteObject(HGDIOBJ h) {
    BOOL ok = DeleteObject(h);
    // A failed delete leaves the handle in the set, so the object still shows up as live.
    if (ok) gone(h);
    return ok;
}
BOOL WINAPI countDeleteDC(HDC dc) {
    BOOL ok = DeleteDC(dc);
    if (ok) gone(dc);
    return ok;
}

// Paths compare without case, as the file system takes them.
std::wstring lowered(std::wstring path) {
    if (!path.empty()) CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

BOOL WINAPI watchGetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    seeFileCall(FileCall::STAMP, path);
    return GetFileAttributesExW(path, level, info);
}

BOOL WINAPI watchPostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const BOOL posted = PostMessageA(hwnd, msg, wParam, lParam);
    if (posted) {
        InWatch<PostWatch> in(postWatch);
        if (in.watch()) (*in.watch())(hwnd, msg, wParam, lParam);
    }
    return posted;
}

FILE* __cdecl countWfopen(const wchar_t* path, const wchar_t* mode) {
    seeFileCall(FileCall::OPEN, path);
    FILE* f = _wfopen(path, mode);
    if (f && path) {
        Locked l;
        ++(*opened)[lowered(path)];
    }
    return f;
}

std::string loweredAnsi(const char* path) {
    std::string p = path;
    if (!p.empty()) CharLowerBuffA(p.data(), static_cast<DWORD>(p.size()));
    return p;
}

void noteRewrite(const char* path) {
    if (!path) return;
    Locked l;
    ++(*rewritten)[loweredAnsi(path)];
}

BOOL WINAPI countWritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    const BOOL ok = WritePrivateProfileStringA(section, key, value, file);
    if (ok && section) noteRewrite(file); // a call without a section only flushes the cache
    return ok;
}

BOOL WINAPI countWritePrivateProfileSectionA(LPCSTR section, LPCSTR text, LPCSTR file) {
    const BOOL ok = WritePrivateProfileSectionA(section, text, file);
    if (ok) noteRewrite(file);
    return ok;
}

BOOL WINAPI countMoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if (writeWatch) (*writeWatch)(FileWrite::REPLACE, nullptr, nullptr, 0);
    const BOOL ok = MoveFileExA(from, to, flags);
    if (ok) noteRewrite(to);
    return ok;
}

BOOL WINAPI watchWriteFile(HANDLE file, LPCVOID data, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped) {
    if (writeWatch) (*writeWatch)(FileWrite::BYTES, file, data, bytes);
    return WriteFile(file, data, bytes, written, overlapped);
}

struct Patch {
    const char* dll;
    const char* name;
    void* wrapper;
};
const Patch kPatches[] = {
    {"gdi32.dll", "CreateDIBitmap", reinterpret_cast<void*>(&countCreateDIBitmap)},
    {"gdi32.dll", "CreateCompatibleBitmap", reinterpret_cast<void*>(&countCreateCompatibleBitmap)},
    {"gdi32.dll", "CreateDIBSection", reinterpret_cast<void*>(&countCreateDIBSection)},
    {"gdi32.dll", "CreateCompatibleDC", reinterpret_cast<void*>(&countCreateCompatibleDC)},
    {"gdi32.dll", "CreateFontA", reinterpret_cast<void*>(&countCreateFontA)},
    {"gdi32.dll", "CreateFontIndirectA", reinterpret_cast<void*>(&countCreateFontIndirectA)},
    {"gdi32.dll", "CreateSolidBrush", reinterpret_cast<void*>(&countCreateSolidBrush)},
    {"gdi32.dll", "DeleteObject", reinterpret_cast<void*>(&countDeleteObject)},
    {"gdi32.dll", "DeleteDC", reinterpret_cast<void*>(&countDeleteDC)},
    {"user32.dll", "LoadImageA", reinterpret_cast<void*>(&countLoadImageA)},
    {"user32.dll", "LoadImageW", reinterpret_cast<void*>(&countLoadImageW)},
    {"user32.dll", "LoadBitmapA", reinterpret_cast<void*>(&countLoadBitmapA)},
    // Not GDI: the files the decoders and the tag reader open.
    {"msvcrt.dll", "_wfopen", reinterpret_cast<void*>(&countWfopen)},
    {"kernel32.dll", "GetFileAttributesExW", reinterpret_cast<void*>(&watchGetFileAttributesExW)},
    // Not GDI: the writes of the settings file.
    {"kernel32.dll", "WritePrivateProfileStringA", reinterpret_cast<void*>(&countWritePrivateProfileStringA)},
    {"kernel32.dll", "WritePrivateProfileSectionA", reinterpret_cast<void*>(&countWritePrivateProfileSectionA)},
    {"kernel32.dll", "MoveFileExA", reinterpret_cast<void*>(&countMoveFileExA)},
    {"kernel32.dll", "WriteFile", reinterpret_cast<void*>(&watchWriteFile)},
    // Not GDI: the messages the module posts, for the watches (gdi_count.h).
    {"user32.dll", "PostMessageA", reinterpret_cast<void*>(&watchPostMessageA)},
    // Not GDI: the plug-in reads the host's pointer and the host's taskbar (see test_host.h).
    {"user32.dll", "GetCursorPos", reinterpret_cast<void*>(&hostGetCursorPos)},
    {"user32.dll", "GetMonitorInfoA", reinterpret_cast<void*>(&hostGetMonitorInfoA)},
    // Not GDI: the shell's functions, found at their first use, are recorded (see shell_record.h).
    {"kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&hostGetProcAddress)},
};

void ensureLock() {
    if (lockReady) return;
    InitializeCriticalSection(&lock);
    live = new std::set<HGDIOBJ>;
    opened = new std::map<std::wstring, int>;
    rewritten = new std::map<std::string, int>;
    lockReady = true;
}

} // namespace

ModuleCallWatch::ModuleCallWatch(FileCallWatch files, PostWatch posts) {
    ensureLock();
    Locked l;
    fileWatch = files ? new FileCallWatch(std::move(files)) : nullptr;
    postWatch = posts ? new PostWatch(std::move(posts)) : nullptr;
}

ModuleCallWatch::~ModuleCallWatch() {
    FileCallWatch* files;
    PostWatch* posts;
    {
        Locked l;
        files = fileWatch;
        posts = postWatch;
        fileWatch = nullptr;
        postWatch = nullptr;
    }
    // No new call comes into them now; those in them end soon (a watch
    // that holds its thread holds it for a bounded time).
    for (;;) {
        {
            Locked l;
            if (watchCallsInFlight == 0) break;
        }
        Sleep(1);
    }
    delete files;
    delete posts;
}

void countGdiObjectsOf(HMODULE module) {
    ensureLock();
    {
        Locked l;
        live->clear();
        opened->clear();
        rewritten->clear();
    }
    clearShellCalls();
    refuseFolderSelection(false);
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return;
    // Each slot of the import address table holds the function's address:
    // compare with the real one rather than trust the names' table.
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        const char* dllName = reinterpret_cast<const char*>(base + d->Name);
        HMODULE target = GetModuleHandleA(dllName);
        if (!target) continue;
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); slot->u1.Function; ++slot) {
            for (const Patch& p : kPatches) {
                if (lstrcmpiA(p.dll, dllName) != 0) continue;
                auto real = reinterpret_cast<ULONG_PTR>(GetProcAddress(target, p.name));
                if (!real || slot->u1.Function != real) continue;
                DWORD old;
                VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &old);
                slot->u1.Function = reinterpret_cast<ULONG_PTR>(p.wrapper);
                VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old, &old);
            }
        }
    }
}

void refuseBitmaps(bool refuse) { InterlockedExchange(&refusing, refuse ? 1 : 0); }

long liveGdiObjects() {
    if (!lockReady) return 0;
    Locked l;
    return static_cast<long>(live->size());
}

int timesRewritten(const std::string& path) {
    if (!lockReady) return 0;
    Locked l;
    auto it = rewritten->find(loweredAnsi(path.c_str()));
    return it == rewritten->end() ? 0 : it->second;
}

FileWriteWatchOnThisThread::FileWriteWatchOnThisThread(FileWriteWatch watch) {
    delete writeWatch;
    writeWatch = new FileWriteWatch(std::move(watch));
}

FileWriteWatchOnThisThread::~FileWriteWatchOnThisThread() {
    delete writeWatch;
    writeWatch = nullptr;
}

int timesOpened(const std::wstring& path) {
    if (!lockReady) return 0;
    Locked l;
    auto it = opened->find(lowered(path));
    // Looks up with find, as indexing the map would add an entry for a path that was merely asked
    // about.
    return it == opened->end() ? 0 : it->second;
}

} // namespace host
