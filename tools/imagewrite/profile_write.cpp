// Colour profiles made with Little CMS, and as the files carry them: JPEG
// APP2 parts and a PNG's iCCP chunk.

#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "tools/imagewrite/image_write.h"

namespace folvane::imagewrite {

std::vector<std::vector<uint8_t>> iccApp2Payloads(const std::vector<uint8_t>& profile, int parts) {
    std::vector<std::vector<uint8_t>> out;
    if (parts < 1 || parts > 255) return out;
    // Rounded up, so that the parts together cover the whole profile: 10 bytes in 4 parts give 3
    // for each, cut as 3, 3, 3 and 1. The part number and the count take one byte each after the
    // mark, which is why parts stops at 255.
    const size_t each = (profile.size() + size_t(parts) - 1) / size_t(parts);
    for (int n = 0; n < parts; ++n) {
        static constexpr char MARK[] = "ICC_PROFILE";
        std::vector<uint8_t> p(MARK, MARK + sizeof MARK); // with its zero
        p.push_back(uint8_t(n + 1));
        p.push_back(uint8_t(parts));
        // Both ends are held to the profile's size. 5 bytes in 4 parts give slices of 2, 2, 1 and
        // 0: the last would start at 6, is pulled back to 5, and goes out as a bare header, so the
        // count in every header stays true.
        const size_t from = std::min(profile.size(), size_t(n) * each);
        const size_t to = std::min(profile.size(), from + each);
        p.insert(p.end(), profile.begin() + long(from), profile.begin() + long(to));
        out.push_back(std::move(p));
    }
    return out;
}

// Builds the chunk's data alone, without length, type or checksum: the name, its ending zero, the
// compression method and the zlib stream. Empty when zlib fails.
std::vector<uint8_t> pngIccpData(const std::vector<uint8_t>& profile, const char* name) {
    std::vector<uint8_t> out(name, name + std::strlen(name));
    out.push_back(0);
    out.push_back(0); // deflate
    // The bound is zlib's worst case, so the output has room even for bytes that do not shrink.
    // compress2 then replaces size with the real length, and only that much is copied.
    uLongf size = compressBound(uLong(profile.size()));
    std::vector<uint8_t> deflated(size);
    if (compress2(deflated.data(), &size, profile.data(), uLong(profile.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
    out.insert(out.end(), deflated.begin(), deflated.begin() + long(size));
    return out;
}

namespace {

// Takes over the profile and closes it, so callers pass a fresh handle and must not touch it
// afterwards. A null handle gives an empty result, and a null description leaves the profile's own
// in place.
std::vector<uint8_t> saved(cmsHPROFILE p, const char* description) {
    if (!p) return {};
    if (description) {
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(mlu, "en", "US", description);
        cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
        cmsMLUfree(mlu);
    }
    cmsUInt32Number n = 0;
    std::vector<uint8_t> bytes;
    // With a null buffer the call only reports the size needed; the second call fills the bytes. A
    // failure of either leaves the result empty.
    if (cmsSaveProfileToMem(p, nullptr, &n)) {
        bytes.resize(n);
        if (!cmsSaveProfileToMem(p, bytes.data(), &n)) bytes.clear();
    }
    cmsCloseProfile(p);
    return bytes;
}

// The printer's table: inks to Lab, through a light a little warmer than
// the plain formula's.
int cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    cmsHTRANSFORM toLab = static_cast<cmsHTRANSFORM>(cargo);
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    // Each ink dims one channel and black dims all three. Bare paper gives 1, 0.95 and 0.9; full
    // black gives 0 for each.
    const double rgb[3] = {(1 - c) * (1 - k), (1 - m) * (1 - k) * 0.95, (1 - y) * (1 - k) * 0.9};
    cmsCIELab lab;
    cmsDoTransform(toLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

} // namespace

std::vector<uint8_t> adobeRgbLikeProfile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    // One curve serves all three channels, so it is freed once, after the profile has been saved.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    std::vector<uint8_t> bytes = saved(cmsCreateRGBProfile(&white, &primaries, curves), "Adobe RGB (1998)");
    cmsFreeToneCurve(gamma);
    return bytes;
}

std::vector<uint8_t> linearGreyProfile() {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    std::vector<uint8_t> bytes = saved(cmsCreateGrayProfile(cmsD50_xyY(), linear), "Linear grey");
    cmsFreeToneCurve(linear);
    return bytes;
}

std::vector<uint8_t> pressCmykProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 2.1); // a lut16 table, which takes a table alone
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine grid points for each of four inks make 9^4 = 6561 nodes, each with three Lab values.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    // Calls cmykToLab once per node with toLab as its cargo, so the transform must live until this
    // returns.
    cmsStageSampleCLut16bit(table, cmykToLab, toLab, 0);
    // The pipeline owns the table from here on: freeing the pipeline frees both.
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, table);
    cmsWriteTag(p, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return saved(p, "Press CMYK");
}

std::vector<uint8_t> srgbProfile() { return saved(cmsCreate_sRGBProfile(), nullptr); }

// Takes a colour as 0xRRGGBB and returns it in the same form. When the profile cannot be opened,
// or is not an RGB one and so yields no transform, the colour comes back unchanged.
uint32_t srgbThrough(const std::vector<uint8_t>& profile, uint32_t rgb) {
    cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = in && out ? cmsCreateTransform(in, TYPE_RGB_8, out, TYPE_RGB_8, INTENT_PERCEPTUAL, 0) : nullptr;
    uint8_t from[3] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)}, to[3] = {};
    if (t) cmsDoTransform(t, from, to, 1);
    if (t) cmsDeleteTransform(t);
    if (out) cmsCloseProfile(out);
    if (in) cmsCloseProfile(in);
    return t ? uint32_t(to[0]) << 16 | uint32_t(to[1]) << 8 | to[2] : rgb;
}

} // namespace folvane::imagewrite
