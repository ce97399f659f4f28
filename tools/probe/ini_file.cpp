/*
 * Reads one section of an .ini file into a list of key and value pairs when constructed, and
 * answers lookups from that list without going back to the file. A file that cannot be opened
 * leaves the list empty, so each lookup then returns the caller's default. Keys, like section
 * names, are compared through sameText, which folds case byte by byte.
 */
#include "tools/probe/ini_file.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <sstream>

#include "core/utf8.h"

namespace folvane::probe {

namespace {

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}

bool sameText(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    // Equal only when both texts end together, so a key that merely begins with the other does not
    // match.
    return i == a.size() && !b[i];
}

} // namespace

IniSection::IniSection(const std::string& path, const std::string& section) {
    // Opened by its UTF-8 name, so that a folder named in any script is found.
    std::string text;
    if (std::FILE* f = path.empty() ? nullptr : openForReading(path.c_str())) {
        fileRead_ = true;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            // For "[ Main ]" the bracket closes at 7, so the six characters from 1 are taken and
            // trimmed to "Main". A header without its bracket ends the current section.
            inSection = close != std::string::npos && sameText(trim(t.substr(1, close - 1)), section.c_str());
            found_ = found_ || inSection;
            continue;
        }
        size_t eq = t.find('=');
        if (!inSection || eq == std::string::npos) continue;
        std::string value = trim(t.substr(eq + 1));
        // The size check keeps a lone quote character from counting as both ends of a pair.
        if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        values_.emplace_back(trim(t.substr(0, eq)), value);
    }
}

const std::string* IniSection::find(const char* key) const {
    for (const auto& [k, v] : values_)
        if (sameText(k, key)) return &v;
    return nullptr;
}

int32_t IniSection::getInt(const char* key, int32_t defaultValue) {
    const std::string* v = find(key);
    if (!v) return defaultValue;
    // Reads leading digits only: "12px" gives 12. A key that is present without a number gives 0,
    // not the default.
    return static_cast<int32_t>(std::strtol(v->c_str(), nullptr, 10));
}

std::string IniSection::getString(const char* key, const char* defaultValue) {
    const std::string* v = find(key);
    return v ? *v : defaultValue;
}

} // namespace folvane::probe
