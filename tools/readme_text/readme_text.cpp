/*
 * Converts Markdown to plain text in one pass over its lines, taking each block by its first line
 * as a heading, code, a table, a list or a paragraph. The branch for a block moves the shared
 * index past the lines it uses, asks for a blank line before the block and appends finished lines
 * to the output. Prose, titles and cells pass through inlineText, which hides the blanks of code
 * spans behind a marker; wrap and shown turn the marker back, so one of them has to follow. Line
 * ends and the check for long lines come last.
 */
#include "tools/readme_text/readme_text.h"

#include <algorithm>
#include <cstddef>

namespace folvane::readmetext {

namespace {

// A code span's blanks while a text is wrapped: a command stays on one line.
constexpr char KEEP_TOGETHER = '\x01';
// Lines may run this far past the width when a word or a code line is long.
constexpr int SLACK = 3;

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find('\n', at);
        if (end == std::string::npos) end = s.size();
        std::string line = s.substr(at, end - at);
        // Dropping the "\r" makes files with either kind of line end read alike.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        // Steps over the break, so "a\n" is one line and not a line followed by an empty one.
        at = end + 1;
    }
    return lines;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Counts blanks only: a leading tab gives 0, and so does a line of nothing but blanks.
int indentOf(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? 0 : static_cast<int>(a);
}

bool isBlank(const std::string& s) { return trim(s).empty(); }

// Characters on screen: UTF-8 continuation bytes take no column.
int columns(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A line of nothing but a picture, ![caption](file).
bool isPicture(const std::string& line) {
    std::string t = trim(line);
    // The prefix test comes first, so t is not empty when back() is called.
    return startsWith(t, "![") && t.back() == ')' && t.find("](") != std::string::npos;
}

bool isListItem(const std::string& line) { return startsWith(trim(line), "- "); }

bool isTableRow(const std::string& line) { return startsWith(trim(line), "|"); }

// Tells which lines end a paragraph without a blank line before them. A list item does so only at
// the left edge; a dash further in stays part of the paragraph.
bool startsBlock(const std::string& line) {
    return startsWith(line, "#") || startsWith(line, "```") || isTableRow(line) || isPicture(line) ||
           (indentOf(line) == 0 && isListItem(line));
}

// The marks taken out: code spans keep their text (renamed where asked, their
// blanks kept together), emphasis stars go, a link keeps its text and a
// picture inside a line goes.
std::string inlineText(const std::string& s, const Options& o) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '`') {
            size_t end = s.find('`', i + 1);
            // An unclosed backtick makes the rest of the text code; i then lands past the end and
            // the loop stops.
            if (end == std::string::npos) end = s.size();
            std::string code = s.substr(i + 1, end - i - 1);
            // The whole span must equal the name. The pairs are applied in turn to the result so
            // far, so with A=B and then B=C a span A becomes C.
            for (const auto& [from, to] : o.renames)
                if (code == from) code = to;
            // wrap breaks at blanks, so with the marker in their place it sees the span as a
            // single word.
            std::replace(code.begin(), code.end(), ' ', KEEP_TOGETHER);
            out += code;
            i = end + 1;
            continue;
        }
        if (c == '*') {
            ++i;
            continue;
        }
        if (c == '[' || (c == '!' && i + 1 < s.size() && s[i + 1] == '[')) {
            // Both forms are read from their bracket on, which for a picture comes one character
            // after the exclamation mark.
            const size_t open = c == '!' ? i + 1 : i;
            const size_t close = s.find("](", open);
            const size_t end = close == std::string::npos ? std::string::npos : s.find(')', close);
            if (end != std::string::npos) {
                // The link's text goes through the same function, so marks inside it are removed
                // too: "see [the *new* page](a.md)" gives "see the new page".
                if (c == '[') out += inlineText(s.substr(open + 1, close - open - 1), o);
                i = end + 1;
                continue;
            }
        }
        // A bracket that starts no complete link also ends up here and is kept as plain text.
        out += c;
        ++i;
    }
    return out;
}

std::string shown(std::string s) {
    std::replace(s.begin(), s.end(), KEEP_TOGETHER, ' ');
    return s;
}

