// Numbers as ID3v2 stores them, shared by the tag reader and the reader of
// the pictures inside songs.
#pragma once

#include <cstdint>

namespace folvane {

inline uint32_t bigEndian(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// Seven bits a byte: no byte of the number can look like a frame sync.
inline uint32_t syncsafe(const uint8_t* p) {
    return uint32_t(p[0] & 0x7F) << 21 | uint32_t(p[1] & 0x7F) << 14 | uint32_t(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

} // namespace folvane
