#include "content/pictures/colour_stage.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <lcms2.h>

#include "content/pictures/jpeg_dc_decode.h"

namespace folvane {

namespace {

// How often the stage asks whether the decode is still wanted.
constexpr int32_t ROWS_PER_STOP_CHECK = 32;

// A profile whose own name says it is sRGB is the drawing space already:
// its pixels are shown as stored, bit for bit, as those of a picture
// without one.
bool namesSrgb(const std::string& description) {
    return description == "sRGB IEC61966-2.1" || description == "sRGB IEC61966-2-1" || description == "sRGB built-in" ||
           description == "sRGB";
}

// gAMA 1/2.2 without primaries of its own, or with sRGB's: the drawing
// space, near enough that turning the pixels would only round them.
bool isSrgbLike(const ColourSource& s) {
    constexpr uint32_t SRGB_GAMMA = 45455, SLACK = 100;
    if (s.pngGamma + SLACK < SRGB_GAMMA || s.pngGamma > SRGB_GAMMA + SLACK) return false;
    if (!s.pngChromaticities) return true;
    const PngChromaticities& c = *s.pngChromaticities;
    const int32_t srgb[] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    const int32_t got[] = {c.whiteX, c.whiteY, c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY};
    for (size_t i = 0; i < std::size(srgb); ++i)
        if (got[i] < srgb[i] - 200 || got[i] > srgb[i] + 200) return false;
    return true;
}

uint64_t fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The held pixels as Little CMS reads them; wide: 16-bit samples.
cmsUInt32Number inputFormat(HeldColour held, bool inverted, bool wide) {
    switch (held) {
    case HeldColour::Grey:
        // The first of the widened pixel's equal samples; the others passed over.
        return COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(wide ? 2 : 1);
    case HeldColour::Cmyk:
        return inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
    case HeldColour::Rgb:
        break;
    }
    return wide ? TYPE_BGRA_16 : TYPE_BGRA_8;
}

// A profile's colour space and class as its header's numbers: a damaged
// header may hold any number, which no enumeration of the library's names.
const char* spaceName(uint32_t s) {
    if (s == cmsSigRgbData) return "an RGB";
    if (s == cmsSigGrayData) return "a grey";
    if (s == cmsSigCmykData) return "a CMYK";
    return "another kind of";
}

struct ProfileKind {
    uint32_t space;
    uint32_t deviceClass;
};

// The header's fields of the profile's bytes (big-endian at 16 and 12).
ProfileKind kindOf(const std::vector<uint8_t>& profile) {
    const auto at = [&](size_t o) {
        return profile.size() < o + 4 ? 0u
                                      : uint32_t(profile[o]) << 24 | uint32_t(profile[o + 1]) << 16 |
                                            uint32_t(profile[o + 2]) << 8 | profile[o + 3];
    };
    return {at(16), at(12)};
}

const char* heldName(HeldColour h) {
    switch (h) {
    case HeldColour::Grey: return "a grey";
    case HeldColour::Cmyk: return "a CMYK";
    case HeldColour::Rgb: break;
    }
    return "an RGB";
}

uint32_t heldSpace(HeldColour h) {
    switch (h) {
    case HeldColour::Grey: return cmsSigGrayData;
    case HeldColour::Cmyk: return cmsSigCmykData;
    case HeldColour::Rgb: break;
    }
    return cmsSigRgbData;
}

struct Made {
    cmsHTRANSFORM transform = nullptr;
    std::string description; // the profile's own name
    std::string why;         // why there is none
    bool alreadySrgb = false;
};

std::string descriptionOf(cmsHPROFILE p) {
    char text[128] = {};
    cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof text);
    std::string d;
    for (const char* c = text; *c && d.size() < 80; ++c) d += static_cast<unsigned char>(*c) < 0x20 ? ' ' : *c;
    while (!d.empty() && d.back() == ' ') d.pop_back();
    return d;
}

// The transform from the profile into sRGB for the held pixels; the
// profile is let go of once it is made.
Made makeTransform(cmsHPROFILE in, ProfileKind kind, HeldColour held, cmsUInt32Number format) {
    Made m;
    if (!in) {
        m.why = "it is damaged";
        return m;
    }
    m.description = descriptionOf(in);
    if (kind.space != heldSpace(held)) {
        m.why = std::string(spaceName(kind.space)) + " profile on " + heldName(held) + " picture";
    } else if (kind.deviceClass == cmsSigLinkClass || kind.deviceClass == cmsSigAbstractClass ||
               kind.deviceClass == cmsSigNamedColorClass) {
        m.why = "it is no device's profile";
    } else if (held == HeldColour::Rgb && namesSrgb(m.description)) {
        m.alreadySrgb = true;
    } else if (cmsHPROFILE out = cmsCreate_sRGBProfile()) {
        m.transform = cmsCreateTransform(in, format, out, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
        cmsCloseProfile(out);
        if (!m.transform) m.why = "it is damaged"; // its tags, read only now, do not hold
    } else {
        m.why = "not enough memory";
    }
    cmsCloseProfile(in);
    return m;
}

cmsHPROFILE profileFromGamma(const ColourSource& s) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 100000.0 / s.pngGamma);
    if (!curve) return nullptr;
    cmsHPROFILE p = nullptr;
    if (s.held == HeldColour::Grey) {
        cmsCIExyY white{0.3127, 0.3290, 1.0};
        if (s.pngChromaticities) white = {s.pngChromaticities->whiteX / 100000.0, s.pngChromaticities->whiteY / 100000.0, 1.0};
        p = cmsCreateGrayProfile(&white, curve);
    } else {
        PngChromaticities c = s.pngChromaticities.value_or(PngChromaticities{31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});
        const cmsCIExyY white{c.whiteX / 100000.0, c.whiteY / 100000.0, 1.0};
        const cmsCIExyYTRIPLE primaries{{c.redX / 100000.0, c.redY / 100000.0, 1.0},
                                        {c.greenX / 100000.0, c.greenY / 100000.0, 1.0},
                                        {c.blueX / 100000.0, c.blueY / 100000.0, 1.0}};
        cmsToneCurve* curves[3] = {curve, curve, curve};
        p = cmsCreateRGBProfile(&white, &primaries, curves);
    }
    cmsFreeToneCurve(curve);
    return p;
}

