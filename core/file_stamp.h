// What identifies a file's contents without reading it: its size and its
// last write time.
#pragma once

#include <cstdint>

namespace folvane {

struct FileStamp {
    uint64_t size = 0;
    uint64_t writeTime = 0;
    bool operator==(const FileStamp&) const = default;
};

} // namespace folvane
