// The Setup page: the skin options, the automatic slide show and its time,
// how an image is fitted, turned upright and reduced, and what the image
// search takes: how deep it goes, the song's own pictures, the front cover
// first, the album folder above a disc folder.
// The slide time has two controls that follow each other: the slider (0.1 to
// 30 seconds) and a box in which any time from a tenth of a second can be
// typed, with a decimal point or comma.

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "content/loader/content_loader_win.h"
#include "display/draw_win.h"
#include "display/skin_win.h"
#include "ground/settings.h"
#include "ground/shell_state_win.h"
#include "prefs/page_rules.h"
#include "prefs/page_support_win.h"
#include "prefs/page_tips.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

constexpr int SLIDER_MIN = 1, SLIDER_MAX = 300; // tenths of a second
constexpr int SLIDER_LINE = 10, SLIDER_PAGE = 30, SLIDER_TICS = 30;
constexpr int SUBFOLDER_CHARS = 3;

struct SetupPage : PageState {
    HWND slideTimeBalloon = nullptr; // see showSlideTimeRefusal
};

void setSliderPosition(HWND page, int32_t tenths) {
    SendDlgItemMessageA(page, IDC_SETUP_SLIDER, TBM_SETPOS, TRUE, tenths);
}

// The title can only be left out of a frame drawn from the player's skin:
// the built-in frame (the box cleared, or a player without a skin) keeps it.
bool titleCanHide() { return settings.useWinampSkin != 0 && !usingBuiltInFrame; }

void onUseSkin(HWND page) {
    settings.useWinampSkin = isTicked(page, IDC_SETUP_USE_SKIN);
    reloadSkin();
    enable(page, IDC_SETUP_HIDE_TITLE, titleCanHide());
    refreshFrame();
}

void onAutoSlideshow(HWND page) {
    settings.autoSlideshow = isTicked(page, IDC_SETUP_AUTO_SLIDESHOW);
    const bool on = settings.autoSlideshow != 0;
    for (int id : {IDC_SETUP_SLIDE_LABEL, IDC_SETUP_SLIDER, IDC_SETUP_SLIDE_TIME, IDC_SETUP_SEC_LABEL})
        enable(page, id, on);
}

void onFitChoice(HWND page) {
    settings.fitImage = isTicked(page, IDC_SETUP_FIT);
    enable(page, IDC_SETUP_KEEP_RATIO, settings.fitImage != 0);
    renderContent();
}

// Every step of the slider, a drag's included.
void onSlider(HWND page) {
    settings.slidetime = static_cast<int32_t>(SendDlgItemMessageA(page, IDC_SETUP_SLIDER, TBM_GETPOS, 0, 0));
    notifySlideTimeChanged();
    // The box notifies in turn, and its parse finds the same time.
    SetDlgItemTextA(page, IDC_SETUP_SLIDE_TIME, formatSlideTime(settings.slidetime).c_str());
}

// The refusal of a typed text that is no time: a beep and a balloon under
// the box, made on the first refusal (the system's own balloon for edit
// boxes needs a newer common controls library than every player has). It
// belongs to the dialog and goes with it.
constexpr const char* SLIDE_TIME_REFUSED_TITLE = "Not a slide time";
constexpr const char* SLIDE_TIME_REFUSED =
    "Type the time in seconds, 0.1 or more, with a decimal point or comma: 2.5 or 2,5.";

TOOLINFOA balloonTool(HWND page) {
    TOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = page;
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(page, IDC_SETUP_SLIDE_TIME));
    ti.lpszText = const_cast<char*>(SLIDE_TIME_REFUSED);
    return ti;
}

