// The "Jump to image" dialog's own entry beside those in preferences_win.h.
#pragma once

namespace folvane {

// Ends an open jump dialog as Enter would (at quit: its owner goes).
void closeJumpDialog();

} // namespace folvane
