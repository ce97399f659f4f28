// What the fuzz targets share: a reader that cuts the fuzzer's bytes into
// small numbers and texts, an in-memory file for the code that reads from a
// path, and the one way a target reports a broken rule.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <unistd.h>

namespace folvane::fuzz {

// A broken rule is a crash for libFuzzer, which then keeps the input. The
// text goes out as the sanitizers' report does, so it stays visible when a
// run discards the target's own stderr (-close_fd_mask=2).
[[noreturn]] inline void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void fail(const char* format, ...) {
    char text[1024] = "fuzz check failed: ";
    const size_t head = std::strlen(text);
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text + head, sizeof text - head, format, args);
    va_end(args);
    __sanitizer_report_error_summary(text);
    std::abort();
}

// Every byte of [p, p + bytes) may be read: what reading each of them
// would let AddressSanitizer see (an array shorter than its size, or one
// already freed), asked of its shadow memory in one call, which costs a
// fraction of reading a picture of a few megabytes byte by byte.
inline void requireReadable(const void* p, size_t bytes, const char* what) {
    if (bytes == 0) return;
    if (void* bad = __asan_region_is_poisoned(const_cast<void*>(p), bytes)) {
        // Read as the picture's user would: AddressSanitizer's own report
        // then tells which array it is and where it was made or freed.
        [[maybe_unused]] const uint8_t byte = *static_cast<const volatile uint8_t*>(bad);
        fail("%s: byte %zu of %zu cannot be read", what,
             static_cast<size_t>(static_cast<const char*>(bad) - static_cast<const char*>(p)), bytes);
    }
}

// Texts end at a NUL, as the plug-in's texts are C strings, so a seed can be
// written by hand as fields separated by "\0". Past the end every read gives
// 0 or an empty text, so any input decodes to something.
class FieldReader {
public:
    FieldReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ == size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{byte()} << (8 * i);
        return v;
    }
    std::string_view text() {
        const size_t start = pos_;
        while (pos_ < size_ && data_[pos_] != 0) ++pos_;
        std::string_view t(reinterpret_cast<const char*>(data_) + start, pos_ - start);
        if (pos_ < size_) ++pos_; // the NUL
        return t;
    }
    std::span<const uint8_t> rest() {
        std::span<const uint8_t> r(data_ + pos_, size_ - pos_);
        pos_ = size_;
        return r;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A file in memory that fopen reaches through /proc/self/fd: each run
// rewrites it, and no disk or temporary folder is involved.
class MemoryFile {
public:
    MemoryFile() {
        fd_ = memfd_create("folvane-fuzz", 0);
        if (fd_ < 0) fail("memfd_create failed");
        std::snprintf(path_, sizeof path_, "/proc/self/fd/%d", fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { close(fd_); }

    const char* write(std::span<const uint8_t> bytes) {
        if (ftruncate(fd_, 0) != 0) fail("ftruncate failed");
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) fail("pwrite failed");
            done += static_cast<size_t>(n);
        }
        return path_;
    }

private:
    int fd_ = -1;
    char path_[64];
};

// Shows a text in a failure message: printable ASCII as it is, the rest as \xNN.
inline std::string shown(std::string_view text, size_t limit = 120) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (text.size() > limit) out += "...";
    return out;
}

} // namespace folvane::fuzz
