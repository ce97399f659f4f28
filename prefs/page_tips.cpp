#include "prefs/page_tips.h"

#include "prefs/contact_mail.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

struct TipRow {
    int page;
    int controlId;
    const char* tip;
};

constexpr const char* ALTERNATIVE_TEXT_TIP =
    "Write here an alternative text, which will be displayed if a lyrics not exist.\r\n"
    "You can use this substitutions: (from TAG)\r\n"
    " ART - replace by the artist\r\n"
    " ALB - replace by the album\r\n"
    " SNG - replace by the song title\r\n"
    " YEAR - replace by the year\r\n"
    " CMT - replace by the comment\r\n"
    " TRK - replace by the track number\r\n"
    "\r\n"
    " %ART - replace by the text in the edit box %ART\r\n"
    " ...";

constexpr TipRow kTips[] = {
    {PAGE_SETUP, IDC_SETUP_USE_SKIN, "Check this for using the winamp skin, otherwise will be used base skin."},
    {PAGE_SETUP, IDC_SETUP_HIDE_TITLE, "If you want to hide title in the middle of the window, check this box."},
    {PAGE_SETUP, IDC_SETUP_AUTO_PLAY,
     "Start playing the song when Winamp started (it's same as click to the play button)."},
    {PAGE_SETUP, IDC_SETUP_SUBFOLDERS,
     "Enter how many subfolders (from file folder) you want to search for a lyrics file."},
    {PAGE_SETUP, IDC_SETUP_EMBEDDED_PICTURES,
     "Check this to show the pictures stored in the song's tag too, after the pictures of its folder."},
    {PAGE_SETUP, IDC_SETUP_FRONT_COVER_FIRST,
     "Check this to show the front cover first (a picture named as the cover, else the one in the song's tag)."},
    {PAGE_SETUP, IDC_SETUP_SMOOTH_RESIZE,
     "Check this for a smooth picture when an image is made smaller, otherwise the nearest pixels are taken (faster)."},

    {PAGE_ADVANCED, IDC_ADVANCED_AUTO_HIDE, "Check this to hide window if lyrics not exist"},
    {PAGE_ADVANCED, IDC_ADVANCED_HOR, "Select text alignment."},
    {PAGE_ADVANCED, IDC_ADVANCED_VER, "Select modification of the lyrics characters"},
    {PAGE_ADVANCED, IDC_ADVANCED_TAB_SIZE, "Write how many spaces represent one tab"},
    {PAGE_ADVANCED, IDC_ADVANCED_ENTERS,
     "Check this to draw enters (\\r\\n) in a comment on one line (only TAGv2)."},
    {PAGE_ADVANCED, IDC_ADVANCED_ALT_TEXT, ALTERNATIVE_TEXT_TIP},

    {PAGE_SUBSTITUTIONS, IDC_SUBST_TAG, "Select version of TAG for substituions."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_ART, "Write here text which will be replaced instead of %ART. (you can use ART)."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_ALB, "Write here text which will be replaced instead of %ALB. (you can use ALB)."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_SNG, "Write here text which will be replaced instead of %SNG. (you can use SNG)."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_YEAR,
     "Write here text which will be replaced instead of %YEAR. (you can use YEAR)."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_CMT, "Write here text which will be replaced instead of %CMT. (you can use CMT)."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_TRK, "Write here text which will be replaced instead of %TRK. (you can use TRK)."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNART, "Write here text which will be replaced instead of %ART. if ART is NULL."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNALB, "Write here text which will be replaced instead of %ALB. if ALB is NULL."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNSNG, "Write here text which will be replaced instead of %SNG. if SNG is NULL."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNYEAR, "Write here text which will be replaced instead of %YEAR. if YEAR is NULL."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNCMT, "Write here text which will be replaced instead of %CMT. if CMT is NULL."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNTRK, "Write here text which will be replaced instead of %TRK. if TRK is NULL."},

    {PAGE_FONTS, IDC_FONTS_FONT, "Click here to select user font, or use winamp skin's font"},
    {PAGE_FONTS, IDC_FONTS_USE_SKIN_COLOR,
     "Check this for using the skin's colors. Otherwise the user colors will be used."},
    {PAGE_FONTS, IDC_FONTS_TEXT, "Click here to select user text color."},
    {PAGE_FONTS, IDC_FONTS_BG, "Click here to select user background color."},
    {PAGE_FONTS, IDC_FONTS_SEL_TEXT, "Click here to select user selected text color."},
    {PAGE_FONTS, IDC_FONTS_SEL_BG, "Click here to select user selected background color."},
};

// The one tip that carries a build setting, made once.
const std::string& informationTip() {
    static const std::string tip =
        std::string("If you have some problems or remarks mail me >>> ") + CONTACT_MAIL + " <<<";
    return tip;
}

} // namespace

const char* pageTip(int page, int controlId) {
    if (page == PAGE_INFORMATION && controlId == IDC_INFO_TEXT) return informationTip().c_str();
    for (const TipRow& row : kTips)
        if (row.page == page && row.controlId == controlId) return row.tip;
    return nullptr;
}

} // namespace folvane
