// The Credits page: the mail link under the pointer and the picture that
// outlives the page until quit.

#include <windows.h>

#include <gtest/gtest.h>

#include "prefs/contact_mail.h"
#include "tests/host/fixtures.h"
#include "tests/host/gdi_count.h"
#include "tests/host/prefs_fixture.h"
#include "tests/host/test_host.h"

using namespace host;
using namespace host::prefs;

TEST_F(Prefs, CreditsHandCursorExactlyOverTheMailLink) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HWND p = openPreferences(h, "Credits");
    ASSERT_NE(p, nullptr);
    UpdateWindow(p);
    // The link's box from the fonts it is drawn in.
    HDC dc = GetDC(p);
    auto extent = [&](int weight, const char* text) {
        HFONT f = CreateFontA(-10, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "ms sans serif");
        HGDIOBJ old = SelectObject(dc, f);
        SIZE s{};
        GetTextExtentPoint32A(dc, text, lstrlenA(text), &s);
        SelectObject(dc, old);
        DeleteObject(f);
        return s;
    };
    const SIZE prompt = extent(FW_NORMAL, "Please mail to: ");
    const SIZE mail = extent(FW_BOLD, folvane::CONTACT_MAIL);
    ReleaseDC(p, dc);
    const int left = 5 + prompt.cx, right = left + mail.cx, top = 5, bottom = 5 + mail.cy;
    // The link is drawn there, in its blue.
    Capture shot = captureWindow(p);
    int linkInk = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) linkInk += colourDistance(shot.at(x, y), 0x6464FF) < 30;
    EXPECT_GT(linkInk, 10);
    struct Case {
        int line;
        int x, y;
        bool hand;
    } kCases[] = {
        {__LINE__, (left + right) / 2, (top + bottom) / 2, true},
        {__LINE__, left, top, true},
        {__LINE__, right, bottom, true}, // the right and bottom edges belong to it
        {__LINE__, right + 1, top, false},
        {__LINE__, left, bottom + 1, false},
        {__LINE__, 8, 8, false}, // over "Please mail to: "
    };
    const HCURSOR hand = LoadCursorA(nullptr, MAKEINTRESOURCEA(32649));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        SendMessageA(p, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(GetCursor() == hand, c.hand);
    }
}

TEST_F(Prefs, CreditsPictureIsMadeOnceAndGivenBackAtQuit) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    const long atStart = liveGdiObjects();
    openPreferences(h, "Credits");
    UpdateWindow(shownPage());
    closePreferencesDialog();
    const long afterFirst = liveGdiObjects();
    EXPECT_GT(afterFirst, atStart); // the picture stays for the next opening
    for (int i = 0; i < 2; ++i) {
        openPreferences(h, "Credits");
        UpdateWindow(shownPage());
        openPage("Setup");
        openPage("Credits");
        closePreferencesDialog();
    }
    EXPECT_EQ(liveGdiObjects(), afterFirst);
    h.unloadPlugin();
    EXPECT_EQ(liveGdiObjects(), 0); // nothing of ours is left behind
}
