// The skin-colour parser over any text of Pledit.txt: the exact reading
// against a plain left-to-right version of its rule, the in-place overload
// against the one that leaves the text alone, the rounded reading against
// strtol with a 32-bit long, and the 5-6-5 rounding's steps and distance.
//
// Input: the colour text.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "display/skin_rules.h"
#include "fuzz_support.h"

namespace folvane::fuzz {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every character is a hexadecimal place and one that is no digit adds 0,
// so reading from the left is v * 16 + digit, with the 32-bit wrap.
uint32_t referenceExact(std::string_view text) {
    uint32_t v = 0;
    for (char c : text) v = v * 16 + static_cast<uint32_t>(hexValue(c) < 0 ? 0 : hexValue(c));
    return rgb(v >> 16, v >> 8, v); // 0xRRGGBB read as COLORREF 0x00BBGGRR
}

uint32_t referenceNumber(std::string_view text) {
    const std::string c = "0x" + std::string(text.substr(text.empty() ? 0 : 1));
    const long long v = std::strtoll(c.c_str(), nullptr, 16);
    return static_cast<uint32_t>(v > INT32_MAX ? INT32_MAX : v);
}

void checkRounding(uint32_t value) {
    const uint32_t q = quantizeTo565(value);
    if (q > 0xFFFFFF) fail("quantizeTo565(%x) = %x leaves the 24 bits", value, q);
    const uint32_t r = q & 0xFF, g = (q >> 8) & 0xFF, b = (q >> 16) & 0xFF; // COLORREF order
    const uint32_t inR = (value >> 16) & 0xFF, inG = (value >> 8) & 0xFF, inB = value & 0xFF;
    auto onStep = [](uint32_t c, uint32_t step) { return c % step == 0 || c == 255; };
    auto near = [](uint32_t got, uint32_t in, uint32_t most) { return (got > in ? got - in : in - got) <= most; };
    if (!onStep(r, 8) || !onStep(g, 4) || !onStep(b, 8)) fail("quantizeTo565(%x) = %x is off the steps", value, q);
    if (!near(g, inG, 2) || !near(b, inB, 4)) fail("quantizeTo565(%x) = %x is not the nearest step", value, q);
    if (value > 0xFFFFFF ? r != 255 : !near(r, inR, 4))
        fail("quantizeTo565(%x) = %x: red is not the nearest step (or the clamp)", value, q);
}

} // namespace
} // namespace folvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folvane;
    using namespace folvane::fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const uint32_t exact = parseSkinColour(text);
    if (exact != referenceExact(text))
        fail("parseSkinColour(\"%s\") = %x, want %x", shown(text).c_str(), exact, referenceExact(text));

    // The C-string overload sees the text up to its first NUL and upper-cases it in place.
    std::string copy(text.substr(0, text.find('\0')));
    const std::string before = copy;
    if (parseSkinColour(copy.data()) != parseSkinColour(std::string_view(before)))
        fail("the two overloads differ on \"%s\"", shown(before).c_str());
    for (size_t i = 0; i < copy.size(); ++i) {
        const char c = before[i];
        const char want = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (copy[i] != want) fail("in-place upper-casing of \"%s\" changed byte %zu", shown(before).c_str(), i);
    }

    const uint32_t number = skinColourNumber(text);
    if (number != referenceNumber(text))
        fail("skinColourNumber(\"%s\") = %x, strtol gives %x", shown(text).c_str(), number, referenceNumber(text));
    checkRounding(number);
    if (size >= 4) checkRounding(uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                                 uint32_t{data[3]} << 24);
    return 0;
}
