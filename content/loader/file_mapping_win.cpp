/*
 * Maps a file read-only and hands it out as a FileBytes object that owns the file handle, the
 * mapping and the view. Each early exit closes what was opened, then either refuses the file or
 * leaves it to readFileBytes.
 */
#include "content/loader/file_mapping_win.h"

#include <new>

#include "core/utf8.h"

namespace folvane {

namespace {

class MappedFileBytes : public FileBytes {
public:
    MappedFileBytes(HANDLE file, HANDLE mapping, const void* view, size_t size)
        : file_(file), mapping_(mapping), view_(view), size_(size) {}
    ~MappedFileBytes() override {
        UnmapViewOfFile(view_);
        CloseHandle(mapping_);
        CloseHandle(file_);
    }
    MappedFileBytes(const MappedFileBytes&) = delete;
    MappedFileBytes& operator=(const MappedFileBytes&) = delete;
    // The span points into the view, so it must not outlive this object.
    std::span<const uint8_t> bytes() const override { return {static_cast<const uint8_t*>(view_), size_}; }
    bool pagedFromFile() const override { return true; }

private:
    // Kept open although the view would survive without it: the handle's share mode is what keeps
    // writers out.
    HANDLE file_;
    HANDLE mapping_;
    const void* view_;
    size_t size_;
};

} // namespace

std::unique_ptr<FileBytes> mapFileBytes(const char* path, uint64_t maxBytes) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    const std::u16string wide = systemPathFromUtf8(path);
    // Shared for reading only: a writer that holds the file already makes
    // this fail, and none can start while the view is held.
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return readFileBytes(path, maxBytes);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0) {
        CloseHandle(file);
        return readFileBytes(path, maxBytes);
    }
    // Too large is final, with no second try through readFileBytes; with maxBytes 1000, a file of
    // 1000 bytes passes and one of 1001 gives null.
    if (uint64_t(size.QuadPart) > maxBytes) {
        CloseHandle(file);
        return nullptr;
    }
    // Zero for the maximum size and the view's length means the whole file.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    // Ownership passes only if this allocation succeeds; otherwise the handles are still ours to
    // release below.
    MappedFileBytes* bytes =
        view ? new (std::nothrow) MappedFileBytes(file, mapping, view, size_t(size.QuadPart)) : nullptr;
    if (!bytes) {
        if (view) UnmapViewOfFile(view);
        if (mapping) CloseHandle(mapping);
        CloseHandle(file);
        return readFileBytes(path, maxBytes); // address space short for the view: read as before
    }
    return std::unique_ptr<FileBytes>(bytes);
}

} // namespace folvane
