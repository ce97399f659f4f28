// A section of a private-profile file read in one call and answered from
// memory, as the platform's per-key readers would answer: the first of
// repeated keys, names without regard to case, one pair of quotes around a
// text taken off, a number read as the platform reads it (leading blanks, a
// sign, a 0x, 0o or 0b base, the digits up to the first other character,
// and 0 for none), and the default for a key that is missing or has no '='
// (a number's default also for an empty one).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ground/settings.h"

namespace folvane {

class ProfileSection final : public ProfileStore {
public:
    // The reader's answer: "key=value" texts, each ended by a zero, the
    // whole by another one (or the end of the text).
    explicit ProfileSection(std::string_view entries);

    int32_t getInt(const char* key, int32_t defaultValue) override;
    std::string getString(const char* key, const char* defaultValue) override;
    void putString(const char*, const std::string&) override {} // read only

private:
    struct Entry {
        std::string key; // lower case
        std::string value;
        bool hasValue; // the line had an '='
    };
    const Entry* find(const char* key) const;
    std::vector<Entry> entries_;
};

// The platform's reading of a number in a profile (base 0: decimal, or as
// its prefix says); the value wraps as the platform's does.
int32_t profileNumber(std::string_view text);

// Longest text the per-key reader would hand out into its 1024-byte buffer.
constexpr size_t PROFILE_TEXT_CHARS = 1023;

} // namespace folvane
