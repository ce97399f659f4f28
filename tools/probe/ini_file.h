// A private-profile (.ini) file read the way the platform's profile functions
// read it: sections and keys without regard to case, the first match wins,
// blanks around a value and one pair of enclosing quotes dropped.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ground/settings.h"

namespace folvane::probe {

class IniSection final : public ProfileStore {
public:
    // An unreadable or missing file reads as an empty section.
    IniSection(const std::string& path, const std::string& section);
    bool found() const { return found_; }         // the section
    bool fileRead() const { return fileRead_; }   // the file

    int32_t getInt(const char* key, int32_t defaultValue) override;
    std::string getString(const char* key, const char* defaultValue) override;
    void putString(const char*, const std::string&) override {} // the probe never writes

private:
    const std::string* find(const char* key) const;
    std::vector<std::pair<std::string, std::string>> values_;
    bool found_ = false;
    bool fileRead_ = false;
};

} // namespace folvane::probe
