// The colour stage over any profile: the profile's bytes as a JPEG carries
// them in APP2 parts, a WebP in its ICCP chunk and a PNG in iCCP all come to
// Little CMS (the DLL's own source built under the sanitizers); whatever the
// bytes, the stage gives the held pixels back whole, every pixel's fourth
// byte 255 when it turned them, and a note of what it did; inks turned
// without a profile are turned as the JPEG readers turn them.
//
// Input: a byte that chooses the held pixels (RGB, grey, CMYK, inverted
// CMYK) and how many APP2 parts carry the profile, then the profile.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "content/pictures/colour_profile.h"
#include "content/pictures/colour_stage.h"
#include "fuzz_support.h"
#include "tools/imagewrite/image_write.h"

namespace folvane::fuzz {
namespace {

constexpr int32_t WIDTH = 9, HEIGHT = 5;

PixelBuffer heldPixels(HeldColour held) {
    PixelBuffer p = *allocatePixelBuffer(WIDTH, HEIGHT);
    for (size_t i = 0; i < size_t(WIDTH) * HEIGHT; ++i) {
        uint8_t* q = p.data.get() + i * 4;
        const uint8_t v = uint8_t(i * 29);
        if (held == HeldColour::Grey)
            q[0] = q[1] = q[2] = v, q[3] = 255;
        else if (held == HeldColour::Cmyk)
            q[0] = v, q[1] = uint8_t(v + 80), q[2] = uint8_t(v * 3), q[3] = uint8_t(255 - v);
        else
            q[0] = v, q[1] = uint8_t(255 - v), q[2] = uint8_t(v ^ 0x5A), q[3] = 255;
    }
    return p;
}

void checkStage(const ColourSource& source) {
    PixelBuffer pixels = heldPixels(source.held);
    const ColourOutcome outcome = applyColourStage(pixels, source);
    if (outcome.stopped) fail("stopped without a stop");
    if (outcome.note.empty()) fail("no note of what the stage did");
    if (pixels.width != WIDTH || pixels.height != HEIGHT || !pixels.data) fail("the pixels changed their size");
    requireReadable(pixels.data.get(), pixels.rowBytes() * HEIGHT, "the pixels");
    const bool turned = outcome.note.size() > 8 && outcome.note.compare(outcome.note.size() - 8, 8, " to sRGB") == 0;
    if (turned || source.held == HeldColour::Cmyk)
        for (size_t i = 0; i < size_t(WIDTH) * HEIGHT; ++i)
            if (pixels.data.get()[i * 4 + 3] != 255) fail("pixel %zu's fourth byte is not 255 (%s)", i, outcome.note.c_str());
    if (source.held != HeldColour::Cmyk && !turned) {
        const PixelBuffer before = heldPixels(source.held);
        if (std::memcmp(before.data.get(), pixels.data.get(), before.rowBytes() * HEIGHT) != 0)
            fail("pixels changed by a profile that was not applied (%s)", outcome.note.c_str());
    }
    if (source.held == HeldColour::Cmyk && !turned) {
        PixelBuffer plain = heldPixels(HeldColour::Cmyk);
        ColourSource none;
        none.held = HeldColour::Cmyk;
        none.inksInverted = source.inksInverted;
        leaveUnmanaged(plain, none);
        if (std::memcmp(plain.data.get(), pixels.data.get(), plain.rowBytes() * HEIGHT) != 0)
            fail("inks the profile did not turn are not turned the plain way (%s)", outcome.note.c_str());
    }
}

} // namespace
} // namespace folvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace folvane;
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    const std::vector<uint8_t> profile(data + 1, data + size);
    ColourSource source;
    source.held = choice % 3 == 1 ? HeldColour::Grey : choice % 3 == 2 ? HeldColour::Cmyk : HeldColour::Rgb;
    source.inksInverted = (choice & 0x80) != 0;
    const int parts = 1 + (choice >> 2) % 4;
    std::optional<std::vector<uint8_t>> joined =
        joinJpegProfile(imagewrite::iccApp2Payloads(profile, parts), source.ignored);
    if (!profile.empty() && profile.size() <= MAX_PROFILE_BYTES && (!joined || *joined != profile))
        fuzz::fail("the profile's %d parts do not join into it (%s)", parts, source.ignored.c_str());
    if (joined) source.profile = std::move(*joined);
    fuzz::checkStage(source);
    return 0;
}
