/*
 * Keeps the path and message of the first failure and just a count of the rest, so a collector
 * does not grow with the number of bad files. Collectors merge in call order, and text() turns the
 * result into one message.
 */
#include "content/loader/decode_failures.h"

#include <cstdio>

namespace folvane {

void DecodeFailures::add(const std::string& path, const char* message) {
    if (count_ == 0) {
        firstPath_ = path;
        firstMessage_ = message ? message : "";
    }
    if (count_ < UINT32_MAX) ++count_;
}

void DecodeFailures::add(const DecodeFailures& later) {
    if (later.count_ == 0) return;
    if (count_ == 0) {
        *this = later;
        return;
    }
    // Saturates instead of wrapping: with count_ at UINT32_MAX - 2 and 5 more, only 2 fit, so the
    // result is UINT32_MAX.
    count_ = later.count_ > UINT32_MAX - count_ ? UINT32_MAX : count_ + later.count_;
}

std::string DecodeFailures::text() const {
    if (count_ == 0) return {};
    std::string t = firstPath_;
    t += "\n\n";
    t += firstMessage_;
    if (t.empty() || t.back() != '\n') t += '\n';
    if (count_ > 1) {
        const uint32_t more = count_ - 1;
        char line[80];
        std::snprintf(line, sizeof line, "\n%lu more %s could not be read.\n", static_cast<unsigned long>(more),
                      more == 1 ? "file" : "files");
        t += line;
    }
    return t;
}

void DecodeFailures::clear() {
    firstPath_.clear();
    firstMessage_.clear();
    count_ = 0;
}

} // namespace folvane
