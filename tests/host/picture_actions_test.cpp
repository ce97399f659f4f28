// The popup menu's commands on the picture shown, as the user meets them:
// "Copy picture" leaves the whole picture at its own size on the clipboard,
// "Open in image viewer" and "Show in folder" hand the file (or, for a
// picture inside a song, a file of its own, or the song) to the system's
// shell, which the host records; in the text view the three are greyed in
// the real menu and do nothing.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/shell_record.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"
#include "tools/imagewrite/image_write.h"

using namespace host;

namespace {

// A picture in which every pixel differs from its neighbours, so that a
// reduced, shifted or mirrored copy cannot pass for it.
uint32_t patternAt(int x, int y) {
    return static_cast<uint32_t>((x * 3 & 0xFF) << 16 | (y * 7 & 0xFF) << 8 | ((x ^ y) & 0xFF));
}

std::vector<uint8_t> patternPng(int width, int height) {
    std::vector<uint32_t> colours;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) colours.push_back(patternAt(x, y));
    std::vector<uint8_t> rows = folvane::imagewrite::rgbBytes(colours.data(), colours.size());
    return folvane::imagewrite::encodePng({width, height, 3, rows.data()});
}

// A song whose ID3v2.3 tag holds one PNG as its front cover (APIC type 3).
bool makeSongHolding(const std::string& path, const std::vector<uint8_t>& png) {
    return makeSongOfFrames(path, id3PictureFrame(std::string(png.begin(), png.end()), 3, "image/png"));
}

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

bool samePath(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::string readWhole(const std::wstring& path) {
    std::string bytes;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) bytes.append(buf, got);
    CloseHandle(f);
    return bytes;
}

std::wstring temporaryFolder() {
    wchar_t folder[MAX_PATH + 1] = L"";
    GetTempPathW(MAX_PATH + 1, folder);
    return folder;
}

// ---- the clipboard ----------------------------------------------------------

