// Questions to the player's main window. A message that the player's version
// lacks is never sent (it would answer 1), and an answer used as a text is
// taken only when it can be a pointer.
#pragma once

#include <windows.h>

#include <cstdint>

namespace folvane {

// The player's version; asked once, at init.
uint32_t askPlayerVersion();

// The answer to WM_USER ipc, or 0 when the player's version does not have it.
LRESULT askPlayer(intptr_t ipc, WPARAM wParam = 0);

// The text the player lends for WM_USER ipc, or none. It stays the player's:
// copy it before the next question, which may reuse its buffer.
const char* askPlayerForText(intptr_t ipc, WPARAM wParam = 0);
const wchar_t* askPlayerForWideText(intptr_t ipc, WPARAM wParam = 0);

} // namespace folvane
