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

// ---- the messages that reach windows ------------------------------------------
//
// Sequence checks in the manner of Wine's message tests: a table of expected
// rows, some optional, compared with what reached the windows watched, in
// order; a failure says which row was expected and what came instead.

namespace host {

enum MessageFlags : unsigned {
    MSG_SENT = 1,     // sent to the window (its procedure was called)
    MSG_POSTED = 2,   // taken from the queue for it
    MSG_OPTIONAL = 4, // may be missing
    MSG_WPARAM = 8,   // wParam as the row says
    MSG_LPARAM = 16   // lParam as the row says
};

// window: an index into the windows the record watches. For
// WM_WINDOWPOSCHANGING, lParam is kept as the proposed top-left,
// MAKELPARAM(x, y), since the WINDOWPOS it points to is gone after the call.
struct MessageRow {
    int window;
    UINT message;
    unsigned flags;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Records the messages of the given kinds that reach the given windows on
// this thread (a hook sees them before any window procedure, so a message
// that a procedure sends from inside another comes after it), from its
// making to its end. One record at a time.
class MessageRecord {
public:
    MessageRecord(std::vector<HWND> windows, std::vector<std::string> names, std::vector<UINT> kinds);
    ~MessageRecord();
    MessageRecord(const MessageRecord&) = delete;
    MessageRecord& operator=(const MessageRecord&) = delete;

    const std::vector<MessageRow>& rows() const;
    void clear();
    // Empty when the record matches the expected rows; else what was
    // expected and what came, row by row, around the first difference.
    std::string compare(const std::vector<MessageRow>& expected) const;
    std::string describe(const MessageRow& row) const;
};

} // namespace host
