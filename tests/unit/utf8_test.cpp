#include "core/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace folvane;

TEST(Utf8, RoundTripsAndReplacesWhatIsNoCharacter) {
    struct Case {
        int line;
        std::string utf8;
        std::u16string utf16;
        // Differs from utf8 only for malformed input: in these rows each bad byte becomes one
        // U+FFFD, so the two bytes E9 9F come back as EF BF BD twice, six bytes.
        std::string back; // utf8 once through UTF-16
    } kCases[] = {
        {__LINE__, "C:\\Music\\a.jpg", u"C:\\Music\\a.jpg", "C:\\Music\\a.jpg"},
        {__LINE__, "\xE9\x9F\xB3\xE6\xA5\xBD", u"\u97F3\u697D", "\xE9\x9F\xB3\xE6\xA5\xBD"},       // 音楽
        {__LINE__, "\xCE\xA9\xD0\x96", u"\u03A9\u0416", "\xCE\xA9\xD0\x96"},                     // Greek, Cyrillic
        {__LINE__, "\xF0\x9F\x8E\xB5", u"\xD83C\xDFB5", "\xF0\x9F\x8E\xB5"},                     // beyond the BMP: a pair
        {__LINE__, "a\xFF" "b", u"a\uFFFD" "b", "a\xEF\xBF\xBD" "b"},                           // no lead byte
        {__LINE__, "\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},                    // overlong
        {__LINE__, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {__LINE__, "\xE9\x9F", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},                    // cut short
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16);
        EXPECT_EQ(utf8FromUtf16(utf16FromUtf8(c.utf8)), c.back);
        // The length counts code units, not characters: F0 9F 8E B5 is one character but gives 2.
        EXPECT_EQ(utf16Length(c.utf8), c.utf16.size());
    }
    EXPECT_EQ(utf8FromUtf16(u"x\xDC00y"), "x\xEF\xBF\xBDy"); // an unpaired low surrogate
}

TEST(Utf8, OpensAFileNamedInAnyScript) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("folvane-utf8-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string name = (dir / "\xE9\x9F\xB3\xE6\xA5\xBD.txt").string();
    // Written with plain fopen, so that only the reading depends on the function under test.
    std::FILE* w = std::fopen(name.c_str(), "wb");
    ASSERT_NE(w, nullptr);
    std::fputs("x", w);
    std::fclose(w);
    std::FILE* f = openForReading(name.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'x');
    std::fclose(f);
    EXPECT_EQ(openForReading((dir / "missing").string().c_str()), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(Utf8, OpensOnlyRegularFiles) {
    // A pipe named like a picture would wait for a writer for ever, a device
    // would give bytes for ever, and a folder has none.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("folvane-special-" + std::to_string(getpid()));
    // A failed ASSERT returns before the cleanup below, and mkfifo fails on a name that exists, so
    // leftovers under a reused process id must go first.
    std::filesystem::remove_all(dir);
    // Makes the parent folder too, which mkfifo needs.
    std::filesystem::create_directories(dir / "cover.png");
    const std::string fifo = (dir / "cover.jpg").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(openForReading(fifo.c_str()), nullptr);
    EXPECT_EQ(openForReading("/dev/zero"), nullptr);
    EXPECT_EQ(openForReading((dir / "cover.png").string().c_str()), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(Utf8, LongPathFormOfDrivesAndSharesOnly) {
    struct Case {
        int line;
        std::u16string path;
        std::u16string form;
    } const kCases[] = {
        {__LINE__, u"C:\\Music\\a.jpg", u"\\\\?\\C:\\Music\\a.jpg"},
        {__LINE__, u"d:\\", u"\\\\?\\d:\\"},
        {__LINE__, u"\\\\server\\share\\a.jpg", u"\\\\?\\UNC\\server\\share\\a.jpg"},
        // Prefixed already, or a device: as it is.
        {__LINE__, u"\\\\?\\C:\\a.jpg", u"\\\\?\\C:\\a.jpg"},
        {__LINE__, u"\\\\?\\UNC\\s\\x\\a.jpg", u"\\\\?\\UNC\\s\\x\\a.jpg"},
        {__LINE__, u"\\\\.\\pipe\\x", u"\\\\.\\pipe\\x"},
        // A server whose name starts like a prefix is still a server.
        {__LINE__, u"\\\\.hidden\\x", u"\\\\?\\UNC\\.hidden\\x"},
        // Forms the prefix would change the meaning of: as they are.
        {__LINE__, u"C:a.jpg", u"C:a.jpg"},
        {__LINE__, u"\\Music\\a.jpg", u"\\Music\\a.jpg"},
        {__LINE__, u"Music\\a.jpg", u"Music\\a.jpg"},
        {__LINE__, u"\\\\\\x", u"\\\\\\x"},
        {__LINE__, u"", u""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(longPathForm(c.path), c.form);
    }
    // The limit leaves room for the longest prefix within the system's 32,767.
    EXPECT_EQ(longPathForm(u"\\\\" + std::u16string(MAX_LONG_PATH_CHARS - 2, u'x')).size() + 1, 32767u);
}
