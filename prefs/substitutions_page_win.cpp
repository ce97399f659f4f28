// The Substitutions page: which tag version the text is filled from, and for
// each of the six fields the text that stands for its advanced keyword %XXX
// and the one used when the field is empty.

#include <windows.h>

#include "ground/settings.h"
#include "ground/shell_state_win.h"
#include "prefs/page_support_win.h"
#include "prefs/page_tips.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

struct TagChoice {
    const char* text;
    int32_t value;
};
constexpr TagChoice kTagVersions[] = {{"ID3v1", 0}, {"ID3v2", 1}, {"ID3v2 or ID3v1", 2}};

struct FieldBoxes {
    int field;
    int textBox;
    int fallbackBox;
};
constexpr FieldBoxes kFieldBoxes[] = {
    {FIELD_ARTIST, IDC_SUBST_ART, IDC_SUBST_UNART}, {FIELD_ALBUM, IDC_SUBST_ALB, IDC_SUBST_UNALB},
    {FIELD_SONG, IDC_SUBST_SNG, IDC_SUBST_UNSNG},   {FIELD_YEAR, IDC_SUBST_YEAR, IDC_SUBST_UNYEAR},
    {FIELD_COMMENT, IDC_SUBST_CMT, IDC_SUBST_UNCMT}, {FIELD_TRACK, IDC_SUBST_TRK, IDC_SUBST_UNTRK},
};

// The setting that a box edits, or none.
char* boxSetting(int id) {
    for (const FieldBoxes& f : kFieldBoxes) {
        if (f.textBox == id) return settings.fieldText[f.field];
        if (f.fallbackBox == id) return settings.fallbackText[f.field];
    }
    return nullptr;
}

INT_PTR onInitDialog(HWND page, PageState& state) {
    Initialising filling(state.initialising);
    SendDlgItemMessageA(page, IDC_SUBST_TAG, CB_RESETCONTENT, 0, 0);
    int selected = -1; // a stored version that is no choice shows none
    for (int i = 0; i < 3; ++i) {
        SendDlgItemMessageA(page, IDC_SUBST_TAG, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kTagVersions[i].text));
        if (kTagVersions[i].value == settings.usedTag) selected = i;
    }
    SendDlgItemMessageA(page, IDC_SUBST_TAG, CB_SETCURSEL, selected, 0);
    for (const FieldBoxes& f : kFieldBoxes) {
        for (int id : {f.textBox, f.fallbackBox}) {
            SendDlgItemMessageA(page, id, EM_LIMITTEXT, FIELD_TEXT_CHARS, 0);
            SetDlgItemTextA(page, id, boxSetting(id));
        }
    }
    return TRUE;
}

void onTagVersion(HWND page) {
    LRESULT pos = SendDlgItemMessageA(page, IDC_SUBST_TAG, CB_GETCURSEL, 0, 0);
    if (pos < 0 || pos >= 3 || kTagVersions[pos].value == settings.usedTag) return;
    settings.usedTag = kTagVersions[pos].value;
    refreshContent(); // also while an image shows: the next text comes from the new tag
}

INT_PTR onCommand(HWND page, PageState&, WORD id, WORD code) {
    if (id == IDC_SUBST_TAG) {
        onTagVersion(page);
        return TRUE;
    }
    char* setting = boxSetting(id);
    if (!setting || code != EN_CHANGE) return TRUE;
    controlText(page, id, setting, FIELD_TEXT_CHARS);
    if (viewer().state.textMode) refreshContent();
    return TRUE;
}

constexpr PageHandlers<PageState> kPage{PAGE_SUBSTITUTIONS, onInitDialog, onCommand, nullptr};

} // namespace

INT_PTR CALLBACK substitutionsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return runPage(kPage, page, msg, wParam, lParam);
}

} // namespace folvane
