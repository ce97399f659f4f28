/*
 * Formats the linked library's encoded version number once, on the first call, into a static
 * buffer that later calls share.
 */
#include "content/pictures/colour_library.h"

#include <array>
#include <cstdio>

#include <lcms2.h>

namespace folvane {

const char* colourLibraryVersion() noexcept {
    // Encoded as major * 1000 + minor * 10 + point.
    static const std::array<char, 24> text = [] {
        // 2131 gives "2.13.1"; 2140 ends in 0, so the point is left out: "2.14".
        std::array<char, 24> t{};
        const int v = cmsGetEncodedCMMversion();
        if (v % 10 != 0)
            std::snprintf(t.data(), t.size(), "%d.%d.%d", v / 1000, v % 1000 / 10, v % 10);
        else
            std::snprintf(t.data(), t.size(), "%d.%d", v / 1000, v % 1000 / 10);
        return t;
    }();
    return text.data();
}

} // namespace folvane
