// plugin.ini is every plug-in's file: the close writes our section in one
// go and only when a value changed, leaves the other sections byte for
// byte, never leaves a cut file (an End Task during the write leaves the
// old one whole), keeps the settings when the file cannot be written, and
// writes back what the user did not change exactly as it was read.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "res/resource_ids.h"
#include "tests/host/gdi_count.h"
#include "tests/host/prefs_fixture.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

std::string readBytes(const std::string& path) {
    std::string bytes;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char buf[65536];
    for (DWORD n; ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0;) bytes.append(buf, n);
    CloseHandle(f);
    return bytes;
}

std::string tempFilePath() { return pluginsFolder() + "\\folvane.tmp"; }

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Other plug-ins' sections, about `bytes` long, in the forms hand edits and
// other writers leave: bare line feeds, comments, blank lines, odd keys.
std::string otherSections(const char* name, size_t bytes) {
    std::string text;
    char line[96];
    for (int s = 0; text.size() < bytes; ++s) {
        std::snprintf(line, sizeof line, "[%s %d]\r\n;written by hand\n", name, s);
        text += line;
        for (int k = 0; k < 30; ++k) {
            std::snprintf(line, sizeof line, "key %d = value %d\r\n", k, k);
            text += line;
        }
        text += "x=1\r\nwidth=300\n\r\n";
    }
    return text;
}

constexpr const char* HEADER = "[QUENTARO Folvane]";

// The file's text around our section: what comes before its header, and
// what comes from the next section's header on.
struct Around {
    std::string before, after;
};
Around around(const std::string& file) {
    const size_t start = file.find(HEADER);
    if (start == std::string::npos) return {file, ""};
    const size_t next = file.find("\n[", start);
    return {file.substr(0, start), next == std::string::npos ? "" : file.substr(next + 1)};
}

class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        writeHostIni({});
        clear();
    }
    void TearDown() override {
        setWorkArea(nullptr);
        clear();
    }
    static void clear() {
        SetFileAttributesA(pluginIniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
        removeFile(pluginIniPath());
        removeFile(tempFilePath());
    }
    // plugin.ini as given, the profile cache flushed so that the plug-in reads it.
    static void writeIni(const std::string& bytes) {
        ASSERT_TRUE(writeFile(pluginIniPath(), bytes));
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, pluginIniPath().c_str());
    }
    static void moveViewerTo(int x, int y) {
        const RECT r = viewerRect();
        MoveWindow(viewer(), x, y, r.right - r.left, r.bottom - r.top, TRUE);
        TestHost::pump();
    }
};

} // namespace

