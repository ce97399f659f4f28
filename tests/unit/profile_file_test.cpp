#include "ground/profile_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace folvane;

namespace {

constexpr const char* OURS = "QUENTARO Folvane";

std::string merged(const std::string& file, const std::vector<ProfileEdit>& edits, bool* changed = nullptr) {
    const ProfileMerge m = mergeProfileSection(file, OURS, edits);
    if (changed) *changed = m.changed;
    EXPECT_LE(m.sectionStart, m.sectionEnd);
    EXPECT_LE(m.sectionEnd, file.size());
    return file.substr(0, m.sectionStart) + m.section + file.substr(m.sectionEnd);
}

ProfileEdit set(const char* key, const char* value) { return {key, value, false}; }
ProfileEdit keep(const char* key, const char* value) { return {key, value, true}; }

} // namespace

TEST(ProfileMerge, SetsOurKeysAndLeavesEveryOtherByte) {
    struct Case {
        int line;
        std::string file;
        std::vector<ProfileEdit> edits;
        std::string want;
    } const kCases[] = {
        // No file yet: the section is the whole of it.
        {__LINE__, "", {set("x", "1"), set("y", "2")}, "[QUENTARO Folvane]\r\nx=1\r\ny=2\r\n"},
        // Another plug-in's file ending without a line break: one is added before ours.
        {__LINE__, "[other]\na=1", {set("x", "1")}, "[other]\na=1\r\n[QUENTARO Folvane]\r\nx=1\r\n"},
        // A key's first line takes the value, its own line break kept; the
        // key's spelling and blanks in the file do not matter, nor the
        // section's case.
        {__LINE__, "[o]\r\nx=9\r\n[quentaro folvane]\n  X  =  5  \nx=6\n[p]\r\nx=7\r\n",
         {set("x", "60")}, "[o]\r\nx=9\r\n[quentaro folvane]\nx=60\nx=6\n[p]\r\nx=7\r\n"},
        // Keys of ours this version does not know, comments and odd lines stay.
        {__LINE__, "[QUENTARO Folvane]\r\nfuture key=3\r\n;note\r\nbare\r\nslidetime=50\r\n",
         {set("slidetime", "20")}, "[QUENTARO Folvane]\r\nfuture key=3\r\n;note\r\nbare\r\nslidetime=20\r\n"},
        // A new key goes after the section's last line, before the blank
        // lines that part it from the next section.
        {__LINE__, "[QUENTARO Folvane]\r\nx=1\r\n\r\n\r\n[next]\r\nk=v\r\n", {keep("x", "1"), set("y", "2")},
         "[QUENTARO Folvane]\r\nx=1\r\ny=2\r\n\r\n\r\n[next]\r\nk=v\r\n"},
        // An empty section, its header the file's last line without a break.
        {__LINE__, "[a]\r\n[QUENTARO Folvane]", {set("x", "1")}, "[a]\r\n[QUENTARO Folvane]\r\nx=1\r\n"},
        // The last line replaced keeps having no break; a key added after it gets one.
        {__LINE__, "[QUENTARO Folvane]\r\nx=1", {set("x", "2")}, "[QUENTARO Folvane]\r\nx=2"},
        {__LINE__, "[QUENTARO Folvane]\r\nx=1", {keep("x", "1"), set("y", "2")}, "[QUENTARO Folvane]\r\nx=1\r\ny=2\r\n"},
        // Only the first section of the name is ours, as the reader sees it.
        {__LINE__, "[QUENTARO Folvane]\r\nx=1\r\n[QUENTARO Folvane]\r\nx=5\r\ny=5\r\n", {set("y", "2")},
         "[QUENTARO Folvane]\r\nx=1\r\ny=2\r\n[QUENTARO Folvane]\r\nx=5\r\ny=5\r\n"},
        // A '[' without a ']' is a key to the reader, not the next section;
        // a header's blanks and what follows its last ']' are its own.
        {__LINE__, "  [QUENTARO Folvane] \r\n[odd\r\nx=1\r\n[b]x]\r\nx=3\r\n", {set("x", "2")},
         "  [QUENTARO Folvane] \r\n[odd\r\nx=2\r\n[b]x]\r\nx=3\r\n"},
        // A name with blanks inside the brackets is another section.
        {__LINE__, "[ QUENTARO Folvane ]\r\nx=1\r\n", {set("x", "2")},
         "[ QUENTARO Folvane ]\r\nx=1\r\n[QUENTARO Folvane]\r\nx=2\r\n"},
        // A bracket inside a line, and a carriage return inside a line of a
        // file of line feeds, start no section.
        {__LINE__, "[o]\nk=[QUENTARO Folvane]\nj=1\r[QUENTARO Folvane]\n", {set("x", "2")},
         "[o]\nk=[QUENTARO Folvane]\nj=1\r[QUENTARO Folvane]\n[QUENTARO Folvane]\r\nx=2\r\n"},
        // A file of carriage returns alone splits its lines at them.
        {__LINE__, "[a]\rx=1\r[QUENTARO Folvane]\rx=1\r[c]\rx=1\r", {set("x", "2")},
         "[a]\rx=1\r[QUENTARO Folvane]\rx=2\r[c]\rx=1\r"},
        // So does the part of a file after its last line feed; lines added
        // there end as its own do, since a line feed would join them.
        {__LINE__, "[a]\nx=1\n[QUENTARO Folvane]\rx=1\r[c]\rx=1", {set("x", "2"), set("y", "3")},
         "[a]\nx=1\n[QUENTARO Folvane]\rx=2\ry=3\r[c]\rx=1"},
        {__LINE__, "[a]\rx=1", {set("x", "2")}, "[a]\rx=1\r[QUENTARO Folvane]\rx=2\r"},
        {__LINE__, "[a]\nx=1", {set("x", "2")}, "[a]\nx=1\r\n[QUENTARO Folvane]\r\nx=2\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        bool changed = false;
        EXPECT_EQ(merged(c.file, c.edits, &changed), c.want);
        EXPECT_TRUE(changed);
    }
}

TEST(ProfileMerge, NothingToChangeLeavesTheFileAlone) {
    struct Case {
        int line;
        std::string file;
        std::vector<ProfileEdit> edits;
    } const kCases[] = {
        {__LINE__, "", {}},
        {__LINE__, "[o]\r\na=1\r\n", {}},
        // Kept keys that the section has, however the lines write them.
        {__LINE__, "[QUENTARO Folvane]\r\nx = 0x10 \r\nAlternative text=" + std::string(300, 'a') + "\r\n",
         {keep("x", "16"), keep("Alternative text", "aaa")}},
        // A value set to what its line already says.
        {__LINE__, "[QUENTARO Folvane]\r\nx=1\r\n[o]\r\n", {set("x", "1")}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        bool changed = true;
        EXPECT_EQ(merged(c.file, c.edits, &changed), c.file);
        EXPECT_FALSE(changed);
    }
}

TEST(ProfileMerge, OnlyOurSectionIsHeldInMemory) {
    // A shared file of many sections, ours in the middle: the merge hands
    // back our section alone and where it lies.
    std::string before, after;
    for (int i = 0; i < 2000; ++i) before += "[s" + std::to_string(i) + "]\r\nk=v\r\n";
    for (int i = 0; i < 2000; ++i) after += "[t" + std::to_string(i) + "]\r\nk=v\r\n";
    const std::string ours = "[QUENTARO Folvane]\r\nx=1\r\n";
    const std::string file = before + ours + after;
    const ProfileMerge m = mergeProfileSection(file, OURS, {set("x", "2")});
    EXPECT_EQ(m.sectionStart, before.size());
    EXPECT_EQ(m.sectionEnd, before.size() + ours.size());
    EXPECT_EQ(m.section, "[QUENTARO Folvane]\r\nx=2\r\n");
}
