// Our window procedures in front of other windows' own (the player's windows,
// for the hooks and the docking links). A procedure of ours is taken out only
// while it is the window's current one: under a procedure that somebody else
// put on later, taking ours out would cut theirs off, so ours stays in the
// chain, passing every message on, and the module stays loaded for it.
#pragma once

#include <windows.h>

namespace folvane {

// Puts ours in front of the window's procedure. Where ours never left this
// window's chain it is taken up again instead: putting it on a second time
// would save the other module's procedure, which calls ours, as the one to
// pass on to, and the two would call each other for ever. False when nothing
// could be put on.
bool chainIn(HWND window, WNDPROC ours);

// Whether ours is in the window's chain, taken up or left behind.
bool inChain(HWND window, WNDPROC ours);

// Takes ours out of the window's chain if it is on top (or the window is
// gone). Otherwise it is left behind, the module is pinned, and false.
bool chainOut(HWND window, WNDPROC ours);

// The message to the procedure that ours replaced on the window.
LRESULT passOnInChain(HWND window, WNDPROC ours, UINT msg, WPARAM wParam, LPARAM lParam);

// The procedure ours replaced on the window, or none.
WNDPROC chainedPrevious(HWND window, WNDPROC ours);

} // namespace folvane
