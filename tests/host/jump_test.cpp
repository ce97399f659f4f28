// "Jump to image" as the viewer's user meets it: the modal list opened by the
// viewer's command, driven from inside its own message loop by a thread
// timer: the list in the image list's own order, the preview on selection,
// Enter, a double click, Esc and the close box, the slide show held while it
// is open, and the list refilled by a song change that comes meanwhile but
// not by the dialog manager's question for the default button.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "res/resource_ids.h"
#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

// An album of one-colour images named by their album's prefix, a letter that
// runs backwards (so that no order by name is the order found) and their
// colour's place in colours.
struct Album {
    std::string song;
    std::string prefix;
    std::vector<uint32_t> colours;
};
Album makeAlbum(const char* name, const std::string& prefix, std::vector<uint32_t> colours) {
    std::string folder = tempFolder(name);
    for (size_t i = 0; i < colours.size(); ++i)
        makeBmp(folder + "\\" + prefix + static_cast<char>('z' - i) + std::to_string(i) + ".bmp", 40, 40, colours[i]);
    makeSong(folder + "\\s.mp3", "Title", "Artist");
    return {folder + "\\s.mp3", prefix, colours};
}
bool ofAlbum(const Album& a, const std::string& name) { return name.rfind(a.prefix, 0) == 0; }
// The colour of the image a list entry names ("az0.bmp" is colours[0]).
uint32_t colourNamed(const Album& a, const std::string& name) {
    if (!ofAlbum(a, name) || name.size() < a.prefix.size() + 2) return 0xFFFFFFFF;
    size_t i = static_cast<size_t>(std::atoi(name.c_str() + a.prefix.size() + 1));
    return i < a.colours.size() ? a.colours[i] : 0xFFFFFFFF;
}

LRESULT selected() { return SendMessageA(jumpList(), LB_GETCURSEL, 0, 0); }

// A click on an entry: the list selects it and tells the dialog.
void selectEntry(LRESULT i) {
    SendMessageA(jumpList(), LB_SETCURSEL, i, 0);
    SendMessageA(jumpDialog(), WM_COMMAND, MAKEWPARAM(IDC_JUMP_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(jumpList()));
}

// The images in the viewer's own order, read by stepping: Home, then Next.
std::vector<uint32_t> coloursInListOrder(size_t count) {
    std::vector<uint32_t> out;
    SendMessageA(viewer(), WM_COMMAND, CMD_FIRST_IMAGE, 0);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(viewerCentre());
        SendMessageA(viewer(), WM_COMMAND, CMD_NEXT_IMAGE, 0);
    }
    SendMessageA(viewer(), WM_COMMAND, CMD_FIRST_IMAGE, 0);
    return out;
}

class Jump : public testing::Test {
protected:
    void SetUp() override {
        writePluginIni(placedAt(600, 300));
        writeHostIni({});
    }
    void TearDown() override { removeFile(pluginIniPath()); }
};

const std::vector<uint32_t> kFive = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};

} // namespace

