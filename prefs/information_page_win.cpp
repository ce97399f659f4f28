// The Information page: the plug-in's release history, which the module
// carries as a text resource, in a read-only box.

#include <windows.h>

#include <string>

#include "ground/shell_state_win.h"
#include "prefs/page_support_win.h"
#include "prefs/page_tips.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

// The resource holds no terminating zero: its bytes are copied into a text
// of its own size first.
std::string releaseHistory() {
    HMODULE module = pluginModule();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDR_RELEASE_HISTORY), RELEASE_HISTORY_TYPE);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return "nothing";
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

INT_PTR onInitDialog(HWND page, PageState& state) {
    std::string text;
    try {
        text = releaseHistory();
    } catch (...) {
        text.clear(); // out of memory: an empty page
    }
    Initialising filling(state.initialising);
    SetDlgItemTextA(page, IDC_INFO_TEXT, text.c_str());
    // Taking the focus selects the whole text and scrolls to its end; the
    // history is read from its top.
    PostMessageA(GetDlgItem(page, IDC_INFO_TEXT), EM_SETSEL, 0, 0);
    PostMessageA(GetDlgItem(page, IDC_INFO_TEXT), EM_SCROLLCARET, 0, 0);
    return TRUE;
}

constexpr PageHandlers<PageState> kPage{PAGE_INFORMATION, onInitDialog, nullptr, nullptr};

} // namespace

INT_PTR CALLBACK informationPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return runPage(kPage, page, msg, wParam, lParam);
}

} // namespace folvane
