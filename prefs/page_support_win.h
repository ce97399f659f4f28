// What the page procedures share: the page procedures themselves (the page
// table names them), control helpers, the tip answer and the two refreshes
// of the viewer that several pages ask for.
#pragma once

#include <windows.h>

#include <new>

namespace folvane {

INT_PTR CALLBACK setupPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK advancedPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK substitutionsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK fontsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK informationPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK creditsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

// The credits picture outlives its page; quit gives it back.
void freeCreditsPicture();

inline int isTicked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0; }
inline void tick(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
inline void enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }

// Holds a page's initialising flag up for a scope, so that the change
// notifications that filling its controls causes are not taken as changes.
class Initialising {
public:
    explicit Initialising(bool& flag) : flag_(flag) { flag_ = true; }
    ~Initialising() { flag_ = false; }
    Initialising(const Initialising&) = delete;
    Initialising& operator=(const Initialising&) = delete;

private:
    bool& flag_;
};

// No exception leaves a dialog procedure: should memory run out, the
// message counts as not handled.
template <class Handler>
INT_PTR guarded(Handler&& handle) noexcept {
    try {
        return handle();
    } catch (...) {
        return FALSE;
    }
}

// WM_NOTIFY of a page: answers a tooltip's text request for one of its
// controls. Always FALSE, the answer the tooltip expects.
INT_PTR answerTipRequest(int page, LPARAM lParam);

// A page's state is a record on its own window, as a common control keeps
// its own: made at WM_INITDIALOG, freed at WM_NCDESTROY. Every page's
// record is a PageState or derived from one.
struct PageState {
    bool initialising = false; // filling its own controls: their notices are no changes
};

// The record that a dialog or page hangs on its window (DWLP_USER); null
// before WM_INITDIALOG and from WM_NCDESTROY on.
template <class State>
State* windowState(HWND window) {
    return reinterpret_cast<State*>(GetWindowLongPtrA(window, DWLP_USER));
}
template <class State>
void setWindowState(HWND window, State* state) {
    SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
}

// How one page meets the messages that every page meets the same way: its
// record made and freed, nothing while it fills its own controls,
// WM_INITDIALOG, WM_COMMAND, the tips by WM_NOTIFY; the rest goes to
// `other`. Null entries stand for "not handled".
template <class State>
struct PageHandlers {
    int page; // in the page table, for the tips
    INT_PTR (*init)(HWND page, State& state);
    INT_PTR (*command)(HWND page, State& state, WORD id, WORD code);
    INT_PTR (*other)(HWND page, State& state, UINT msg, WPARAM wParam, LPARAM lParam);
};

template <class State>
INT_PTR runPage(const PageHandlers<State>& h, HWND page, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    return guarded([&]() -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            auto* state = new (std::nothrow) State{};
            if (!state) return FALSE; // out of memory: a page that does nothing
            setWindowState(page, state);
            return h.init ? h.init(page, *state) : TRUE;
        }
        State* state = windowState<State>(page);
        if (msg == WM_NCDESTROY) {
            setWindowState<State>(page, nullptr);
            delete state;
            return FALSE;
        }
        if (!state || state->initialising) return FALSE;
        switch (msg) {
        case WM_COMMAND:
            return h.command ? h.command(page, *state, LOWORD(wParam), HIWORD(wParam)) : FALSE;
        case WM_NOTIFY:
            return answerTipRequest(h.page, lParam);
        default:
            return h.other ? h.other(page, *state, msg, wParam, lParam) : FALSE;
        }
    });
}

// The text of a control, at most maxChars characters.
int controlText(HWND page, int id, char* buffer, int maxChars);

// A dialog's top left corner put at (x, y), moved as little as it takes for
// the whole dialog to stand in the work area of the monitor it is mostly on.
void placeOnScreen(HWND window, int x, int y);
// A dialog centred over another window, and then kept on the screen.
void centreOver(HWND window, HWND over);

// The text is built again from the settings when the viewer shows text (no
// new image search), the viewer redrawn and an open jump list refilled.
void refreshContent();
// The frame drawn again in the inactive look and put on screen.
void refreshFrame();

} // namespace folvane