// The transforms made, the last used first. They are used by one decode at
// a time: a decode that finds them in use makes one of its own and lets it
// go after.
struct KeptTransform {
    uint64_t key = 0;
    cmsHTRANSFORM transform = nullptr;
    std::string description;
};

class KeptTransforms {
public:
    ~KeptTransforms() {
        for (KeptTransform& k : kept_)
            if (k.transform) cmsDeleteTransform(k.transform);
    }
    bool take() { return !busy_.test_and_set(std::memory_order_acquire); }
    void giveBack() { busy_.clear(std::memory_order_release); }
    // Under take().
    const KeptTransform* find(uint64_t key) {
        for (size_t i = 0; i < KEPT; ++i)
            if (kept_[i].transform && kept_[i].key == key) {
                moveToFront(i);
                return &kept_[0];
            }
        return nullptr;
    }
    const KeptTransform* keep(uint64_t key, cmsHTRANSFORM t, std::string description) {
        if (kept_[KEPT - 1].transform) cmsDeleteTransform(kept_[KEPT - 1].transform);
        kept_[KEPT - 1] = {key, t, std::move(description)};
        moveToFront(KEPT - 1);
        return &kept_[0];
    }

private:
    static constexpr size_t KEPT = 4;
    void moveToFront(size_t i) {
        KeptTransform k = std::move(kept_[i]);
        for (; i > 0; --i) kept_[i] = std::move(kept_[i - 1]);
        kept_[0] = std::move(k);
    }
    KeptTransform kept_[KEPT];
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
};

