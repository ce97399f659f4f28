// The README's user part as the zip's README.txt: each kind of block the
// README uses, as Notepad should show it.
#include "tools/readme_text/readme_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace folvane::readmetext;

namespace {

// The expected text is written with \n; the converter ends lines with CR LF.
std::string crlf(const std::string& s) {
    // Puts a CR before each LF, so "a\nb" becomes "a\r\nb". It doesn't look for a CR already
    // there, so expected texts must be written with bare \n or they would end up with two.
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

} // namespace

// Compares the whole converted text, so blank lines and column padding count as much as the words.
// At width 20, "one two three four" takes 18 columns and " five" would make 23, so "five" opens
// the next line. In the width 16 row the code span is 15 columns and doesn't fit after "Run ", so
// it moves down whole. In the width 30 table, the first column and its gap use 12 columns, which
// leaves 18 for the last one.
TEST(ReadmeText, EachBlockAsPlainText) {
    struct Case {
        int line;
        int width;
        std::string markdown;
        std::string expected;
        const char* why;
    };
    const Case kCases[] = {
        {__LINE__, 76, "# Folvane\n\nText.\n\n## Using it\nMore.\n", "Folvane\n=======\n\nText.\n\nUsing it\n--------\n\nMore.\n",
         "headings underlined, = for the title and - for a section"},
        {__LINE__, 20, "one two three four five\nsix seven eight nine ten\n",
         "one two three four\nfive six seven eight\nnine ten\n", "a paragraph's lines joined and wrapped at the width"},
        {__LINE__, 76, "Before.\n\n![The viewer](docs/viewer.png)\n\nAfter ![x](y.png) it.\n", "Before.\n\nAfter it.\n",
         "pictures go, with their captions"},
        {__LINE__, 16, "Run `a b c d e f g h` now and see `LICENSE`.\n",
         "Run\na b c d e f g h\nnow and see\nLICENSE.txt.\n", "a code span's marks go, its blanks hold it together, a file is renamed"},
        {__LINE__, 76, "**Jump to image** lists; *Setup*: [the site](https://x.invalid/) here.\n",
         "Jump to image lists; Setup: the site here.\n", "emphasis marks go, a link keeps its text"},
        {__LINE__, 76, "| Key | Default | What it does |\n|---|---|---|\n| `x`, `y` | 0, 0 | the corner |\n| `visible` | 1 | shown |\n",
         "Key      Default  What it does\n-------  -------  ------------\nx, y     0, 0     the corner\nvisible  1        shown\n",
         "a table as aligned columns, the header underlined, no bars"},
        {__LINE__, 30, "| Key | What it does |\n|---|---|\n| Home / End | first or last image of the list |\n",
         "Key         What it does\n----------  ------------------\nHome / End  first or last\n            image of the list\n",
         "the last column wraps within the room left"},
        {__LINE__, 24, "- *Setup*: one two three four five six\n  seven eight\n- Fonts: nine\n  - nested ten eleven twelve\n",
         "- Setup: one two three\n  four five six seven\n  eight\n- Fonts: nine\n  - nested ten eleven\n    twelve\n",
         "list items wrap under their text, continuation lines join them, nesting kept"},
        {__LINE__, 20, "Example:\n\n    tool.exe \"D:\\Music\\x.mp3\" [a]\n      indented more\n\nAfter.\n",
         "Example:\n\n    tool.exe \"D:\\Music\\x.mp3\" [a]\n      indented more\n\nAfter.\n", "indented code as it is written"},
        {__LINE__, 76, "Users.\r\n\r\n# For developers\r\n\r\nBuild it.\r\n", "Users.\n", "the developers' part is left out; CR LF input read"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
        Options o;
        o.width = c.width;
        // Set for each row, though only the one that names LICENSE is changed by it.
        o.renames = {{"LICENSE", "LICENSE.txt"}};
        EXPECT_EQ(toPlainText(c.markdown, o).text, crlf(c.expected));
    }
}

// The limit is the width of 20 plus a slack of 3, so 23 columns pass and 24 are reported. Four
// blanks and 19 letters make 23; one more letter makes 24. The row with the accented letter has 24
// bytes but 23 columns, so counting bytes would report it wrongly.
TEST(ReadmeText, LinesThatCannotFitAreReported) {
    struct Case {
        int line;
        std::string markdown;
        // The reported lines in full, indentation included and without line ends. A word that is
        // too long stands on a line of its own, so its neighbours "a" and "b" are not part of the
        // report.
        std::vector<std::string> tooLong;
        const char* why;
    };
    const Case kCases[] = {
        {__LINE__, "short words only here\n", {}, "wrapped text always fits"},
        {__LINE__, "a " + std::string(30, 'w') + " b\n", {std::string(30, 'w')}, "a word longer than the width and its slack"},
        {__LINE__, "    " + std::string(19, 'c') + "\n", {}, "code within the slack of three columns"},
        {__LINE__, "    " + std::string(20, 'c') + "\n", {"    " + std::string(20, 'c')}, "code past the slack"},
        {__LINE__, "    Caf\xC3\xA9" + std::string(15, 'u') + "\n", {}, "a UTF-8 letter takes one column"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
        Options o;
        o.width = 20;
        EXPECT_EQ(toPlainText(c.markdown, o).tooLong, c.tooLong);
    }
}
