// Little CMS, the colour management library the colour stage stands on: the
// version of it that is linked in, for reports. Portable.
#pragma once

namespace folvane {

// The linked library's own version as "2.14" (or "2.13.1" for a point
// release), which may differ from the header's when the two do not match.
const char* colourLibraryVersion() noexcept;

} // namespace folvane
