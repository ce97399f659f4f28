// A module's version resource as the file's properties show it, read with
// GetFileVersionInfoA, and the build's version text taken apart.
#pragma once

#include <windows.h>

#include <string>

namespace host {

struct FileVersionInfo {
    bool found = false;
    DWORD fileVersionMS = 0, fileVersionLS = 0;
    DWORD productVersionMS = 0, productVersionLS = 0;
    DWORD fileType = 0;
    // The strings of the first translation the resource lists.
    std::string fileVersion, productVersion, fileDescription, productName, legalCopyright, originalFilename;
};
FileVersionInfo readFileVersionInfo(const std::string& path);

// "1.02" as the four 16-bit numbers of a fixed version: {1, 2, 0, 0}; the
// missing parts are 0. False when the text is not two to four numbers.
bool versionNumbers(const std::string& text, WORD (&parts)[4]);

} // namespace host
