#include "ground/settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <vector>

using namespace folvane;

namespace {

// A section of a private-profile file with the reader's rules: blanks around
// a value are dropped, then one pair of matching quotes.
class FakeProfile : public ProfileStore {
public:
    // Raw text as it would stand in the file, before any trimming. Keys must match exactly,
    // including case.
    std::map<std::string, std::string> values;
    // Kept apart because the map sorts its keys and so loses the order of the writes. A key
    // written twice appears twice.
    std::vector<std::string> writeOrder;

    // Only a missing key gives the default. A key that is there but has no leading number gives 0,
    // so "" and "abc" are 0 while " 1 " is 1.
    int32_t getInt(const char* key, int32_t def) override {
        auto it = values.find(key);
        if (it == values.end()) return def;
        return static_cast<int32_t>(std::strtoll(read(it->second).c_str(), nullptr, 10));
    }
    // An empty value counts as present and comes back as "". The default is returned untrimmed, so
    // one such as "ALB - " keeps its trailing blank.
    std::string getString(const char* key, const char* def) override {
        auto it = values.find(key);
        return it == values.end() ? def : read(it->second);
    }
    // Stores the text untouched, so tests can see any quotes a save has put around a value.
    void putString(const char* key, const std::string& v) override {
        values[key] = v;
        writeOrder.push_back(key);
    }
    // Works on its own copy, so the stored text stays raw. Blanks go first, and those inside the
    // quotes are then kept: a quoted " spaced " keeps its outer blanks.
    static std::string read(std::string v) {
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(v.begin());
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
        // The size check leaves a lone quote character alone, since it can't be both ends of a
        // pair. Only one pair is removed, so a doubly quoted text keeps its inner quotes.
        if (v.size() > 1 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
};

// The struct starts zeroed, so a field that loading doesn't set reads as 0 rather than as garbage.
PluginSettings loaded(FakeProfile& p) {
    PluginSettings s{};
    loadSettings(s, p);
    return s;
}

} // namespace

// Widths are 275 plus steps of 25, at least 150; heights are 116 plus steps of 29, at least 116.
// The step count is cut toward zero: 251 is 24 below 275, which is no whole step, so it stays 275,
// while 250 is one full step down. A height of 150 is 34 above 116, one step, giving 145.
TEST(SettingsGrid, WidthsAndHeightsFallOnTheGrid) {
    struct Case {
        int line;
        int32_t width, height;
        int32_t wantWidth, wantHeight;
    } kCases[] = {
        {__LINE__, 275, 116, 275, 116}, // defaults
        {__LINE__, 310, 116, 300, 116}, // one step up, remainder dropped
        {__LINE__, 299, 116, 275, 116},
        {__LINE__, 251, 116, 275, 116}, // truncation toward zero, not floor
        {__LINE__, 250, 116, 250, 116},
        {__LINE__, 140, 116, 150, 116}, // floor
        {__LINE__, 0, 116, 150, 116},
        {__LINE__, 275, 14, 275, 116},  // saved in windowshade mode
        {__LINE__, 275, 150, 275, 145},
        {__LINE__, 275, 174, 275, 174},
        {__LINE__, -5000, -5000, 150, 116},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        Rect r = gridRect(10, 20, c.width, c.height);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 20);
        EXPECT_EQ(r.width(), c.wantWidth);
        EXPECT_EQ(r.height(), c.wantHeight);
    }
}

// Checks bounds instead of exact rectangles: the smallest size still holds, and the span fits a
// signed 32-bit number. With x at INT32_MAX there is no room to the right, so the left edge has to
// give way.
TEST(SettingsGrid, AbsurdValuesStayInsideThe32BitRange) {
    struct Case {
        int line;
        int32_t x, y, width, height;
    } kCases[] = {
        {__LINE__, 0, 0, INT32_MAX, INT32_MAX},
        {__LINE__, 0, 0, INT32_MIN, INT32_MIN},
        {__LINE__, INT32_MAX, INT32_MAX, 275, 116},           // the edge itself would overflow
        {__LINE__, INT32_MAX - 10, 5, INT32_MAX, 200},
        {__LINE__, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, // widest possible span
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        Rect r = gridRect(c.x, c.y, c.width, c.height);
        // Subtracted in 64 bits because the span itself may not fit in 32: from INT32_MIN to 0 is
        // already one more than INT32_MAX.
        int64_t w = int64_t{r.right} - r.left, h = int64_t{r.bottom} - r.top;
        EXPECT_GE(w, 150);
        EXPECT_GE(h, 116);
        EXPECT_LE(w, INT32_MAX);
        EXPECT_LE(h, INT32_MAX);
        EXPECT_LE(r.left, r.right);
    }
}

TEST(SettingsGrid, ASizeLargerThanTheWorkAreaIsAsLargeAsItHolds) {
    const Rect area{0, 0, 1280, 994}; // a taskbar below
    struct Case {
        int line;
        int32_t x, y, width, height; // as the file has them
        Rect want;
    } const kCases[] = {
        // Within the area: as it is, half off the screen included.
        {__LINE__, 40, 30, 310, 150, {40, 30, 340, 175}},
        {__LINE__, 1200, 900, 275, 116, {1200, 900, 1475, 1016}},
        {__LINE__, -100, -50, 1275, 986, {-100, -50, 1175, 936}},
        // As wide and high as the grid allows within 1280 x 994, moved in.
        {__LINE__, 0, 0, INT32_MAX, INT32_MAX, {0, 0, 1275, 986}},
        {__LINE__, 500, 600, 5000, 275, {5, 600, 1280, 861}},
        {__LINE__, -3000, -3000, 1300, 1100, {0, 0, 1275, 986}},
        // A place far off the screens with a size that fits is left to the
        // rule that brings the viewer back on a screen.
        {__LINE__, INT32_MAX, INT32_MAX, INT32_MAX, 116, {INT32_MAX - 150, INT32_MAX - 116, INT32_MAX, INT32_MAX}},
        // Negative sizes are the minimum already.
        {__LINE__, 10, 20, INT32_MIN, -5, {10, 20, 160, 136}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(fitToWorkArea(gridRect(c.x, c.y, c.width, c.height), area), c.want);
    }
    // An area smaller than the minimum: the minimum, at the area's corner.
    EXPECT_EQ(fitToWorkArea(gridRect(300, 300, 2000, 2000), Rect{100, 100, 200, 180}), (Rect{100, 100, 250, 216}));
    // A second screen left of the first.
    EXPECT_EQ(fitToWorkArea(gridRect(-900, 10, 3000, 116), Rect{-1024, 0, 0, 768}), (Rect{-1000, 10, 0, 126}));
}

// Text without digits gives 0 and not a default, and the number isn't masked to 24 bits, so "-1"
// keeps all 32 bits set.
TEST(SettingsColour, TextsConvertAsStrtolBase16) {
    struct Case {
        int line;
        const char* text;
        uint32_t want;
    } kCases[] = {
        {__LINE__, "ff00", 0x0000FF00},  // our own saved form
        {__LINE__, "0xff00", 0x0000FF00},
        {__LINE__, "0x00FF00", 0x0000FF00}, // the default's form
        {__LINE__, "FF00", 0x0000FF00},
        {__LINE__, "zz", 0},              // no digits
        {__LINE__, "", 0},
        {__LINE__, "  c80000", 0x00C80000}, // leading blanks
        {__LINE__, "ff00zz", 0x0000FF00},   // stops at the first non-digit
        {__LINE__, "0x", 0},                 // prefix without digits reads the 0
        {__LINE__, "0xg", 0},
        {__LINE__, "-1", 0xFFFFFFFF},
        {__LINE__, "123456789", 0x7FFFFFFF}, // a 32-bit long saturates
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseHexColour(c.text), c.want);
    }
}

TEST(SettingsColour, SavedFormIsLowerCaseWithoutPrefixOrLeadingZeros) {
    EXPECT_EQ(formatHexColour(0x0000FF00), "ff00");
    EXPECT_EQ(formatHexColour(0), "0");
    EXPECT_EQ(formatHexColour(0x00C80000), "c80000");
    EXPECT_EQ(parseHexColour(formatHexColour(0x00ABCDEF)), 0x00ABCDEFu);
}

// In the third row the stored characters are a, backslash, backslash, n, b. The first backslash is
// not followed by n and stays; the second forms the pair. Since a backslash is never escaped
// itself, the two functions are not exact inverses.
TEST(SettingsEscapes, BackslashNAndLineBreaks) {
    struct Case {
        int line;
        const char* file;   // as stored
        const char* memory; // as held
    } kCases[] = {
        {__LINE__, "a\\nb", "a\r\nb"},
        {__LINE__, "\\n\\n", "\r\n\r\n"},
        {__LINE__, "a\\\\nb", "a\\\r\nb"},  // the second backslash pairs with n
        {__LINE__, "no breaks", "no breaks"},
        {__LINE__, "trailing\\", "trailing\\"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(unescapeLineBreaks(c.file), c.memory);
    }
    // Saving touches only CR LF pairs.
    EXPECT_EQ(escapeLineBreaks("a\r\nb\rc\nd"), "a\\nb\rc\nd");
}

TEST(SettingsLoad, MissingFileGivesTheDefaults) {
    FakeProfile p;
    PluginSettings s = loaded(p);
    EXPECT_EQ(s.windowRect, (Rect{0, 0, 275, 116}));
    EXPECT_FALSE(s.placeStored);
    EXPECT_EQ(s.normalHeight, 275);
    EXPECT_EQ(s.visible, 1);
    EXPECT_EQ(s.slidetime, 50);
    EXPECT_EQ(s.textAlignmentVer, 4);
    EXPECT_EQ(s.usedTag, 2);
    EXPECT_EQ(s.normalColor, 0x0000FF00u);
    EXPECT_EQ(s.currentColor, 0x00FFFFFFu);
    EXPECT_EQ(s.normalBgColor, 0u);
    EXPECT_EQ(s.selectedBgColor, 0x00C80000u);
    EXPECT_STREQ(s.font.lfFaceName, "Arial");
    EXPECT_EQ(s.font.lfHeight, 10);
    EXPECT_EQ(s.font.lfWeight, 400);
    EXPECT_EQ(s.font.lfCharSet, 1);
    EXPECT_STREQ(s.fieldText[FIELD_ALBUM], "ALB - ");
    EXPECT_STREQ(s.fieldText[FIELD_YEAR], "YEAR - ");
    EXPECT_STREQ(s.fallbackText[FIELD_YEAR], "???? -");
    EXPECT_STREQ(s.alternativeText, "%ART %YEAR %ALB %SNG %CMT\r\n\r\nNo picture for this song");
}

// The presence of a key decides, not its value: x and y stored as 0 give the same corner as a
// missing file, so the rectangle alone couldn't tell the two apart.
TEST(SettingsLoad, APlaceIsStoredWithEitherCoordinate) {
    struct Case {
        int line;
        std::map<std::string, std::string> values;
        bool want;
    } kCases[] = {
        {__LINE__, {}, false},
        {__LINE__, {{"width", "300"}}, false}, // a size alone is no place
        {__LINE__, {{"x", "0"}, {"y", "0"}}, true}, // (0, 0) stored is a place like any other
        {__LINE__, {{"y", "40"}}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        FakeProfile p;
        p.values = c.values;
        EXPECT_EQ(loaded(p).placeStored, c.want);
    }
}

// The alternative text is 201 characters as stored. It is cut to 200 before line breaks are
// unescaped, which leaves a lone backslash at the end; unescaping first would have left a CR
// there.
TEST(SettingsLoad, TextsAreCutToTheirBuffers) {
    FakeProfile p;
    p.values["Font name"] = std::string(40, 'F');
    p.values["%SNG"] = std::string(60, 's');
    p.values["Alternative text"] = std::string(199, 'a') + "\\n"; // the pair straddles the cut
    // 257 is 0x101, and its low byte is 1.
    p.values["Font Italic"] = "257";
    PluginSettings s = loaded(p);
    EXPECT_EQ(std::string(s.font.lfFaceName), std::string(31, 'F'));
    EXPECT_EQ(std::string(s.fieldText[FIELD_SONG]), std::string(50, 's'));
    EXPECT_EQ(std::string(s.alternativeText), std::string(199, 'a') + "\\");
    EXPECT_EQ(s.font.lfItalic, 1); // only the lowest byte is kept
}

TEST(SettingsSave, RoundTripKeepsEveryField) {
    FakeProfile p;
    // Starting from the defaults gives the fields not set below real values to save.
    PluginSettings s = loaded(p);
    // The rectangle spans 325 by 174, the same as the width and height below. Both lie on the grid
    // (two steps above 275 and 116), so loading returns them unchanged.
    s.windowRect = {30, 40, 355, 214};
    s.width = 325;
    s.height = 174;
    // Saved and loaded as it stands; the limits apply only when the timer period is worked out.
    s.slidetime = -3;
    s.normalColor = 0x00123456;
    s.font.lfItalic = 200;
    std::strcpy(s.fieldText[FIELD_ARTIST], " spaced ");
    // Without an outer pair added on saving, the reader would take these quotes for its own and
    // drop them.
    std::strcpy(s.fallbackText[FIELD_SONG], "\"quoted\"");
    // Holds a typed backslash-n and a real CR LF. Both are saved as the same two characters, so
    // the difference is lost on the next load.
    std::strcpy(s.alternativeText, "one\\ntwo\r\nthree");
    saveSettings(s, p);

    EXPECT_EQ(p.values["x"], "30");
    EXPECT_EQ(p.values["width"], "325");
    EXPECT_EQ(p.values["slidetime"], "-3");
    EXPECT_EQ(p.values["Normal"], "123456");
    EXPECT_EQ(p.values["Font Italic"], "200");
    EXPECT_EQ(p.values["Alternative text"], "one\\ntwo\\nthree");
    // Stops the test here if too little was written, since front() and back() on an empty vector
    // are undefined.
    ASSERT_GE(p.writeOrder.size(), 4u);
    EXPECT_EQ(p.writeOrder.front(), "x");
    EXPECT_EQ(p.writeOrder.back(), "Alternative text");

    PluginSettings back = loaded(p);
    EXPECT_EQ(back.windowRect, (Rect{30, 40, 355, 214}));
    EXPECT_TRUE(back.placeStored);
    EXPECT_EQ(back.slidetime, -3);
    EXPECT_EQ(back.normalColor, 0x00123456u);
    EXPECT_EQ(back.font.lfItalic, 200);
    // Blanks and quotes at the ends survive the reader's trimming.
    EXPECT_STREQ(back.fieldText[FIELD_ARTIST], " spaced ");
    // This default now comes from the store, so its trailing blank has to survive trimming, unlike
    // in a load from an empty store.
    EXPECT_STREQ(back.fieldText[FIELD_ALBUM], "ALB - ");
    EXPECT_STREQ(back.fallbackText[FIELD_SONG], "\"quoted\"");
    // A typed backslash-n becomes a line break after the next save and load.
    EXPECT_STREQ(back.alternativeText, "one\r\ntwo\r\nthree");
}

TEST(SettingsLoad, KeysAddedLaterAreOnUnlessTheFileSaysZero) {
    struct Case {
        int line;
        const char* key;
        int32_t PluginSettings::*field;
        const char* text; // nullptr: no such key in the file
        int32_t want;
    } const kCases[] = {
        // A file from before the key: on.
        {__LINE__, "smooth resize", &PluginSettings::smoothResize, nullptr, 1},
        {__LINE__, "embedded pictures", &PluginSettings::embeddedPictures, nullptr, 1},
        {__LINE__, "front cover first", &PluginSettings::frontCoverFirst, nullptr, 1},
        {__LINE__, "exif orientation", &PluginSettings::exifOrientation, nullptr, 1},
        {__LINE__, "disc folders", &PluginSettings::discFolders, nullptr, 1},
        {__LINE__, "song images first", &PluginSettings::songImagesFirst, nullptr, 1},
        {__LINE__, "colour management", &PluginSettings::colourManagement, nullptr, 1},
        // 0 gives the behaviour from before the key.
        {__LINE__, "smooth resize", &PluginSettings::smoothResize, "0", 0},
        {__LINE__, "embedded pictures", &PluginSettings::embeddedPictures, "0", 0},
        {__LINE__, "front cover first", &PluginSettings::frontCoverFirst, "0", 0},
        {__LINE__, "smooth resize", &PluginSettings::smoothResize, "1", 1},
        {__LINE__, "exif orientation", &PluginSettings::exifOrientation, "0", 0},
        {__LINE__, "disc folders", &PluginSettings::discFolders, "0", 0},
        {__LINE__, "song images first", &PluginSettings::songImagesFirst, "0", 0},
        {__LINE__, "colour management", &PluginSettings::colourManagement, "0", 0},
        // Values that are no flag read as the profile reader reads them,
        // and are kept as they stand (any but 0 is on, as for the others).
        {__LINE__, "exif orientation", &PluginSettings::exifOrientation, "abc", 0},
        {__LINE__, "exif orientation", &PluginSettings::exifOrientation, "7", 7},
        {__LINE__, "disc folders", &PluginSettings::discFolders, " 1 ", 1},
        {__LINE__, "disc folders", &PluginSettings::discFolders, "-2", -2},
        {__LINE__, "disc folders", &PluginSettings::discFolders, "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        FakeProfile p;
        if (c.text) p.values[c.key] = c.text;
        PluginSettings s = loaded(p);
        EXPECT_EQ(s.*c.field, c.want);
        saveSettings(s, p);
        EXPECT_EQ(p.values[c.key], std::to_string(c.want));
    }
}

TEST(SettingsLoad, ThePreferencesPlaceIsKeptOnlyWhenBothKeysAreThere) {
    struct Case {
        int line;
        const char* x; // nullptr: no such key in the file
        const char* y;
        int32_t wantX, wantY;
    } const kCases[] = {
        {__LINE__, nullptr, nullptr, PLACE_UNSET, PLACE_UNSET}, // never opened: no keys written either
        {__LINE__, "200", "150", 200, 150},
        {__LINE__, "-1500", "40", -1500, 40}, // a monitor left of the main one
        {__LINE__, "200", nullptr, PLACE_UNSET, PLACE_UNSET}, // half a place is none
        {__LINE__, nullptr, "150", PLACE_UNSET, PLACE_UNSET},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        FakeProfile p;
        if (c.x) p.values["preferences x"] = c.x;
        if (c.y) p.values["preferences y"] = c.y;
        PluginSettings s = loaded(p);
        EXPECT_EQ(s.preferencesX, c.wantX);
        EXPECT_EQ(s.preferencesY, c.wantY);
        // A fresh store, because the first may already hold one of the two keys and would hide
        // whether the save wrote it.
        FakeProfile out;
        saveSettings(s, out);
        // Testing x is enough, as each row expects either both coordinates or neither.
        const bool placed = c.wantX != PLACE_UNSET;
        EXPECT_EQ(out.values.count("preferences x"), placed ? 1u : 0u);
        EXPECT_EQ(out.values.count("preferences y"), placed ? 1u : 0u);
        if (placed) {
            EXPECT_EQ(out.values["preferences x"], std::to_string(c.wantX));
            EXPECT_EQ(out.values["preferences y"], std::to_string(c.wantY));
        }
    }
}

// The setting counts tenths of a second, so 50 gives 50 * 100 = 5000 ms. Values below 1 count as
// 1, and those above 864000 as 864000, which gives 86400000 ms.
TEST(SettingsRanges, SlideTimerPeriodIsATenthOfASecondToADay) {
    struct Case {
        int line;
        int32_t slidetime;
        uint32_t ms;
    } const kCases[] = {
        {__LINE__, 50, 5000}, // the default, 5 seconds
        {__LINE__, 1, 100},
        {__LINE__, 300, 30000}, // the slider's end
        {__LINE__, 0, 100},     // SetTimer would make 0 its minimum of a few milliseconds
        {__LINE__, -3, 100},
        {__LINE__, INT32_MIN, 100},
        {__LINE__, 864000, 86400000}, // a day
        {__LINE__, 864001, 86400000},
        {__LINE__, INT32_MAX, 86400000}, // times 100 would not fit in 32 bits
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.slidetime);
        EXPECT_EQ(slideTimerPeriodMs(c.slidetime), c.ms);
    }
}

// Stored sizes are held to 1 through 1000, so negating one can't overflow; -2147483648 has no
// positive counterpart in 32 bits. A missing key gives 10.
TEST(SettingsRanges, FontSizesStayWithinPixelsThatCanBeNegated) {
    struct Case {
        int line;
        const char* stored; // nullptr: no key
        int32_t size;
    } const kCases[] = {
        {__LINE__, nullptr, 10},
        {__LINE__, "12", 12},
        {__LINE__, "1", 1},
        {__LINE__, "1000", 1000},
        {__LINE__, "1001", 1000},
        {__LINE__, "0", 1},
        {__LINE__, "-12", 1},
        {__LINE__, "-2147483648", 1}, // negating it overflows
        {__LINE__, "2147483647", 1000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        FakeProfile p;
        if (c.stored) p.values["Font size"] = c.stored;
        EXPECT_EQ(loaded(p).font.lfHeight, c.size);
        // The clamp is also called directly with the number the store's reader would return.
        // Without a stored text there is nothing to convert.
        if (c.stored) {
            EXPECT_EQ(clampFontSize(static_cast<int32_t>(std::strtoll(c.stored, nullptr, 10))), c.size);
        }
    }
}
