// The plug-in reads plugin.ini's section in one call and answers from it:
// here its answers are held against the platform's own per-key readers over
// a file with the lines a hand edit leaves.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ground/profile_section.h"
#include "tests/host/test_host.h"

using namespace host;

TEST(ProfileSection, AnswersAsThePlatformsReadersDo) {
    const std::string file = tempFolder("profile") + "\\plugin.ini";
    ASSERT_TRUE(writeFile(file, "[Other]\r\nx=1\r\n"
                                "[QUENTARO Folvane]\r\n"
                                "x=600\r\n"
                                "  Y  =  -20  \r\n"
                                "x=1\r\n"
                                "hex=0x1F\r\n"
                                "word=12abc\r\n"
                                "letters=abc\r\n"
                                "title=\"quoted\"\r\n"
                                "single='q'\r\n"
                                "odd=\"half\r\n"
                                "spaced=  a b  \r\n"
                                "empty=\r\n"
                                "bare\r\n"
                                ";comment=5\r\n" // left out of the section; no key of ours begins so
                                "[Later]\r\n"
                                "tail=2\r\n"));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    std::vector<char> buf(16384);
    DWORD n = GetPrivateProfileSectionA("QUENTARO Folvane", buf.data(), static_cast<DWORD>(buf.size()), file.c_str());
    folvane::ProfileSection section(std::string_view(buf.data(), n));
    for (const char* key : {"x", "y", "Y", "hex", "word", "letters", "title", "single", "odd", "spaced", "empty",
                            "bare", "missing", "tail"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(section.getInt(key, 77),
                  static_cast<int32_t>(GetPrivateProfileIntA("QUENTARO Folvane", key, 77, file.c_str())));
        char text[1024] = "";
        const DWORD got = GetPrivateProfileStringA("QUENTARO Folvane", key, "\x01", text, sizeof text, file.c_str());
        const std::string platform = got == 1 && text[0] == '\x01' ? "<missing>" : text;
        const std::string ours = section.getString(key, "<missing>");
        // A key with an empty value is there for both; the platform then
        // gives its empty text.
        EXPECT_EQ(ours, platform);
    }
}