// Greedy wrapping: the first line starts with `first`, the others with
// `rest`; a word longer than the room gets a line of its own.
std::vector<std::string> wrap(const std::string& text, int width, const std::string& first = "",
                              const std::string& rest = "") {
    std::vector<std::string> lines;
    std::string line = first;
    // True while the line holds only its prefix. A word is then added whatever its length, so a
    // long word never leaves a bare prefix on a line before it.
    bool empty = true;
    size_t at = 0;
    while (true) {
        at = text.find_first_not_of(" \t\n", at);
        if (at == std::string::npos) break;
        size_t end = text.find_first_of(" \t\n", at);
        if (end == std::string::npos) end = text.size();
        // The marker is turned back only after the word has been cut out; earlier, its blanks
        // would have become places to break.
        const std::string word = shown(text.substr(at, end - at));
        at = end;
        // The 1 is the blank between the words. At width 10, "aaaa bbbb" takes 9 columns and stays
        // together, while a following "cc" would make 12 and starts a new line.
        if (!empty && columns(line) + 1 + columns(word) > width) {
            lines.push_back(line);
            line = rest;
            empty = true;
        }
        if (!empty) line += ' ';
        line += word;
        empty = false;
    }
    // A text without words gives no lines at all, not even the prefix.
    if (!empty) lines.push_back(line);
    return lines;
}

