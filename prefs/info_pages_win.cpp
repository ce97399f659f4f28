// The Information page shows the release history that the module carries as
// a text resource; the Credits page paints the credits picture with a few
// lines on it, among them the contact e-mail, a link that opens the user's
// mail program on a new message.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "display/gdi_win.h"
#include "plugin/shell_state_win.h"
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
constexpr COLORREF LINK_COLOUR = 0x00FF6464;

bool informationInitialising;
bool creditsInitialising;

// The credits picture, made at the Credits page's first opening and kept.
struct CreditsPicture {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};
CreditsPicture credits;
RECT linkRect; // page pixels, edges included

// The resource holds no terminating zero: its bytes are copied into a text
// of its own size first.
std::string releaseHistory() {
    HMODULE module = pluginModule();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDR_RELEASE_HISTORY), RELEASE_HISTORY_TYPE);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return "nothing";
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

INT_PTR onInformationInit(HWND page) {
    std::string text = releaseHistory();
    Initialising filling(informationInitialising);
    SetDlgItemTextA(page, IDC_INFO_TEXT, text.c_str());
    // Taking the focus selects the whole text and scrolls to its end; the
    // history is read from its top.
    PostMessageA(GetDlgItem(page, IDC_INFO_TEXT), EM_SETSEL, 0, 0);
    PostMessageA(GetDlgItem(page, IDC_INFO_TEXT), EM_SCROLLCARET, 0, 0);
    return TRUE;
}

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

HFONT creditsFont(int weight) {
    return CreateFontA(-10, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ms sans serif");
}

void paintCredits(HWND page) {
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
        linkRect = {TEXT_X + prompt.cx, MAIL_Y, TEXT_X + prompt.cx + mail.cx, MAIL_Y + mail.cy};
        SetTextColor(dc, LINK_COLOUR);
        TextOutA(dc, linkRect.left, MAIL_Y, CONTACT_MAIL, mailChars);
    } // the font the DC had is selected again before both are deleted
    EndPaint(page, &ps);
}

bool onLink(LPARAM lParam) {
    const int x = LOWORD(lParam), y = HIWORD(lParam);
    return x >= linkRect.left && x <= linkRect.right && y >= linkRect.top && y <= linkRect.bottom;
}

void openMail() {
    std::string target = std::string("mailto:") + CONTACT_MAIL + MAIL_SUBJECT;
    ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOW);
}

} // namespace

INT_PTR CALLBACK informationPageProc(HWND page, UINT msg, WPARAM, LPARAM lParam) {
    if (informationInitialising) return FALSE;
    switch (msg) {
    case WM_INITDIALOG:
        return onInformationInit(page);
    case WM_NOTIFY:
        return answerTipRequest(PAGE_INFORMATION, lParam);
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK creditsPageProc(HWND page, UINT msg, WPARAM, LPARAM lParam) {
    if (creditsInitialising) return FALSE;
    switch (msg) {
    case WM_INITDIALOG: {
        Initialising making(creditsInitialising);
        makeCreditsPicture();
        return TRUE;
    }
    case WM_PAINT:
        paintCredits(page);
        return FALSE;
    case WM_MOUSEMOVE:
        if (onLink(lParam)) SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32649))); // IDC_HAND
        return FALSE;
    case WM_LBUTTONDOWN:
        if (onLink(lParam)) openMail();
        return FALSE;
    default:
        return FALSE;
    }
}

void freeCreditsPicture() {
    if (!credits.dc) return;
    SelectObject(credits.dc, credits.previous);
    DeleteDC(credits.dc);
    DeleteObject(credits.bitmap);
    credits = {};
    linkRect = {};
}

} // namespace folvane
