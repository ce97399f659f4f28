// The calls by which the plug-in hands something to the system's shell: to
// open a file in its program, to show a file in the file manager. The host
// stands in for the whole system, so it records them and launches nothing.
// The plug-in finds the shell's functions at their first use (GetProcAddress),
// so the host patches the module's GetProcAddress as gdi_count patches its
// GDI imports, and hands out recorders for these names; every other name is
// found as before.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace host {

struct ShellCall {
    std::string function;    // "ShellExecuteW", "ShellExecuteA", "SHOpenFolderAndSelectItems"
    std::wstring verb;       // as given; the ANSI call's widened
    std::wstring file;       // the file opened, or the one selected in its folder
    std::wstring parameters; // empty when none were given
};

// GetProcAddress as the plug-in's imports reach it once patched.
FARPROC WINAPI hostGetProcAddress(HMODULE module, LPCSTR name);

// The calls since the module was loaded (countGdiObjectsOf starts afresh) or
// since clearShellCalls.
std::vector<ShellCall> shellCalls();
void clearShellCalls();
// While set, SHOpenFolderAndSelectItems fails, as in a shell that cannot
// select a file in its folder.
void refuseFolderSelection(bool refuse);

} // namespace host
