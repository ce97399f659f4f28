// The module's entry and lifecycle, as the rest of the shell sees it.
#pragma once

namespace folvane {

// (Re)starts the slide-show timer at "slidetime" x 100 ms.
void setSlideTimer();

} // namespace folvane
