// folvane-readme-text [--rename FROM=TO ...] <README.md> <README.txt>
// Writes the README's user part as plain text for Notepad (see
// readme_text.h); fails when a line cannot be kept within the width.
#include "tools/readme_text/readme_text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads in binary, so the line ends arrive as they are in the file, and appends to whatever out
// already holds.
bool readWhole(const char* path, std::string& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    folvane::readmetext::Options options;
    int a = 1;
    // An option and its value take two arguments, hence the step of 2; the bound makes sure that
    // the value exists.
    for (; a + 1 < argc && std::strcmp(argv[a], "--rename") == 0; a += 2) {
        // The first equals sign divides the two names, so "a=b=c" renames a to "b=c".
        const char* eq = std::strchr(argv[a + 1], '=');
        if (!eq) break;
        options.renames.emplace_back(std::string(argv[a + 1], static_cast<size_t>(eq - argv[a + 1])), std::string(eq + 1));
    }
    if (argc - a != 2) {
        std::fprintf(stderr, "usage: folvane-readme-text [--rename FROM=TO ...] <README.md> <README.txt>\n");
        return 2;
    }
    std::string markdown;
    if (!readWhole(argv[a], markdown)) {
        std::fprintf(stderr, "folvane-readme-text: cannot read %s\n", argv[a]);
        return 1;
    }
    const folvane::readmetext::Result r = folvane::readmetext::toPlainText(markdown, options);
    // Binary again: the text already has its "\r\n" ends, and text mode on Windows would add
    // another "\r" to each.
    std::FILE* f = std::fopen(argv[a + 1], "wb");
    bool ok = f && std::fwrite(r.text.data(), 1, r.text.size(), f) == r.text.size();
    // The file is closed even after a failed write, and a failed close counts too, since buffered
    // bytes may be written only then.
    ok = f && std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "folvane-readme-text: cannot write %s\n", argv[a + 1]);
        return 1;
    }
    // The file has been written by now, so the long lines can be looked up in it although the exit
    // code is 1.
    for (const std::string& line : r.tooLong) std::fprintf(stderr, "folvane-readme-text: too long: %s\n", line.c_str());
    return r.tooLong.empty() ? 0 : 1;
}