void showSlideTimeRefusal(HWND page, SetupPage& state) {
    MessageBeep(MB_ICONWARNING);
    TOOLINFOA ti = balloonTool(page);
    HWND& balloon = state.slideTimeBalloon;
    if (!balloon || !IsWindow(balloon)) {
        balloon = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                  WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, page, nullptr, pluginModule(), nullptr);
        if (!balloon) return; // the beep alone, then
        SendMessageA(balloon, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessageA(balloon, TTM_SETTITLEA, TTI_WARNING, reinterpret_cast<LPARAM>(SLIDE_TIME_REFUSED_TITLE));
    }
    RECT box{};
    GetWindowRect(GetDlgItem(page, IDC_SETUP_SLIDE_TIME), &box);
    SendMessageA(balloon, TTM_TRACKPOSITION, 0, MAKELPARAM((box.left + box.right) / 2, box.bottom));
    SendMessageA(balloon, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void hideSlideTimeRefusal(HWND page, const SetupPage& state) {
    if (!state.slideTimeBalloon || !IsWindow(state.slideTimeBalloon)) return;
    TOOLINFOA ti = balloonTool(page);
    SendMessageA(state.slideTimeBalloon, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
}

// At every change of the box, so while typing: a text that is no time yet
// (empty, "0", "0,") leaves everything as it was; one that can never become
// a time ("abc") is refused aloud, and the time in force stays.
void onSlideTimeText(HWND page, SetupPage& state) {
    char text[PAGE_BOX_READ_CHARS + 1];
    controlText(page, IDC_SETUP_SLIDE_TIME, text, PAGE_BOX_READ_CHARS);
    std::optional<int32_t> tenths = parseSlideTime(text);
    if (!tenths) {
        if (slideTimeStillTyping(text))
            hideSlideTimeRefusal(page, state);
        else
            showSlideTimeRefusal(page, state);
        return;
    }
    hideSlideTimeRefusal(page, state);
    settings.slidetime = *tenths;
    notifySlideTimeChanged();
    setSliderPosition(page, settings.slidetime); // above 300 it stands at its right end
}

// Leaving the box shows the time in force, whatever was left in it.
void onSlideTimeLeft(HWND page, const SetupPage& state) {
    hideSlideTimeRefusal(page, state);
    SetDlgItemTextA(page, IDC_SETUP_SLIDE_TIME, formatSlideTime(settings.slidetime).c_str());
}

// What the search takes, or its order, changed: the song's images are
// searched again, so that the change shows at once.
void searchAgain() {
    if (viewer().state.currentSongPath[0]) loadContent(viewer().state.currentSongPath, 1);
}

void onSubfolders(HWND page) {
    char text[SUBFOLDER_CHARS + 1];
    controlText(page, IDC_SETUP_SUBFOLDERS, text, SUBFOLDER_CHARS);
    int32_t depth = std::atoi(text);
    if (depth == settings.subfoldersToSearch) return;
    settings.subfoldersToSearch = depth;
    searchAgain();
}

INT_PTR onInitDialog(HWND page, SetupPage& state) {
    {
        Initialising filling(state.initialising);
        tick(page, IDC_SETUP_USE_SKIN, settings.useWinampSkin != 0);
        tick(page, IDC_SETUP_HIDE_TITLE, settings.hideTitle != 0);
        enable(page, IDC_SETUP_HIDE_TITLE, titleCanHide());
        tick(page, IDC_SETUP_AUTO_PLAY, settings.autoPlay != 0);
        tick(page, IDC_SETUP_AUTO_SLIDESHOW, settings.autoSlideshow != 0);
        SendDlgItemMessageA(page, IDC_SETUP_SLIDER, TBM_SETRANGE, TRUE, MAKELPARAM(SLIDER_MIN, SLIDER_MAX));
        SendDlgItemMessageA(page, IDC_SETUP_SLIDER, TBM_SETLINESIZE, 0, SLIDER_LINE);
        SendDlgItemMessageA(page, IDC_SETUP_SLIDER, TBM_SETPAGESIZE, 0, SLIDER_PAGE);
        SendDlgItemMessageA(page, IDC_SETUP_SLIDER, TBM_SETTICFREQ, SLIDER_TICS, 0);
        setSliderPosition(page, settings.slidetime);
        tick(page, IDC_SETUP_DONT_FIT, settings.fitImage == 0);
        tick(page, IDC_SETUP_FIT, settings.fitImage != 0);
        tick(page, IDC_SETUP_KEEP_RATIO, settings.keepRatio != 0);
        tick(page, IDC_SETUP_SMOOTH_RESIZE, settings.smoothResize != 0);
        tick(page, IDC_SETUP_EMBEDDED_PICTURES, settings.embeddedPictures != 0);
        tick(page, IDC_SETUP_FRONT_COVER_FIRST, settings.frontCoverFirst != 0);
        tick(page, IDC_SETUP_EXIF_ORIENTATION, settings.exifOrientation != 0);
        tick(page, IDC_SETUP_DISC_FOLDERS, settings.discFolders != 0);
        tick(page, IDC_SETUP_SONG_IMAGES_FIRST, settings.songImagesFirst != 0);
        tick(page, IDC_SETUP_COLOUR_MANAGEMENT, settings.colourManagement != 0);
        SendDlgItemMessageA(page, IDC_SETUP_SUBFOLDERS, EM_LIMITTEXT, SUBFOLDER_CHARS, 0);
        SetDlgItemInt(page, IDC_SETUP_SUBFOLDERS, static_cast<UINT>(settings.subfoldersToSearch), TRUE);
    }
    // The handlers once, for the enabled states, the box's text, the timer
    // and the content. Reading the slider back brings a stored time outside
    // its range into it.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_SETUP_AUTO_SLIDESHOW, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_SETUP_AUTO_SLIDESHOW)));
    SendMessageA(page, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_SETUP_SLIDER)));
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_SETUP_FIT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_SETUP_FIT)));
    return TRUE;
}

