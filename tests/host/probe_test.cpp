// folvane-probe.exe as a user runs it beside the player: what it prints for
// an album folder, for a song at a drive's root and for a song whose tag
// holds Unicode texts; and, for songs of each kind played with the real
// plug-in, that its list and its choice are the viewer's own: the "Jump to
// image" list, its selection and the picture on screen, or the text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "display/content_layout.h"
#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"
#include "tools/imagewrite/image_write.h"

using namespace host;

namespace {

std::string runProbeWide(const std::wstring& args, const char* folder = nullptr) {
    return runProgram(hostFolder() + "\\folvane-probe.exe", args, folder);
}

std::string runProbeAt(const std::string& exe, const std::string& args) {
    return runProgram(exe, std::wstring(args.begin(), args.end()));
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
    EXPECT_NE(out.find("broken.jpg"), std::string::npos) << out;
    EXPECT_NE(out.find("page.bmp"), std::string::npos) << out;
    EXPECT_NE(out.find("decoder: Not a JPEG file"), std::string::npos) << out;
    EXPECT_NE(out.find("shown: image"), std::string::npos) << out;
    EXPECT_NE(out.find("page.bmp, 30 x 20"), std::string::npos) << out;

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
    EXPECT_NE(out.find("\xE8\xA1\xA8\xE7\xB4\x99.png"), std::string::npos) << out;
}

TEST(Probe, AJpegThatDecodesIsShown) {
    std::string album = tempFolder("probe-jpeg");
    ASSERT_TRUE(makeJpeg(album + "\\cover.jpg", 40, 30, 0x3060C0));
    ASSERT_TRUE(makeSong(album + "\\01.mp3", "T", "A"));
    std::string out = runProbe("\"" + album + "\\01.mp3\"");
    EXPECT_NE(out.find("images: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("shown: image 1, cover.jpg, 40 x 30"), std::string::npos) << out;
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
    EXPECT_NE(out.find("folvane-probe-root.jpg, 24 x 16"), std::string::npos) << out;
    EXPECT_EQ(out.find("elsewhere"), std::string::npos) << out;
    DeleteFileA(song.c_str());
    DeleteFileA(image.c_str());
    DeleteFileA((cwd + "\\elsewhere.jpg").c_str());
    RemoveDirectoryA(cwd.c_str());
}

namespace {

// What the probe says the viewer shows.
struct ProbeSays {
    std::vector<std::string> names; // the list, by display name, in stepping order
    std::vector<std::string> notLoadable;
    bool text = false;
    int shownIndex = -1; // 0-based
    std::string shownName;
    int width = 0, height = 0;
};

// Reads the probe's list ("  N. NAME  (DETAIL)" after "images: N") and its
// choice; false when a line is not where the output promises it.
bool parseProbe(const std::string& out, ProbeSays& says) {
    std::istringstream lines(out);
    std::string line;
    size_t expected = SIZE_MAX;
    bool choice = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        unsigned n = 0;
        if (expected == SIZE_MAX && std::sscanf(line.c_str(), "images: %u", &n) == 1) {
            expected = n;
            for (size_t i = 0; i < expected; ++i) {
                if (!std::getline(lines, line)) return false;
                const std::string number = "  " + std::to_string(i + 1) + ". ";
                const size_t detail = line.find("  (", number.size());
                if (line.rfind(number, 0) != 0 || detail == std::string::npos) return false;
                says.names.push_back(line.substr(number.size(), detail - number.size()));
            }
        } else if (line.rfind("not loadable: ", 0) == 0) {
            says.notLoadable.push_back(line.substr(14));
        } else if (line.rfind("shown: text, ", 0) == 0) {
            says.text = choice = true;
        } else if (line.rfind("shown: image ", 0) == 0) {
            // "shown: image N, NAME, W x H"; a name may hold commas, the size does not.
            const size_t comma = line.find(", "), size = line.rfind(", ");
            if (comma == std::string::npos || size <= comma) return false;
            says.shownIndex = std::atoi(line.c_str() + 13) - 1;
            says.shownName = line.substr(comma + 2, size - comma - 2);
            if (std::sscanf(line.c_str() + size + 2, "%d x %d", &says.width, &says.height) != 2) return false;
            choice = true;
        }
    }
    return expected != SIZE_MAX && choice;
}

std::vector<uint8_t> jpegBytes(int width, int height, uint32_t rgb) {
    std::vector<uint32_t> colours(size_t(width) * size_t(height), rgb);
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    std::vector<uint8_t> bytes;
    std::string error;
    folvane::imagewrite::encodeJpeg({width, height, 3, rows.data()}, {}, bytes, error);
    return bytes;
}

// A song whose ID3v2.3 tag holds a title and, when given, one JPEG picture
// (APIC) of a type.
bool makeSongWith(const std::string& path, const std::vector<uint8_t>* picture, uint8_t type) {
    std::string frames = id3TextFrame("TIT2", "Probed");
    if (picture) frames += id3PictureFrame(std::string(picture->begin(), picture->end()), type);
    return makeSongOfFrames(path, frames, 1024);
}

enum class Kind { JPEG, BMP, BROKEN };
struct Picture {
    const char* name; // relative to the album's folder
    Kind kind;
    uint32_t rgb;
    int width, height;
};

// How many pixels of the content area are near rgb, and their bounding box.
struct Ink {
    int pixels = 0;
    folvane::Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};
Ink inkOf(const Capture& shot, uint32_t rgb) {
    Ink ink;
    if (shot.width == 0) return ink;
    const folvane::Rect area = folvane::contentArea(shot.width, shot.height, false);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (colourDistance(shot.at(x, y), rgb) < 40) {
                ++ink.pixels;
                ink.box.left = std::min(ink.box.left, x);
                ink.box.top = std::min(ink.box.top, y);
                ink.box.right = std::max(ink.box.right, x + 1);
                ink.box.bottom = std::max(ink.box.bottom, y + 1);
            }
    return ink;
}

// What a case must show, beyond the probe and the viewer agreeing: a name,
// or either of these.
const char* const ANY_IMAGE = nullptr; // the first in the folder's own order
const char* const THE_TEXT = "";

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kYellow = 0xFFFF00, kMagenta = 0xFF00FF,
                   kCyan = 0x00FFFF, kOrange = 0xFF8000, kTextGreen = 0x00FF00;

} // namespace

TEST(Probe, ItsListAndItsChoiceAreTheViewers) {
    struct Case {
        int line;
        std::vector<Picture> files;
        std::optional<Picture> inSong; // the song's own front cover
        std::vector<std::pair<const char*, const char*>> keys;
        const char* shown;
    } const kCases[] = {
        // Folder images only, a subfolder's among them.
        {__LINE__,
         {{"scan-b.bmp", Kind::BMP, kRed, 40, 30}, {"inner\\page.jpg", Kind::JPEG, kBlue, 24, 16}},
         std::nullopt,
         {{"subfolders to search", "1"}},
         ANY_IMAGE},
        // The song's own cover and no folder image: the cover, not the text.
        {__LINE__, {}, Picture{"", Kind::JPEG, kMagenta, 36, 20}, {}, "song.mp3 (front cover)"},
        // cover.jpg among numbered scans, with the front cover first and without.
        {__LINE__,
         {{"03.jpg", Kind::JPEG, kRed, 20, 28}, {"cover.jpg", Kind::JPEG, kYellow, 44, 24},
          {"01.jpg", Kind::JPEG, kBlue, 32, 18}, {"02.jpg", Kind::JPEG, kCyan, 26, 26}},
         std::nullopt,
         {},
         "cover.jpg"},
        {__LINE__,
         {{"03.jpg", Kind::JPEG, kRed, 20, 28}, {"cover.jpg", Kind::JPEG, kYellow, 44, 24},
          {"01.jpg", Kind::JPEG, kBlue, 32, 18}, {"02.jpg", Kind::JPEG, kCyan, 26, 26}},
         std::nullopt,
         {{"front cover first", "0"}},
         ANY_IMAGE},
        // A folder scan and the song's cover, with the pictures inside songs
        // on (the cover leads) and off (it is not listed).
        {__LINE__,
         {{"scan.jpg", Kind::JPEG, kOrange, 30, 22}},
         Picture{"", Kind::JPEG, kMagenta, 36, 20},
         {},
         "song.mp3 (front cover)"},
        {__LINE__,
         {{"scan.jpg", Kind::JPEG, kOrange, 30, 22}},
         Picture{"", Kind::JPEG, kMagenta, 36, 20},
         {{"embedded pictures", "0"}},
         "scan.jpg"},
        // A folder image that does not load, then the song's cover in the
        // order found.
        {__LINE__,
         {{"00.bmp", Kind::BROKEN, 0, 0, 0}},
         Picture{"", Kind::JPEG, kCyan, 28, 22},
         {{"front cover first", "0"}},
         "song.mp3 (front cover)"},
        // Nothing to show: the text.
        {__LINE__, {{"notes.txt", Kind::BROKEN, 0, 0, 0}}, std::nullopt, {}, THE_TEXT},
        // Images none of which loads: the text, and the list keeps them.
        {__LINE__,
         {{"00.bmp", Kind::BROKEN, 0, 0, 0}, {"01.bmp", Kind::BROKEN, 0, 0, 0}},
         std::nullopt,
         {},
         THE_TEXT},
    };
    writeHostIni({});
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        const std::string album = tempFolder("probe-viewer");
        const std::string song = album + "\\song.mp3";
        std::map<std::string, const Picture*> byName; // as the list names them
        for (const Picture& p : c.files) {
            const std::string path = album + "\\" + p.name;
            if (const char* slash = std::strrchr(p.name, '\\'))
                CreateDirectoryA((album + "\\" + std::string(p.name, slash)).c_str(), nullptr);
            bool made = p.kind == Kind::JPEG ? makeJpeg(path, p.width, p.height, p.rgb)
                        : p.kind == Kind::BMP ? makeBmp(path, p.width, p.height, p.rgb)
                                              : writeFile(path, "BM but no bitmap");
            ASSERT_TRUE(made) << path;
            // The list's name: after the last backslash, as written.
            byName[path.substr(path.rfind('\\') + 1)] = &p;
        }
        std::vector<uint8_t> cover;
        if (c.inSong) {
            cover = jpegBytes(c.inSong->width, c.inSong->height, c.inSong->rgb);
            byName["song.mp3 (front cover)"] = &*c.inSong;
        }
        ASSERT_TRUE(makeSongWith(song, c.inSong ? &cover : nullptr, 3));
        const std::string ini = pluginIniPath();
        removeFile(ini);
        WritePrivateProfileStringA("QUENTARO Folvane", "x", "600", ini.c_str());
        WritePrivateProfileStringA("QUENTARO Folvane", "y", "300", ini.c_str());
        // Own size, so that the picture on screen has the size the probe gives.
        WritePrivateProfileStringA("QUENTARO Folvane", "fit image", "0", ini.c_str());
        for (const auto& [k, v] : c.keys) WritePrivateProfileStringA("QUENTARO Folvane", k, v, ini.c_str());
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());

        const std::string out = runProbe("\"" + song + "\" \"" + ini + "\" \"" + hostIniPath() + "\"");
        ProbeSays probe;
        ASSERT_TRUE(parseProbe(out, probe)) << out;
        if (c.shown == THE_TEXT) {
            EXPECT_TRUE(probe.text) << out;
        } else {
            EXPECT_FALSE(probe.text) << out;
            if (c.shown != ANY_IMAGE) {
                EXPECT_EQ(probe.shownName, c.shown) << out;
            }
        }

        TestHost h;
        h.playlist = {{song, "song"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        if (!probe.text) {
            ASSERT_TRUE(byName.count(probe.shownName)) << out;
            const Picture& shown = *byName[probe.shownName];
            // The viewer shows the picture the probe names, at the size it gives.
            EXPECT_TRUE(TestHost::pumpUntil([&] { return inkOf(captureWindow(viewer()), shown.rgb).pixels > 0; }))
                << out;
            const Ink ink = inkOf(captureWindow(viewer()), shown.rgb);
            EXPECT_EQ(ink.box.right - ink.box.left, probe.width) << out;
            EXPECT_EQ(ink.box.bottom - ink.box.top, probe.height) << out;
            EXPECT_EQ(ink.pixels, probe.width * probe.height) << out;
            // No other picture of the album is on screen.
            for (const auto& [name, p] : byName)
                if (p != &shown && p->kind != Kind::BROKEN) {
                    EXPECT_EQ(inkOf(captureWindow(viewer()), p->rgb).pixels, 0) << name;
                }
        } else {
            // The text, in the skin's green, and none of the pictures.
            EXPECT_TRUE(TestHost::pumpUntil([&] { return inkOf(captureWindow(viewer()), kTextGreen).pixels > 20; }))
                << out;
            for (const auto& [name, p] : byName)
                if (p->kind != Kind::BROKEN) {
                    EXPECT_EQ(inkOf(captureWindow(viewer()), p->rgb).pixels, 0) << name;
                }
        }
        // What the probe could not load are the album's broken files.
        for (const std::string& name : probe.notLoadable) {
            ASSERT_TRUE(byName.count(name)) << name;
            EXPECT_EQ(byName[name]->kind, Kind::BROKEN) << name;
        }
        EXPECT_TRUE(withJumpDialog([&] {
            // The list is the viewer's own once its load is in.
            TestHost::pumpUntil([&] { return jumpEntries() == probe.names; });
            EXPECT_EQ(jumpEntries(), probe.names) << out;
            EXPECT_EQ(SendMessageA(jumpList(), LB_GETCURSEL, 0, 0), probe.text ? LB_ERR : probe.shownIndex) << out;
            PostMessageA(jumpDialog(), WM_COMMAND, IDOK, 0);
        }));
        TestHost::pump();
    }
    removeFile(pluginIniPath());
}

namespace {

// The probe copied to where the installer puts it, beside the plug-in in
// the player's Plugins folder, and run there on the song alone.
std::string runInstalledProbe(const std::string& args) {
    const std::string installed = pluginsFolder() + "\\folvane-probe.exe";
    if (!CopyFileA((hostFolder() + "\\folvane-probe.exe").c_str(), installed.c_str(), FALSE)) return "";
    std::string out = runProbeAt(installed, args);
    DeleteFileA(installed.c_str());
    return out;
}

} // namespace

TEST(Probe, TellsItsUsageAndASongItCannotRead) {
    const std::string album = tempFolder("probe-usage");
    const struct {
        int line;
        std::string args;
        DWORD exitCode;
        const char* says; // the start of its first line
        bool oneLine;
    } kCases[] = {
        {__LINE__, "", 2, "usage: folvane-probe <song>", false},
        {__LINE__, "--help", 0, "usage: folvane-probe <song>", false},
        {__LINE__, "\"" + album + "\\gone.mp3\"", 2, "folvane-probe: cannot read the song ", true},
        {__LINE__, "\"" + album + "\"", 2, "folvane-probe: cannot read the song ", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        DWORD code = 99;
        const std::string out = runProbe(c.args, nullptr, &code);
        EXPECT_EQ(code, c.exitCode) << out;
        EXPECT_EQ(out.rfind(c.says, 0), 0u) << out;
        if (c.oneLine) {
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        } else {
            // The usage names the defaults.
            EXPECT_NE(out.find("Without plugin.ini, the one beside folvane-probe"), std::string::npos) << out;
        }
    }
    // Which song, and why: named as given.
    DWORD code = 0;
    EXPECT_NE(runProbe("\"" + album + "\\gone.mp3\"", nullptr, &code).find(album + "\\gone.mp3: "), std::string::npos);
    EXPECT_NE(runProbe("\"" + album + "\"", nullptr, &code).find(": it is a folder"), std::string::npos);
}

TEST(Probe, ReadsThePluginsSettingsBesideItAndThePlayers) {
    const std::string album = tempFolder("probe-defaults");
    CreateDirectoryA((album + "\\scans").c_str(), nullptr);
    ASSERT_TRUE(makeJpeg(album + "\\scans\\page.jpg", 24, 16, 0x808080));
    ASSERT_TRUE(makeSong(album + "\\01.mp3", "Side_A", "A"));
    const std::string song = "\"" + album + "\\01.mp3\"";

    // Without settings files: the folder alone, the title as tagged.
    removeFile(pluginIniPath());
    writeHostIni({});
    std::string out = runInstalledProbe(song);
    EXPECT_NE(out.find("settings: " + pluginIniPath() + " (not found: the defaults)"), std::string::npos) << out;
    EXPECT_NE(out.find("images: 0"), std::string::npos) << out;
    EXPECT_NE(out.find("Side_A"), std::string::npos) << out;

    // The plug-in's settings beside the probe search the subfolder; the
    // player's "fixtitles" cleans the title.
    WritePrivateProfileStringA("QUENTARO Folvane", "subfolders to search", "1", pluginIniPath().c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, pluginIniPath().c_str());
    out = runInstalledProbe(song);
    EXPECT_NE(out.find("settings: " + pluginIniPath() + "\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("player settings: " + hostIniPath()), std::string::npos) << out;
    EXPECT_NE(out.find("shown: image 1, page.jpg, 24 x 16"), std::string::npos) << out;

    WritePrivateProfileStringA("QUENTARO Folvane", "subfolders to search", "0", pluginIniPath().c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, pluginIniPath().c_str());
    writeHostIni({{"fixtitles", "2"}});
    out = runInstalledProbe(song);
    EXPECT_NE(out.find("Side A"), std::string::npos) << out;
    EXPECT_EQ(out.find("Side_A"), std::string::npos) << out;
    writeHostIni({});
    removeFile(pluginIniPath());
}

// The viewer's own loader in the probe: a scan that loads only reduced, a
// picture that its EXIF turns, and a song's own image ahead of the folder's
// cover. For each the probe names the picture the viewer shows, at its size
// upright, and the size it is drawn at is the one on screen.
TEST(Probe, AgreesWithTheViewerOnAReducedScanATurnedPictureAndASongsOwnImage) {
    constexpr int kScan = 6000; // 144 MB at its own size: over a decode's budget
    const struct {
        int line;
        const char* name;
        int width, height; // as stored
        int orientation;   // EXIF; 0 none
        uint32_t rgb;
        int shownWidth, shownHeight;
    } kCases[] = {
        {__LINE__, "scan.jpg", kScan, kScan, 0, kRed, kScan, kScan},
        {__LINE__, "turned.jpg", 80, 40, 6, kBlue, 40, 80},
        {__LINE__, "song - front.jpg", 30, 50, 0, kYellow, 30, 50},
    };
    writeHostIni({});
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
        const std::string album = tempFolder("probe-agrees");
        const std::string song = album + "\\song.mp3";
        ASSERT_TRUE(makeSongWith(song, nullptr, 3));
        // The folder's cover beside it, which a song's own image goes before.
        ASSERT_TRUE(makeJpeg(album + "\\folder.jpg", 20, 20, kCyan));
        {
            std::vector<uint32_t> colours(size_t(c.width) * size_t(c.height), c.rgb);
            std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
            colours = {};
            folvane::imagewrite::JpegOptions options;
            if (c.orientation)
                options.app1 = {folvane::imagewrite::exifApp1(folvane::imagewrite::exifOrientationTiff(c.orientation))};
            std::vector<uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(folvane::imagewrite::encodeJpeg({c.width, c.height, 3, rows.data()}, options, bytes, error))
                << error;
            ASSERT_TRUE(writeFile(album + "\\" + c.name, std::string(bytes.begin(), bytes.end())));
        }
        if (std::strcmp(c.name, "song - front.jpg") != 0) DeleteFileA((album + "\\folder.jpg").c_str());
        const std::string ini = pluginIniPath();
        removeFile(ini);
        for (const auto& [k, v] : std::vector<std::pair<const char*, const char*>>{
                 {"x", "600"}, {"y", "300"}, {"width", "300"}, {"height", "261"}})
            WritePrivateProfileStringA("QUENTARO Folvane", k, v, ini.c_str());
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());

        const std::string out = runInstalledProbe("\"" + song + "\"");
        ProbeSays probe;
        ASSERT_TRUE(parseProbe(out, probe)) << out;
        EXPECT_TRUE(probe.notLoadable.empty()) << out;
        EXPECT_EQ(probe.shownName, c.name) << out;
        EXPECT_EQ(probe.width, c.shownWidth) << out;
        EXPECT_EQ(probe.height, c.shownHeight) << out;
        int drawnWidth = 0, drawnHeight = 0;
        const size_t drawn = out.find("  drawn at ");
        ASSERT_NE(drawn, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + drawn, "  drawn at %d x %d", &drawnWidth, &drawnHeight), 2) << out;
        // Named from the song's folder, as a user may type it: the same choice.
        ProbeSays relative;
        const std::string fromAlbum = runProbe("song.mp3", album.c_str());
        ASSERT_TRUE(parseProbe(fromAlbum, relative)) << fromAlbum;
        EXPECT_EQ(relative.shownName, c.name) << fromAlbum;

        TestHost h;
        h.playlist = {{song, "song"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        EXPECT_TRUE(TestHost::pumpUntil([&] { return inkOf(captureWindow(viewer()), c.rgb).pixels > 0; })) << out;
        const Ink ink = inkOf(captureWindow(viewer()), c.rgb);
        EXPECT_EQ(ink.box.right - ink.box.left, drawnWidth) << out;
        EXPECT_EQ(ink.box.bottom - ink.box.top, drawnHeight) << out;
        EXPECT_EQ(openBoxes(), 0) << out;
        EXPECT_TRUE(withJumpDialog([&] {
            TestHost::pumpUntil([&] { return jumpEntries() == probe.names; });
            EXPECT_EQ(jumpEntries(), probe.names) << out;
            EXPECT_EQ(SendMessageA(jumpList(), LB_GETCURSEL, 0, 0), probe.shownIndex) << out;
            PostMessageA(jumpDialog(), WM_COMMAND, IDOK, 0);
        }));
        TestHost::pump();
    }
    removeFile(pluginIniPath());
}

TEST(Probe, SaysWhatColourProfileTheShownPictureHad) {
    const std::vector<uint8_t> profile = folvane::imagewrite::adobeRgbLikeProfile();
    std::vector<std::vector<uint8_t>> cut = folvane::imagewrite::iccApp2Payloads(profile, 3);
    cut.erase(cut.begin() + 1);
    const struct {
        int line;
        std::vector<std::vector<uint8_t>> app2;
        const char* management;
        const char* says;
    } kCases[] = {
        {__LINE__, folvane::imagewrite::iccApp2Payloads(profile, 2), "1", "  colour: Adobe RGB (1998) to sRGB"},
        {__LINE__, cut, "1", "  colour: profile ignored: a part of it is missing"},
        {__LINE__, {}, "1", "  colour: none"},
        {__LINE__, folvane::imagewrite::iccApp2Payloads(profile, 1), "0", "  colour: off (colour management)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        const std::string album = tempFolder("probe-colour");
        std::vector<uint32_t> colours(40 * 30, 0xC83C28);
        std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
        folvane::imagewrite::JpegOptions options;
        options.app2 = c.app2;
        std::vector<uint8_t> jpeg;
        std::string error;
        ASSERT_TRUE(folvane::imagewrite::encodeJpeg({40, 30, 3, rows.data()}, options, jpeg, error)) << error;
        ASSERT_TRUE(writeFile(album + "\\cover.jpg", std::string(jpeg.begin(), jpeg.end())));
        ASSERT_TRUE(makeSong(album + "\\01.mp3", "T", "A"));
        const std::string ini = album + "\\plugin.ini";
        WritePrivateProfileStringA("QUENTARO Folvane", "colour management", c.management, ini.c_str());
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
        const std::string out = runProbe("\"" + album + "\\01.mp3\" \"" + ini + "\"");
        EXPECT_NE(out.find(std::string(c.says) + "\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find(std::string("colour management: ") + (c.management[0] == '1' ? "on" : "off")),
                  std::string::npos)
            << out;
    }
}