TEST_F(Jump, ListsTheImagesInTheirOwnOrderAndEachEntryShowsItsImage) {
    Album a = makeAlbum("jump-order", "a", kFive);
    TestHost h;
    h.playlist = {{a.song, "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
    const std::vector<uint32_t> order = coloursInListOrder(kFive.size());
    EXPECT_TRUE(withJumpDialog([&] {
        EXPECT_EQ(GetWindowLongA(jumpList(), GWL_STYLE) & LBS_SORT, 0);
        std::vector<std::string> names = jumpEntries();
        ASSERT_EQ(names.size(), kFive.size());
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(colourNamed(a, names[i]), order[i]); // position i names image i
            selectEntry(static_cast<LRESULT>(i));
            EXPECT_EQ(viewerCentre(), order[i]); // shown at once, the dialog still open
            EXPECT_NE(jumpDialog(), nullptr);
        }
    }));
}

TEST_F(Jump, EachWayOfEndingKeepsOrRestoresTheImage) {
    enum End { BY_ENTER, BY_OK_BUTTON, BY_DOUBLE_CLICK, BY_ESC, BY_CANCEL_BUTTON, BY_CLOSE_BOX };
    struct Case {
        int line;
        End end;
        bool keep;
    } kCases[] = {
        {__LINE__, BY_ENTER, true},
        {__LINE__, BY_OK_BUTTON, true}, // the way to keep it that can be seen
        {__LINE__, BY_DOUBLE_CLICK, true},
        {__LINE__, BY_ESC, false},
        {__LINE__, BY_CANCEL_BUTTON, false},
        {__LINE__, BY_CLOSE_BOX, false},
    };
    Album a = makeAlbum("jump-end", "a", kFive);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        TestHost h;
        h.playlist = {{a.song, "s"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
        const std::vector<uint32_t> order = coloursInListOrder(kFive.size());
        SendMessageA(viewer(), WM_COMMAND, CMD_NEXT_IMAGE, 0);
        SendMessageA(viewer(), WM_COMMAND, CMD_NEXT_IMAGE, 0); // the third is shown
        EXPECT_TRUE(withJumpDialog([&] {
            EXPECT_EQ(selected(), 2);
            // The down arrow moves the selection, and the list tells the dialog.
            SendMessageA(jumpList(), WM_KEYDOWN, VK_DOWN, 0);
            EXPECT_EQ(selected(), 3);
            EXPECT_EQ(viewerCentre(), order[3]);
            HWND list = jumpList(), dialog = jumpDialog();
            switch (c.end) {
            case BY_ENTER: // through the dialog's own loop, as a key press comes
                PostMessageA(list, WM_KEYDOWN, VK_RETURN, 0);
                break;
            case BY_ESC:
                PostMessageA(list, WM_KEYDOWN, VK_ESCAPE, 0);
                break;
            case BY_OK_BUTTON: {
                HWND ok = GetDlgItem(dialog, IDOK);
                char text[16] = "";
                GetWindowTextA(ok, text, sizeof text);
                EXPECT_STREQ(text, "OK");
                EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDOK); // Enter's button
                mouseTo(ok, 5, 5);
                leftDown();
                leftUp();
                break;
            }
            case BY_DOUBLE_CLICK: {
                RECT item{};
                SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
                PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(item.left + 2, item.top + 2));
                PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(item.left + 2, item.top + 2));
                break;
            }
            case BY_CANCEL_BUTTON:
                SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
                break;
            case BY_CLOSE_BOX:
                PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            }
        }));
        TestHost::pump();
        EXPECT_EQ(viewerCentre(), c.keep ? order[3] : order[2]);
        EXPECT_EQ(jumpDialog(), nullptr);
    }
}

TEST_F(Jump, ItOpensOverTheViewerAndWholeOnTheScreen) {
    struct Case {
        int line;
        const char* x;
        const char* y;
        bool pushedIn; // the viewer so near the edge that centring would leave the screen
    } kCases[] = {
        {__LINE__, "500", "400", false},
        {__LINE__, "0", "0", true},
    };
    Album a = makeAlbum("jump-place", "a", {0xFF0000, 0x00FF00});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300, {{"x", c.x}, {"y", c.y}}));
        TestHost h;
        h.playlist = {{a.song, "s"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
        RECT v, d{}, work{};
        GetWindowRect(viewer(), &v);
        EXPECT_TRUE(withJumpDialog([&] {
            GetWindowRect(jumpDialog(), &d);
            MONITORINFO info{};
            info.cbSize = sizeof info;
            GetMonitorInfoA(MonitorFromWindow(jumpDialog(), MONITOR_DEFAULTTONEAREST), &info);
            work = info.rcWork;
            PostMessageA(jumpDialog(), WM_COMMAND, IDOK, 0);
        }));
        EXPECT_GE(d.left, work.left);
        EXPECT_GE(d.top, work.top);
        EXPECT_LE(d.right, work.right);
        EXPECT_LE(d.bottom, work.bottom);
        if (c.pushedIn) {
            EXPECT_EQ(d.left, work.left);
            EXPECT_EQ(d.top, work.top);
        } else {
            EXPECT_LE(std::abs((d.left + d.right) / 2 - (v.left + v.right) / 2), 1);
            EXPECT_LE(std::abs((d.top + d.bottom) / 2 - (v.top + v.bottom) / 2), 1);
        }
    }
}

