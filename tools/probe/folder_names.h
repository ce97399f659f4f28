// Names looked up in folders without regard to ASCII case, as the player's
// file systems match them, on a file system that does not: a path given on
// the command line or kept in a tag may differ in case from the file. Each
// folder is listed once, however many of its names are looked up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace folvane::probe {

class FolderNames {
public:
    // The entries of a folder; empty when it cannot be listed.
    using Lister = std::function<std::vector<std::string>(const std::string& folder)>;
    explicit FolderNames(Lister list) : list_(std::move(list)) {}

    // The name as the folder holds it; the first one listed when several
    // differ only in case. None when no entry matches.
    std::optional<std::string> find(const std::string& folder, const std::string& name) {
        auto known = folders_.find(folder);
        if (known == folders_.end()) {
            std::unordered_map<std::string, std::string> byFolded;
            for (std::string& entry : list_(folder)) {
                std::string key = folded(entry);
                byFolded.emplace(std::move(key), std::move(entry));
            }
            known = folders_.emplace(folder, std::move(byFolded)).first;
        }
        auto hit = known->second.find(folded(name));
        if (hit == known->second.end()) return std::nullopt;
        return hit->second;
    }

private:
    static std::string folded(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    Lister list_;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> folders_;
};

} // namespace folvane::probe
