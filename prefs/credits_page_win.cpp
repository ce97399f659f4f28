// The Credits page: the credits picture with a few lines painted on it,
// among them the contact e-mail, a link that opens the user's mail program
// on a new message. The picture is made at the page's first opening and
// kept for the later ones, until quit.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "core/late_imports_win.h"
#include "core/gdi_win.h"
#include "ground/shell_state_win.h"
#include "prefs/contact_mail.h"
#include "prefs/page_support_win.h"
#include "prefs/page_tips.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

constexpr const char* MAIL_PROMPT = "Please mail to: ";
constexpr const char* THANKS_LINE = "Thanks to Mira Castell, Tomas Ferenc and others!";
constexpr const char* MAIL_SUBJECT = "?subject=Winamp Folvane";
constexpr int CREDITS_WIDTH = 287, CREDITS_HEIGHT = 310;
constexpr int TEXT_X = 5, MAIL_Y = 5, THANKS_Y = 25;
constexpr COLORREF TEXT_COLOUR = 0x00FFFFFF;
// COLORREF keeps red in its lowest byte, so 0x00FF6464 is red 100, green 100, blue 255: a light
// blue.
constexpr COLORREF LINK_COLOUR = 0x00FF6464;
constexpr WORD HAND_CURSOR = 32649; // IDC_HAND, which old headers lack

struct CreditsPage : PageState {
    RECT linkRect{}; // page pixels, edges included; where the last paint drew the link
};

struct CreditsPicture {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};
// Made at the page's first opening and kept for the later ones, until quit.
CreditsPicture credits;

// All or nothing: if either step fails, credits stays empty, paintCredits draws the lines without
// a picture, and the next opening of the page tries again.
void makeCreditsPicture() {
    if (credits.dc) return;
    auto bitmap = static_cast<HBITMAP>(LoadImageA(pluginModule(), MAKEINTRESOURCEA(IDB_CREDITS), IMAGE_BITMAP, 0, 0,
                                                  LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT));
    if (!bitmap) return;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(bitmap);
        return;
    }
    credits = {dc, bitmap, SelectObject(dc, bitmap)};
}

// The negative height asks for characters 10 units high, not a cell of that height. The caller
// owns the font and must delete it.
HFONT creditsFont(int weight) {
    return CreateFontA(-10, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ms sans serif");
}

void paintCredits(HWND page, CreditsPage& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(page, &ps);
    if (credits.dc) BitBlt(dc, 0, 0, CREDITS_WIDTH, CREDITS_HEIGHT, credits.dc, 0, 0, SRCCOPY);
    SetBkMode(dc, TRANSPARENT);
    GdiObject<HFONT> normal(creditsFont(FW_NORMAL));
    GdiObject<HFONT> bold(creditsFont(FW_BOLD));
    {
        Selection selected(dc, normal.get());
        SetTextColor(dc, TEXT_COLOUR);
        TextOutA(dc, TEXT_X, MAIL_Y, MAIL_PROMPT, lstrlenA(MAIL_PROMPT));
        TextOutA(dc, TEXT_X, THANKS_Y, THANKS_LINE, lstrlenA(THANKS_LINE));
        SIZE prompt{};
        GetTextExtentPoint32A(dc, MAIL_PROMPT, lstrlenA(MAIL_PROMPT), &prompt);
        SelectObject(dc, bold.get());
        SIZE mail{};
        const int mailChars = lstrlenA(CONTACT_MAIL);
        GetTextExtentPoint32A(dc, CONTACT_MAIL, mailChars, &mail);
        state.linkRect = {TEXT_X + prompt.cx, MAIL_Y, TEXT_X + prompt.cx + mail.cx, MAIL_Y + mail.cy};
        SetTextColor(dc, LINK_COLOUR);
        TextOutA(dc, state.linkRect.left, MAIL_Y, CONTACT_MAIL, mailChars);
    } // the font the DC had is selected again before both are deleted
    EndPaint(page, &ps);
}

bool onLink(const CreditsPage& state, LPARAM lParam) {
    const int x = LOWORD(lParam), y = HIWORD(lParam);
    const RECT& link = state.linkRect;
    return x >= link.left && x <= link.right && y >= link.top && y <= link.bottom;
}

// The catch keeps an exception from building the string from leaving through the window procedure
// that called this.
void openMail() {
    try {
        std::string target = std::string("mailto:") + CONTACT_MAIL + MAIL_SUBJECT;
        lateShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOW);
    } catch (...) {
        // out of memory: no mail
    }
}

INT_PTR onInitDialog(HWND, CreditsPage& state) {
    Initialising making(state.initialising);
    makeCreditsPicture();
    return TRUE;
}

INT_PTR other(HWND page, CreditsPage& state, UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paintCredits(page, state);
        return FALSE;
    case WM_MOUSEMOVE:
        if (onLink(state, lParam)) SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(HAND_CURSOR)));
        return FALSE;
    case WM_LBUTTONDOWN:
        if (onLink(state, lParam)) openMail();
        return FALSE;
    default:
        return FALSE;
    }
}

constexpr PageHandlers<CreditsPage> kPage{PAGE_CREDITS, onInitDialog, nullptr, other};

} // namespace

INT_PTR CALLBACK creditsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return runPage(kPage, page, msg, wParam, lParam);
}

void freeCreditsPicture() {
    if (!credits.dc) return;
    SelectObject(credits.dc, credits.previous);
    DeleteDC(credits.dc);
    DeleteObject(credits.bitmap);
    credits = {};
}

} // namespace folvane
