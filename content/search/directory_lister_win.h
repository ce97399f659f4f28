// The Win32 folder listing of the image search (FindFirstFileW, and
// GetFileInformationByHandle for the ids and volumes of links and what they
// lead to). Declared without <windows.h> so that the loader can name it.
#pragma once

#include "content/search/directory_lister.h"

namespace folvane {

class Win32DirectoryLister final : public DirectoryLister {
public:
    std::optional<std::string> fullPath(const std::string& folder) override;
    std::unique_ptr<DirectoryListing> open(const std::string& folder) override;
    std::optional<FolderId> folderIdAt(const std::string& folder) override;
    std::optional<uint64_t> volumeAt(const std::string& folder) override;
};

} // namespace folvane
