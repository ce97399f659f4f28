// folvane-probe.exe as a user runs it beside the player: what it prints for
// an album folder, for a song at a drive's root and for a song whose tag
// holds Unicode texts.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"

using namespace host;

namespace {

// folder: the probe's current folder, or the host's when null.
// Runs the probe with a wide command line, as the shell starts it.
std::string runProbeWide(const std::wstring& args, const char* folder = nullptr) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return "";
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::string exe = hostFolder() + "\\folvane-probe.exe";
    std::wstring cmd = L"\"" + std::wstring(exe.begin(), exe.end()) + L"\" " + args;
    std::wstring dir = folder ? std::wstring(folder, folder + std::strlen(folder)) : L"";
    BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, folder ? dir.c_str() : nullptr,
                             &si, &pi);
    CloseHandle(writeEnd);
    std::string out;
    if (ok) {
        char buf[4096];
        DWORD n;
        while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n) out.append(buf, n);
        WaitForSingleObject(pi.hProcess, 30000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(readEnd);
    return out;
}

// The tests' own paths are ASCII.
std::string runProbe(const std::string& args, const char* folder = nullptr) {
    return runProbeWide(std::wstring(args.begin(), args.end()), folder);
}

} // namespace

TEST(Probe, ListsTheImagesAndTheOneThatLoads) {
    std::string album = tempFolder("probe-album");
    CreateDirectoryA((album + "\\scans").c_str(), nullptr);
    ASSERT_TRUE(writeFile(album + "\\broken.jpg", "not a jpeg"));
    ASSERT_TRUE(makeBmp(album + "\\scans\\page.bmp", 30, 20, 0x808080));
    ASSERT_TRUE(makeSong(album + "\\01.mp3", "T", "A"));
    std::string ini = album + "\\plugin.ini";
    WritePrivateProfileStringA("QUENTARO Folvane", "subfolders to search", "1", ini.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());

    std::string out = runProbe("\"" + album + "\\01.mp3\" \"" + ini + "\"");
    EXPECT_NE(out.find("images: 2"), std::string::npos) << out;
    EXPECT_NE(out.find("broken.JPG"), std::string::npos) << out;
    EXPECT_NE(out.find("page.BMP"), std::string::npos) << out;
    EXPECT_NE(out.find("decoder: Not a JPEG file"), std::string::npos) << out;
    EXPECT_NE(out.find("shown: image"), std::string::npos) << out;
    EXPECT_NE(out.find("page.BMP, 30 x 20"), std::string::npos) << out;

    // Without the setting the subfolder is not searched and the text is shown.
    out = runProbe("\"" + album + "\\01.mp3\"");
    EXPECT_NE(out.find("images: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("shown: text, 3 lines"), std::string::npos) << out;
    EXPECT_NE(out.find("| A - ???? - Unknown Album - T (No Comment)"), std::string::npos) << out;
}

TEST(Probe, UnicodeTagTextsArriveAsWritten) {
    std::string album = tempFolder("probe-unicode");
    // ID3v2.3, TIT2 in UTF-16 with a byte-order mark: "Caf" e-acute, a blank, a CJK character.
    const unsigned char body[] = {0x01, 0xFF, 0xFE, 'C', 0, 'a', 0, 'f', 0, 0xE9, 0, ' ', 0, 0xE5, 0x65};
    const unsigned char header[] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10 + sizeof body,
                                    'T', 'I', 'T', '2', 0, 0, 0, sizeof body, 0, 0};
    std::string tag(reinterpret_cast<const char*>(header), sizeof header);
    tag.append(reinterpret_cast<const char*>(body), sizeof body);
    ASSERT_TRUE(writeFile(album + "\\u.mp3", tag + std::string(64, '\xFF')));
    std::string out = runProbe("\"" + album + "\\u.mp3\"");
    // The text view's lines are UTF-8, as the plug-in draws them: e-acute and
    // the CJK character (U+65E5) both as written, none turned into '?'.
    EXPECT_NE(out.find(std::string("Caf\xC3\xA9 \xE6\x97\xA5")), std::string::npos) << out;
}

TEST(Probe, AcceptsAPathInAnyScript) {
    // 音楽\曲.mp3 with 表紙.png beside it.
    std::string base = tempFolder("probe-wide");
    std::wstring folder = std::wstring(base.begin(), base.end()) + L"\\\u97F3\u697D";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    for (const wchar_t* name : {L"\\\u66F2.mp3", L"\\\u8868\u7D19.png"}) {
        HANDLE f = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        CloseHandle(f);
    }
    std::string out = runProbeWide(L"\"" + folder + L"\\\u66F2.mp3\"");
    // Found under its own name, in UTF-8 (an empty file does not load).
    EXPECT_NE(out.find("\xE8\xA1\xA8\xE7\xB4\x99.PNG"), std::string::npos) << out;
}

TEST(Probe, AJpegThatDecodesIsShown) {
    std::string album = tempFolder("probe-jpeg");
    ASSERT_TRUE(makeJpeg(album + "\\cover.jpg", 40, 30, 0x3060C0));
    ASSERT_TRUE(makeSong(album + "\\01.mp3", "T", "A"));
    std::string out = runProbe("\"" + album + "\\01.mp3\"");
    EXPECT_NE(out.find("images: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("shown: image 1, cover.JPG, 40 x 30"), std::string::npos) << out;
    EXPECT_EQ(out.find("not loadable"), std::string::npos) << out;
}

TEST(Probe, ASongAtADrivesRootSearchesTheRoot) {
    // "C:" alone would be the current folder on drive C, here one of its own
    // with an image of its own.
    const std::string cwd = "C:\\folvane-probe-cwd";
    const std::string song = "C:\\folvane-probe-root.mp3", image = "C:\\folvane-probe-root.jpg";
    CreateDirectoryA(cwd.c_str(), nullptr);
    ASSERT_TRUE(makeJpeg(cwd + "\\elsewhere.jpg", 8, 8, 0xFF0000));
    ASSERT_TRUE(makeJpeg(image, 24, 16, 0x00FF00));
    ASSERT_TRUE(makeSong(song, "T", "A"));
    std::string out = runProbe("\"" + song + "\"", cwd.c_str());
    EXPECT_NE(out.find("folder: C:\\ (subfolders"), std::string::npos) << out;
    EXPECT_NE(out.find("shown: image"), std::string::npos) << out;
    EXPECT_NE(out.find("folvane-probe-root.JPG, 24 x 16"), std::string::npos) << out;
    EXPECT_EQ(out.find("elsewhere"), std::string::npos) << out;
    DeleteFileA(song.c_str());
    DeleteFileA(image.c_str());
    DeleteFileA((cwd + "\\elsewhere.jpg").c_str());
    RemoveDirectoryA(cwd.c_str());
}