KeptTransforms keptTransforms;

// A transform's blue, green, red into 4-byte pixels, the fourth byte of
// pixel x as alphaOf(x) gives it.
template <class Alpha>
void spreadBgr(const uint8_t* bgr, uint8_t* out, size_t width, Alpha alphaOf) {
    for (size_t x = 0; x < width; ++x) {
        out[4 * x] = bgr[3 * x];
        out[4 * x + 1] = bgr[3 * x + 1];
        out[4 * x + 2] = bgr[3 * x + 2];
        out[4 * x + 3] = alphaOf(x);
    }
}

bool transformRows(PixelBuffer& pixels, cmsHTRANSFORM t, const DecodeStop& stop) {
    const size_t width = size_t(pixels.width);
    auto* bgr = static_cast<uint8_t*>(std::malloc(width * 3));
    if (!bgr) return false;
    for (int32_t y = 0; y < pixels.height; ++y) {
        if (y % ROWS_PER_STOP_CHECK == 0 && decodeStopped(&stop)) {
            std::free(bgr);
            return false;
        }
        uint8_t* row = pixels.data.get() + size_t(y) * pixels.rowBytes();
        cmsDoTransform(t, row, bgr, static_cast<cmsUInt32Number>(width));
        spreadBgr(bgr, row, width, [](size_t) { return uint8_t{255}; });
    }
    std::free(bgr);
    return true;
}

} // namespace

void leaveUnmanaged(PixelBuffer& pixels, const ColourSource& source) {
    if (source.held != HeldColour::Cmyk || !pixels.data) return;
    for (int32_t y = 0; y < pixels.height; ++y)
        cmykRowToBgrx(pixels.data.get() + size_t(y) * pixels.rowBytes(), uint32_t(pixels.width), source.inksInverted);
}

namespace {

bool byGammaOf(const ColourSource& s) { return s.profile.empty() && s.pngGamma != 0 && !s.pngSrgb; }

// What the stage says of a source that needs no transform; none when it does.
std::optional<std::string> nothingToTurn(const ColourSource& source) {
    if (source.profile.empty() && !byGammaOf(source))
        return source.pngSrgb ? "sRGB" : source.ignored.empty() ? "none" : "profile ignored: " + source.ignored;
    if (byGammaOf(source) && isSrgbLike(source)) return std::string("sRGB (by its gamma)");
    return std::nullopt;
}

// The transform for the source's pixels as `format` gives them, from the
// kept ones or made now (and then kept, unless they are in use: then its
// own, let go of with the lease).
class TransformLease {
public:
    TransformLease(const ColourSource& source, cmsUInt32Number format) {
        cmsSetLogErrorHandler(nullptr); // a damaged profile is said in the note, not logged
        const bool byGamma = byGammaOf(source);
        uint64_t key = fnv1a(&format, sizeof format);
        if (byGamma) {
            const PngChromaticities c = source.pngChromaticities.value_or(PngChromaticities{});
            key = fnv1a(&source.pngGamma, sizeof source.pngGamma, fnv1a(&c, sizeof c, key ^ 1));
        } else {
            key = fnv1a(source.profile.data(), source.profile.size(), key);
        }
        kept_ = keptTransforms.take();
        if (const KeptTransform* found = kept_ ? keptTransforms.find(key) : nullptr) {
            transform_ = found->transform;
            description_ = found->description;
            return;
        }
        cmsHPROFILE in = byGamma ? profileFromGamma(source)
                                 : cmsOpenProfileFromMem(source.profile.data(),
                                                         static_cast<cmsUInt32Number>(source.profile.size()));
        const ProfileKind kind =
            byGamma ? ProfileKind{heldSpace(source.held), cmsSigDisplayClass} : kindOf(source.profile);
        Made made = makeTransform(in, kind, source.held, format);
        if (byGamma) {
            // Said as the display gamma that the file's exponent undoes.
            char gamma[32];
            std::snprintf(gamma, sizeof gamma, "gamma %.2f", 100000.0 / source.pngGamma);
            made.description = gamma;
        }
        if (made.alreadySrgb || !made.transform) {
            note_ = made.alreadySrgb ? made.description : "profile ignored: " + made.why;
            return;
        }
        description_ = made.description.empty() ? "the picture's profile" : made.description;
        if (kept_)
            transform_ = keptTransforms.keep(key, made.transform, description_)->transform;
        else
            transform_ = own_ = made.transform;
    }
    ~TransformLease() {
        if (own_) cmsDeleteTransform(own_);
        if (kept_) keptTransforms.giveBack();
    }
    TransformLease(const TransformLease&) = delete;
    TransformLease& operator=(const TransformLease&) = delete;

