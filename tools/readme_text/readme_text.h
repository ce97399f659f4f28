// The README's user part as plain text for Notepad: what the release's zip
// carries as README.txt. It reads the small part of Markdown the README is
// written in (headings, paragraphs, lists, tables, indented and fenced code,
// pictures, code spans, emphasis, links) and writes lines of at most a
// given width, tables as aligned columns, pictures left out, CR LF line
// ends. Portable; built natively.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace folvane::readmetext {

struct Options {
    int width = 76;
    // The text ends before this line (the README's developers' part).
    std::string stopAt = "# For developers";
    // Code spans renamed, such as LICENSE to LICENSE.txt: the files under
    // the names they have where the text is read.
    std::vector<std::pair<std::string, std::string>> renames;
};

struct Result {
    std::string text;
    // Lines that could not be made to fit (a long word, a code line), by
    // their text; the text is still written.
    std::vector<std::string> tooLong;
};

Result toPlainText(const std::string& markdown, const Options& options);

} // namespace folvane::readmetext
