/*
 * Calls platform functions by name, in DLLs that are remembered once they are found. A wrapper
 * gives procOf its DLL's record and the function's name; procOf gets the address from lateProc and
 * casts it to the wrapper's signature. A missing DLL or function comes back as a null pointer,
 * which the wrapper turns into its failure value or into doing nothing. freeLateImports belongs
 * after the last use, since it may unload code that is still running or pointed to.
 */
#include "core/late_imports_win.h"

namespace folvane {

namespace {

// A DLL that the calls load when the process has not; freed at quit.
struct LateDll {
    const char* name;
    HMODULE module;
    bool loadedByUs;
};
LateDll comdlg32{"comdlg32.dll", nullptr, false}; // one for the process, as its module: the colour and font dialogs
LateDll shell32{"shell32.dll", nullptr, false};   // one for the process, as its module: drops, opening, Explorer
LateDll ole32{"ole32.dll", nullptr, false};       // one for the process, as its module: COM for Explorer's selection

FARPROC lateProc(LateDll& dll, const char* name) {
    if (!dll.module) {
        // GetModuleHandleA adds no reference, so a module found this way is not ours to free; only
        // a successful LoadLibraryA sets loadedByUs. When both fail, the module stays null and the
        // next call tries again.
        dll.module = GetModuleHandleA(dll.name);
        if (!dll.module) {
            dll.module = LoadLibraryA(dll.name);
            dll.loadedByUs = dll.module != nullptr;
        }
    }
    return dll.module ? GetProcAddress(dll.module, name) : nullptr;
}

template <class F>
F* procOf(LateDll& dll, const char* name) {
    // F must match the function's real signature, WINAPI included: the cast checks nothing, and on
    // 32-bit x86 a wrong calling convention leaves the stack off balance.
    return reinterpret_cast<F*>(reinterpret_cast<void*>(lateProc(dll, name)));
}

void freeDll(LateDll& dll) {
    if (dll.loadedByUs && dll.module) FreeLibrary(dll.module);
    // Cleared even when nothing was freed, so a later call looks the DLL up afresh instead of
    // using a stale handle.
    dll.module = nullptr;
    dll.loadedByUs = false;
}

} // namespace

BOOL lateChooseColorA(CHOOSECOLORA* cc) {
    auto f = procOf<BOOL WINAPI(CHOOSECOLORA*)>(comdlg32, "ChooseColorA");
    return f ? f(cc) : FALSE;
}

BOOL lateChooseFontA(CHOOSEFONTA* cf) {
    auto f = procOf<BOOL WINAPI(CHOOSEFONTA*)>(comdlg32, "ChooseFontA");
    return f ? f(cf) : FALSE;
}

UINT lateDragQueryFileW(HDROP drop, UINT index, wchar_t* file, UINT chars) {
    auto f = procOf<UINT WINAPI(HDROP, UINT, wchar_t*, UINT)>(shell32, "DragQueryFileW");
    return f ? f(drop, index, file, chars) : 0;
}

void lateDragFinish(HDROP drop) {
    if (auto f = procOf<void WINAPI(HDROP)>(shell32, "DragFinish")) f(drop);
}

HINSTANCE lateShellExecuteA(HWND hwnd, const char* verb, const char* file, const char* parameters,
                            const char* folder, int show) {
    auto f = procOf<HINSTANCE WINAPI(HWND, const char*, const char*, const char*, const char*, int)>(shell32,
                                                                                                   "ShellExecuteA");
    // The platform reports success with a value above 32, so null reads as a failure.
    return f ? f(hwnd, verb, file, parameters, folder, show) : nullptr;
}

HINSTANCE lateShellExecuteW(HWND hwnd, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                            const wchar_t* folder, int show) {
    auto f = procOf<HINSTANCE WINAPI(HWND, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int)>(
        shell32, "ShellExecuteW");
    return f ? f(hwnd, verb, file, parameters, folder, show) : nullptr;
}

// The result is cleared before the lookup, so the caller finds null there even when the function
// is missing.
HRESULT lateSHParseDisplayName(const wchar_t* path, void** itemList) {
    *itemList = nullptr;
    auto f = procOf<HRESULT WINAPI(const wchar_t*, void*, void**, ULONG, ULONG*)>(shell32, "SHParseDisplayName");
    return f ? f(path, nullptr, itemList, 0, nullptr) : E_NOTIMPL;
}

HRESULT lateSHOpenFolderAndSelectItems(const void* itemList) {
    auto f = procOf<HRESULT WINAPI(const void*, UINT, const void* const*, DWORD)>(shell32, "SHOpenFolderAndSelectItems");
    // With a count of 0 the list itself names the item to select, and its parent is the folder
    // opened.
    return f ? f(itemList, 0, nullptr, 0) : E_NOTIMPL;
}

HRESULT lateCoInitializeEx(DWORD flags) {
    auto f = procOf<HRESULT WINAPI(void*, DWORD)>(ole32, "CoInitializeEx");
    return f ? f(nullptr, flags) : E_NOTIMPL;
}

void lateCoUninitialize() {
    if (auto f = procOf<void WINAPI()>(ole32, "CoUninitialize")) f();
}

void lateCoTaskMemFree(void* memory) {
    if (auto f = procOf<void WINAPI(void*)>(ole32, "CoTaskMemFree")) f(memory);
}

void freeLateImports() {
    freeDll(comdlg32);
    freeDll(shell32);
    freeDll(ole32);
}

} // namespace folvane
