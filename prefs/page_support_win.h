// What the page procedures share: the page procedures themselves (the page
// table names them), control helpers, the tip answer and the two refreshes
// of the viewer that several pages ask for.
#pragma once

#include <windows.h>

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

// How one page meets the messages that every page meets the same way:
// nothing while it fills its own controls, WM_INITDIALOG, WM_COMMAND, the
// tips by WM_NOTIFY; the rest goes to `other`. Null entries stand for "not
// handled".
struct PageHandlers {
    int page; // in the page table, for the tips
    bool* initialising;
    INT_PTR (*init)(HWND page);
    INT_PTR (*command)(HWND page, WORD id, WORD code);
    INT_PTR (*other)(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
};
INT_PTR runPage(const PageHandlers& handlers, HWND page, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;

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
