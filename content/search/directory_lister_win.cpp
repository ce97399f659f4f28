// Folder listings by full paths, in UTF-8, through the wide functions, which
// are given a long path in its \\?\ form (systemPathFromUtf8), so that a
// folder is reached however deep it lies. The process's current folder is
// never changed: the host shares it and may rely on it.
#include "content/search/directory_lister_win.h"

#include <windows.h>

#include <new>
#include <utility>

#include "content/search/image_list.h"
#include "core/utf8.h"

namespace folvane {

namespace {

// What the system tells of a folder's identity: its volume and, where the
// file system has one, its file index.
struct FolderIdentity {
    std::optional<uint64_t> volume;
    std::optional<FolderId> id;
};

FolderIdentity identityOf(const std::string& folder) {
    // No access rights are asked for, only the handle's identity; backup
    // semantics is what lets CreateFileW open a folder at all. A link or
    // junction is followed, so it gets the identity of its target.
    std::u16string wide = systemPathFromUtf8(folder);
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    BOOL ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok)
        return {};
    return {info.dwVolumeSerialNumber, folderIdOf(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow)};
}

class FindListing final : public DirectoryListing {
public:
    FindListing(HANDLE find, const WIN32_FIND_DATAW& first, std::string folder)
        : find_(find), data_(first), folder_(std::move(folder)) {}
    ~FindListing() override { FindClose(find_); }
    FindListing(const FindListing&) = delete;
    FindListing& operator=(const FindListing&) = delete;

    bool next(DirectoryEntry& entry) override {
        // FindFirstFileW has already produced the first entry.
        if (!havePending_ && !FindNextFileW(find_, &data_))
            return false;
        havePending_ = false;
        entry.name = utf8FromUtf16(reinterpret_cast<const char16_t*>(data_.cFileName));
        entry.isDirectory = (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.plainFolder = entry.isDirectory && !(data_.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        return true;
    }

    std::optional<FolderId> folderId() override { return identity().id; }
    std::optional<uint64_t> volume() override { return identity().volume; }

private:
    // Asked once: a walk that wants both pays one opening.
    const FolderIdentity& identity() {
        if (!identityAsked_)
            identity_ = identityOf(folder_);
        identityAsked_ = true;
        return identity_;
    }

    HANDLE find_;
    WIN32_FIND_DATAW data_;
    std::string folder_;
    bool havePending_ = true;
    bool identityAsked_ = false;
    FolderIdentity identity_;
};

} // namespace

std::optional<std::string> Win32DirectoryLister::fullPath(const std::string& folder) {
    if (folder.empty())
        return std::nullopt;
    std::u16string wide = utf16FromUtf8(folder);
    const auto* name = reinterpret_cast<LPCWSTR>(wide.c_str());
    const DWORD need = GetFullPathNameW(name, 0, nullptr, nullptr);
    if (need == 0 || need > MAX_PATH_CHARS + 1)
        return std::nullopt;
    std::u16string full(need, u'\0');
    const DWORD n = GetFullPathNameW(name, need, reinterpret_cast<LPWSTR>(full.data()), nullptr);
    if (n == 0 || n >= need)
        return std::nullopt;
    full.resize(n);
    return utf8FromUtf16(full);
}

std::unique_ptr<DirectoryListing> Win32DirectoryLister::open(const std::string& folder) {
    std::string pattern = folder;
    if (pattern.empty() || pattern.back() != '\\')
        pattern += '\\';
    pattern += '*';
    std::u16string wide = systemPathFromUtf8(pattern);
    std::string path = folder; // copied before the handle exists, so nothing can throw after
    WIN32_FIND_DATAW first;
    HANDLE find = FindFirstFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), &first);
    if (find == INVALID_HANDLE_VALUE)
        return nullptr;
    std::unique_ptr<DirectoryListing> listing(new (std::nothrow) FindListing(find, first, std::move(path)));
    if (!listing)
        FindClose(find);
    return listing;
}

std::optional<FolderId> Win32DirectoryLister::folderIdAt(const std::string& folder) { return identityOf(folder).id; }

std::optional<uint64_t> Win32DirectoryLister::volumeAt(const std::string& folder) { return identityOf(folder).volume; }

} // namespace folvane
