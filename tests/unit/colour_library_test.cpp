// Little CMS as linked into the core: RGB profiles made from their primaries,
// written to memory and read back as an embedded profile would be, pixels
// converted between two of them, and profiles whose bytes are damaged (as
// outside input may be) giving no conversion at all.
#include "content/pictures/colour_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <lcms2.h>

namespace folvane {
namespace {

struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

// A display profile with D65 white and gamma 2.2 on every channel.
Profile rgbProfile(cmsCIExyY red, cmsCIExyY green, cmsCIExyY blue) {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{red, green, blue};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    Profile p(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(gamma);
    return p;
}

Profile srgbLike() { return rgbProfile({0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}); }
Profile adobeLike() { return rgbProfile({0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}); }

std::vector<uint8_t> saved(const Profile& p) {
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(p.get(), nullptr, &size)) return {};
    std::vector<uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(p.get(), bytes.data(), &size)) return {};
    bytes.resize(size);
    return bytes;
}

Profile opened(const std::vector<uint8_t>& bytes) {
    return Profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
}

Transform transform(const Profile& from, cmsUInt32Number fromFormat, const Profile& to,
                    cmsUInt32Number toFormat) {
    return Transform(cmsCreateTransform(from.get(), fromFormat, to.get(), toFormat, INTENT_PERCEPTUAL, 0));
}

TEST(ColourLibrary, ProfileReadBackFromMemoryConvertsPixelsBothWays) {
    const Profile srgb = srgbLike();
    ASSERT_TRUE(srgb);
    const std::vector<uint8_t> bytes = saved(adobeLike());
    ASSERT_GT(bytes.size(), 128u);
    const Profile adobe = opened(bytes);
    ASSERT_TRUE(adobe);
    EXPECT_EQ(cmsGetColorSpace(adobe.get()), cmsSigRgbData);
    EXPECT_EQ(cmsGetDeviceClass(adobe.get()), cmsSigDisplayClass);

    // The wider space's values of sRGB's primaries, worked out by hand from
    // the two sets of primaries (the red and blue ones are shared); the
    // neutrals stay as they are, the whites and gammas being the same.
    struct Case {
        uint8_t in[3];
        uint8_t out[3];
    };
    const Case cases[] = {
        {{255, 0, 0}, {219, 0, 0}},       {{0, 255, 0}, {144, 255, 60}},
        {{0, 0, 255}, {0, 0, 250}},       {{255, 255, 255}, {255, 255, 255}},
        {{128, 128, 128}, {128, 128, 128}}, {{0, 0, 0}, {0, 0, 0}},
    };
    const Transform toAdobe = transform(srgb, TYPE_RGB_8, adobe, TYPE_RGB_8);
    ASSERT_TRUE(toAdobe);
    for (const Case& c : cases) {
        uint8_t out[3] = {};
        cmsDoTransform(toAdobe.get(), c.in, out, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.out[i], 1) << "from " << int(c.in[0]) << "," << int(c.in[1]) << ","
                                              << int(c.in[2]) << " channel " << i;
    }

    // And back: the colours of the narrower space return where they were.
    // (Not quite at 0, where gamma 2.2 magnifies the rounding of the stored
    // primaries some hundred times.)
    const Transform there = transform(srgb, TYPE_RGB_DBL, adobe, TYPE_RGB_DBL);
    const Transform back = transform(adobe, TYPE_RGB_DBL, srgb, TYPE_RGB_DBL);
    ASSERT_TRUE(there && back);
    const double colours[][3] = {{1, 0.05, 0.05}, {0.05, 1, 0.05}, {0.05, 0.05, 1}, {0.78, 0.47, 0.16}, {0.05, 0.1, 0.15}};
    for (const auto& colour : colours) {
        double mid[3] = {}, again[3] = {};
        cmsDoTransform(there.get(), colour, mid, 1);
        cmsDoTransform(back.get(), mid, again, 1);
        double moved = 0;
        for (int i = 0; i < 3; ++i) {
            moved = std::max(moved, std::abs(mid[i] - colour[i]));
            EXPECT_NEAR(again[i], colour[i], 1e-5) << colour[0] << "," << colour[1] << "," << colour[2];
        }
        EXPECT_GT(moved, 0.01) << colour[0] << "," << colour[1] << "," << colour[2];
    }
}

TEST(ColourLibrary, DamagedProfileGivesNoConversion) {
    const Profile srgb = srgbLike();
    const std::vector<uint8_t> good = saved(adobeLike());
    ASSERT_GT(good.size(), 200u);
    ASSERT_TRUE(transform(srgb, TYPE_RGB_8, opened(good), TYPE_RGB_8));

    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(n)); };
    auto with = [&](size_t at, std::vector<uint8_t> patch) {
        std::vector<uint8_t> b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + ptrdiff_t(at));
        return b;
    };
    // The header is 128 bytes ("acsp" at 36), the tag count follows it.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"nothing", {}},
        {"the header cut short", cut(100)},
        {"the header alone", cut(128)},
        {"another signature", with(36, {'a', 'c', 's', 'x'})},
        {"more tags than bytes", with(128, {0x7f, 0xff, 0xff, 0xff})},
        {"no tags", with(128, {0, 0, 0, 0})},
        {"the tags cut off halfway", cut(good.size() / 2)},
    };
    for (const auto& c : cases) {
        const Profile p = opened(c.bytes);
        EXPECT_FALSE(p && transform(srgb, TYPE_RGB_8, p, TYPE_RGB_8)) << c.what;
    }
}

// The library linked is the one whose header the core was compiled with.
TEST(ColourLibrary, LinkedVersionIsTheHeaders) {
    std::string header = std::to_string(LCMS_VERSION / 1000) + "." + std::to_string(LCMS_VERSION % 1000 / 10);
    if (LCMS_VERSION % 10 != 0) header += "." + std::to_string(LCMS_VERSION % 10);
    EXPECT_EQ(colourLibraryVersion(), header);
}

} // namespace
} // namespace folvane
