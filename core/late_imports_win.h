// The few functions of the common dialogs, the shell and COM that the
// plug-in calls, found in their DLLs at the first call: the player may not
// have loaded those DLLs, and loading them with the plug-in would slow every
// start of the player for dialogs and commands that are rarely used.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

namespace folvane {

// As the platform's functions; FALSE, 0 or nothing when the DLL or the
// function cannot be had.
BOOL lateChooseColorA(CHOOSECOLORA* cc);
BOOL lateChooseFontA(CHOOSEFONTA* cf);
UINT lateDragQueryFileW(HDROP drop, UINT index, wchar_t* file, UINT chars);
void lateDragFinish(HDROP drop);
HINSTANCE lateShellExecuteA(HWND hwnd, const char* verb, const char* file, const char* parameters,
                            const char* folder, int show);
HINSTANCE lateShellExecuteW(HWND hwnd, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                            const wchar_t* folder, int show);
// The shell's item list of a path, to be freed with lateCoTaskMemFree; an
// error when the path names nothing.
HRESULT lateSHParseDisplayName(const wchar_t* path, void** itemList);
// Opens the folder of a whole item list in the file manager with the item
// selected.
HRESULT lateSHOpenFolderAndSelectItems(const void* itemList);
HRESULT lateCoInitializeEx(DWORD flags);
void lateCoUninitialize();
void lateCoTaskMemFree(void* memory);

// At quit: the DLLs loaded for these calls are let go.
void freeLateImports();

} // namespace folvane
