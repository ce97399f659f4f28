/*
 * Passes events up to the shell through the function pointers in the viewer context; each call
 * reads its pointer afresh, tests it and runs it synchronously, so with a null pointer the event
 * is simply dropped.
 */
#include "ground/shell_state_win.h"

namespace folvane {

void notifyContentChanged(bool songChanged) {
    if (auto f = viewer().notify.contentChanged) f(songChanged);
}

void notifyPictureSharpened() {
    if (auto f = viewer().notify.pictureSharpened) f();
}

void notifyVisibilityWished(int visible) {
    if (auto f = viewer().notify.visibilityWished) f(visible);
}

void notifyAutoHideChanged() {
    if (auto f = viewer().notify.autoHideChanged) f();
}

void notifySlideTimeChanged() {
    if (auto f = viewer().notify.slideTimeChanged) f();
}

void notifySlideShowHeld(uint32_t until) {
    if (auto f = viewer().notify.slideShowHeld) f(until);
}

} // namespace folvane
