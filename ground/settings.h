// The persisted settings of the plug-in (plugin.ini, section
// "QUENTARO Folvane") and the rules that turn file texts into field values.
// Portable: the file itself is reached through the ProfileStore interface,
// which the DLL implements over the private-profile functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace folvane {

constexpr const char* SETTINGS_SECTION = "QUENTARO Folvane";
constexpr int FIELD_TEXT_CHARS = 50;        // 51-byte buffers
constexpr int ALTERNATIVE_TEXT_CHARS = 200; // 201-byte buffer
constexpr int FACE_NAME_CHARS = 31;         // LOGFONTA's 32-byte face name

// The viewer's sizes in the normal shape, as the player's playlist editor
// has them: steps of 25 x 29 from 275 x 116, at least 150 x 116.
constexpr int32_t BASE_WIDTH = 275, WIDTH_STEP = 25, MIN_WIDTH = 150;
constexpr int32_t BASE_HEIGHT = 116, HEIGHT_STEP = 29, MIN_HEIGHT = 116;

// Same layout as the platform's LOGFONTA (checked on the Win32 side), since
// the font dialog and CreateFontIndirect take it as such.
struct LogFont {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};

enum FieldIndex { FIELD_SONG = 0, FIELD_ARTIST, FIELD_ALBUM, FIELD_YEAR, FIELD_COMMENT, FIELD_TRACK, FIELD_COUNT };

// A place not yet known: the key is absent, and stays absent when saved.
constexpr int32_t PLACE_UNSET = INT32_MIN;

struct PluginSettings {
    // window geometry
    Rect windowRect;
    bool placeStored; // not a key: whether the file held "x" or "y" (else the viewer finds its first place)
    int32_t width;
    int32_t height;
    int32_t normalHeight;
    int32_t windowshade;
    int32_t visible;
    // "preferences x", "preferences y": the preferences dialog's top left
    // corner on the screen where it was last, or PLACE_UNSET for none yet
    int32_t preferencesX;
    int32_t preferencesY;
    // appearance
    int32_t useWinampSkin;
    int32_t hideTitle;
    int32_t useSkinColor;
    int32_t useSkinFont;
    // behaviour
    int32_t autoPlay;
    int32_t subfoldersToSearch;
    int32_t autoSlideshow;
    int32_t slidetime;
    int32_t fitImage;
    int32_t keepRatio;
    int32_t smoothResize; // "smooth resize": 0 reduces by the nearest pixel, any other value by area averaging
    int32_t embeddedPictures; // "embedded pictures": the song's own pictures join the list after the folder's
    int32_t frontCoverFirst;  // "front cover first": the cover (by name, else the embedded one) leads the list
    int32_t exifOrientation;  // "exif orientation": pictures are turned upright as their EXIF says; 0 as stored
    int32_t discFolders;      // "disc folders": a song in a disc folder (CD1, Disc 2) also gets the album folder's images
    int32_t songImagesFirst;  // "song images first": images named after the song, then after its disc, lead the list
    int32_t colourManagement; // "colour management": a picture's colour profile turns it into sRGB; 0 the stored numbers
    // text layout
    int32_t textAlignmentHor;
    int32_t textAlignmentVer;
    int32_t tabSize;
    int32_t autoHideWindow;
    int32_t entersOnOneLine;
    int32_t usedTag;
    // colours, 0x00BBGGRR
    uint32_t normalColor;
    uint32_t currentColor;
    uint32_t normalBgColor;
    uint32_t selectedBgColor;
    LogFont font;
    // substitution texts: song, artist, album, year, comment, track
    char fieldText[FIELD_COUNT][FIELD_TEXT_CHARS + 1];
    char fallbackText[FIELD_COUNT][FIELD_TEXT_CHARS + 1];
    char alternativeText[ALTERNATIVE_TEXT_CHARS + 1]; // line breaks are CR LF
};

// The one instance, zeroed at module load.
extern PluginSettings settings;

// A private-profile file section, as GetPrivateProfileIntA /
// GetPrivateProfileStringA / WritePrivateProfileStringA see it.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual int32_t getInt(const char* key, int32_t defaultValue) = 0;
    virtual std::string getString(const char* key, const char* defaultValue) = 0;
    virtual void putString(const char* key, const std::string& value) = 0;
};

void loadSettings(PluginSettings& s, ProfileStore& store);
void saveSettings(const PluginSettings& s, ProfileStore& store);

// Every key a save writes, in the file's order, with its text.
struct SettingsEntry {
    const char* key;
    std::string value;
};
std::vector<SettingsEntry> settingsEntries(const PluginSettings& s);

// The viewer's rectangle within a screen's work area: a side larger than the
// area is cut to the largest size on the grid that it holds (at least the
// minimum) and placed inside it; the rest stays as it is.
Rect fitToWorkArea(const Rect& r, const Rect& area);

// The rules of loading, exposed for the tests and for other modules.
Rect gridRect(int32_t x, int32_t y, int32_t width, int32_t height);
uint32_t parseHexColour(const std::string& text); // strtol(text, 0, 16) semantics
std::string formatHexColour(uint32_t value);      // lower case, no prefix, no leading zeros
std::string unescapeLineBreaks(const std::string& text); // "\\n" -> CR LF, rescanning
std::string escapeLineBreaks(const std::string& text);   // CR LF -> "\\n"
void copyCut(char* dest, const std::string& text, size_t maxChars);

// The slide timer's period for a "slidetime" in tenths of a second, which the
// file may hold as anything: from a tenth of a second (0 and below would
// step every few milliseconds) to a day.
constexpr int32_t MIN_SLIDE_TENTHS = 1;
constexpr int32_t MAX_SLIDE_TENTHS = 24 * 60 * 60 * 10;
uint32_t slideTimerPeriodMs(int32_t slidetime);

// A font size in pixels as the text is drawn, from one pixel to more than a
// screen is high; negating it can no longer overflow.
constexpr int32_t MIN_FONT_SIZE = 1;
constexpr int32_t MAX_FONT_SIZE = 1000;
int32_t clampFontSize(int32_t size);

} // namespace folvane
