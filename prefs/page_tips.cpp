/*
 * Finds the help text for one control of a preferences page from its page number and control id.
 * The fixed texts stand in a constant table that is searched from the top, while one text, which
 * includes the contact address, is put together at run time and kept in a static string. The
 * lookup tries that special case first, then the table, and gives null when neither has the
 * control. The pointers it hands out go to storage that lasts as long as the module's static data,
 * so a caller neither frees nor copies them.
 */
#include "prefs/page_tips.h"

#include "prefs/contact_mail.h"
#include "res/resource_ids.h"

namespace folvane {

namespace {

// Holds only integers and a pointer, so the whole table can be a compile-time constant and needs
// no construction at load.
struct TipRow {
    // A PageIndex value, kept as int to compare directly with the argument of pageTip.
    int page;
    // Identifies a control only together with page; a match on the id alone could pick another
    // page's row.
    int controlId;
    // Points to a string literal and is not owned. It must not be null in a row, since a caller
    // could not tell that from a control without a tip.
    const char* tip;
};

// The adjacent literals join into one string, so each line needs its own \r\n. A tooltip control
// breaks lines there only once it has a maximum width, which addTool sets.
constexpr const char* ALTERNATIVE_TEXT_TIP =
    "The text that the viewer shows for a song without pictures.\r\n"
    "These words in it are replaced from the song's tag:\r\n"
    " ART - the artist\r\n"
    " ALB - the album\r\n"
    " SNG - the song title\r\n"
    " YEAR - the year\r\n"
    " CMT - the comment\r\n"
    " TRK - the track number\r\n"
    "\r\n"
    " %ART, %ALB and the others - what their boxes on the Substitutions page make of them";

// One tip for every control of every page but the labels and group boxes.
constexpr TipRow kTips[] = {
    {PAGE_SETUP, IDC_SETUP_USE_SKIN, "Draw the viewer's frame from Winamp's skin; clear it for the built-in frame."},
    {PAGE_SETUP, IDC_SETUP_HIDE_TITLE, "Leave out the title in the middle of the viewer's title bar (Winamp's skin only)."},
    {PAGE_SETUP, IDC_SETUP_AUTO_PLAY, "Start playing when Winamp starts, as the Play button does."},
    {PAGE_SETUP, IDC_SETUP_AUTO_SLIDESHOW, "Show the next picture by itself after every slide time."},
    {PAGE_SETUP, IDC_SETUP_SLIDER, "How long each picture of the slide show stays: 0.1 to 30 seconds."},
    {PAGE_SETUP, IDC_SETUP_SLIDE_TIME,
     "The slide time in seconds, typed: 0.1 or more, with a decimal point or comma."},
    {PAGE_SETUP, IDC_SETUP_DONT_FIT, "Show every picture at its own size."},
    {PAGE_SETUP, IDC_SETUP_FIT, "Make every picture as large as the viewer's window."},
    {PAGE_SETUP, IDC_SETUP_KEEP_RATIO, "Keep the picture's proportions when it is fitted to the window."},
    {PAGE_SETUP, IDC_SETUP_SUBFOLDERS,
     "How many levels of subfolders below the song's folder are searched for pictures: 0 for the song's folder "
     "only, 999 for all."},
    {PAGE_SETUP, IDC_SETUP_EMBEDDED_PICTURES,
     "Show the pictures stored inside the song file too, after the pictures of its folder."},
    {PAGE_SETUP, IDC_SETUP_FRONT_COVER_FIRST,
     "Show the front cover first: a picture named cover, front or folder, else the song's own front cover."},
    {PAGE_SETUP, IDC_SETUP_EXIF_ORIENTATION,
     "Turn a picture from a camera or phone the right way up, as its EXIF record says; clear it for the pixels as "
     "stored."},
    {PAGE_SETUP, IDC_SETUP_COLOUR_MANAGEMENT,
     "Show a picture's colours as it was made, by the colour profile it carries (Adobe RGB, CMYK...); clear it for "
     "the numbers as stored."},
    {PAGE_SETUP, IDC_SETUP_DISC_FOLDERS,
     "For a song in a disc folder (CD1, Disc 2...), show the album folder's pictures too, after the disc's own."},
    {PAGE_SETUP, IDC_SETUP_SONG_IMAGES_FIRST,
     "Show first the pictures named after the song file (Mix 4.jpg for Mix 4.mp3), then those named for its disc "
     "(cd2.jpg), before the cover."},
    {PAGE_SETUP, IDC_SETUP_SMOOTH_RESIZE,
     "Average the pixels of a picture made smaller, for a smoother picture; clear it for speed."},

    {PAGE_ADVANCED, IDC_ADVANCED_AUTO_HIDE, "Hide the viewer while the song has no picture to show."},
    {PAGE_ADVANCED, IDC_ADVANCED_HOR, "Where the text stands across the viewer: left, centre or right."},
    {PAGE_ADVANCED, IDC_ADVANCED_VER, "Where the text stands from top to bottom: top, centre or bottom."},
    {PAGE_ADVANCED, IDC_ADVANCED_TAB_SIZE, "How many spaces a tab in the text stands for."},
    {PAGE_ADVANCED, IDC_ADVANCED_ENTERS, "Draw a comment that has line breaks on one line (ID3v2 comments)."},
    {PAGE_ADVANCED, IDC_ADVANCED_ALT_TEXT, ALTERNATIVE_TEXT_TIP},

    {PAGE_SUBSTITUTIONS, IDC_SUBST_TAG, "The tag the text is read from: ID3v1, ID3v2, or ID3v2 and else ID3v1."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_ART, "What %ART becomes when the tag names the artist; ART in it is the artist."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_ALB, "What %ALB becomes when the tag names the album; ALB in it is the album."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_SNG,
     "What %SNG becomes when the tag names the song title; SNG in it is the title."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_YEAR, "What %YEAR becomes when the tag has the year; YEAR in it is the year."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_CMT,
     "What %CMT becomes when the tag has a comment; CMT in it is the comment."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_TRK,
     "What %TRK becomes when the tag has the track number; TRK in it is the number."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNART, "What %ART becomes when the tag has no artist."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNALB, "What %ALB becomes when the tag has no album."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNSNG, "What %SNG becomes when the tag has no song title."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNYEAR, "What %YEAR becomes when the tag has no year."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNCMT, "What %CMT becomes when the tag has no comment."},
    {PAGE_SUBSTITUTIONS, IDC_SUBST_UNTRK, "What %TRK becomes when the tag has no track number."},

    {PAGE_FONTS, IDC_FONTS_FONT, "Push it to choose your own font for the text; release it for the skin's font."},
    {PAGE_FONTS, IDC_FONTS_USE_SKIN_COLOR, "Use the skin's colours for the text; clear it to choose your own below."},
    {PAGE_FONTS, IDC_FONTS_TEXT, "Choose the colour of the text."},
    {PAGE_FONTS, IDC_FONTS_BG, "Choose the colour of the text's background."},
    {PAGE_FONTS, IDC_FONTS_SEL_TEXT, "Choose the colour of selected text."},
    {PAGE_FONTS, IDC_FONTS_SEL_BG, "Choose the colour of selected text's background."},
};

// The one tip that carries a build setting, made once.
const std::string& informationTip() {
    // Built at the first call, and only once even if threads arrive together. The leading
    // std::string makes each + join text; two bare character pointers could not be added.
    static const std::string tip =
        std::string("The plug-in's release history. Problems or ideas? Write to ") + CONTACT_MAIL + ".";
    // Returned by reference because pageTip passes on its c_str(); a returned copy would be
    // destroyed at the end of that statement and leave the pointer dangling.
    return tip;
}

} // namespace

// For example, PAGE_SETUP with IDC_SETUP_FIT fails the first test, passes over seven rows and
// returns the text of the eighth.
const char* pageTip(int page, int controlId) {
    // This text is assembled at run time, so it cannot be a row of the constexpr table and is
    // answered here.
    if (page == PAGE_INFORMATION && controlId == IDC_INFO_TEXT) return informationTip().c_str();
    // The first match wins, so a second row for the same page and control would never be seen. The
    // order of rows otherwise has no effect on the result.
    for (const TipRow& row : kTips)
        if (row.page == page && row.controlId == controlId) return row.tip;
    // Reached for each control of PAGE_CREDITS, which has no rows, and for page numbers outside
    // the enum, so callers must be ready for null.
    return nullptr;
}

} // namespace folvane
