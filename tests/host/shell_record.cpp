#include "tests/host/shell_record.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>

namespace host {

namespace {

// The shell is asked on the window thread only, but the record is read
// from the tests' thread too (the same one): no lock is needed.
std::vector<ShellCall>* calls; // made on first use, never freed: a late call finds it
// Set by refuseFolderSelection and left alone by clearShellCalls, so a test that turns it on has
// to turn it off again.
bool refusingSelection;

std::vector<ShellCall>& record() {
    if (!calls) calls = new std::vector<ShellCall>;
    return *calls;
}

std::wstring text(const wchar_t* s) { return s ? s : L""; }
// With length -1 the count n includes the terminating zero: "abc" gives n = 4 and a string of 3,
// and the second call's zero lands on the string's own terminator. An empty text gives n = 1 and
// needs no second call.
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
    // A caller that passes child items, not just the folder argument, shows up in the record as a
    // non-empty parameters field.
    if (count != 0 || items) call.parameters = L"<items besides the folder>";
    // Recorded before the answer is chosen, so a refused call is in the list too.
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

// Returns a copy: calls made later don't appear in a list already taken.
std::vector<ShellCall> shellCalls() { return record(); }

void clearShellCalls() { record().clear(); }

void refuseFolderSelection(bool refuse) { refusingSelection = refuse; }

} // namespace host

namespace host {

namespace {

struct Watched {
    std::vector<HWND> windows;
    std::vector<std::string> names;
    std::vector<UINT> kinds;
    std::vector<MessageRow> rows;
    HHOOK sent = nullptr;
    HHOOK posted = nullptr;
};
// The hook callbacks test this for null before they use it.
Watched* watched; // while a record lives

// Keeps a message only if both its kind and its window are watched. The row stores the window's
// index in the list, not its handle, so expected tables can be written before the windows exist.
void note(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, unsigned how) {
    if (!watched) return;
    const auto kind = std::find(watched->kinds.begin(), watched->kinds.end(), msg);
    if (kind == watched->kinds.end()) return;
    const auto at = std::find(watched->windows.begin(), watched->windows.end(), hwnd);
    if (!hwnd || at == watched->windows.end()) return;
    if (msg == WM_WINDOWPOSCHANGING && lParam) {
        const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        // Each coordinate keeps its low 16 bits; describe reads them back as signed, so x = -5 is
        // stored as 0xFFFB and printed as -5.
        lParam = MAKELPARAM(wp->x, wp->y);
    }
    watched->rows.push_back({static_cast<int>(at - watched->windows.begin()), msg, how, wParam, lParam});
}

LRESULT CALLBACK noteSent(int code, WPARAM wParam, LPARAM lParam) {
    // A negative code must go on to the next hook unprocessed.
    if (code >= 0 && watched) {
        const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
        note(m->hwnd, m->message, m->wParam, m->lParam, MSG_SENT);
    }
    return CallNextHookEx(watched ? watched->sent : nullptr, code, wParam, lParam);
}

LRESULT CALLBACK notePosted(int code, WPARAM removal, LPARAM lParam) {
    // This hook also runs when a message is only peeked at and stays in the queue. Counting
    // removals alone keeps one posted message from giving several rows.
    if (code >= 0 && watched && removal == PM_REMOVE) {
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        note(m->hwnd, m->message, m->wParam, m->lParam, MSG_POSTED);
    }
    return CallNextHookEx(watched ? watched->posted : nullptr, code, removal, lParam);
}

const char* messageName(UINT msg) {
    switch (msg) {
    case WM_WINDOWPOSCHANGING: return "WM_WINDOWPOSCHANGING";
    case WM_WINDOWPOSCHANGED: return "WM_WINDOWPOSCHANGED";
    case WM_MOVE: return "WM_MOVE";
    case WM_SIZE: return "WM_SIZE";
    case WM_MOVING: return "WM_MOVING";
    default: return nullptr;
    }
}

// Only what the expected row's flags ask for is compared. With neither MSG_SENT nor MSG_POSTED
// either way of arrival will do, and so it will with both; wParam and lParam count only when their
// flags are set.
bool matches(const MessageRow& want, const MessageRow& got) {
    if (want.window != got.window || want.message != got.message) return false;
    if ((want.flags & (MSG_SENT | MSG_POSTED)) && !(want.flags & got.flags & (MSG_SENT | MSG_POSTED))) return false;
    if ((want.flags & MSG_WPARAM) && want.wParam != got.wParam) return false;
    if ((want.flags & MSG_LPARAM) && want.lParam != got.lParam) return false;
    return true;
}

} // namespace

MessageRecord::MessageRecord(std::vector<HWND> windows, std::vector<std::string> names, std::vector<UINT> kinds) {
    // Filled before the hooks are set, since their callbacks read it and the handles are stored in
    // it.
    watched = new Watched{std::move(windows), std::move(names), std::move(kinds), {}};
    watched->sent = SetWindowsHookExA(WH_CALLWNDPROC, noteSent, nullptr, GetCurrentThreadId());
    watched->posted = SetWindowsHookExA(WH_GETMESSAGE, notePosted, nullptr, GetCurrentThreadId());
}

MessageRecord::~MessageRecord() {
    // The hooks go first, because their handles are in the object deleted next.
    if (watched->sent) UnhookWindowsHookEx(watched->sent);
    if (watched->posted) UnhookWindowsHookEx(watched->posted);
    delete watched;
    watched = nullptr;
}

const std::vector<MessageRow>& MessageRecord::rows() const { return watched->rows; }

void MessageRecord::clear() { watched->rows.clear(); }

// An index outside the names is printed as "window 3", and a kind that messageName doesn't know as
// its hexadecimal number. lParam is shown as two signed 16-bit halves, which suits positions and
// sizes.
std::string MessageRecord::describe(const MessageRow& row) const {
    char text[160];
    const std::string& window = row.window >= 0 && size_t(row.window) < watched->names.size()
                                    ? watched->names[size_t(row.window)]
                                    : std::string("window ") + std::to_string(row.window);
    const char* name = messageName(row.message);
    char number[16];
    std::snprintf(number, sizeof number, "0x%04x", row.message);
    std::snprintf(text, sizeof text, "{%s, %s%s%s, wParam %lu, lParam (%d, %d)}", window.c_str(), name ? name : number,
                  row.flags & MSG_SENT ? " sent" : row.flags & MSG_POSTED ? " posted" : "",
                  row.flags & MSG_OPTIONAL ? " optional" : "", static_cast<unsigned long>(row.wParam),
                  static_cast<int>(static_cast<short>(LOWORD(row.lParam))),
                  static_cast<int>(static_cast<short>(HIWORD(row.lParam))));
    return text;
}

// Walks both lists once without going back. A match advances both; an optional row that doesn't
// match is skipped while the message waits for the next row. Expecting A, optional B, C and
// getting A, C passes: B is skipped and C then meets C. An optional row that does match uses up
// its message, even if a later required row would also have fitted.
std::string MessageRecord::compare(const std::vector<MessageRow>& expected) const {
    const std::vector<MessageRow>& got = watched->rows;
    size_t e = 0, g = 0;
    std::string fault;
    while (e < expected.size() && g < got.size()) {
        if (matches(expected[e], got[g])) {
            ++e;
            ++g;
        } else if (expected[e].flags & MSG_OPTIONAL) {
            ++e;
        } else {
            fault = "row " + std::to_string(e) + ": " + describe(expected[e]) + " was expected, but " +
                    describe(got[g]) + " came (message " + std::to_string(g) + ")";
            break;
        }
    }
    if (fault.empty()) {
        while (e < expected.size() && (expected[e].flags & MSG_OPTIONAL)) ++e;
        // One list has run out here. Optional rows left at the end are forgiven, while a required
        // row or a surplus message is a difference.
        if (e < expected.size())
            fault = "row " + std::to_string(e) + ": " + describe(expected[e]) + " was expected, but nothing more came";
        else if (g < got.size())
            fault = "nothing more was expected, but " + describe(got[g]) + " came (message " + std::to_string(g) + ")";
    }
    if (fault.empty()) return fault;
    std::string text = fault + "\n  expected:";
    for (const MessageRow& r : expected) text += "\n    " + describe(r);
    text += "\n  got:";
    for (const MessageRow& r : got) text += "\n    " + describe(r);
    return text;
}

} // namespace host
