#include "ground/profile_file.h"

#include "core/ascii.h"

namespace folvane {

namespace {

// The reader's blanks, the end-of-file mark of old editors among them.
bool isProfileSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1a'; }

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

struct Line {
    size_t start, end;     // the whole line, its line break included
    std::string_view text; // without the blanks around it
};

// Lines end at a line feed; past the file's last one, at a carriage
// return, as the reader splits them.
class Lines {
public:
    explicit Lines(std::string_view file, size_t from = 0)
        : file_(file), at_(from), lastFeed_(file.rfind('\n')) {}
    bool next(Line& line) {
        if (at_ >= file_.size()) return false;
        take(at_, line);
        return true;
    }
    // The next line whose first character past its blanks is '[', found by
    // the brackets alone: the lines of a large file are passed over unread.
    bool nextBracketLine(Line& line) {
        for (;;) {
            const size_t bracket = file_.find('[', at_);
            if (bracket == std::string_view::npos) {
                at_ = file_.size();
                return false;
            }
            size_t start = bracket;
            while (start > at_ && !endsLineAt(start - 1) && isProfileSpace(file_[start - 1])) --start;
            const bool first = start == at_ || endsLineAt(start - 1);
            take(start, line);
            if (first) return true;
        }
    }

private:
    bool endsLineAt(size_t i) const {
        return file_[i] == '\n' || (file_[i] == '\r' && (lastFeed_ == std::string_view::npos || i > lastFeed_));
    }
    // The line from start (a line's start, or a place inside it past which
    // no line ends) on; the next begins after it.
    void take(size_t start, Line& line) {
        size_t end = file_.find('\n', start);
        if (end == std::string_view::npos) end = file_.find('\r', start);
        end = end == std::string_view::npos ? file_.size() : end + 1;
        size_t a = start, b = end;
        while (a < b && isProfileSpace(file_[a])) ++a;
        while (b > a && isProfileSpace(file_[b - 1])) --b;
        line = {start, end, file_.substr(a, b - a)};
        at_ = end;
    }

    std::string_view file_;
    size_t at_;
    size_t lastFeed_;
};

// A section's header: '[', its name and the line's last ']'. False for
// any other line, a '[' without a ']' among them (the reader takes it for
// a key).
bool headerName(std::string_view text, std::string_view& name) {
    if (text.empty() || text.front() != '[') return false;
    const size_t close = text.rfind(']');
    if (close == std::string_view::npos || close == 0) return false;
    name = text.substr(1, close - 1);
    return true;
}

std::string_view keyOf(std::string_view text) {
    std::string_view key = text.substr(0, text.find('='));
    while (!key.empty() && isProfileSpace(key.back())) key.remove_suffix(1);
    return key;
}

std::string_view lineBreakOf(std::string_view file, const Line& line) {
    size_t b = line.end;
    while (b > line.start && (file[b - 1] == '\n' || file[b - 1] == '\r')) --b;
    return file.substr(b, line.end - b);
}

bool endsLine(const std::string& text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

void addLine(std::string& out, const ProfileEdit& edit, std::string_view lineBreak) {
    if (!out.empty() && !endsLine(out)) out += lineBreak;
    out += edit.key;
    out += '=';
    out += edit.value;
    out += lineBreak;
}

// The line break for lines added at a place of the file: a line feed would
// join the lines that carriage returns part after the file's last feed, so
// there a carriage return alone.
std::string_view lineBreakAt(std::string_view file, size_t place) {
    const size_t lastFeed = file.rfind('\n');
    const size_t tail = lastFeed == std::string_view::npos ? 0 : lastFeed + 1;
    const bool returnsPart = file.find('\r', tail) != std::string_view::npos;
    return returnsPart && place >= tail ? "\r" : "\r\n";
}

} // namespace

ProfileMerge mergeProfileSection(std::string_view file, std::string_view sectionName,
                                 const std::vector<ProfileEdit>& edits) {
    ProfileMerge m;
    // Only the section's own lines are held: the file may be large.
    bool found = false;
    size_t headerEnd = 0;
    Line line;
    for (Lines lines(file); lines.nextBracketLine(line);) {
        std::string_view name;
        if (!headerName(line.text, name)) continue;
        if (found) {
            m.sectionEnd = line.start;
            break;
        }
        if (sameText(name, sectionName)) {
            found = true;
            m.sectionStart = line.start;
            headerEnd = line.end;
            m.sectionEnd = file.size();
        }
    }
    if (!found) {
        m.sectionStart = m.sectionEnd = file.size();
        if (edits.empty()) return m;
        const std::string_view lineBreak = lineBreakAt(file, file.size());
        if (!file.empty() && file.back() != '\n' && file.back() != '\r') m.section = lineBreak;
        m.section += '[';
        m.section += sectionName;
        m.section += ']';
        m.section += lineBreak;
        for (const ProfileEdit& e : edits) addLine(m.section, e, lineBreak);
        m.changed = true;
        return m;
    }

    std::vector<Line> body;
    for (Lines lines(file.substr(0, m.sectionEnd), headerEnd); lines.next(line);) body.push_back(line);
    // Each edit's line: the first of its key, or none.
    std::vector<size_t> at(edits.size(), body.size());
    for (size_t e = 0; e < edits.size(); ++e)
        for (size_t i = 0; i < body.size() && at[e] == body.size(); ++i)
            if (!body[i].text.empty() && sameText(keyOf(body[i].text), edits[e].key)) at[e] = i;
    // New keys go after the last line that holds anything, before the blank
    // lines that part the section from the next.
    size_t insertAfter = 0;
    for (size_t i = 0; i < body.size(); ++i)
        if (!body[i].text.empty()) insertAfter = i + 1;

    std::string& out = m.section;
    out.assign(file.substr(m.sectionStart, headerEnd - m.sectionStart));
    const std::string_view lineBreak = lineBreakAt(file, insertAfter == 0 ? headerEnd : body[insertAfter - 1].end);
    auto addNewKeys = [&] {
        for (size_t e = 0; e < edits.size(); ++e)
            if (at[e] == body.size()) addLine(out, edits[e], lineBreak);
    };
    for (size_t i = 0; i < body.size(); ++i) {
        if (i == insertAfter) addNewKeys();
        const ProfileEdit* replaced = nullptr;
        for (size_t e = 0; e < edits.size(); ++e)
            if (at[e] == i && !edits[e].keepPresent) replaced = &edits[e];
        const Line& l = body[i];
        if (!replaced) {
            out.append(file.substr(l.start, l.end - l.start));
            continue;
        }
        out += replaced->key;
        out += '=';
        out += replaced->value;
        out.append(lineBreakOf(file, l));
    }
    if (insertAfter == body.size()) addNewKeys();
    m.changed = out != file.substr(m.sectionStart, m.sectionEnd - m.sectionStart);
    return m;
}

} // namespace folvane
