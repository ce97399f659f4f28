// Where a picture says its colours were made: an ICC profile carried in the
// file (JPEG APP2 "ICC_PROFILE" segments, PNG iCCP, WebP ICCP), or a PNG's
// sRGB, gAMA and cHRM chunks; and what the held pixels are when the colour
// stage (colour_stage.h) takes them. Reading these needs no colour library.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace folvane {

// The largest profile taken: the printers' CMYK profiles with their large
// tables reach a few megabytes; a file's claim of more is no profile of ours.
constexpr size_t MAX_PROFILE_BYTES = size_t{8} << 20;

// What the decoder left in the held pixels for the stage: blue, green, red
// as the file stores them (a grey picture widened, B = G = R), or a CMYK
// picture's inks (cyan, magenta, yellow, black), kept so that its profile
// can turn them.
enum class HeldColour : uint8_t { Rgb, Grey, Cmyk };

// A PNG's cHRM: white point and primaries, each times 100000.
struct PngChromaticities {
    int32_t whiteX, whiteY, redX, redY, greenX, greenY, blueX, blueY;
};

struct ColourSource {
    std::vector<uint8_t> profile; // the ICC profile, whole; empty: none
    // Why the file's profile was not taken ("" when there was none, or it
    // was): said where the probe tells what was applied.
    std::string ignored;
    bool pngSrgb = false;                   // a PNG's sRGB chunk: already the drawing space
    uint32_t pngGamma = 0;                  // a PNG's gAMA times 100000; 0 none
    std::optional<PngChromaticities> pngChromaticities;
    HeldColour held = HeldColour::Rgb;
    bool inksInverted = false; // with Cmyk: an Adobe marker, 255 means no ink
    // The decoder ran the stage itself as its rows came (a 16-bit PNG's,
    // before they were cut to 8 bits): what it did; "" when it did not.
    std::string applied;
};

// The colour space an ICC profile's header names, as its four letters
// ("RGB ", "GRAY", "CMYK"); "" when the bytes hold no profile header.
std::string profileColourSpace(std::span<const uint8_t> profile);

// The profile that the APP2 payloads of a JPEG carry ("ICC_PROFILE\0",
// the segment's number from 1, the count, then its part), joined in the
// order of their numbers. Payloads of other kinds are passed over. None,
// with why in `ignored`, when a part is missing or repeated, the counts
// disagree, or the whole is larger than MAX_PROFILE_BYTES; none and no
// reason when there is no ICC segment.
std::optional<std::vector<uint8_t>> joinJpegProfile(const std::vector<std::vector<uint8_t>>& app2Payloads,
                                                    std::string& ignored);

// The payload of a JPEG APP2 segment holds a part of a profile.
bool isIccApp2(std::span<const uint8_t> payload) noexcept;

// A WebP file's ICCP chunk, when its VP8X header says it has one; none
// when not, or when the chunk runs past the file or MAX_PROFILE_BYTES
// (said in `ignored`).
std::optional<std::vector<uint8_t>> webpProfile(std::span<const uint8_t> file, std::string& ignored);

} // namespace folvane
