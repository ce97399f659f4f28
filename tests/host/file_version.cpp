/*
 * Reads the fixed numbers and named strings of a module's version resource, and splits a dotted
 * version text into 16-bit parts. The reader binds the version API at run time, copies the whole
 * resource into one buffer, then queries that buffer for the fixed block and for the strings of
 * one translation. A step that fails returns what has been filled so far, so numbers can arrive
 * without strings.
 */
#include "tests/host/file_version.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace host {

namespace {

// version.dll is loaded here rather than linked: the host needs it for
// these tests alone.
struct VersionApi {
    using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    // Must stay the first member: members initialise in declaration order, and the three lookups
    // below call procedure(), which reads module.
    HMODULE module = LoadLibraryA("version.dll");
    SizeFn size = reinterpret_cast<SizeFn>(procedure("GetFileVersionInfoSizeA"));
    InfoFn info = reinterpret_cast<InfoFn>(procedure("GetFileVersionInfoA"));
    QueryFn query = reinterpret_cast<QueryFn>(procedure("VerQueryValueA"));
    ~VersionApi() {
        if (module) FreeLibrary(module);
    }
    void* procedure(const char* name) const {
        return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
    }
};

} // namespace

FileVersionInfo readFileVersionInfo(const std::string& path) {
    FileVersionInfo result;
    VersionApi api;
    if (!api.size || !api.info || !api.query) return result;
    DWORD ignored = 0;
    DWORD size = api.size(path.c_str(), &ignored);
    if (size == 0) return result;
    std::vector<char> block(size);
    if (!api.info(path.c_str(), 0, size, block.data())) return result;

    void* value = nullptr;
    UINT length = 0;
    // The query hands back a pointer into block, not a copy, so block has to outlive every use of
    // value.
    if (!api.query(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return result;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    if (fixed->dwSignature != 0xFEEF04BD) return result;
    // Set before the strings are looked up: a resource without a translation still counts as
    // found, with its strings empty.
    result.found = true;
    result.fileVersionMS = fixed->dwFileVersionMS;
    result.fileVersionLS = fixed->dwFileVersionLS;
    result.productVersionMS = fixed->dwProductVersionMS;
    result.productVersionLS = fixed->dwProductVersionLS;
    result.fileType = fixed->dwFileType;

    struct Translation {
        WORD language, codePage;
    };
    if (!api.query(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < sizeof(Translation))
        return result;
    const auto* translation = static_cast<const Translation*>(value);
    auto text = [&](const char* name) {
        char key[96];
        // Language 0x0409 with code page 0x04B0 gives \StringFileInfo\040904b0\FileVersion; the
        // zero padding is part of the key.
        std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                      translation->codePage, name);
        void* s = nullptr;
        UINT n = 0;
        if (!api.query(block.data(), key, &s, &n) || !s) return std::string();
        return std::string(static_cast<const char*>(s));
    };
    result.fileVersion = text("FileVersion");
    result.productVersion = text("ProductVersion");
    result.fileDescription = text("FileDescription");
    result.productName = text("ProductName");
    result.legalCopyright = text("LegalCopyright");
    result.originalFilename = text("OriginalFilename");
    return result;
}

bool versionNumbers(const std::string& text, WORD (&parts)[4]) {
    for (WORD& p : parts) p = 0;
    const char* at = text.c_str();
    int count = 0;
    while (true) {
        // strtoul would skip blanks and accept a sign, so each part must begin with a digit. This
        // also refuses an empty text, "1." and a fifth number.
        if (*at < '0' || *at > '9' || count == 4) return false;
        char* end = nullptr;
        unsigned long n = std::strtoul(at, &end, 10);
        // A number too large for strtoul comes back as ULONG_MAX and is refused here as well.
        if (n > 0xFFFF) return false;
        parts[count++] = static_cast<WORD>(n);
        if (*end == '\0') return count >= 2;
        if (*end != '.') return false;
        at = end + 1;
    }
}

} // namespace host
