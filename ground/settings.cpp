/*
 * Turns the texts of the settings file into the fields of PluginSettings and back, through a
 * ProfileStore that does the reading and writing. Constant tables pair keys with fields and
 * defaults, so loadSettings and settingsEntries walk the same rows and cannot disagree on a key.
 * Loading repairs some values on the way in: sizes go to the grid, texts are cut to their buffers,
 * the font size is clamped. It puts the stored size into windowRect alone; the width and height
 * fields, which settingsEntries writes out, must be filled before a save. fitToWorkArea works
 * apart from the store and cuts a rectangle to a screen area on the same grid.
 */
#include "ground/settings.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace folvane {

PluginSettings settings; // the plug-in's one record of its file

namespace {

// Integer keys of the file, in file order, with their defaults.
struct IntKey {
    const char* key;
    // A pointer to member, so that one loop can read or write any of these fields as s.*k.field.
    int32_t PluginSettings::*field;
    int32_t defaultValue;
};
// A row here is all that loading and saving need for a further int32_t key; the row order is the
// order in which the keys are written.
constexpr IntKey kBehaviourKeys[] = {
    {"normal height", &PluginSettings::normalHeight, 275},
    {"windowshade", &PluginSettings::windowshade, 0},
    {"visible", &PluginSettings::visible, 1},
    {"use Winamp skin", &PluginSettings::useWinampSkin, 1},
    {"hide title", &PluginSettings::hideTitle, 0},
    {"use skin color", &PluginSettings::useSkinColor, 1},
    {"use skin font", &PluginSettings::useSkinFont, 1},
    {"auto play", &PluginSettings::autoPlay, 0},
    {"subfolders to search", &PluginSettings::subfoldersToSearch, 0},
    {"auto slideshow", &PluginSettings::autoSlideshow, 0},
    {"slidetime", &PluginSettings::slidetime, 50},
    {"fit image", &PluginSettings::fitImage, 1},
    {"keep ratio", &PluginSettings::keepRatio, 1},
    {"text alignment hor", &PluginSettings::textAlignmentHor, 1},
    {"text alignment ver", &PluginSettings::textAlignmentVer, 4},
    {"tab size", &PluginSettings::tabSize, 4},
    {"auto hide window", &PluginSettings::autoHideWindow, 0},
    {"enters on one line", &PluginSettings::entersOnOneLine, 0},
    {"smooth resize", &PluginSettings::smoothResize, 1},
    {"embedded pictures", &PluginSettings::embeddedPictures, 1},
    {"front cover first", &PluginSettings::frontCoverFirst, 1},
    {"exif orientation", &PluginSettings::exifOrientation, 1},
    {"disc folders", &PluginSettings::discFolders, 1},
    {"song images first", &PluginSettings::songImagesFirst, 1},
    {"colour management", &PluginSettings::colourManagement, 1},
};

// The default is a text, not a number, because it stands in for the file's text and goes through
// parseHexColour like it.
struct ColourKey {
    const char* key;
    uint32_t PluginSettings::*field;
    const char* defaultText;
};
constexpr ColourKey kColourKeys[] = {
    {"Normal", &PluginSettings::normalColor, "0x00FF00"},
    {"Current", &PluginSettings::currentColor, "0xFFFFFF"},
    {"NormalBG", &PluginSettings::normalBgColor, "0x000000"},
    {"SelectedBG", &PluginSettings::selectedBgColor, "0xC80000"},
};

// Two keys for each field, its own text and its fallback, each with the default used when the file
// lacks the key.
struct TextKey {
    const char* fieldKey;
    const char* fieldDefault;
    const char* fallbackKey;
    const char* fallbackDefault;
};
// Indexed by FieldIndex, so the rows must keep that enum's order. A missing row would still
// compile and leave null pointers that loadSettings hands to the store.
constexpr TextKey kTextKeys[FIELD_COUNT] = {
    {"%SNG", "SNG", "UNSNG", "Unknown Song"},
    {"%ART", "ART -", "UNART", "Unknown Artist -"},
    {"%ALB", "ALB - ", "UNALB", "Unknown Album -"},
    {"%YEAR", "YEAR - ", "UNYEAR", "???? -"},
    {"%CMT", "(CMT)", "UNCMT", "(No Comment)"},
    {"%TRK", "TRK -", "UNTRK", "? -"},
};

// Written as the file holds it, with a backslash and an n for each line break; loadSettings
// expands these just as it does for a stored text.
constexpr const char* ALTERNATIVE_TEXT_DEFAULT = "%ART %YEAR %ALB %SNG %CMT\\n\\nNo picture for this song";

int32_t clampTo32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One side of the grid rule: base + step * ((value - base) / step), at least
// minimum, placed at start. Wide arithmetic, since hand-edited files can hold
// any 32-bit value; the far edge is kept inside the 32-bit range.
void gridSpan(int32_t start, int32_t value, int32_t base, int32_t step, int32_t minimum,
              int32_t& outStart, int32_t& outEnd) {
    // The division truncates toward zero, so a size is moved toward the base: with base 275 and
    // step 25, 290 and 260 both give 275, and 240 gives 250. A width of 100 stays 100 here and is
    // raised to 150 by the minimum below.
    int64_t extent = base + step * ((int64_t{value} - base) / step);
    extent = std::max<int64_t>(extent, minimum);
    int64_t s = start;
    if (s + extent > INT32_MAX) {
        // Keep the floor even at the far end of the range.
        s = std::min<int64_t>(s, INT32_MAX - minimum);
        // The far edge wins over the grid here: a start 200 below INT32_MAX with an extent of 275
        // keeps its start and gets an extent of 200.
        extent = std::max<int64_t>(INT32_MAX - s, minimum);
    }
    outStart = static_cast<int32_t>(s);
    outEnd = clampTo32(s + extent);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The profile reader strips blanks around a value and one pair of matching
// quotes around it. A text that would lose characters to those rules is
// written inside double quotes, which the reader removes again.
std::string quoteForProfile(const std::string& text) {
    // An empty text has no front or back to look at, so it must leave before the tests below.
    if (text.empty()) return text;
    bool edgeBlank = isBlank(text.front()) || isBlank(text.back());
    // A lone quote character is no pair, hence the size test. Of the default texts, "ALB - " is
    // written in quotes for its last blank, while "ART -" goes out bare.
    bool quoted = text.size() > 1 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
    return (edgeBlank || quoted) ? "\"" + text + "\"" : text;
}

} // namespace

Rect gridRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    Rect r{};
    gridSpan(x, width, BASE_WIDTH, WIDTH_STEP, MIN_WIDTH, r.left, r.right);
    gridSpan(y, height, BASE_HEIGHT, HEIGHT_STEP, MIN_HEIGHT, r.top, r.bottom);
    return r;
}

