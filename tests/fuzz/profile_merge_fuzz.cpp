// Our section set in a shared plugin.ini: a file of any bytes, merged with a
// few edits, is read back by a plain reader of the profile rules. Each edit's
// key then reads as set (or, kept, as the file had it); every other line of
// the file, ours and other plug-ins', is still there in its order; and the
// merge of the result with the same edits changes nothing.
//
// Input: a byte, the number of edits (up to 5); each edit a key and a value,
// texts ended by a NUL, then a byte whose lowest bit keeps a present line;
// the rest is the file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "ground/profile_file.h"

namespace folvane::fuzz {
namespace {

constexpr std::string_view SECTION = "QUENTARO Folvane";

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1a'; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A line without its line break.
std::string_view unbroken(std::string_view raw) {
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.remove_suffix(1);
    return raw;
}

struct Line {
    std::string_view raw;
    std::string_view text;
};

// Split at each line feed; past the last one, at each carriage return.
std::vector<Line> linesOf(std::string_view file) {
    std::vector<Line> out;
    for (size_t at = 0; at < file.size();) {
        size_t end = file.find('\n', at);
        if (end == std::string_view::npos) end = file.find('\r', at);
        end = end == std::string_view::npos ? file.size() : end + 1;
        const std::string_view raw = file.substr(at, end - at);
        out.push_back({raw, trimmed(raw)});
        at = end;
    }
    return out;
}

bool isHeader(std::string_view text, std::string& name) {
    if (text.empty() || text.front() != '[') return false;
    const size_t close = text.rfind(']');
    if (close == std::string_view::npos || close == 0) return false;
    name = lower(text.substr(1, close - 1));
    return true;
}

std::string keyOf(std::string_view text) {
    std::string_view key = text.substr(0, text.find('='));
    while (!key.empty() && blank(key.back())) key.remove_suffix(1);
    return lower(key);
}

// The file's lines parted into the first section of our name (its header
// and body) and all the others.
struct Parted {
    bool found = false;
    std::vector<Line> ours;   // without the header
    std::vector<Line> others; // every other line, headers included
};

Parted parted(std::string_view file) {
    Parted p;
    bool inOurs = false;
    const std::string ours = lower(SECTION);
    for (const Line& l : linesOf(file)) {
        std::string name;
        if (isHeader(l.text, name)) {
            inOurs = !p.found && name == ours;
            if (inOurs) {
                p.found = true;
                continue;
            }
        }
        (inOurs ? p.ours : p.others).push_back(l);
    }
    return p;
}

std::optional<size_t> firstOf(const std::vector<Line>& lines, const std::string& key) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].text.empty() && keyOf(lines[i].text) == key) return i;
    return std::nullopt;
}

// Keys and values as a save makes them: one line each, a key that no blank
// or bracket can take for something else, each key once.
bool usable(const std::vector<ProfileEdit>& edits) {
    for (size_t i = 0; i < edits.size(); ++i) {
        const std::string& k = edits[i].key;
        if (k.empty() || blank(k.front()) || blank(k.back()) || k.front() == '[') return false;
        if (k.find_first_of("=\r\n") != std::string::npos) return false;
        if (edits[i].value.find_first_of("\r\n") != std::string::npos) return false;
        for (size_t j = 0; j < i; ++j)
            if (lower(edits[j].key) == lower(k)) return false;
    }
    return true;
}

// The lines but the first of each edited key, without their line breaks.
std::vector<std::string_view> untouched(const std::vector<Line>& lines, const std::vector<ProfileEdit>& edits) {
    std::vector<bool> edited(lines.size(), false);
    for (const ProfileEdit& e : edits)
        if (auto i = firstOf(lines, lower(e.key))) edited[*i] = true;
    std::vector<std::string_view> out;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!edited[i]) out.push_back(unbroken(lines[i].raw));
    return out;
}

} // namespace
} // namespace folvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folvane;
    using namespace folvane::fuzz;
    FieldReader in(data, size);
    std::vector<ProfileEdit> edits(in.byte() % 6);
    for (ProfileEdit& e : edits) {
        e.key = in.text();
        e.value = in.text();
        e.keepPresent = (in.byte() & 1) != 0;
    }
    if (!usable(edits)) return 0;
    const std::span<const uint8_t> bytes = in.rest();
    const std::string file(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    const ProfileMerge m = mergeProfileSection(file, SECTION, edits);
    if (m.sectionStart > m.sectionEnd || m.sectionEnd > file.size()) fail("the section lies outside the file");
    const std::string out = file.substr(0, m.sectionStart) + m.section + file.substr(m.sectionEnd);
    if (m.changed == (out == file)) fail("changed is %d for a text that %s", m.changed, out == file ? "is the file's" : "differs");

    const Parted before = parted(file), after = parted(out);
    if (!after.found && (before.found || !edits.empty())) fail("our section is gone");
    for (const ProfileEdit& e : edits) {
        const auto had = firstOf(before.ours, lower(e.key));
        const auto has = firstOf(after.ours, lower(e.key));
        if (!has) fail("the key \"%s\" is not in our section", shown(e.key).c_str());
        const std::string_view line = unbroken(after.ours[*has].raw);
        if (e.keepPresent && had) {
            if (line != unbroken(before.ours[*had].raw)) fail("the kept line of \"%s\" changed", shown(e.key).c_str());
        } else if (line != e.key + "=" + e.value) {
            fail("\"%s\" reads \"%s\"", shown(e.key).c_str(), shown(line).c_str());
        }
    }
    if (untouched(before.ours, edits) != untouched(after.ours, edits)) fail("a line of ours not edited changed");
    if (untouched(before.others, {}) != untouched(after.others, {})) fail("another section's line changed");

    const ProfileMerge again = mergeProfileSection(out, SECTION, edits);
    if (again.changed) fail("a second merge changes the text again");
    return 0;
}
