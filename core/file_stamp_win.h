// File stamps from the platform.
#pragma once

#include <cstdio>

#include "core/file_stamp.h"

namespace folvane {

// False when the file's attributes cannot be had (it is not there, say).
bool stampOfFile(const char* utf8Path, FileStamp& stamp);

// The stamp of a file opened with the C library, from its handle: what was
// opened, whatever its name names by now. The values are those stampOfFile
// gives.
bool stampOfOpenFile(std::FILE* file, FileStamp& stamp);

} // namespace folvane