    // None: the pixels stay as they are, as note() says.
    cmsHTRANSFORM transform() const { return transform_; }
    const std::string& note() const { return note_; }
    std::string turnedNote() const { return description_ + " to sRGB"; }

private:
    bool kept_ = false;
    cmsHTRANSFORM transform_ = nullptr;
    cmsHTRANSFORM own_ = nullptr;
    std::string description_;
    std::string note_;
};

} // namespace

ColourOutcome applyColourStage(PixelBuffer& pixels, const ColourSource& source, const DecodeStop& stop) {
    ColourOutcome outcome;
    if (std::optional<std::string> note = nothingToTurn(source)) {
        leaveUnmanaged(pixels, source);
        outcome.note = std::move(*note);
        return outcome;
    }
    if (!pixels.data) {
        outcome.note = "none";
        return outcome;
    }
    bool done = false;
    {
        TransformLease lease(source, inputFormat(source.held, source.inksInverted, false));
        if (!lease.transform()) {
            leaveUnmanaged(pixels, source);
            outcome.note = lease.note();
            return outcome;
        }
        done = transformRows(pixels, lease.transform(), stop);
        outcome.note = lease.turnedNote();
    }
    if (!done) {
        if (decodeStopped(&stop)) {
            outcome.stopped = true;
            return outcome;
        }
        leaveUnmanaged(pixels, source);
        outcome.note = "profile ignored: not enough memory";
    }
    return outcome;
}

struct WideRowColour::Lease {
    Lease(const ColourSource& source, cmsUInt32Number format) : lease(source, format) {}
    TransformLease lease;
};

WideRowColour::WideRowColour() = default;
WideRowColour::~WideRowColour() = default;

std::unique_ptr<WideRowColour> WideRowColour::make(const ColourSource& source, std::string& note) {
    if (source.held == HeldColour::Cmyk) return nullptr;
    if (std::optional<std::string> nothing = nothingToTurn(source)) {
        note = std::move(*nothing);
        return nullptr;
    }
    try {
        std::unique_ptr<WideRowColour> wide(new WideRowColour);
        wide->lease_ = std::make_unique<Lease>(source, inputFormat(source.held, false, true));
        if (!wide->lease_->lease.transform()) {
            note = wide->lease_->lease.note();
            return nullptr;
        }
        note = wide->lease_->lease.turnedNote();
        return wide;
    } catch (...) {
        note = "profile ignored: not enough memory";
        return nullptr;
    }
}

bool WideRowColour::turn(const uint16_t* in, uint8_t* out, int32_t width) {
    if (width <= 0) return true;
    try {
        if (bgr_.size() < size_t(width) * 3) bgr_.resize(size_t(width) * 3);
    } catch (...) {
        return false;
    }
    cmsDoTransform(lease_->lease.transform(), in, bgr_.data(), static_cast<cmsUInt32Number>(width));
    // The alpha as the library cuts a sample to 8 bits.
    spreadBgr(bgr_.data(), out, size_t(width),
              [in](size_t x) { return uint8_t((uint32_t(in[4 * x + 3]) * 255 + 32767) / 65535); });
    return true;
}

} // namespace folvane
