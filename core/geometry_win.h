// The one place where the core's geometry meets the platform's RECT.
#pragma once

#include <windows.h>

#include "core/geometry.h"

namespace folvane {

inline Rect toRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
inline RECT toRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

} // namespace folvane
