// The colour stage between the decoders and the fitting: a picture that
// carries a profile (colour_profile.h) is turned from it into sRGB, the
// space the viewer draws in (the monitor's own profile is not asked, as a
// browser does not), with Little CMS. It runs on the pixels the viewer
// holds, already reduced to the size drawn, row by row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/pictures/colour_profile.h"
#include "content/pictures/decode_limits.h"
#include "content/pictures/pixel_buffer.h"

namespace folvane {

// What the stage did, as the probe says it after "colour: ".
struct ColourOutcome {
    bool stopped = false; // stop fired: the pixels are not to be shown
    std::string note;     // "Adobe RGB (1998) to sRGB", "none", "profile ignored: ..."
};

// Turns pixels (bottom-up 4-byte blue, green, red, ignored, or inks where
// source.held says so) into sRGB blue, green, red, 255 as source says.
// A profile that cannot serve (damaged, of another colour space than the
// pixels, or one Little CMS refuses) leaves the pixels as the decoder gave
// them, never refusing the picture; inks that no profile turns are turned
// as the JPEG readers turn them without one. stop is asked every few rows.
// The transform for a profile is made once and kept for the next picture
// with the same profile.
ColourOutcome applyColourStage(PixelBuffer& pixels, const ColourSource& source, const DecodeStop& stop = {});

// The same without a profile to apply: inks turned as the JPEG readers do;
// other pixels are left as they are.
void leaveUnmanaged(PixelBuffer& pixels, const ColourSource& source);

// The stage for a decoder whose rows carry more than 8 bits a sample (a
// 16-bit PNG): each row is turned as it is read, before it is cut to 8 bits
// and reduced, so that no precision is lost before the profile is applied.
class WideRowColour {
public:
    ~WideRowColour();
    WideRowColour(const WideRowColour&) = delete;
    WideRowColour& operator=(const WideRowColour&) = delete;
    // For RGB or widened grey pixels of 16-bit blue, green, red, alpha in
    // the machine's order. None when nothing is to be turned or the profile
    // cannot serve; note says what the stage did or will do, as after
    // "colour: ".
    static std::unique_ptr<WideRowColour> make(const ColourSource& source, std::string& note);
    // width pixels into 8-bit blue, green, red, alpha; false when memory is short.
    bool turn(const uint16_t* in, uint8_t* out, int32_t width);

private:
    WideRowColour();
    struct Lease;
    std::unique_ptr<Lease> lease_;
    std::vector<uint8_t> bgr_;
};

} // namespace folvane
