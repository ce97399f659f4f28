#include "content/pictures/colour_profile.h"

#include <cstring>

namespace folvane {

namespace {

constexpr char ICC_MARK[] = "ICC_PROFILE"; // and its terminating zero
constexpr size_t ICC_MARK_BYTES = sizeof ICC_MARK;
constexpr size_t ICC_PART_HEADER = ICC_MARK_BYTES + 2; // the number and the count

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

std::string profileColourSpace(std::span<const uint8_t> profile) {
    // The header is 128 bytes; its signature "acsp" at 36, the space at 16.
    if (profile.size() < 128 || std::memcmp(profile.data() + 36, "acsp", 4) != 0) return "";
    return std::string(reinterpret_cast<const char*>(profile.data() + 16), 4);
}

bool isIccApp2(std::span<const uint8_t> payload) noexcept {
    return payload.size() >= ICC_PART_HEADER && std::memcmp(payload.data(), ICC_MARK, ICC_MARK_BYTES) == 0;
}

std::optional<std::vector<uint8_t>> joinJpegProfile(const std::vector<std::vector<uint8_t>>& app2Payloads,
                                                    std::string& ignored) {
    // The parts by their number; a count of at most 255 parts.
    const std::vector<uint8_t>* parts[256] = {};
    unsigned count = 0;
    size_t total = 0;
    bool any = false;
    for (const std::vector<uint8_t>& payload : app2Payloads) {
        if (!isIccApp2(payload)) continue;
        const unsigned number = payload[ICC_MARK_BYTES], of = payload[ICC_MARK_BYTES + 1];
        if (!any) count = of;
        any = true;
        if (of != count || number == 0 || number > count) {
            ignored = "its parts are numbered wrongly";
            return std::nullopt;
        }
        if (parts[number]) {
            ignored = "a part of it is repeated";
            return std::nullopt;
        }
        parts[number] = &payload;
        total += payload.size() - ICC_PART_HEADER;
    }
    if (!any) return std::nullopt;
    for (unsigned n = 1; n <= count; ++n)
        if (!parts[n]) {
            ignored = "a part of it is missing";
            return std::nullopt;
        }
    if (total > MAX_PROFILE_BYTES) {
        ignored = "it is too large";
        return std::nullopt;
    }
    std::vector<uint8_t> profile;
    profile.reserve(total);
    for (unsigned n = 1; n <= count; ++n) profile.insert(profile.end(), parts[n]->begin() + ICC_PART_HEADER, parts[n]->end());
    return profile;
}

std::optional<std::vector<uint8_t>> webpProfile(std::span<const uint8_t> file, std::string& ignored) {
    // RIFF, its size, WEBP, then chunks: a four-letter name, a 32-bit size,
    // the data padded to an even length. Only the extended form (VP8X
    // first, its flags saying so) carries a profile.
    constexpr uint8_t ICC_FLAG = 0x20;
    if (file.size() < 30 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WEBP", 4) != 0 ||
        std::memcmp(file.data() + 12, "VP8X", 4) != 0 || !(file[20] & ICC_FLAG))
        return std::nullopt;
    size_t at = 12;
    while (file.size() - at >= 8) {
        const uint64_t size = le32(file.data() + at + 4);
        const size_t data = at + 8;
        if (size > file.size() - data) {
            ignored = "its chunk runs past the end of the file";
            return std::nullopt;
        }
        if (std::memcmp(file.data() + at, "ICCP", 4) == 0) {
            if (size > MAX_PROFILE_BYTES) {
                ignored = "it is too large";
                return std::nullopt;
            }
            return std::vector<uint8_t>(file.begin() + data, file.begin() + data + size);
        }
        // The picture's own data comes after the profile in a sound file.
        if (std::memcmp(file.data() + at, "VP8 ", 4) == 0 || std::memcmp(file.data() + at, "VP8L", 4) == 0) break;
        at = data + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace folvane