void putTextOnClipboard(const wchar_t* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    size_t bytes = (lstrlenW(text) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

std::wstring clipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const wchar_t*>(GlobalLock(block))) {
            text = p;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

// The clipboard's device-independent bitmap read as any program reads it:
// 24 or 32 bits, either row order; top-down 0x00RRGGBB.
struct ClipboardPicture {
    bool present = false;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

ClipboardPicture clipboardPicture() {
    ClipboardPicture picture;
    if (!OpenClipboard(nullptr)) return picture;
    HANDLE block = GetClipboardData(CF_DIB);
    const auto* info = block ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(block)) : nullptr;
    if (info) {
        const int bpp = info->biBitCount;
        const bool topDown = info->biHeight < 0;
        picture.width = info->biWidth;
        picture.height = topDown ? -info->biHeight : info->biHeight;
        const size_t stride = (size_t(picture.width) * bpp / 8 + 3) & ~size_t{3};
        const size_t need = info->biSize + stride * picture.height;
        if (info->biCompression == BI_RGB && (bpp == 24 || bpp == 32) && GlobalSize(block) >= need) {
            picture.present = true;
            const auto* rows = reinterpret_cast<const uint8_t*>(info) + info->biSize;
            for (int y = 0; y < picture.height; ++y) {
                const uint8_t* row = rows + stride * (topDown ? y : picture.height - 1 - y);
                for (int x = 0; x < picture.width; ++x) {
                    const uint8_t* p = row + x * (bpp / 8);
                    picture.pixels.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
                }
            }
        }
        GlobalUnlock(block);
    }
    CloseClipboard();
    return picture;
}

BOOL CALLBACK collectText(HWND w, LPARAM out) {
    char text[512] = "";
    GetWindowTextA(w, text, sizeof text);
    *reinterpret_cast<std::string*>(out) += text;
    return TRUE;
}

// Message boxes as they come up, read and answered: a box runs its own
// message loop, which would otherwise hold the test inside the command.
std::vector<std::string>* boxesSaid;
HHOOK boxHook;

LRESULT CALLBACK watchBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && boxesSaid) {
        auto box = reinterpret_cast<HWND>(wParam);
        char cls[16] = "";
        GetClassNameA(box, cls, sizeof cls);
        if (lstrcmpA(cls, "#32770") == 0) {
            std::string said;
            EnumChildWindows(box, collectText, reinterpret_cast<LPARAM>(&said));
            boxesSaid->push_back(said);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

// ---- the albums ---------------------------------------------------------------

enum class Kind { PNG_FILE, BMP_FILE, IN_SONG };

struct Album {
    std::string song;
    std::string picture;      // the file the list holds, as it holds it (the extension upper-cased)
    std::vector<uint8_t> png; // the picture inside the song
};

Album makeAlbum(const char* name, Kind kind, int width, int height) {
    Album a;
    const std::string folder = tempFolder(name);
    a.song = folder + "\\song.mp3";
    if (kind == Kind::IN_SONG) {
        a.png = patternPng(width, height);
        EXPECT_TRUE(makeSongHolding(a.song, a.png));
        return a;
    }
    EXPECT_TRUE(makeSong(a.song, "Song"));
    if (kind == Kind::PNG_FILE) {
        std::vector<uint8_t> png = patternPng(width, height);
        EXPECT_TRUE(writeFile(folder + "\\scan.png", std::string(png.begin(), png.end())));
        a.picture = folder + "\\scan.PNG";
    } else {
        EXPECT_TRUE(makeBmp(folder + "\\scan.bmp", width, height, patternAt));
        a.picture = folder + "\\scan.BMP";
    }
    return a;
}

class PictureActions : public testing::Test {
protected:
    void SetUp() override { writeHostIni({}); }
    void TearDown() override {
        closeBoxes();
        removeFile(pluginIniPath());
    }

    // The album's song played and its picture on screen.
    void show(TestHost& h, const Album& album, const IniKeys& keys = {}) {
        IniKeys all = {{"embedded pictures", "1"}};
        all.insert(all.end(), keys.begin(), keys.end());
        writePluginIni(placedAt(600, 300, all));
        h.playlist = {{album.song, "song"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; })) << "no picture shown";
    }

    // As the menu sends a command; the texts of the message boxes it showed,
    // each answered with OK as it came up.
    static std::vector<std::string> command(WORD id) {
        std::vector<std::string> said;
        boxesSaid = &said;
        boxHook = SetWindowsHookExA(WH_CBT, watchBoxes, nullptr, GetCurrentThreadId());
        SendMessageA(viewer(), WM_COMMAND, id, 0);
        TestHost::pump();
        UnhookWindowsHookEx(boxHook);
        boxesSaid = nullptr;
        return said;
    }
};

} // namespace

TEST_F(PictureActions, CopyPutsTheWholePictureAtItsOwnSizeOnTheClipboard) {
    struct Case {
        int line;
        Kind kind;
        int width, height;
        const char* fit;
    } kCases[] = {
        // Larger than the viewer: shown from a reduced decode, copied whole.
        {__LINE__, Kind::PNG_FILE, 640, 480, "1"},
        // The platform's BMP reader, reduced at load.
        {__LINE__, Kind::BMP_FILE, 500, 375, "1"},
        // The song's own cover.
        {__LINE__, Kind::IN_SONG, 400, 300, "1"},
        // Shown at its own size, not fitted: the copy the viewer holds.
        {__LINE__, Kind::PNG_FILE, 61, 37, "0"},
        // Odd width: the clipboard's rows are padded.
        {__LINE__, Kind::IN_SONG, 333, 201, "0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        Album album = makeAlbum("copy-album", c.kind, c.width, c.height);
        TestHost h;
        ASSERT_NO_FATAL_FAILURE(show(h, album, {{"fit image", c.fit}}));
        putTextOnClipboard(L"before");
        EXPECT_TRUE(command(CMD_COPY_PICTURE).empty());
        ClipboardPicture got = clipboardPicture();
        ASSERT_TRUE(got.present);
        ASSERT_EQ(got.width, c.width);
        ASSERT_EQ(got.height, c.height);
        int wrong = 0, firstWrong = -1;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (got.pixels[size_t(y) * c.width + x] != patternAt(x, y) && wrong++ == 0) firstWrong = y * c.width + x;
        EXPECT_EQ(wrong, 0) << "first at " << firstWrong % c.width << "," << firstWrong / c.width;
    }
}

TEST_F(PictureActions, CopyOfAPictureThatCannotBeReadAgainIsRefusedWithABox) {
    Album album = makeAlbum("copy-gone", Kind::PNG_FILE, 640, 480);
    TestHost h;
    ASSERT_NO_FATAL_FAILURE(show(h, album));
    ASSERT_TRUE(DeleteFileA(album.picture.c_str())); // the viewer holds only a reduced copy
    putTextOnClipboard(L"before");
    std::vector<std::string> said = command(CMD_COPY_PICTURE);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("cannot be copied"), std::string::npos) << said[0];
    EXPECT_FALSE(clipboardPicture().present);
    EXPECT_EQ(clipboardText(), L"before"); // the clipboard is left as it was
}

TEST_F(PictureActions, OpenHandsTheFileToItsProgram) {
    Album album = makeAlbum("open-file", Kind::PNG_FILE, 640, 480);
    TestHost h;
    ASSERT_NO_FATAL_FAILURE(show(h, album));
    EXPECT_TRUE(command(CMD_OPEN_PICTURE).empty());
    std::vector<ShellCall> calls = shellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "ShellExecuteW");
    EXPECT_EQ(calls[0].verb, L"open");
    EXPECT_TRUE(samePath(calls[0].file, wide(album.picture))) << std::string(calls[0].file.begin(), calls[0].file.end());
    EXPECT_EQ(calls[0].parameters, L"");
}

