// plugin.ini is shared by every plug-in of the player, each in a section of
// its own. A save sets our section's keys in the file's text as the
// platform's per-key writer would set them, all at once: a key's first line
// in the first section of that name takes the new value, a key the section
// lacks goes after its last line, a section the file lacks goes at its end.
// Every other byte stays as it was, so that the text is the file's up to
// sectionStart, then `section`, then the file's again from sectionEnd.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace folvane {

struct ProfileEdit {
    std::string key;
    std::string value;     // as the line holds it, after the '='
    bool keepPresent;      // a line the section has for the key stays as it is
};

struct ProfileMerge {
    size_t sectionStart = 0;
    size_t sectionEnd = 0;
    std::string section; // the section's lines, its header first
    bool changed = false; // the text is not the file's
};

ProfileMerge mergeProfileSection(std::string_view file, std::string_view sectionName,
                                 const std::vector<ProfileEdit>& edits);

} // namespace folvane