TEST_F(Jump, NamesInAnyScriptAreListedAsWritten) {
    // 表紙.bmp, which the system's code page cannot write, beside a plain name.
    const std::string folder = tempFolder("jump-wide");
    const std::wstring cover = L"\u8868\u7D19.bmp";
    ASSERT_TRUE(makeBmp(folder + "\\plain.bmp", 40, 40, 0xFF0000));
    ASSERT_TRUE(makeBmp(folder + "\\wide.tmp", 40, 40, 0x0000FF));
    const std::wstring wfolder(folder.begin(), folder.end());
    // Over one left by an earlier run: the host clears folders by their ANSI names.
    ASSERT_TRUE(MoveFileExW((wfolder + L"\\wide.tmp").c_str(), (wfolder + L"\\" + cover).c_str(),
                            MOVEFILE_REPLACE_EXISTING));
    makeSong(folder + "\\s.mp3", "Title", "Artist");
    TestHost h;
    h.playlist = {{folder + "\\s.mp3", "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
    std::vector<std::wstring> names;
    EXPECT_TRUE(withJumpDialog([&] {
        HWND list = jumpList();
        for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
            wchar_t text[MAX_PATH] = L"";
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            names.push_back(text);
        }
        PostMessageA(jumpDialog(), WM_COMMAND, IDOK, 0);
    }));
    std::sort(names.begin(), names.end());
    const std::vector<std::wstring> want = {L"plain.bmp", cover};
    EXPECT_TRUE(names == want) << names.size();
}

TEST_F(Jump, CancelAfterChoosingTheCurrentEntryLoadsNothing) {
    Album a = makeAlbum("jump-same", "a", {0xFF0000, 0x0000FF});
    TestHost h;
    h.playlist = {{a.song, "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
    const uint32_t shown = viewerCentre();
    EXPECT_TRUE(withJumpDialog([&] {
        const LRESULT current = selected();
        selectEntry(current);
        EXPECT_EQ(viewerCentre(), shown);
        // Its file gone, a new load of the current image would step on to
        // the other one: Cancel must not load it again.
        char name[MAX_PATH] = "";
        SendMessageA(jumpList(), LB_GETTEXT, current, reinterpret_cast<LPARAM>(name));
        std::string folder = a.song.substr(0, a.song.rfind('\\'));
        EXPECT_TRUE(DeleteFileA((folder + "\\" + name).c_str()));
        PostMessageA(jumpDialog(), WM_COMMAND, IDCANCEL, 0);
    }));
    TestHost::pump();
    EXPECT_EQ(viewerCentre(), shown);
}

TEST_F(Jump, TheSlideShowWaitsWhileTheListIsOpenAndGoesOnAfter) {
    Album a = makeAlbum("jump-slides", "a", {0xFF0000, 0x00FF00, 0x0000FF});
    writePluginIni(placedAt(600, 300, {{"auto slideshow", "1"}, {"slidetime", "1"}})); // a tick every 100 ms
    TestHost h;
    h.playlist = {{a.song, "s"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
    uint32_t held = 0;
    EXPECT_TRUE(withJumpDialog([&] {
        held = viewerCentre();
        for (int i = 0; i < 8; ++i) { // ticks come and go without a step
            TestHost::pumpFor(100);
            EXPECT_EQ(viewerCentre(), held);
        }
        PostMessageA(jumpDialog(), WM_COMMAND, IDOK, 0);
    }));
    EXPECT_TRUE(TestHost::pumpUntil([&] { return viewerCentre() != held; }, 3000));
}

TEST_F(Jump, ASongChangeWhileOpenRefillsTheListAndCancelKeepsTheNewSong) {
    struct Case {
        int line;
        std::vector<uint32_t> second; // the next song's images
    } kCases[] = {
        {__LINE__, {0x00FFFF, 0xFF00FF}},
        {__LINE__, {}}, // no images: the list empties and Cancel shows no other image
    };
    Album first = makeAlbum("jump-first", "first", {0xFF0000, 0x00FF00, 0x0000FF});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        Album second = makeAlbum("jump-second", "second", c.second);
        TestHost h;
        h.playlist = {{first.song, "one"}, {second.song, "two"}};
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
        SendMessageA(viewer(), WM_COMMAND, CMD_NEXT_IMAGE, 0);
        uint32_t afterRefill = 0;
        EXPECT_TRUE(withJumpDialog([&] {
            EXPECT_EQ(jumpEntries().size(), 3u);
            h.play(1);
            ASSERT_TRUE(TestHost::pumpUntil([&] {
                std::vector<std::string> names = jumpEntries();
                return names.size() == c.second.size() &&
                       std::all_of(names.begin(), names.end(), [&](const std::string& n) { return ofAlbum(second, n); });
            }));
            std::vector<std::string> names = jumpEntries();
            if (!c.second.empty()) {
                EXPECT_EQ(selected(), 0); // the new song's first image is current
                EXPECT_EQ(viewerCentre(), colourNamed(second, names[0]));
            } else {
                EXPECT_EQ(selected(), LB_ERR);
            }
            afterRefill = viewerCentre();
            PostMessageA(jumpDialog(), WM_COMMAND, IDCANCEL, 0);
        }));
        TestHost::pump();
        EXPECT_EQ(viewerCentre(), afterRefill);
    }
}

TEST_F(Jump, TheDefaultButtonQueryLeavesTheListAndASongChangeStillRefillsIt) {
    Album first = makeAlbum("jump-defid-first", "first", {0xFF0000, 0x00FF00, 0x0000FF});
    Album second = makeAlbum("jump-defid-second", "second", {0x00FFFF, 0xFF00FF});
    TestHost h;
    h.playlist = {{first.song, "one"}, {second.song, "two"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return viewerCentre() != 0; }));
    const uint32_t before = viewerCentre();
    // DM_GETDEFID is the dialog manager's whatever its wParam holds (Enter
    // asks it with 0): the answer names OK, and the list is not filled anew,
    // which would make the entry chosen meanwhile the one Cancel goes back to.
    EXPECT_TRUE(withJumpDialog([&] {
        selectEntry(2);
        ASSERT_NE(viewerCentre(), before);
        for (WPARAM wParam : {WPARAM{0}, WPARAM{1}, WPARAM{456}, WPARAM{0xFFFF}}) {
            SCOPED_TRACE(wParam);
            EXPECT_EQ(SendMessageA(jumpDialog(), DM_GETDEFID, wParam, 0), MAKELRESULT(IDOK, DC_HASDEFID));
            EXPECT_EQ(selected(), 2);
        }
        PostMessageA(jumpDialog(), WM_COMMAND, IDCANCEL, 0);
    }));
    TestHost::pump();
    EXPECT_EQ(viewerCentre(), before);
    // The list's own refill still comes with a song change.
    EXPECT_TRUE(withJumpDialog([&] {
        EXPECT_EQ(SendMessageA(jumpDialog(), DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
        h.play(1);
        EXPECT_TRUE(TestHost::pumpUntil([&] {
            std::vector<std::string> names = jumpEntries();
            return names.size() == second.colours.size() &&
                   std::all_of(names.begin(), names.end(), [&](const std::string& n) { return ofAlbum(second, n); });
        }));
        EXPECT_EQ(selected(), 0);
        PostMessageA(jumpDialog(), WM_COMMAND, IDCANCEL, 0);
    }));
}