// Reads up to the first character that is no hex digit; a text without digits gives 0. A minus
// sign wraps into the unsigned result, so "-1" gives 0xFFFFFFFF.
uint32_t parseHexColour(const std::string& text) {
    // strtol(text, NULL, 16) as the platform's C library does it (32-bit long).
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // The prefix is skipped only when a hex digit follows it. Otherwise the 0 is read as the
    // number and the x ends it, so "0xg" gives 0.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && digit(text[i + 2]) >= 0)
        i += 2;
    int64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && digit(text[i]) >= 0; ++i) {
        value = value * 16 + digit(text[i]);
        // Holding the value at 2^31 keeps the next multiplication by 16 far inside 64 bits,
        // however long the text is. 2^31 itself is no overflow yet, since "-80000000" is exactly
        // INT32_MIN.
        if (value > int64_t{INT32_MAX} + 1) overflow = true, value = int64_t{INT32_MAX} + 1;
    }
    int64_t result = negative ? -value : value;
    // Out of range saturates instead of wrapping: "FFFFFFFF" gives 0x7FFFFFFF.
    if (overflow || result > INT32_MAX) result = negative ? INT32_MIN : INT32_MAX;
    if (result < INT32_MIN) result = INT32_MIN;
    return static_cast<uint32_t>(static_cast<int32_t>(result));
}