INT_PTR onCommand(HWND page, SetupPage& state, WORD id, WORD code) {
    switch (id) {
    case IDC_SETUP_USE_SKIN:
        onUseSkin(page);
        break;
    case IDC_SETUP_HIDE_TITLE:
        settings.hideTitle = isTicked(page, IDC_SETUP_HIDE_TITLE);
        refreshFrame();
        break;
    case IDC_SETUP_AUTO_PLAY:
        settings.autoPlay = isTicked(page, IDC_SETUP_AUTO_PLAY); // used at the next start
        break;
    case IDC_SETUP_AUTO_SLIDESHOW:
        onAutoSlideshow(page);
        break;
    case IDC_SETUP_DONT_FIT:
    case IDC_SETUP_FIT:
        onFitChoice(page);
        break;
    case IDC_SETUP_KEEP_RATIO:
        settings.keepRatio = isTicked(page, IDC_SETUP_KEEP_RATIO);
        renderContent();
        break;
    case IDC_SETUP_EMBEDDED_PICTURES:
        settings.embeddedPictures = isTicked(page, IDC_SETUP_EMBEDDED_PICTURES);
        searchAgain();
        break;
    case IDC_SETUP_FRONT_COVER_FIRST:
        settings.frontCoverFirst = isTicked(page, IDC_SETUP_FRONT_COVER_FIRST);
        searchAgain();
        break;
    case IDC_SETUP_DISC_FOLDERS:
        settings.discFolders = isTicked(page, IDC_SETUP_DISC_FOLDERS);
        searchAgain();
        break;
    case IDC_SETUP_SONG_IMAGES_FIRST:
        settings.songImagesFirst = isTicked(page, IDC_SETUP_SONG_IMAGES_FIRST);
        searchAgain();
        break;
    case IDC_SETUP_EXIF_ORIENTATION:
        // The pictures held are turned (or not) as they were decoded: the
        // song's content is loaded again, the shown picture decoded anew.
        settings.exifOrientation = isTicked(page, IDC_SETUP_EXIF_ORIENTATION);
        searchAgain();
        break;
    case IDC_SETUP_COLOUR_MANAGEMENT:
        // As for the turn: the pictures held were coloured as they were
        // decoded, so the shown one is decoded anew.
        settings.colourManagement = isTicked(page, IDC_SETUP_COLOUR_MANAGEMENT);
        searchAgain();
        break;
    case IDC_SETUP_SMOOTH_RESIZE:
        settings.smoothResize = isTicked(page, IDC_SETUP_SMOOTH_RESIZE);
        // A picture reduced as it was read holds only that reduction, made
        // the old way: it is read again for the new one, which shows when it
        // comes. One held whole is reduced anew by the redraw.
        requestSharperImage();
        renderContent();
        break;
    case IDC_SETUP_SLIDE_TIME:
        if (code == EN_CHANGE) onSlideTimeText(page, state);
        if (code == EN_KILLFOCUS) onSlideTimeLeft(page, state);
        break;
    case IDC_SETUP_SUBFOLDERS:
        // Only a change: a stored depth the box cannot show whole (say 1000)
        // stays until the user types another.
        if (code == EN_CHANGE) onSubfolders(page);
        break;
    default:
        break;
    }
    return TRUE;
}

INT_PTR other(HWND page, SetupPage&, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_HSCROLL) return FALSE;
    onSlider(page);
    return TRUE;
}

constexpr PageHandlers<SetupPage> kPage{PAGE_SETUP, onInitDialog, onCommand, other};

} // namespace

INT_PTR CALLBACK setupPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    return runPage(kPage, page, msg, wParam, lParam);
}

} // namespace folvane