std::vector<std::string> tableCells(const std::string& row, const Options& o) {
    std::string t = trim(row);
    // The outer bars go first, or they would yield empty cells at both ends: "| a | b |" gives
    // just a and b.
    if (startsWith(t, "|")) t.erase(0, 1);
    if (!t.empty() && t.back() == '|') t.pop_back();
    std::vector<std::string> cells;
    size_t at = 0;
    while (true) {
        size_t bar = t.find('|', at);
        cells.push_back(trim(shown(inlineText(t.substr(at, bar == std::string::npos ? std::string::npos : bar - at), o))));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return cells;
}

// Finds the row of dashes under a Markdown header, such as |---|:-:|. One empty cell is enough to
// make it an ordinary row.
bool isRule(const std::vector<std::string>& cells) {
    for (const std::string& c : cells)
        if (c.empty() || c.find_first_not_of("-:") != std::string::npos) return false;
    return true;
}

// A table as aligned columns two blanks apart, the header underlined; the
// last column takes the room that is left and wraps within it.
void writeTable(const std::vector<std::string>& rows, const Options& o, std::vector<std::string>& out) {
    std::vector<std::vector<std::string>> cells;
    for (const std::string& r : rows) {
        std::vector<std::string> c = tableCells(r, o);
        // The source's own rule is left out, because a new one is drawn below to the measured
        // widths.
        if (!isRule(c)) cells.push_back(c);
    }
    size_t count = 0;
    for (const auto& r : cells) count = std::max(count, r.size());
    // Short rows are filled up with empty cells, so that every row can be indexed by every column.
    for (auto& r : cells) r.resize(count);
    constexpr int GAP = 2;
    std::vector<int> widths(count, 0);
    for (const auto& r : cells)
        for (size_t c = 0; c < count; ++c) widths[c] = std::max(widths[c], columns(r[c]));
    int before = 0;
    // Written as c + 1 < count because count is unsigned and may be 0, where count - 1 would wrap
    // around.
    for (size_t c = 0; c + 1 < count; ++c) before += widths[c] + GAP;
    // With a width of 76 and earlier columns of 10 and 20, before is 34 and 42 are left: a last
    // column of 60 is cut to 42, one of 30 stays at 30. It may use up to 16 even when less is
    // left, so a crowded table can run past the width.
    if (count > 0) widths[count - 1] = std::min(widths[count - 1], std::max(o.width - before, 16));

    auto writeRow = [&](const std::vector<std::string>& row) {
        std::vector<std::vector<std::string>> parts(count);
        size_t height = 1;
        for (size_t c = 0; c < count; ++c) {
            // Only the last column wraps; the others were measured to hold their longest cell.
            parts[c] = c + 1 == count ? wrap(row[c], widths[c]) : std::vector<std::string>{row[c]};
            height = std::max(height, parts[c].size());
        }
        for (size_t k = 0; k < height; ++k) {
            std::string line;
            for (size_t c = 0; c < count; ++c) {
                // A cell with no more parts still gives its padding, which keeps the columns after
                // it in place.
                std::string part = k < parts[c].size() ? parts[c][k] : "";
                line += part;
                // Cannot go below GAP, since the column is at least as wide as each of its cells.
                if (c + 1 < count) line += std::string(static_cast<size_t>(widths[c] - columns(part) + GAP), ' ');
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out.push_back(line);
        }
    };
    for (size_t r = 0; r < cells.size(); ++r) {
        writeRow(cells[r]);
        if (r == 0) {
            std::string rule;
            for (size_t c = 0; c < count; ++c) {
                rule += std::string(static_cast<size_t>(widths[c]), '-');
                if (c + 1 < count) rule += std::string(GAP, ' ');
            }
            out.push_back(rule);
        }
    }
}

} // namespace

Result toPlainText(const std::string& markdown, const Options& o) {
    std::vector<std::string> lines = splitLines(markdown);
    // The mark has to equal a whole line, and that line is dropped with everything after it. When
    // it does not occur, nothing is cut.
    auto stop = std::find(lines.begin(), lines.end(), o.stopAt);
    lines.erase(stop, lines.end());

    std::vector<std::string> out;
    // Adds at most one blank line between blocks, and none at the top of the text.
    auto separate = [&out] {
        if (!out.empty() && !out.back().empty()) out.push_back("");
    };
    const size_t n = lines.size();
    size_t i = 0;
    // The order of the tests matters: an indented table row is still a table, while a dash four or
    // more blanks in, met outside a list, is code. Each branch has to move i on, or the loop would
    // not end.
    while (i < n) {
        const std::string& line = lines[i];
        if (isBlank(line) || isPicture(line)) {
            ++i;
        } else if (startsWith(line, "```")) {
            separate();
            // Copied without removing marks or wrapping. The fences themselves are skipped, and an
            // unclosed one runs to the end of the text.
            for (++i; i < n && !startsWith(lines[i], "```"); ++i) out.push_back(lines[i]);
            ++i;
        } else if (startsWith(line, "#")) {
            const size_t level = line.find_first_not_of('#');
            const std::string title = trim(shown(inlineText(line.substr(level), o)));
            separate();
            out.push_back(title);
            // Measured in columns and not bytes, so that a title with accented letters gets a line
            // of its own length.
            out.push_back(std::string(static_cast<size_t>(columns(title)), level == 1 ? '=' : '-'));
            ++i;
        } else if (isTableRow(line)) {
            std::vector<std::string> rows;
            for (; i < n && isTableRow(lines[i]); ++i) rows.push_back(lines[i]);
            separate();
            writeTable(rows, o, out);
        } else if (indentOf(line) >= 4) {
            // Code as it is written, four blanks in; blank lines inside it stay.
            separate();
            size_t end = i;
            for (size_t k = i; k < n && (isBlank(lines[k]) || indentOf(lines[k]) >= 4); ++k)
                if (!isBlank(lines[k])) end = k + 1;
            for (; i < end; ++i) out.push_back(isBlank(lines[i]) ? "" : lines[i]);
        } else if (isListItem(line)) {
            // Items, nested by two blanks, each wrapped under its own text;
            // a line further in than its dash continues the item.
            separate();
            // Within the list an item may sit at any depth, even four blanks in. A blank line ends
            // the list, and an item after it starts a new block.
            while (i < n && isListItem(lines[i])) {
                const int indent = indentOf(lines[i]);
                std::string text = trim(lines[i]).substr(2);
                for (++i; i < n && !isBlank(lines[i]) && !isListItem(lines[i]) && indentOf(lines[i]) > indent; ++i)
                    text += " " + trim(lines[i]);
                const std::string lead(static_cast<size_t>(indent), ' ');
                // The second prefix is as wide as the first, so wrapped lines stand under the
                // item's text and not under its dash.
                for (const std::string& l : wrap(inlineText(text, o), o.width, lead + "- ", lead + "  "))
                    out.push_back(l);
            }
        } else {
            std::string text;
            // The first line is taken whatever it looks like, which makes sure that i moves on.
            for (; i < n && !isBlank(lines[i]) && (text.empty() || !startsBlock(lines[i])); ++i)
                text += (text.empty() ? "" : " ") + trim(lines[i]);
            separate();
            for (const std::string& l : wrap(inlineText(text, o), o.width)) out.push_back(l);
        }
    }
    while (!out.empty() && out.back().empty()) out.pop_back();

    Result r;
    for (const std::string& l : out) {
        // At a width of 76 a line of 79 columns passes and one of 80 is listed; it goes into the
        // text either way.
        if (columns(l) > o.width + SLACK) r.tooLong.push_back(l);
        r.text += l + "\r\n";
    }
    return r;
}

} // namespace folvane::readmetext
