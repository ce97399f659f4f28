// The rules of the preference pages that need no window: reading the typed
// slide time, showing it, and the font button's text. Portable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ground/settings.h"

namespace folvane {

// At most this many characters of a box are read.
constexpr size_t PAGE_BOX_READ_CHARS = 9;

// The slide time typed in seconds, decimal comma or point, read as the C
// library's atof reads (leading number, the rest ignored), in tenths cut
// toward zero. None when it is below a tenth of a second (also for text
// without a number), or when the timer's period in milliseconds would not
// fit a signed 32-bit integer: such a text leaves the setting as it was.
std::optional<int32_t> parseSlideTime(const char* text);

// A text that parseSlideTime refuses but that more typing can still make a
// time of: blanks, digits that are all 0 and at most one decimal point or
// comma ("", "0", "0,", " 0.0"). Any other refused text is no time at all.
bool slideTimeStillTyping(const char* text);

// Tenths as the box shows them: 50 is "5.0", 5 is "0.5".
std::string formatSlideTime(int32_t tenths);

// "Skin's font", or the user's font as "Arial  - 10pt. - Regular".
std::string fontButtonText(const LogFont& font, bool useSkinFont);

} // namespace folvane
