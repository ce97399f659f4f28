/*
 * Puts synchronous WM_USER questions to the player's main window; the text forms go through
 * askPlayer's version test and then a pointer test, so a refused question and a small number both
 * end as null.
 */
#include "ground/player_ipc_win.h"

#include "ground/host_interface.h"
#include "ground/shell_state_win.h"

namespace folvane {

uint32_t askPlayerVersion() {
    return static_cast<uint32_t>(SendMessageA(viewer().host.hostMain, WM_USER, 0, IPC_GET_VERSION));
}

LRESULT askPlayer(intptr_t ipc, WPARAM wParam) {
    // At version 0x2500, IPC_GET_SETTINGS_FILE needs 0x2900, so nothing is sent.
    if (!playerHas(viewer().host.playerVersion, ipc)) return 0;
    return SendMessageA(viewer().host.hostMain, WM_USER, wParam, ipc);
}

const char* askPlayerForText(intptr_t ipc, WPARAM wParam) {
    LRESULT answer = askPlayer(ipc, wParam);
    return usableAsPointer(answer) ? reinterpret_cast<const char*>(answer) : nullptr;
}

const wchar_t* askPlayerForWideText(intptr_t ipc, WPARAM wParam) {
    LRESULT answer = askPlayer(ipc, wParam);
    return usableAsPointer(answer) ? reinterpret_cast<const wchar_t*>(answer) : nullptr;
}

} // namespace folvane
