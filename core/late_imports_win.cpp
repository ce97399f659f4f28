#include "core/late_imports_win.h"

namespace folvane {

namespace {

// A DLL that the calls load when the process has not; freed at quit.
struct LateDll {
    const char* name;
    HMODULE module;
    bool loadedByUs;
};
LateDll comdlg32{"comdlg32.dll", nullptr, false};
LateDll shell32{"shell32.dll", nullptr, false};

FARPROC lateProc(LateDll& dll, const char* name) {
    if (!dll.module) {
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
    return reinterpret_cast<F*>(reinterpret_cast<void*>(lateProc(dll, name)));
}

void freeDll(LateDll& dll) {
    if (dll.loadedByUs && dll.module) FreeLibrary(dll.module);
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
    return f ? f(hwnd, verb, file, parameters, folder, show) : nullptr;
}

void freeLateImports() {
    freeDll(comdlg32);
    freeDll(shell32);
}

} // namespace folvane