std::string formatHexColour(uint32_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The body runs before the test, so that 0 gives "0" and not an empty text. Digits come lowest
    // first and go in at the front: 0xC80000 gives "c80000".
    do {
        out.insert(out.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return out;
}

std::string unescapeLineBreaks(const std::string& text) {
    // A replacement never forms a new backslash-n, so one pass from the left
    // gives what rescanning from the start after every replacement gives.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has no partner and is copied as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string escapeLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the pair is replaced; a carriage return or line feed on its own is copied
        // unchanged.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// dest must hold maxChars + 1 bytes, as the closing zero comes on top of the cut text. The length
// is taken up to the first zero, so nothing after an embedded one is copied.
void copyCut(char* dest, const std::string& text, size_t maxChars) {
    size_t n = std::min(maxChars, std::strlen(text.c_str()));
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

uint32_t slideTimerPeriodMs(int32_t slidetime) {
    // Tenths to milliseconds: 50 gives 5000, and the upper limit gives 86,400,000, which fits in
    // 32 bits.
    return static_cast<uint32_t>(std::clamp(slidetime, MIN_SLIDE_TENTHS, MAX_SLIDE_TENTHS)) * 100;
}

int32_t clampFontSize(int32_t size) { return std::clamp(size, MIN_FONT_SIZE, MAX_FONT_SIZE); }

void loadSettings(PluginSettings& s, ProfileStore& store) {
    int32_t x = store.getInt("x", 0);
    int32_t y = store.getInt("y", 0);
    int32_t w = store.getInt("width", BASE_WIDTH);
    int32_t h = store.getInt("height", BASE_HEIGHT);
    s.windowRect = gridRect(x, y, w, h);
    // Asked as texts, since getInt answers 0 both for a missing key and for a stored 0. One of the
    // two keys is enough.
    s.placeStored = !store.getString("x", "").empty() || !store.getString("y", "").empty();
    // Both or neither: half a place is none.
    s.preferencesX = store.getInt("preferences x", PLACE_UNSET);
    s.preferencesY = store.getInt("preferences y", PLACE_UNSET);
    if (s.preferencesX == PLACE_UNSET || s.preferencesY == PLACE_UNSET) s.preferencesX = s.preferencesY = PLACE_UNSET;

    for (const IntKey& k : kBehaviourKeys) s.*k.field = store.getInt(k.key, k.defaultValue);
    for (const ColourKey& k : kColourKeys) s.*k.field = parseHexColour(store.getString(k.key, k.defaultText));

    copyCut(s.font.lfFaceName, store.getString("Font name", "Arial"), FACE_NAME_CHARS);
    s.font.lfHeight = clampFontSize(store.getInt("Font size", 10));
    s.font.lfWeight = store.getInt("Font Bold", 400);
    // The cast keeps the low eight bits, so a stored 256 becomes 0. The LogFont fields that have
    // no key are left as they were.
    s.font.lfItalic = static_cast<uint8_t>(store.getInt("Font Italic", 0));
    s.font.lfCharSet = static_cast<uint8_t>(store.getInt("Font Charset", 1));

    s.usedTag = store.getInt("used tag", 2);

    for (int i = 0; i < FIELD_COUNT; ++i) {
        copyCut(s.fieldText[i], store.getString(kTextKeys[i].fieldKey, kTextKeys[i].fieldDefault), FIELD_TEXT_CHARS);
        copyCut(s.fallbackText[i], store.getString(kTextKeys[i].fallbackKey, kTextKeys[i].fallbackDefault),
                FIELD_TEXT_CHARS);
    }

    // Cut first, then expand: a backslash-n pair and its CR LF are both two bytes.
    char cut[ALTERNATIVE_TEXT_CHARS + 1];
    // A cut between a backslash and its n leaves the backslash alone at the end, and it then stays
    // a plain character.
    copyCut(cut, store.getString("Alternative text", ALTERNATIVE_TEXT_DEFAULT), ALTERNATIVE_TEXT_CHARS);
    copyCut(s.alternativeText, unescapeLineBreaks(cut), ALTERNATIVE_TEXT_CHARS);
}

// The entries hold key pointers to literals and constant tables, so they stay valid after s is
// gone; the values are copies.
std::vector<SettingsEntry> settingsEntries(const PluginSettings& s) {
    std::vector<SettingsEntry> out;
    // Room for the 54 entries that a full list has now, so that the vector does not grow on the
    // way.
    out.reserve(64);
    auto putInt = [&](const char* key, int64_t v) { out.push_back({key, std::to_string(v)}); };
    // The place comes from windowRect but the size from fields of its own, so the size written
    // need not be that of the rectangle.
    putInt("x", s.windowRect.left);
    putInt("y", s.windowRect.top);
    putInt("width", s.width);
    putInt("height", s.height);
    if (s.preferencesX != PLACE_UNSET && s.preferencesY != PLACE_UNSET) {
        putInt("preferences x", s.preferencesX);
        putInt("preferences y", s.preferencesY);
    }
    for (const IntKey& k : kBehaviourKeys) putInt(k.key, s.*k.field);
    for (const ColourKey& k : kColourKeys) out.push_back({k.key, formatHexColour(s.*k.field)});
    // The bound of 32 keeps the read inside the array when a name fills it without a closing zero.
    out.push_back({"Font name", quoteForProfile(std::string(s.font.lfFaceName, strnlen(s.font.lfFaceName, 32)))});
    putInt("Font size", s.font.lfHeight);
    putInt("Font Bold", s.font.lfWeight);
    putInt("Font Italic", s.font.lfItalic);
    putInt("Font Charset", s.font.lfCharSet);
    putInt("used tag", s.usedTag);
    for (int i = 0; i < FIELD_COUNT; ++i) {
        out.push_back({kTextKeys[i].fieldKey, quoteForProfile(s.fieldText[i])});
        out.push_back({kTextKeys[i].fallbackKey, quoteForProfile(s.fallbackText[i])});
    }
    // Escaping comes first, since quoteForProfile has to judge the ends of the text as the line
    // will hold it, and a raw line break would split the value over two lines.
    out.push_back({"Alternative text", quoteForProfile(escapeLineBreaks(s.alternativeText))});
    return out;
}

void saveSettings(const PluginSettings& s, ProfileStore& store) {
    for (const SettingsEntry& e : settingsEntries(s)) store.putString(e.key, e.value);
}

namespace {

// The largest size on the grid within room, at least the minimum.
int64_t fitSpan(int64_t extent, int64_t room, int32_t base, int32_t step, int32_t minimum) {
    // A size that fits is returned untouched, even when it is off the grid.
    if (extent <= room) return extent;
    const int64_t over = room - base;
    // Rounds down for negative values too, unlike gridSpan. With base 275 and step 25, a room of
    // 260 gives over = -15 and steps = -1, so 250; plain division would give 275, more than the
    // room.
    const int64_t steps = over >= 0 ? over / step : -((-over + step - 1) / step);
    return std::max<int64_t>(base + step * steps, minimum);
}

// A side cut to fit lies within the area where the minimum leaves room.
int32_t fitStart(int32_t start, int64_t extent, int32_t areaStart, int32_t areaEnd) {
    // When even the minimum is larger than the area, areaEnd - extent lies before areaStart. The
    // max keeps the clamp's bounds in order, and the side starts at areaStart and runs past the
    // end.
    const int64_t last = std::max<int64_t>(areaStart, int64_t{areaEnd} - extent);
    return static_cast<int32_t>(std::clamp<int64_t>(start, areaStart, last));
}

} // namespace

Rect fitToWorkArea(const Rect& r, const Rect& area) {
    const int64_t width = int64_t{r.right} - r.left, height = int64_t{r.bottom} - r.top;
    const int64_t w = fitSpan(width, int64_t{area.right} - area.left, BASE_WIDTH, WIDTH_STEP, MIN_WIDTH);
    const int64_t h = fitSpan(height, int64_t{area.bottom} - area.top, BASE_HEIGHT, HEIGHT_STEP, MIN_HEIGHT);
    // A side whose size did not change keeps its start, even outside the area. A cut one is moved:
    // a height of 1160 at top 50 in an area from 0 to 1040 becomes 1015, and its top 25.
    const int32_t left = w == width ? r.left : fitStart(r.left, w, area.left, area.right);
    const int32_t top = h == height ? r.top : fitStart(r.top, h, area.top, area.bottom);
    return {left, top, clampTo32(left + w), clampTo32(top + h)};
}

} // namespace folvane
