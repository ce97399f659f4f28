// The Fonts page: the font and the four colours of the text that the viewer
// shows for a song without an image, either the skin's or the user's own,
// picked with the platform's font and colour dialogs. Those dialogs have no
// owner, so the rest of the page stays usable while one is open; the button
// that opened it is greyed meanwhile.

#include <windows.h>
#include <commdlg.h>

#include <cstdlib>
#include <cstring>

#include "display/draw_win.h"
#include "display/skin_win.h"
#include "core/late_imports_win.h"
#include "ground/settings.h"
#include "prefs/page_rules.h"
#include "prefs/page_support_win.h"
#include "prefs/page_tips.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

struct ColourRow {
    int button;
    int label;
    uint32_t PluginSettings::*userColour;
    ColourKey active;
};
constexpr ColourRow kColourRows[] = {
    {IDC_FONTS_TEXT, IDC_FONTS_TEXT_LABEL, &PluginSettings::normalColor, COLOUR_NORMAL},
    {IDC_FONTS_BG, IDC_FONTS_BG_LABEL, &PluginSettings::normalBgColor, COLOUR_NORMAL_BG},
    {IDC_FONTS_SEL_TEXT, IDC_FONTS_SEL_TEXT_LABEL, &PluginSettings::currentColor, COLOUR_CURRENT},
    {IDC_FONTS_SEL_BG, IDC_FONTS_SEL_BG_LABEL, &PluginSettings::selectedBgColor, COLOUR_SELECTED_BG},
};

constexpr int SWATCH_INSET = 5;
constexpr int FOCUS_INSET = 4;

// Shared by the four buttons of every opening of the page, so kept until the
// plug-in is unloaded.
COLORREF customColours[16];

const ColourRow* colourRow(int id) {
    for (const ColourRow& row : kColourRows)
        if (row.button == id) return &row;
    return nullptr;
}

void enableColourControls(HWND page, bool on) {
    enable(page, IDC_FONTS_COLOR_GROUP, on);
    for (const ColourRow& row : kColourRows) {
        enable(page, row.label, on);
        enable(page, row.button, on);
    }
}