TEST_F(PictureActions, OpenWritesAPictureInsideTheSongToATemporaryFileRemovedAtQuit) {
    Album album = makeAlbum("open-in-song", Kind::IN_SONG, 400, 300);
    TestHost h;
    ASSERT_NO_FATAL_FAILURE(show(h, album));
    EXPECT_TRUE(command(CMD_OPEN_PICTURE).empty());
    EXPECT_TRUE(command(CMD_OPEN_PICTURE).empty()); // again: the file written the first time
    std::vector<ShellCall> calls = shellCalls();
    ASSERT_EQ(calls.size(), 2u);
    const std::wstring file = calls[0].file;
    EXPECT_EQ(calls[0].function, "ShellExecuteW");
    EXPECT_EQ(calls[0].verb, L"open");
    EXPECT_EQ(calls[1].file, file);
    // In the user's temporary folder, named for its kind.
    const std::wstring folder = temporaryFolder();
    ASSERT_GT(file.size(), folder.size() + 4);
    EXPECT_TRUE(samePath(file.substr(0, folder.size()), folder)) << std::string(file.begin(), file.end());
    EXPECT_EQ(file.find(L'\\', folder.size()), std::wstring::npos);
    EXPECT_TRUE(samePath(file.substr(file.size() - 4), L".png"));
    EXPECT_EQ(readWhole(file), std::string(album.png.begin(), album.png.end()));
    h.unloadPlugin();
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PictureActions, ShowInFolderSelectsTheFileOrTheSongHoldingThePicture) {
    struct Case {
        int line;
        Kind kind;
        bool shellCannotSelect; // the shell has no SHOpenFolderAndSelectItems that works
    } kCases[] = {
        {__LINE__, Kind::PNG_FILE, false},
        {__LINE__, Kind::IN_SONG, false},
        // The file manager's own command line instead, the path quoted.
        {__LINE__, Kind::PNG_FILE, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        Album album = makeAlbum("show-album", c.kind, 320, 240);
        const std::wstring selected = wide(c.kind == Kind::IN_SONG ? album.song : album.picture);
        TestHost h;
        ASSERT_NO_FATAL_FAILURE(show(h, album));
        refuseFolderSelection(c.shellCannotSelect);
        EXPECT_TRUE(command(CMD_SHOW_IN_FOLDER).empty());
        std::vector<ShellCall> calls = shellCalls();
        ASSERT_EQ(calls.size(), c.shellCannotSelect ? 2u : 1u);
        EXPECT_EQ(calls[0].function, "SHOpenFolderAndSelectItems");
        EXPECT_TRUE(samePath(calls[0].file, selected)) << std::string(calls[0].file.begin(), calls[0].file.end());
        EXPECT_EQ(calls[0].parameters, L""); // the file's own item list, no others
        if (c.shellCannotSelect) {
            wchar_t windows[MAX_PATH] = L"";
            GetWindowsDirectoryW(windows, MAX_PATH);
            EXPECT_EQ(calls[1].function, "ShellExecuteW");
            EXPECT_EQ(calls[1].verb, L"open");
            EXPECT_TRUE(samePath(calls[1].file, std::wstring(windows) + L"\\explorer.exe"));
            EXPECT_TRUE(samePath(calls[1].parameters, L"/select,\"" + selected + L"\""));
        }
    }
}

TEST_F(PictureActions, ShowInFolderOfAFileThatHasGoneSaysSo) {
    Album album = makeAlbum("show-gone", Kind::PNG_FILE, 320, 240);
    TestHost h;
    ASSERT_NO_FATAL_FAILURE(show(h, album));
    ASSERT_TRUE(DeleteFileA(album.picture.c_str()));
    std::vector<std::string> said = command(CMD_SHOW_IN_FOLDER);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("no longer there"), std::string::npos) << said[0];
    EXPECT_TRUE(shellCalls().empty()); // no file manager opened on a folder without it
}

namespace {

// The viewer's popup as the user opens it: the states of the picture items
// read once the viewer has prepared the menu, then the menu closed.
struct MenuSeen {
    bool seen = false;
    UINT states[3] = {};
    std::string texts[3];
    bool separatorBefore = false;
};
MenuSeen* menuSeen;
HHOOK menuHook;

void CALLBACK closeMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    EndMenu();
}

