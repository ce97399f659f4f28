#include "prefs/page_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "prefs/contact_mail.h"
#include "prefs/page_tips.h"
#include "res/resource_ids.h"

using namespace folvane;

TEST(PageRules, SlideTimeTyped) {
    struct Case {
        int line;
        const char* text;
        std::optional<int32_t> want; // tenths, or refused
    } kCases[] = {
        {__LINE__, "5", 50},
        {__LINE__, "2,5", 25},           // a decimal comma
        {__LINE__, "2.35", 23},          // cut toward zero, not rounded
        {__LINE__, "2.3", 23},           // exact: no binary fraction just below 23
        {__LINE__, "0.1", 1},            // the shortest time taken
        {__LINE__, "0.09", std::nullopt}, // below a tenth
        {__LINE__, "0", std::nullopt},
        {__LINE__, "0,", std::nullopt},  // half typed
        {__LINE__, "", std::nullopt},
        {__LINE__, "abc", std::nullopt}, // no number gives 0
        {__LINE__, ".", std::nullopt},
        {__LINE__, "-3", std::nullopt},  // negative
        {__LINE__, "  7 sec", 70},       // blanks before, anything after
        {__LINE__, "+4", 40},
        {__LINE__, "45", 450},           // past the slider's 30 seconds: kept
        {__LINE__, "1e2", 1000},         // an exponent as atof reads it
        {__LINE__, "5e-1", 5},
        {__LINE__, "5e", 50},            // an exponent without digits is not one
        {__LINE__, "2147483", 21474830}, // the longest whose period fits 32 bits
        {__LINE__, "2147484", std::nullopt},
        {__LINE__, "99999999", std::nullopt},
        {__LINE__, "1e9999999", std::nullopt},
        {__LINE__, "123456789999", std::nullopt}, // only nine characters are read: 123456789 s
        {__LINE__, "000000000.5", std::nullopt},  // likewise: "000000000" is 0
        {__LINE__, "0000000.5", 5},
        {__LINE__, "1,5,7", 15},                  // the second comma ends the number
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseSlideTime(c.text), c.want) << c.text;
    }
    EXPECT_EQ(parseSlideTime(nullptr), std::nullopt);
}

TEST(PageRules, ARefusedSlideTimeIsEitherHalfTypedOrNoTime) {
    struct Case {
        int line;
        const char* text;
        bool stillTyping;
    } kCases[] = {
        {__LINE__, "", true},
        {__LINE__, "0", true},
        {__LINE__, "0,", true},   // the next digit may make it a time
        {__LINE__, " 0.0", true},
        {__LINE__, ",", true},
        {__LINE__, "abc", false}, // no digit can follow into a time
        {__LINE__, "0.0a", false},
        {__LINE__, "-3", false},
        {__LINE__, "0.0.", false}, // a second separator
        {__LINE__, "99999999", false}, // too long a time: more digits make it longer
        {__LINE__, "0.09", false},     // below a tenth, and more digits keep it there
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(parseSlideTime(c.text), std::nullopt) << c.text; // only refused texts are asked about
        EXPECT_EQ(slideTimeStillTyping(c.text), c.stillTyping) << c.text;
    }
    EXPECT_TRUE(slideTimeStillTyping(nullptr));
}

TEST(PageRules, SlideTimeShownAsTheBoxShowsIt) {
    struct Case {
        int line;
        int32_t tenths;
        const char* want;
    } kCases[] = {
        {__LINE__, 50, "5.0"},
        {__LINE__, 5, "0.5"},  // under a second
        {__LINE__, 1, "0.1"},
        {__LINE__, 300, "30.0"},
        {__LINE__, 123, "12.3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(formatSlideTime(c.tenths), c.want);
        // What the box shows reads back as the same time.
        EXPECT_EQ(parseSlideTime(formatSlideTime(c.tenths).c_str()), c.tenths);
    }
}

TEST(PageRules, FontButtonText) {
    struct Case {
        int line;
        const char* face;
        int32_t size, weight;
        uint8_t italic;
        bool skin;
        const char* want;
    } kCases[] = {
        {__LINE__, "Arial", 10, 400, 0, false, "Arial  - 10pt. - Regular"},
        {__LINE__, "Arial", 9, 400, 0, false, "Arial  -  9pt. - Regular"}, // %2d pads one digit
        {__LINE__, "Arial", 120, 400, 1, false, "Arial  - 120pt. - Italic"},
        {__LINE__, "Arial", 10, 401, 0, false, "Arial  - 10pt. - Bold"},    // above 400 is bold
        {__LINE__, "Arial", 10, 700, 1, false, "Arial  - 10pt. - Bold Italic"},
        {__LINE__, "Arial", 10, 700, 1, true, "Skin's font"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        LogFont f{};
        std::strcpy(f.lfFaceName, c.face);
        f.lfHeight = c.size;
        f.lfWeight = c.weight;
        f.lfItalic = c.italic;
        EXPECT_EQ(fontButtonText(f, c.skin), c.want);
    }
    // A face name that fills its 32 bytes has no terminator of its own.
    LogFont full{};
    std::memset(full.lfFaceName, 'F', sizeof full.lfFaceName);
    full.lfHeight = 10;
    full.lfWeight = 400;
    EXPECT_EQ(fontButtonText(full, false), std::string(32, 'F') + "  - 10pt. - Regular");
}

TEST(PageTips, AControlIdNamesItsTipWithinItsPageOnly) {
    struct Case {
        int line;
        int page, id;
        bool hasTip;
    } kCases[] = {
        // The same ids stand for other controls on other pages.
        {__LINE__, PAGE_SETUP, 1047, true},
        {__LINE__, PAGE_SUBSTITUTIONS, 1047, true},
        {__LINE__, PAGE_ADVANCED, 1047, false},
        {__LINE__, PAGE_SETUP, 1016, true},
        {__LINE__, PAGE_FONTS, 1016, true},
        {__LINE__, PAGE_ADVANCED, 1024, true},
        {__LINE__, PAGE_FONTS, 1024, true},
        {__LINE__, PAGE_SETUP, 1024, false},
        {__LINE__, PAGE_CREDITS, IDC_INFO_TEXT, false}, // the Information tip is its page's
        {__LINE__, PAGE_SETUP, -1, false},              // labels
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(pageTip(c.page, c.id) != nullptr, c.hasTip);
    }
    EXPECT_STRNE(pageTip(PAGE_SETUP, 1047), pageTip(PAGE_SUBSTITUTIONS, 1047));
    EXPECT_STRNE(pageTip(PAGE_SETUP, 1016), pageTip(PAGE_FONTS, 1016));
}

TEST(PageTips, TheMailTipNamesTheBuildsAddress) {
    const std::string tip = pageTip(PAGE_INFORMATION, IDC_INFO_TEXT);
    EXPECT_EQ(tip, std::string("The plug-in's release history. Problems or ideas? Write to ") + CONTACT_MAIL + ".");
    // The address is the bare text of the build setting, one word.
    const std::string mail = CONTACT_MAIL;
    EXPECT_NE(mail.find('@'), std::string::npos);
    EXPECT_EQ(mail.find(' '), std::string::npos);
}
