// A profile section read in one call answers as the per-key readers do.
#include "ground/profile_section.h"

#include <gtest/gtest.h>

#include <string>

using namespace folvane;

TEST(ProfileNumber, ReadAsThePlatformReadsIt) {
    struct Case {
        int line;
        const char* text;
        int32_t value;
    } const kCases[] = {
        {__LINE__, "42", 42},
        {__LINE__, "  7", 7},           // leading blanks
        {__LINE__, "-3", -3},
        {__LINE__, "+5", 5},
        {__LINE__, "12abc", 12},        // the digits up to the first other character
        {__LINE__, "abc", 0},           // none: 0, not the default
        {__LINE__, "0x1F", 31},
        {__LINE__, "0X1f", 31},
        {__LINE__, "0o17", 15},
        {__LINE__, "0b101", 5},
        {__LINE__, "08", 8},            // a leading 0 alone is decimal
        {__LINE__, "-0x10", -16},
        {__LINE__, "4294967295", -1},   // wraps to 32 bits
        {__LINE__, "4294967296", 0},
        {__LINE__, "1.5", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(profileNumber(c.text), c.value) << c.text;
    }
}

TEST(ProfileSection, AnswersLikeTheKeyByKeyReaders) {
    const std::string entries = std::string("x=600\0Y=-20\0x=1\0title=\"quoted\"\0single='q'\0odd=\"half\0", 52) +
                                std::string("empty=\0bare\0long=", 17) + std::string(2000, 'a') + std::string("\0\0", 2);
    ProfileSection s(entries);
    EXPECT_EQ(s.getInt("x", 9), 600);          // the first of repeated keys
    EXPECT_EQ(s.getInt("y", 9), -20);          // names without regard to case
    EXPECT_EQ(s.getInt("missing", 9), 9);
    EXPECT_EQ(s.getInt("empty", 9), 9);        // an empty value counts as none
    EXPECT_EQ(s.getInt("bare", 9), 9);         // a line without '='
    EXPECT_EQ(s.getString("title", "d"), "quoted");
    EXPECT_EQ(s.getString("single", "d"), "q");
    EXPECT_EQ(s.getString("odd", "d"), "\"half"); // quotes only in pairs
    EXPECT_EQ(s.getString("empty", "d"), "");
    EXPECT_EQ(s.getString("bare", "d"), "d"); // no value at all: as if missing
    EXPECT_EQ(s.getString("missing", "def "), "def "); // a default as it stands
    EXPECT_EQ(s.getString("long", "").size(), PROFILE_TEXT_CHARS);
}
