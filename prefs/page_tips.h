// The tips of the preference pages' controls, by page and control id (ids
// repeat across pages). Portable.
#pragma once

#include <string>

namespace folvane {

// The pages in tree order; also the rows of the dialog's page table.
enum PageIndex { PAGE_SETUP = 0, PAGE_ADVANCED, PAGE_SUBSTITUTIONS, PAGE_FONTS, PAGE_INFORMATION, PAGE_CREDITS, PAGE_COUNT };

// The tip of a control, or none for a control without one (labels, group
// boxes, and the controls that are left without a tip).
const char* pageTip(int page, int controlId);

} // namespace folvane