// Points and pixels are converted at the back buffer's resolution, the same
// both ways, so a size the font dialog leaves alone comes back unchanged.
int pixelsPerInch() {
    if (backBuffer.dc) return GetDeviceCaps(backBuffer.dc, LOGPIXELSY);
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

void setFontButtonText(HWND page) {
    SetDlgItemTextA(page, IDC_FONTS_FONT, fontButtonText(settings.font, settings.useSkinFont != 0).c_str());
}

void fillRect(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

COLORREF greyedColour(COLORREF colour, COLORREF face) {
    return RGB((GetRValue(colour) + GetRValue(face)) / 2, (GetGValue(colour) + GetGValue(face)) / 2,
               (GetBValue(colour) + GetBValue(face)) / 2);
}

void drawColorButton(const DRAWITEMSTRUCT& item, COLORREF colour) {
    RECT r = item.rcItem;
    fillRect(item.hDC, r, GetSysColor(COLOR_BTNFACE));
    const bool held = (item.itemState & ODS_SELECTED) != 0;
    DrawEdge(item.hDC, &r, held ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    const int s = held ? 1 : 0; // a held button's inside moves a pixel right and down
    RECT swatch{r.left + s + SWATCH_INSET, r.top + s + SWATCH_INSET, r.right + s - SWATCH_INSET,
                r.bottom + s - SWATCH_INSET};
    if (item.itemState & ODS_DISABLED) {
        // Greyed, the colour still shows: half way to the button's face, in
        // a frame of the shadow's colour.
        fillRect(item.hDC, swatch, greyedColour(colour, GetSysColor(COLOR_BTNFACE)));
        FrameRect(item.hDC, &swatch, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        fillRect(item.hDC, swatch, colour);
    }
    if (item.itemState & ODS_FOCUS) {
        RECT focus{r.left + s + FOCUS_INSET, r.top + s + FOCUS_INSET, r.right + s - FOCUS_INSET,
                   r.bottom + s - FOCUS_INSET};
        DrawFocusRect(item.hDC, &focus);
    }
}

// The colour and font dialogs belong to the preferences, so that they open
// above it and every window of the player and the viewer.
HWND dialogOwner(HWND page) { return page ? GetAncestor(page, GA_ROOT) : nullptr; }

int pickColor(HWND page, COLORREF& colour) {
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = dialogOwner(page);
    cc.rgbResult = colour;
    cc.lpCustColors = customColours;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!lateChooseColorA(&cc)) return 0;
    colour = cc.rgbResult;
    return 1;
}

void onColourButton(HWND page, const ColourRow& row) {
    enable(page, row.button, false);
    enable(page, row.label, false);
    COLORREF colour = settings.*row.userColour;
    if (pickColor(page, colour)) {
        settings.*row.userColour = colour;
        activeColours[row.active] = colour;
        if (IsWindow(page)) UpdateWindow(GetDlgItem(page, row.button));
        renderContent();
    }
    if (!IsWindow(page)) return; // the dialog was closed meanwhile
    enable(page, row.button, true);
    enable(page, row.label, true);
    SetFocus(GetDlgItem(page, row.button));
}

void onUseSkinColour(HWND page) {
    settings.useSkinColor = isTicked(page, IDC_FONTS_USE_SKIN_COLOR);
    enableColourControls(page, settings.useSkinColor == 0);
    reloadSkin();
    renderContent();
}

void chooseUserFont(HWND page) {
    const int dpi = pixelsPerInch();
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(settings.font.lfHeight, dpi, 72);
    lf.lfItalic = settings.font.lfItalic;
    lf.lfCharSet = settings.font.lfCharSet;
    lf.lfWeight = settings.font.lfWeight;
    std::memcpy(lf.lfFaceName, settings.font.lfFaceName, sizeof lf.lfFaceName);
    lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
    CHOOSEFONTA cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = dialogOwner(page);
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    cf.nFontType = SCREEN_FONTTYPE;
    enable(page, IDC_FONTS_FONT, false);
    if (lateChooseFontA(&cf)) {
        std::memcpy(&settings.font, &lf, sizeof settings.font);
        // A cell height (positive) would turn into a negative size and be
        // lost to the one-pixel floor: the size is its magnitude either way.
        settings.font.lfHeight = clampFontSize(std::abs(MulDiv(lf.lfHeight, 72, dpi)));
        if (IsWindow(page)) setFontButtonText(page);
    } else {
        settings.useSkinFont = 1; // the text still reads "Skin's font"
        if (IsWindow(page)) tick(page, IDC_FONTS_FONT, false);
    }
    if (IsWindow(page)) enable(page, IDC_FONTS_FONT, true);
}

void onFontButton(HWND page) {
    settings.useSkinFont = isTicked(page, IDC_FONTS_FONT) ? 0 : 1;
    if (settings.useSkinFont)
        setFontButtonText(page);
    else
        chooseUserFont(page);
    reloadSkin();
    renderContent();
}

INT_PTR onInitDialog(HWND page, PageState& state) {
    Initialising filling(state.initialising);
    tick(page, IDC_FONTS_USE_SKIN_COLOR, settings.useSkinColor != 0);
    tick(page, IDC_FONTS_FONT, settings.useSkinFont == 0);
    setFontButtonText(page);
    enableColourControls(page, settings.useSkinColor == 0);
    return TRUE;
}

// The colour and font dialogs run their own loops: the page, and its record,
// may be gone when they return, so nothing here keeps the record.
INT_PTR onCommand(HWND page, PageState&, WORD id, WORD code) {
    if (const ColourRow* row = colourRow(id)) {
        // A double click would open a second dialog behind the first.
        if (code == BN_CLICKED) onColourButton(page, *row);
        return TRUE;
    }
    if (id == IDC_FONTS_USE_SKIN_COLOR) {
        onUseSkinColour(page);
        return TRUE;
    }
    if (id == IDC_FONTS_FONT && code == BN_CLICKED) onFontButton(page);
    return FALSE;
}

INT_PTR onDrawItem(const DRAWITEMSTRUCT* item) {
    const ColourRow* row = item ? colourRow(static_cast<int>(item->CtlID)) : nullptr;
    if (!row) return FALSE;
    drawColorButton(*item, settings.*row->userColour);
    return TRUE;
}

INT_PTR other(HWND, PageState&, UINT msg, WPARAM, LPARAM lParam) {
    return msg == WM_DRAWITEM ? onDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) : FALSE;
}

constexpr PageHandlers<PageState> kPage{PAGE_FONTS, onInitDialog, onCommand, other};

} // namespace

INT_PTR CALLBACK fontsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return runPage(kPage, page, msg, wParam, lParam);
}

} // namespace folvane
