#include "core/file_stamp_win.h"

#include <windows.h>

#include <string>

#include "core/utf8.h"

namespace folvane {

bool stampOfFile(const char* utf8Path, FileStamp& stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    std::u16string wide = utf16FromUtf8(utf8Path);
    if (!GetFileAttributesExW(reinterpret_cast<LPCWSTR>(wide.c_str()), GetFileExInfoStandard, &data)) return false;
    stamp.size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
    stamp.writeTime = uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime;
    return true;
}

} // namespace folvane
