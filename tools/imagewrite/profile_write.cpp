// Colour profiles as the files carry them: JPEG APP2 parts and a PNG's
// iCCP chunk.

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "tools/imagewrite/image_write.h"

namespace folvane::imagewrite {

std::vector<std::vector<uint8_t>> iccApp2Payloads(const std::vector<uint8_t>& profile, int parts) {
    std::vector<std::vector<uint8_t>> out;
    if (parts < 1 || parts > 255) return out;
    const size_t each = (profile.size() + size_t(parts) - 1) / size_t(parts);
    for (int n = 0; n < parts; ++n) {
        static constexpr char MARK[] = "ICC_PROFILE";
        std::vector<uint8_t> p(MARK, MARK + sizeof MARK); // with its zero
        p.push_back(uint8_t(n + 1));
        p.push_back(uint8_t(parts));
        const size_t from = std::min(profile.size(), size_t(n) * each);
        const size_t to = std::min(profile.size(), from + each);
        p.insert(p.end(), profile.begin() + long(from), profile.begin() + long(to));
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<uint8_t> pngIccpData(const std::vector<uint8_t>& profile, const char* name) {
    std::vector<uint8_t> out(name, name + std::strlen(name));
    out.push_back(0);
    out.push_back(0); // deflate
    uLongf size = compressBound(uLong(profile.size()));
    std::vector<uint8_t> deflated(size);
    if (compress2(deflated.data(), &size, profile.data(), uLong(profile.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
    out.insert(out.end(), deflated.begin(), deflated.begin() + long(size));
    return out;
}

} // namespace folvane::imagewrite