LRESULT CALLBACK watchMenu(int code, WPARAM wParam, LPARAM lParam) {
    const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && menuSeen && m->message == WM_INITMENUPOPUP && m->hwnd == viewer()) {
        HMENU menu = reinterpret_cast<HMENU>(m->wParam);
        if (GetMenuItemID(menu, 0) == CMD_PREFERENCES) {
            const UINT ids[3] = {CMD_OPEN_PICTURE, CMD_COPY_PICTURE, CMD_SHOW_IN_FOLDER};
            for (int i = 0; i < 3; ++i) {
                menuSeen->states[i] = GetMenuState(menu, ids[i], MF_BYCOMMAND);
                char text[64] = "";
                GetMenuStringA(menu, ids[i], text, sizeof text, MF_BYCOMMAND);
                menuSeen->texts[i] = text;
            }
            for (int i = 1; i < GetMenuItemCount(menu); ++i)
                if (GetMenuItemID(menu, i) == CMD_OPEN_PICTURE)
                    menuSeen->separatorBefore = (GetMenuState(menu, i - 1, MF_BYPOSITION) & MF_SEPARATOR) != 0;
            menuSeen->seen = true;
            SetTimer(nullptr, 0, 10, closeMenu);
        }
    }
    return CallNextHookEx(menuHook, code, wParam, lParam);
}

MenuSeen openPopupMenu() {
    MenuSeen seen;
    menuSeen = &seen;
    menuHook = SetWindowsHookExA(WH_CALLWNDPROCRET, watchMenu, nullptr, GetCurrentThreadId());
    // Should the viewer's preparation never be seen, the menu still closes.
    const UINT_PTR lastResort = SetTimer(nullptr, 0, 5000, closeMenu);
    mouseTo(viewer(), 137, 60);
    SendMessageA(viewer(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(137, 60));
    SendMessageA(viewer(), WM_RBUTTONUP, 0, MAKELPARAM(137, 60)); // returns when the menu has closed
    KillTimer(nullptr, lastResort);
    UnhookWindowsHookEx(menuHook);
    menuSeen = nullptr;
    TestHost::pump();
    return seen;
}

} // namespace

// A press on the frame whose mouse another window takes (its capture, or a
// system mode) ends there: the popup menu, which a press under way refuses,
// opens at the next right click, and the button is drawn released.
TEST_F(PictureActions, APressThatLosesTheMouseEndsAndTheMenuOpensAfter) {
    Album album = makeAlbum("capture-album", Kind::PNG_FILE, 64, 48);
    writePluginIni(placedAt(600, 300));
    for (const bool cancelMode : {false, true}) {
        SCOPED_TRACE(cancelMode ? "WM_CANCELMODE" : "another window's capture");
        TestHost h;
        h.playlist = {{album.song, "song"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        mouseTo(viewer(), 120, 8); // the title bar: a move starts
        leftDown();
        ASSERT_EQ(GetCapture(), viewer());
        if (cancelMode)
            SendMessageA(viewer(), WM_CANCELMODE, 0, 0);
        else
            SetCapture(h.main());
        // Released over the player, where the viewer hears nothing of it.
        RECT r;
        GetWindowRect(h.main(), &r);
        mouseTo(r.left + 20, r.top + 40);
        leftUp();
        ReleaseCapture();
        TestHost::pump();
        EXPECT_TRUE(openPopupMenu().seen);
    }
}

TEST_F(PictureActions, TheItemsAreGreyedInTheTextViewAndDoNothingThere) {
    for (bool textView : {true, false}) {
        SCOPED_TRACE(textView ? "text" : "picture");
        Album album = makeAlbum("menu-album", Kind::PNG_FILE, 64, 48);
        if (textView) {
            ASSERT_TRUE(DeleteFileA(album.picture.c_str()));
        }
        writePluginIni(placedAt(600, 300));
        TestHost h;
        h.playlist = {{album.song, "song"}};
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_TRUE(playAndWait(h, 0));
        MenuSeen menu = openPopupMenu();
        ASSERT_TRUE(menu.seen);
        EXPECT_TRUE(menu.separatorBefore);
        EXPECT_EQ(menu.texts[0], "Open in image viewer");
        EXPECT_EQ(menu.texts[1], "Copy picture");
        EXPECT_EQ(menu.texts[2], "Show in folder");
        for (UINT state : menu.states) EXPECT_EQ((state & MF_GRAYED) != 0, textView) << state;
        if (!textView) continue;
        // Sent anyway, by whatever means, they do nothing in the text view.
        putTextOnClipboard(L"before");
        for (WORD id : {CMD_OPEN_PICTURE, CMD_COPY_PICTURE, CMD_SHOW_IN_FOLDER})
            EXPECT_TRUE(command(id).empty()) << id;
        EXPECT_TRUE(shellCalls().empty());
        EXPECT_EQ(clipboardText(), L"before");
    }
}
