/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, and prepares paths and opens
 * files on top of that. decodeAt is the one reader of UTF-8, shared by the conversion and the
 * length count, so both agree on ill-formed input too. On Windows openForReading takes its path
 * through systemPathFromUtf8, which resolves a long one before longPathForm adds the prefix;
 * elsewhere the UTF-8 bytes go to the system unchanged.
 */
#include "core/utf8.h"

#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cwchar>

namespace folvane {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// The code point at text[i], advancing i past it.
char32_t decodeAt(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // Bytes 0x80 to 0xC1 and those from 0xF5 up start no sequence: they are continuation bytes,
    // leads of overlong pairs, or leads of values past U+10FFFF.
    int extra = b >= 0xF5 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return REPLACEMENT;
    }
    // The lead byte keeps 5, 4 or 3 low bits when one, two or three bytes follow. E2 82 AC starts
    // as 2, becomes 0x82 and ends as 0x20AC.
    char32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = byte(i + k);
        if ((n & 0xC0) != 0x80) {
            // Only the lead byte is passed, so the byte that broke the sequence is read again on
            // its own: E2 41 42 gives U+FFFD, then A and B.
            ++i;
            return REPLACEMENT;
        }
        c = c << 6 | (n & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return REPLACEMENT;
    }
    i += extra + 1;
    return c;
}

} // namespace

void appendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        // U+1F600 leaves 0xF600 here: its upper ten bits make 0xD83D, its lower ten 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    // Enough for the whole result, as no byte of UTF-8 yields more than one unit.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        appendUtf16(out, decodeAt(text, i));
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = REPLACEMENT;
        }
        appendUtf8(out, c);
    }
    return out;
}

size_t utf16Length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) n += decodeAt(text, i) >= 0x10000 ? 2 : 1;
    return n;
}

std::u16string longPathForm(std::u16string_view path) {
    const auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    // The separator is required because C:x is relative to the drive's current folder, not a full
    // path.
    const bool drive = path.size() >= 3 && ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
                       path[1] == u':' && separator(path[2]);
    if (drive) return u"\\\\?\\" + std::u16string(path);
    // \\?\ and \\.\ are prefixes already; a share is \\server\share.
    const bool prefixed = path.size() >= 4 && (path[2] == u'?' || path[2] == u'.') && separator(path[3]);
    const bool share = path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]) && !prefixed;
    if (share) return u"\\\\?\\UNC\\" + std::u16string(path.substr(2));
    return std::u16string(path);
}

std::u16string systemPathFromUtf8(std::string_view path) {
    std::u16string wide = utf16FromUtf8(path);
#ifdef _WIN32
    if (wide.size() < LONG_PATH_FROM) return wide;
    // The \\?\ form is taken as it is written: whatever the plain form
    // would resolve is resolved here first.
    const auto* name = reinterpret_cast<LPCWSTR>(wide.c_str());
    // The first call gives the size with the terminating zero, the second the length without it. A
    // second result not below the first means that the buffer no longer sufficed, and the path is
    // then used as it came.
    const DWORD need = GetFullPathNameW(name, 0, nullptr, nullptr);
    if (need == 0) return wide;
    std::u16string full(need, u'\0');
    const DWORD n = GetFullPathNameW(name, need, reinterpret_cast<LPWSTR>(full.data()), nullptr);
    if (n == 0 || n >= need) return wide;
    full.resize(n);
    return longPathForm(full);
#else
    return wide;
#endif
}

// Only a regular file is read: a device (NUL, or /dev/zero under another
// name) would give bytes for ever, and a pipe would wait for a writer.
std::FILE* openForReading(const char* utf8Path) {
#ifdef _WIN32
    std::u16string wide = systemPathFromUtf8(utf8Path);
    std::FILE* f = _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb");
    struct _stat st;
    // The open stream is examined, not the name, so the file checked is the one that will be read.
    if (f && (_fstat(_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
#else
    // Opened without waiting, so that a pipe is seen for what it is.
    const int fd = open(utf8Path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    // Only the opening must not wait; reads through the stream block as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "rb");
    // Without a stream nothing else owns the descriptor; with one, fclose closes it.
    if (!f) close(fd);
    return f;
#endif
}

} // namespace folvane
