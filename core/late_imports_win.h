// The few functions of the common dialogs and the shell that the plug-in
// calls, found in their DLLs at the first call: the player may not have
// loaded those DLLs, and loading them with the plug-in would slow every
// start of the player for dialogs that are rarely opened.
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

// At quit: the DLLs loaded for these calls are let go.
void freeLateImports();

} // namespace folvane
