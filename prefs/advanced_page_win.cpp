// The Advanced page: what the viewer does for a song without an image file:
// whether it hides, how its text is aligned, two options of the text, and
// the alternative text, the template from which the shown text is built.

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "display/draw_win.h"
#include "ground/settings.h"
#include "ground/shell_state_win.h"
#include "prefs/page_rules.h"
#include "prefs/page_support_win.h"
#include "prefs/page_tips.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

constexpr int TAB_SIZE_CHARS = 3;

struct Choice {
    const char* text;
    int32_t value;
};
// The values are those of DrawTextA: DT_LEFT, DT_CENTER, DT_RIGHT and
// DT_TOP, DT_VCENTER, DT_BOTTOM.
constexpr Choice kHorizontal[] = {{"Left", 0}, {"Center", 1}, {"Right", 2}};
constexpr Choice kVertical[] = {{"Top", 0}, {"Center", 4}, {"Bottom", 8}};

void fillList(HWND page, int id, const Choice (&choices)[3], int32_t current) {
    SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    int selected = -1; // a stored value that is no choice leaves the list without a selection
    for (int i = 0; i < 3; ++i) {
        SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choices[i].text));
        if (choices[i].value == current) selected = i;
    }
    SendDlgItemMessageA(page, id, CB_SETCURSEL, selected, 0);
}

void onAlignment(HWND page, int id, const Choice (&choices)[3], int32_t& setting) {
    LRESULT pos = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    if (pos < 0 || pos >= 3 || choices[pos].value == setting) return;
    setting = choices[pos].value;
    renderContent();
}

void onAutoHide(HWND page) {
    settings.autoHideWindow = isTicked(page, IDC_ADVANCED_AUTO_HIDE);
    // Clearing it shows nothing again: a viewer the rule hid stays hidden.
    notifyAutoHideChanged();
}

void onTabSize(HWND page) {
    char text[PAGE_BOX_READ_CHARS + 1];
    controlText(page, IDC_ADVANCED_TAB_SIZE, text, PAGE_BOX_READ_CHARS);
    settings.tabSize = std::atoi(text); // nine digits at most: no overflow
    renderContent();
}

void onAlternativeText(HWND page) {
    controlText(page, IDC_ADVANCED_ALT_TEXT, settings.alternativeText, ALTERNATIVE_TEXT_CHARS);
    if (viewer().state.textMode) refreshContent();
}

INT_PTR onInitDialog(HWND page, PageState& state) {
    Initialising filling(state.initialising);
    fillList(page, IDC_ADVANCED_HOR, kHorizontal, settings.textAlignmentHor);
    fillList(page, IDC_ADVANCED_VER, kVertical, settings.textAlignmentVer);
    tick(page, IDC_ADVANCED_AUTO_HIDE, settings.autoHideWindow != 0);
    tick(page, IDC_ADVANCED_ENTERS, settings.entersOnOneLine != 0);
    SetDlgItemInt(page, IDC_ADVANCED_TAB_SIZE, static_cast<UINT>(settings.tabSize), TRUE);
    SendDlgItemMessageA(page, IDC_ADVANCED_TAB_SIZE, EM_LIMITTEXT, TAB_SIZE_CHARS, 0);
    SendDlgItemMessageA(page, IDC_ADVANCED_ALT_TEXT, EM_LIMITTEXT, ALTERNATIVE_TEXT_CHARS, 0);
    SetDlgItemTextA(page, IDC_ADVANCED_ALT_TEXT, settings.alternativeText);
    return TRUE;
}

INT_PTR onCommand(HWND page, PageState&, WORD id, WORD code) {
    switch (id) {
    case IDC_ADVANCED_HOR:
        onAlignment(page, id, kHorizontal, settings.textAlignmentHor);
        break;
    case IDC_ADVANCED_VER:
        onAlignment(page, id, kVertical, settings.textAlignmentVer);
        break;
    case IDC_ADVANCED_AUTO_HIDE:
        onAutoHide(page);
        break;
    case IDC_ADVANCED_ENTERS:
        settings.entersOnOneLine = isTicked(page, IDC_ADVANCED_ENTERS);
        refreshContent();
        renderContent();
        break;
    case IDC_ADVANCED_TAB_SIZE:
        // Only a change: a stored size the box cannot show whole stays
        // until another is typed.
        if (code == EN_CHANGE) onTabSize(page);
        break;
    case IDC_ADVANCED_ALT_TEXT:
        if (code == EN_CHANGE) onAlternativeText(page);
        break;
    default:
        break;
    }
    return TRUE;
}

constexpr PageHandlers<PageState> kPage{PAGE_ADVANCED, onInitDialog, onCommand, nullptr};

} // namespace

INT_PTR CALLBACK advancedPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return runPage(kPage, page, msg, wParam, lParam);
}

} // namespace folvane
