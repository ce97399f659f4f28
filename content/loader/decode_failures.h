// The files of one load or one step that could not be read: the first one's
// name and the decoder's message for it, and how many failed after it. A
// user who steps over a folder of damaged scans answers one box for the
// step, which says which file it was and how many more there were, rather
// than one box per file.
#pragma once

#include <cstdint>
#include <string>

namespace folvane {

class DecodeFailures {
public:
    // A file the decoder refused, with its message (which ends in "\n").
    void add(const std::string& path, const char* message);
    // What another collector gathered, after this one's.
    void add(const DecodeFailures& later);

    bool empty() const { return count_ == 0; }
    uint32_t count() const { return count_; }
    const std::string& firstPath() const { return firstPath_; }

    // The box's text: the first file's name, the decoder's message for it,
    // and a line with how many more files could not be read when there
    // were more. UTF-8. Empty when nothing failed.
    std::string text() const;

    void clear();

private:
    std::string firstPath_;
    std::string firstMessage_;
    uint32_t count_ = 0;
};

} // namespace folvane