TEST_F(SettingsFile, ASharedFileIsWrittenOnceAtMostAndItsOtherSectionsStayByteForByte) {
    const std::string first = otherSections("early", 6 << 20), last = otherSections("late", 4 << 20);
    writeIni(first + last);
    // The first close after installing: our section comes at the end, every key at once.
    {
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        closePlayer(h);
        EXPECT_EQ(timesRewritten(pluginIniPath()), 1);
        h.unloadPlugin();
    }
    std::string file = readBytes(pluginIniPath());
    ASSERT_EQ(file.compare(0, first.size() + last.size(), first + last), 0);
    EXPECT_EQ(file.substr(first.size() + last.size(), 20), std::string(HEADER) + "\r\n");
    EXPECT_EQ(pluginIniValue("Alternative text"), "%ART %YEAR %ALB %SNG %CMT\\n\\nNo picture for this song");
    EXPECT_FALSE(exists(tempFilePath()));

    // Our section between the others, as another writer left it: a key of a
    // later version, a number in another form, odd spacing.
    writeIni(first + HEADER + "\r\nfuture key=7\r\n  x = 0x64 \r\ny=50\r\nNormal=0x00FF00\r\n\r\n" + last);
    {
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        EXPECT_EQ(viewerRect().left, 100);
        moveViewerTo(130, 60);
        closePlayer(h);
        EXPECT_EQ(timesRewritten(pluginIniPath()), 1);
        closePlayer(h); // again, nothing new: no write
        EXPECT_EQ(timesRewritten(pluginIniPath()), 1);
        h.unloadPlugin();
    }
    file = readBytes(pluginIniPath());
    Around a = around(file);
    EXPECT_TRUE(a.before == first) << "the sections before ours changed";
    EXPECT_TRUE(a.after == last) << "the sections after ours changed";
    EXPECT_EQ(pluginIniValue("x"), "130");
    EXPECT_EQ(pluginIniValue("future key"), "7");
    EXPECT_EQ(pluginIniValue("Normal"), "0x00FF00");
    EXPECT_NE(file.find("\r\nNormal=0x00FF00\r\n"), std::string::npos);

    // A start and a close with nothing changed: the file is not touched.
    FILETIME before{}, after{};
    HANDLE f = CreateFileA(pluginIniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    GetFileTime(f, nullptr, nullptr, &before);
    CloseHandle(f);
    {
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        closePlayer(h);
        EXPECT_EQ(timesRewritten(pluginIniPath()), 0);
        h.unloadPlugin();
    }
    f = CreateFileA(pluginIniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    GetFileTime(f, nullptr, nullptr, &after);
    CloseHandle(f);
    EXPECT_EQ(CompareFileTime(&before, &after), 0);
    EXPECT_TRUE(readBytes(pluginIniPath()) == file);
}

// An End Task in the middle of the close's write, in a child: at the
// moment the new file would take the old one's place, or half way through
// writing the new file.
namespace {

const std::string kOldFile = std::string("[other]\r\nkept=1\r\n") + HEADER + "\r\nx=40\r\ny=30\r\n[after]\r\nk=v\r\n";

void endTaskDuringTheWrite(bool halfWay) {
    ASSERT_TRUE(writeFile(pluginIniPath(), kOldFile + otherSections("big", 1 << 20)));
    writeHostIni({});
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    const RECT r = viewerRect();
    MoveWindow(viewer(), 90, 80, r.right - r.left, r.bottom - r.top, TRUE);
    TestHost::pump();
    FileWriteWatchOnThisThread watch([halfWay](FileWrite what, HANDLE file, const void* data, DWORD bytes) {
        if (halfWay && what == FileWrite::BYTES && bytes > 1000) {
            DWORD wrote = 0;
            WriteFile(file, data, bytes / 2, &wrote, nullptr);
            TerminateProcess(GetCurrentProcess(), 7);
        }
        if (!halfWay && what == FileWrite::REPLACE) TerminateProcess(GetCurrentProcess(), 7);
    });
    SendMessageA(h.main(), WM_CLOSE, 0, 0);
    ADD_FAILURE() << "the close's write went by without the watch";
}

} // namespace

TEST(Isolated, EndTaskBeforeTheNewFileTakesTheOldOnesPlace) { endTaskDuringTheWrite(false); }
TEST(Isolated, EndTaskHalfWayThroughTheNewFile) { endTaskDuringTheWrite(true); }

TEST_F(SettingsFile, AnEndTaskDuringTheWriteLeavesTheOldFileWhole) {
    for (bool halfWay : {false, true}) {
        SCOPED_TRACE(halfWay ? "half way through" : "before the replace");
        clear();
        EXPECT_EQ(runIsolated(halfWay ? "EndTaskHalfWayThroughTheNewFile" : "EndTaskBeforeTheNewFileTakesTheOldOnesPlace"),
                  7);
        const std::string old = kOldFile + otherSections("big", 1 << 20);
        EXPECT_TRUE(readBytes(pluginIniPath()) == old) << "plugin.ini is not as it was";
        const std::string temp = readBytes(tempFilePath());
        ASSERT_TRUE(exists(tempFilePath())) << "no new file was begun";
        if (halfWay) {
            EXPECT_LT(temp.size(), old.size());
        } else {
            EXPECT_NE(temp.find("\r\nx=90\r\n"), std::string::npos) << "the new file is not whole";
        }
        // The next start reads the old settings, and its close writes over what was left.
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        EXPECT_EQ(viewerRect().left, 40);
        moveViewerTo(70, 80);
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("x"), "70");
        EXPECT_FALSE(exists(tempFilePath()));
    }
}

TEST_F(SettingsFile, AFileThatCannotBeWrittenKeepsTheSettingsInMemory) {
    struct Case {
        int line;
        bool readOnly; // else another program holds it open
    } const kCases[] = {{__LINE__, true}, {__LINE__, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        clear();
        const std::string old = kOldFile;
        writeIni(old);
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        moveViewerTo(100, 120);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.readOnly)
            SetFileAttributesA(pluginIniPath().c_str(), FILE_ATTRIBUTE_READONLY);
        else
            held = CreateFileA(pluginIniPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        ASSERT_TRUE(c.readOnly || held != INVALID_HANDLE_VALUE);
        closePlayer(h);
        EXPECT_FALSE(exists(tempFilePath()));
        EXPECT_EQ(timesRewritten(pluginIniPath()), 0);
        SetFileAttributesA(pluginIniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_TRUE(readBytes(pluginIniPath()) == old) << "plugin.ini changed";
        // Writable again: the next close writes what was kept.
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("x"), "100");
        EXPECT_EQ(pluginIniValue("y"), "120");
        EXPECT_EQ(pluginIniValue("kept"), "<none>"); // not ours: still in its own section
        EXPECT_EQ(readIniString(pluginIniPath(), "other", "kept"), "1");
    }
}

TEST_F(SettingsFile, ASizeBeyondTheScreenIsAsLargeAsItAllowsAndStaysInTheFileUntilResized) {
    const RECT area{0, 0, 1280, 994}; // a taskbar below
    struct Case {
        int line;
        const char* x;
        const char* width;
        const char* height;
        RECT want;
    } const kCases[] = {
        {__LINE__, "0", "2147483647", "2147483647", {0, 0, 1275, 986}},
        {__LINE__, "600", "5000", "145", {5, 0, 1280, 145}}, // moved in as far as it must
        {__LINE__, "40", "-2147483648", "-5", {40, 0, 190, 116}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        clear();
        setWorkArea(&area);
        writeIni(std::string(HEADER) + "\r\nx=" + c.x + "\r\ny=0\r\nwidth=" + c.width + "\r\nheight=" + c.height +
                 "\r\n");
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        const RECT r = viewerRect();
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
        // Not moved: the place's keys stay as the file has them (the first
        // close writes the keys the file lacks).
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("x"), c.x);
        EXPECT_EQ(pluginIniValue("width"), c.width);
        EXPECT_EQ(pluginIniValue("height"), c.height);
        // Resized: the size as it is now.
        MoveWindow(viewer(), r.left, r.top, 300, 145, TRUE);
        TestHost::pump();
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("width"), "300");
        EXPECT_EQ(pluginIniValue("height"), "145");
    }
}

TEST_F(SettingsFile, ALongHandWrittenTemplateStaysWholeUnlessEdited) {
    const std::string longText = "%ART\\n" + std::string(294, 't'); // 300 characters
    struct Case {
        int line;
        const char* typed; // in the Advanced page's box; nullptr: the page is not opened
        std::string want;
    } const kCases[] = {
        {__LINE__, nullptr, longText},
        // The dialog shows the first 200 characters; opened and left, the text stays whole.
        {__LINE__, "", longText},
        {__LINE__, "short\r\nnew", "short\\nnew"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"Alternative text", longText}}));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        if (c.typed) {
            HWND p = prefs::openPreferences(h, "Advanced");
            EXPECT_EQ(prefs::textOf(p, IDC_ADVANCED_ALT_TEXT).size(), 200u);
            if (*c.typed) prefs::type(p, IDC_ADVANCED_ALT_TEXT, c.typed);
            prefs::closePreferencesDialog();
        }
        moveViewerTo(610, 300); // a change, so that the section is written
        closePlayer(h);
        EXPECT_EQ(pluginIniValue("x"), "610");
        EXPECT_EQ(pluginIniValue("Alternative text"), c.want);
    }
}

