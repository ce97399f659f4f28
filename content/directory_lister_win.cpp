// Folder listings by full paths. The process's current folder is never
// changed: the host shares it and may rely on it.
#include "content/directory_lister_win.h"

#include <windows.h>

#include <new>
#include <utility>

#include "content/image_list.h"

namespace folvane {

namespace {

class FindListing final : public DirectoryListing {
public:
    FindListing(HANDLE find, const WIN32_FIND_DATAA& first, std::string folder)
        : find_(find), data_(first), folder_(std::move(folder)) {}
    ~FindListing() override { FindClose(find_); }
    FindListing(const FindListing&) = delete;
    FindListing& operator=(const FindListing&) = delete;

    bool next(DirectoryEntry& entry) override {
        // FindFirstFileA has already produced the first entry.
        if (!havePending_ && !FindNextFileA(find_, &data_))
            return false;
        havePending_ = false;
        entry.name.assign(data_.cFileName);
        entry.isDirectory = (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return true;
    }

    std::optional<FolderId> folderId() override {
        // No access rights are asked for, only the handle's identity; backup
        // semantics is what lets CreateFileA open a folder at all. A link or
        // junction is followed, so it gets the id of its target.
        HANDLE h = CreateFileA(folder_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return std::nullopt;
        BY_HANDLE_FILE_INFORMATION info;
        BOOL ok = GetFileInformationByHandle(h, &info);
        CloseHandle(h);
        if (!ok)
            return std::nullopt;
        return folderIdOf(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
    }

private:
    HANDLE find_;
    WIN32_FIND_DATAA data_;
    std::string folder_;
    bool havePending_ = true;
};

} // namespace

std::optional<std::string> Win32DirectoryLister::fullPath(const std::string& folder) {
    if (folder.empty())
        return std::nullopt;
    char buffer[MAX_PATH];
    DWORD n = GetFullPathNameA(folder.c_str(), MAX_PATH, buffer, nullptr);
    if (n == 0 || n >= MAX_PATH)
        return std::nullopt;
    return std::string(buffer, n);
}

std::unique_ptr<DirectoryListing> Win32DirectoryLister::open(const std::string& folder) {
    std::string pattern = folder;
    if (pattern.empty() || pattern.back() != '\\')
        pattern += '\\';
    pattern += '*';
    if (pattern.size() > MAX_PATH_CHARS)
        return nullptr;
    std::string path = folder; // copied before the handle exists, so nothing can throw after
    WIN32_FIND_DATAA first;
    HANDLE find = FindFirstFileA(pattern.c_str(), &first);
    if (find == INVALID_HANDLE_VALUE)
        return nullptr;
    std::unique_ptr<DirectoryListing> listing(new (std::nothrow) FindListing(find, first, std::move(path)));
    if (!listing)
        FindClose(find);
    return listing;
}

} // namespace folvane
