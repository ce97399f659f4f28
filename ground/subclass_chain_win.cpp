#include "ground/subclass_chain_win.h"

#include "ground/shell_state_win.h"

namespace folvane {

namespace {

// Every procedure of ours in a window's chain, with the one it replaced. A
// left-behind link outlives quit, an unload that did not happen and the next
// init: its procedure is still called.
struct ChainLink {
    HWND window;
    WNDPROC ours;
    WNDPROC previous;
};
ChainLink links[32]; // the process's: a link outlives the run that made it

ChainLink* linkOf(HWND window, WNDPROC ours) {
    if (!window) return nullptr;
    for (ChainLink& l : links)
        if (l.window == window && l.ours == ours) return &l;
    return nullptr;
}

} // namespace

bool chainIn(HWND window, WNDPROC ours) {
    if (!window) return false;
    if (linkOf(window, ours)) return true;
    for (ChainLink& l : links) {
        if (l.window) continue;
        l.previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ours)));
        if (!l.previous) return false;
        l.window = window;
        l.ours = ours;
        return true;
    }
    return false;
}

bool inChain(HWND window, WNDPROC ours) { return linkOf(window, ours) != nullptr; }

bool chainOut(HWND window, WNDPROC ours) {
    ChainLink* l = linkOf(window, ours);
    if (!l) return true;
    if (IsWindow(window)) {
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)) != ours) {
            pinPluginModule();
            return false;
        }
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(l->previous));
    }
    *l = {};
    return true;
}

LRESULT passOnInChain(HWND window, WNDPROC ours, UINT msg, WPARAM wParam, LPARAM lParam) {
    const ChainLink* l = linkOf(window, ours);
    if (!l || !l->previous) return DefWindowProcA(window, msg, wParam, lParam);
    return CallWindowProcA(l->previous, window, msg, wParam, lParam);
}

WNDPROC chainedPrevious(HWND window, WNDPROC ours) {
    const ChainLink* l = linkOf(window, ours);
    return l ? l->previous : nullptr;
}

} // namespace folvane
