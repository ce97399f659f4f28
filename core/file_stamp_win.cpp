/*
 * Both queries, one by path and one by open stream, pass the platform's size and write time
 * through the same helper, so their stamps can be compared with each other; a failed query leaves
 * the caller's stamp as it was.
 */
#include "core/file_stamp_win.h"

#include <windows.h>
#include <io.h>

#include <string>

#include "core/utf8.h"

namespace folvane {

namespace {

void fill(FileStamp& stamp, DWORD sizeHigh, DWORD sizeLow, const FILETIME& written) {
    // Each high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    stamp.size = uint64_t{sizeHigh} << 32 | sizeLow;
    stamp.writeTime = uint64_t{written.dwHighDateTime} << 32 | written.dwLowDateTime;
}

} // namespace

bool stampOfFile(const char* utf8Path, FileStamp& stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    std::u16string wide = systemPathFromUtf8(utf8Path);
    if (!GetFileAttributesExW(reinterpret_cast<LPCWSTR>(wide.c_str()), GetFileExInfoStandard, &data)) return false;
    fill(stamp, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
    return true;
}

bool stampOfOpenFile(std::FILE* file, FileStamp& stamp) {
    if (!file) return false;
    // The handle still belongs to the stream, so it is not closed here.
    const intptr_t handle = _get_osfhandle(_fileno(file));
    if (handle == -1) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &info)) return false;
    fill(stamp, info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime);
    return true;
}

} // namespace folvane
