// Plain geometry types of the portable core. The conversion to and from the
// platform's RECT and POINT lives in one place on the Win32 side.
#pragma once

#include <cstdint>

namespace folvane {

struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    int32_t x;
    int32_t y;
    bool operator==(const Point&) const = default;
};

} // namespace folvane
