#include "tests/host/shell_record.h"

#include <shlobj.h>

namespace host {

namespace {

// The shell is asked on the window thread only, but the record is read
// from the tests' thread too (the same one): no lock is needed.
std::vector<ShellCall>* calls; // made on first use, never freed: a late call finds it
bool refusingSelection;

std::vector<ShellCall>& record() {
    if (!calls) calls = new std::vector<ShellCall>;
    return *calls;
}

std::wstring text(const wchar_t* s) { return s ? s : L""; }
std::wstring text(const char* s) {
    if (!s) return L"";
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, s, -1, w.data(), n);
    return w;
}

// What the system answers a launch that went well: a value above 32.
HINSTANCE const LAUNCHED = reinterpret_cast<HINSTANCE>(42);

HINSTANCE WINAPI recordShellExecuteW(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                                     const wchar_t*, int) {
    record().push_back({"ShellExecuteW", text(verb), text(file), text(parameters)});
    return LAUNCHED;
}

HINSTANCE WINAPI recordShellExecuteA(HWND, const char* verb, const char* file, const char* parameters, const char*,
                                     int) {
    record().push_back({"ShellExecuteA", text(verb), text(file), text(parameters)});
    return LAUNCHED;
}

// The item list is the system's own (from SHParseDisplayName): read back
// into the path it names.
HRESULT WINAPI recordSHOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items,
                                                DWORD) {
    wchar_t path[MAX_PATH] = L"";
    if (!folder || !SHGetPathFromIDListW(folder, path)) path[0] = L'\0';
    ShellCall call{"SHOpenFolderAndSelectItems", L"", path, L""};
    if (count != 0 || items) call.parameters = L"<items besides the folder>";
    record().push_back(call);
    return refusingSelection ? E_FAIL : S_OK;
}

struct Recorder {
    const char* name;
    void* proc;
};
const Recorder kRecorders[] = {
    {"ShellExecuteW", reinterpret_cast<void*>(&recordShellExecuteW)},
    {"ShellExecuteA", reinterpret_cast<void*>(&recordShellExecuteA)},
    {"SHOpenFolderAndSelectItems", reinterpret_cast<void*>(&recordSHOpenFolderAndSelectItems)},
};

} // namespace

FARPROC WINAPI hostGetProcAddress(HMODULE module, LPCSTR name) {
    FARPROC real = GetProcAddress(module, name);
    // Names only (an ordinal is a number below 0x10000), and only where the
    // system has the function: a recorder must not hide its absence.
    if (!real || reinterpret_cast<ULONG_PTR>(name) < 0x10000) return real;
    for (const Recorder& r : kRecorders)
        if (lstrcmpA(r.name, name) == 0) return reinterpret_cast<FARPROC>(r.proc);
    return real;
}

std::vector<ShellCall> shellCalls() { return record(); }

void clearShellCalls() { record().clear(); }

void refuseFolderSelection(bool refuse) { refusingSelection = refuse; }

} // namespace host
