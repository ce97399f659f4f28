// A picture file's bytes read in place through a read-only file mapping:
// the pages are the system's file cache, not a copy held in the player's
// memory beside the decoder's own buffers. Win32: include after <windows.h>.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "content/pictures/picture_decode.h"

namespace folvane {

// As readFileBytes (and falling back to it where a file cannot be mapped:
// one that another program has open for writing, or an empty one). While the
// view is held nobody can open the file for writing, so it cannot be cut
// short under the decoder.
std::unique_ptr<FileBytes> mapFileBytes(const char* path, uint64_t maxBytes);

} // namespace folvane