TEST_F(SettingsFile, AUnicodeFileIsLeftToTheProfileFunctions) {
    // A file that another program saved in UTF-16 with its mark: the
    // profile functions read it as such, and write it so.
    const std::string text = "[other]\r\nk=v\r\n[QUENTARO Folvane]\r\nx=40\r\ny=30\r\n%ALB=\"ALB - \"\r\n[last]\r\nz=1\r\n";
    std::wstring wide(text.begin(), text.end());
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : wide) bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    writeIni(bytes);
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    EXPECT_EQ(viewerRect().left, 40);
    moveViewerTo(70, 80);
    closePlayer(h);
    EXPECT_EQ(timesRewritten(pluginIniPath()), 1);
    const std::string after = readBytes(pluginIniPath());
    EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(pluginIniValue("x"), "70");
    EXPECT_EQ(pluginIniValue("%ALB"), "ALB - ");
    EXPECT_EQ(pluginIniValue("slidetime"), "50");
    EXPECT_EQ(readIniString(pluginIniPath(), "other", "k"), "v");
    EXPECT_EQ(readIniString(pluginIniPath(), "last", "z"), "1");
    closePlayer(h); // nothing new
    EXPECT_EQ(timesRewritten(pluginIniPath()), 1);
    EXPECT_FALSE(exists(tempFilePath()));
}
