// Colour as the scan was made: a profile's parts found in a JPEG, a PNG and
// a WebP, and the colour stage turning held pixels into sRGB. The profiles
// are made here with Little CMS itself, and what the stage must give is the
// library's own transform of the same numbers.
#include "content/pictures/colour_stage.h"

#include <gtest/gtest.h>

#include <lcms2.h>
#include <webp/encode.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/pictures/picture_file.h"
#include "tools/imagewrite/image_write.h"

namespace folvane {
namespace {

// A lossless WebP of RGB rows, as libwebp's encoder writes it.
std::vector<uint8_t> webpOf(const std::vector<uint8_t>& rgb, int width, int height) {
    // The encoder allocates the output itself, so it is copied into a vector and handed back
    // through WebPFree. A failed encode returns size 0 with a null pointer, which makes an empty
    // vector; callers see the failure as an empty file.
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &out);
    std::vector<uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// ---- profiles made for the tests ---------------------------------------------

using imagewrite::adobeRgbLikeProfile;
using imagewrite::linearGreyProfile;
using imagewrite::pressCmykProfile;
using imagewrite::srgbProfile;

// ---- pixels -----------------------------------------------------------------

// Every held pixel's four bytes, in a row of a few colours.
PixelBuffer heldPixels(const std::vector<std::array<uint8_t, 4>>& colours, int32_t height = 3) {
    // The buffer is as wide as the list of colours and every row repeats it, so a test that needs
    // a given pixel count sets it by the list's length times the height.
    PixelBuffer p = *allocatePixelBuffer(int32_t(colours.size()), height);
    // Rows are packed with no gap between them: with five colours, the pixel at x 2, y 1 starts at
    // byte (1 * 5 + 2) * 4 = 28.
    for (int32_t y = 0; y < height; ++y)
        for (size_t x = 0; x < colours.size(); ++x)
            std::memcpy(p.data.get() + (size_t(y) * colours.size() + x) * 4, colours[x].data(), 4);
    return p;
}

// What Little CMS makes of the held pixels' numbers through the profile,
// as blue, green, red, 255.
PixelBuffer librarysOwn(const PixelBuffer& held, const std::vector<uint8_t>& profile, cmsUInt32Number inputFormat) {
    // The transform is built afresh on each call and shares nothing with the stage under test, so
    // a transform the stage has kept cannot colour the expected result.
    cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(in, inputFormat, out, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    PixelBuffer want = *allocatePixelBuffer(held.width, held.height);
    // Little CMS skips the fourth byte of TYPE_BGRA_8 output unless told to copy alpha, so it has
    // to hold 255 before the transform runs.
    std::memset(want.data.get(), 255, want.rowBytes() * size_t(want.height));
    // The whole picture goes through as one run of pixels, 5 by 3 as 15, which relies on the rows
    // being packed without padding.
    cmsDoTransform(t, held.data.get(), want.data.get(), cmsUInt32Number(held.width) * cmsUInt32Number(held.height));
    cmsDeleteTransform(t);
    cmsCloseProfile(out);
    cmsCloseProfile(in);
    return want;
}

// A copy, not a view: it can be taken before the stage rewrites the pixels in place, and two of
// them compare by content in EXPECT_EQ.
std::vector<uint8_t> bytesOf(const PixelBuffer& p) {
    return std::vector<uint8_t>(p.data.get(), p.data.get() + p.rowBytes() * size_t(p.height));
}

// Looks at every byte, the fourth of each pixel included. The extent is taken from the first
// buffer, so the second must be at least as large.
int largestDifference(const PixelBuffer& a, const PixelBuffer& b) {
    int d = 0;
    // The bytes are promoted to int before the subtraction, so 10 against 250 gives -240 and
    // counts as 240 instead of wrapping round.
    for (size_t i = 0; i < a.rowBytes() * size_t(a.height); ++i) d = std::max(d, std::abs(a.data.get()[i] - b.data.get()[i]));
    return d;
}

// ---- where profiles come from ------------------------------------------------

TEST(JpegProfile, ItsPartsAreJoinedInTheOrderOfTheirNumbersOrNotAtAll) {
    // Since 31 is odd, the bytes run through all 256 values (0, 31, 62 and so on) before
    // repeating, so parts joined in the wrong order show up in the comparison.
    std::vector<uint8_t> profile(1000);
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = uint8_t(i * 31);
    const auto parts = [&](int n) { return imagewrite::iccApp2Payloads(profile, n); };
    const std::vector<uint8_t> other = {'M', 'P', 'F', 0, 1, 2}; // an APP2 of another kind
    struct Case {
        int line;
        std::vector<std::vector<uint8_t>> payloads;
        bool joined;
        const char* ignored;
    };
    // One valid split into three, from which the rows below drop, repeat, reorder or alter parts.
    const auto three = parts(3);
    std::vector<uint8_t> wrongCount = three[1];
    // An ICC payload starts with the 12 bytes of "ICC_PROFILE" and its zero, then the part's
    // number, then the count of parts at index 13. This middle part now claims four parts where
    // its neighbours say three.
    wrongCount[13] = 4;
    // The reason stays empty both when the join succeeds and when no payload belongs to a profile:
    // a picture without a profile has had nothing ignored.
    const Case kCases[] = {
        {__LINE__, parts(1), true, ""},
        {__LINE__, parts(2), true, ""},
        {__LINE__, {three[2], other, three[0], three[1]}, true, ""}, // out of order, another APP2 among them
        {__LINE__, {three[0], three[2]}, false, "a part of it is missing"},
        {__LINE__, {three[0], three[1], three[1], three[2]}, false, "a part of it is repeated"},
        {__LINE__, {three[0], wrongCount, three[2]}, false, "its parts are numbered wrongly"},
        {__LINE__, {other}, false, ""},
        {__LINE__, {}, false, ""},
    };
    for (const Case& c : kCases) {
        // The row's own source line goes into the failure message, since the loop body's line is
        // the same for every row.
        SCOPED_TRACE(c.line);
        // Declared inside the loop, so a reason left by one row cannot satisfy or spoil the next.
        std::string ignored;
        const auto joined = joinJpegProfile(c.payloads, ignored);
        EXPECT_EQ(joined.has_value(), c.joined);
        // EXPECT_EQ lets the test run on after a mismatch, so the value is read only when there is
        // one.
        if (joined) {
            EXPECT_EQ(*joined, profile);
        }
        EXPECT_EQ(ignored, c.ignored);
    }
}

// Three kinds of file are told apart here: one with no extra chunks, one extended with other
// metadata only, and one that does carry a profile. Only the last may give a result.
TEST(WebpProfile, TheIccpChunkOfAnExtendedFileAndNoOther) {
    const std::vector<uint8_t> profile = adobeRgbLikeProfile();
    std::vector<uint8_t> rows(4 * 4 * 3, 0x80);
    const std::vector<uint8_t> plain = webpOf(rows, 4, 4);
    // An empty vector here means that the encoder failed, and the chunk helpers below would have
    // no file to work on.
    ASSERT_FALSE(plain.empty());
    std::string ignored;
    EXPECT_FALSE(webpProfile(plain, ignored));
    EXPECT_FALSE(webpProfile(imagewrite::withWebpExif(plain, 4, 4, {1, 2, 3}), ignored));
    const std::vector<uint8_t> withProfile = imagewrite::withWebpChunk(plain, 4, 4, "ICCP", profile);
    // Comparing the optional with a vector demands both that a profile was found and that its
    // bytes are unchanged.
    EXPECT_EQ(webpProfile(withProfile, ignored), profile);
    // A chunk that claims more than the file holds.
    std::vector<uint8_t> cut(withProfile.begin(), withProfile.begin() + 40);
    // The RIFF header takes 12 bytes, the VP8X chunk 18 and the ICCP chunk's own header 8, so a
    // cut at 40 keeps the declared size readable but leaves just two bytes of the profile.
    EXPECT_FALSE(webpProfile(cut, ignored));
    EXPECT_EQ(ignored, "its chunk runs past the end of the file");
    // The answer is the four-character signature from the profile's header, so the RGB one ends in
    // a space. The 200 zero bytes are longer than the 128-byte header, so they are turned down for
    // their content and not for their length.
    EXPECT_EQ(profileColourSpace(profile), "RGB ");
    EXPECT_EQ(profileColourSpace(pressCmykProfile()), "CMYK");
    EXPECT_EQ(profileColourSpace(std::vector<uint8_t>(200, 0)), "");
}

// ---- the stage ---------------------------------------------------------------

TEST(ColourStage, TurnsHeldPixelsIntoSrgbAsTheLibraryDoes) {
    // The same bytes serve every kind of held pixel. As blue, green, red the first is a strong
    // red; as inks it is 40 cyan, 60 magenta, 200 yellow and 255 black.
    const std::vector<std::array<uint8_t, 4>> colours = {
        {40, 60, 200, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {10, 200, 30, 255}, {128, 128, 128, 255}};
    struct Case {
        int line;
        std::vector<uint8_t> profile;
        HeldColour held;
        bool inverted;
        cmsUInt32Number format; // the held numbers as the library reads them
        const char* note;
    } const kCases[] = {
        {__LINE__, adobeRgbLikeProfile(), HeldColour::Rgb, false, TYPE_BGRA_8, "Adobe RGB (1998) to sRGB"},
        // A grey picture's widened pixels: the first of the equal bytes.
        {__LINE__, linearGreyProfile(), HeldColour::Grey, false,
         COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1), "Linear grey to sRGB"},
        {__LINE__, pressCmykProfile(), HeldColour::Cmyk, false, TYPE_CMYK_8, "Press CMYK to sRGB"},
        // An Adobe marker's inks: 255 is no ink.
        {__LINE__, pressCmykProfile(), HeldColour::Cmyk, true, TYPE_CMYK_8_REV, "Press CMYK to sRGB"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<std::array<uint8_t, 4>> held = colours;
        // Grey pixels are held widened, with the value repeated in three bytes, so {40, 60, 200,
        // 255} becomes {40, 40, 40, 255}. The library's format reads the first byte and steps over
        // the other three.
        if (c.held == HeldColour::Grey)
            for (auto& p : held) p = {p[0], p[0], p[0], 255};
        PixelBuffer pixels = heldPixels(held);
        // Must come before the stage is applied, which overwrites these same pixels with its
        // result.
        const PixelBuffer want = librarysOwn(pixels, c.profile, c.format);
        ColourSource source;
        source.profile = c.profile;
        source.held = c.held;
        source.inksInverted = c.inverted;
        const ColourOutcome outcome = applyColourStage(pixels, source);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(outcome.note, c.note);
        // No tolerance: the stage has to match the library to the bit, with 255 in the fourth byte
        // even where black ink was held there.
        EXPECT_EQ(bytesOf(pixels), bytesOf(want));
        // The transform kept serves the next picture alike.
        PixelBuffer again = heldPixels(held);
        // A fresh buffer is needed because the first one now holds sRGB, and converting it again
        // would give other numbers.
        applyColourStage(again, source);
        EXPECT_EQ(bytesOf(again), bytesOf(want));
    }
}

TEST(ColourStage, AProfileThatCannotServeLeavesThePixelsAsDecoded) {
    std::vector<uint8_t> damaged = adobeRgbLikeProfile();
    // Half the file keeps the header intact while data that the tag table points to is gone.
    damaged.resize(damaged.size() / 2);
    std::vector<uint8_t> noise(600);
    // A fixed pattern (7, 138, 13 and so on, modulo 256) in place of random bytes, so a failure
    // repeats. At 600 bytes it is longer than a profile header, so length alone does not rule it
    // out.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 131 + 7);
    struct Case {
        int line;
        std::vector<uint8_t> profile;
        HeldColour held;
        const char* note;
    } const kCases[] = {
        {__LINE__, adobeRgbLikeProfile(), HeldColour::Grey, "profile ignored: an RGB profile on a grey picture"},
        {__LINE__, linearGreyProfile(), HeldColour::Rgb, "profile ignored: a grey profile on an RGB picture"},
        {__LINE__, pressCmykProfile(), HeldColour::Rgb, "profile ignored: a CMYK profile on an RGB picture"},
        {__LINE__, damaged, HeldColour::Rgb, "profile ignored: it is damaged"},
        {__LINE__, noise, HeldColour::Rgb, "profile ignored: it is damaged"},
        // The drawing space itself: the stored numbers, bit for bit.
        {__LINE__, srgbProfile(), HeldColour::Rgb, "sRGB built-in"},
        {__LINE__, {}, HeldColour::Rgb, "none"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        PixelBuffer pixels = heldPixels({{40, 60, 200, 255}, {90, 90, 90, 255}});
        // Taken before the call, as the stage works in place and there is no other record of the
        // decoded numbers.
        const std::vector<uint8_t> before = bytesOf(pixels);
        ColourSource source;
        source.profile = c.profile;
        source.held = c.held;
        EXPECT_EQ(applyColourStage(pixels, source).note, c.note);
        EXPECT_EQ(bytesOf(pixels), before);
    }
    // Inks no profile turns become RGB as the JPEG readers make them.
    PixelBuffer inks = heldPixels({{0, 255, 255, 0}, {0, 0, 0, 0}});
    ColourSource source;
    // A grey profile cannot describe four inks, so this takes the path of an ignored profile.
    // Unlike RGB or grey pixels, inks cannot stay as they are, because the result has to be
    // drawable.
    source.profile = linearGreyProfile();
    source.held = HeldColour::Cmyk;
    applyColourStage(inks, source);
    // No cyan with full magenta and yellow gives red, written 0, 0, 255, 255 in blue, green, red
    // order; no ink at all gives white. The two pixels repeat over the three rows, 24 bytes in
    // all.
    EXPECT_EQ(bytesOf(inks), (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255,
                                                   255, 0, 0, 255, 255, 255, 255, 255, 255}));
}

TEST(ColourStage, AStopEndsItAndThePixelsAreNotToBeShown) {
    PixelBuffer pixels = heldPixels({{40, 60, 200, 255}}, 100);
    ColourSource source;
    source.profile = adobeRgbLikeProfile();
    // The callback asks for a stop from its first call on. Just the flag is checked, since the
    // contents of the buffer after a stop are not promised.
    EXPECT_TRUE(applyColourStage(pixels, source, [] { return true; }).stopped);
}

// ---- through the decoders ------------------------------------------------------

DecodeTarget areaFor(int32_t colourManagement) {
    // The target is 64 by 48, which the test of CMYK files relies on: a picture 512 wide has to
    // come out at 1/8. A colourManagement of 0 gives the stored colours and 1 applies the profile.
    DecodeTarget t{Rect{0, 0, 64, 48}, 1, 1, 1, false, 0};
    t.colourManagement = colourManagement;
    return t;
}

// A flat picture's rows: a red, a green and a grey band.
std::vector<uint8_t> bandRows(int width, int height) {
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rows[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // Integer division splits the width into thirds: at 96 wide, x 0 to 31 is band 0, 32
            // to 63 band 1 and 64 to 95 band 2.
            const int band = x * 3 / width;
            p[0] = band == 0 ? 200 : band == 1 ? 30 : 128;
            p[1] = band == 0 ? 60 : band == 1 ? 180 : 128;
            p[2] = band == 0 ? 40 : band == 1 ? 50 : 128;
        }
    return rows;
}

// The picture decoded with colour management and without: the first is
// the library's transform of the second through the profile, and the
// second is what the file gives without a profile at all.
void expectManaged(const std::vector<uint8_t>& file, const std::vector<uint8_t>& plainFile,
                   const std::vector<uint8_t>& profile, const char* note) {
    std::optional<ScaledPixels> managed = decodePictureBytesFor(file, areaFor(1), {});
    std::optional<ScaledPixels> stored = decodePictureBytesFor(file, areaFor(0), {});
    std::optional<ScaledPixels> plain = decodePictureBytesFor(plainFile, areaFor(1), {});
    // A failed ASSERT returns from this helper alone; the calling test carries on with its next
    // file.
    ASSERT_TRUE(managed && stored && plain);
    EXPECT_EQ(managed->colour, note);
    EXPECT_EQ(plain->colour, "none");
    // With management off the embedded profile must leave no trace, so the file with it and the
    // file without it decode to the same bytes.
    EXPECT_EQ(bytesOf(stored->pixels), bytesOf(plain->pixels));
    // The unmanaged decode supplies the input numbers, so losses from a lossy format fall on both
    // sides alike and an exact match can be asked for.
    EXPECT_EQ(bytesOf(managed->pixels), bytesOf(librarysOwn(stored->pixels, profile, TYPE_BGRA_8)));
    // Guards the check above: with a profile that hardly moved these bands, a stage that did
    // nothing could come close to passing.
    EXPECT_GT(largestDifference(managed->pixels, stored->pixels), 10); // visibly other colours
}

TEST(ColourStage, AJpegsProfileInOneTwoOrThreeSegmentsIsApplied) {
    const std::vector<uint8_t> profile = adobeRgbLikeProfile();
    const std::vector<uint8_t> rows = bandRows(96, 64);
    std::string error;
    std::vector<uint8_t> plain;
    // Encoded with the same rows and default options as the tagged files, so the compressed
    // picture is the same and the profile segments are the one difference.
    ASSERT_TRUE(imagewrite::encodeJpeg({96, 64, 3, rows.data()}, {}, plain, error)) << error;
    for (int parts : {1, 2, 3}) {
        SCOPED_TRACE(parts);
        imagewrite::JpegOptions options;
        options.app2 = imagewrite::iccApp2Payloads(profile, parts);
        // Swapping the first and last parts makes the file carry them as 3, 2, 1, so the reader
        // has to go by their numbers and not by their place.
        if (parts == 3) std::swap(options.app2[0], options.app2[2]); // out of order
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(imagewrite::encodeJpeg({96, 64, 3, rows.data()}, options, jpeg, error)) << error;
        expectManaged(jpeg, plain, profile, "Adobe RGB (1998) to sRGB");
    }
    // One part missing: shown as stored, and said so.
    imagewrite::JpegOptions options;
    options.app2 = imagewrite::iccApp2Payloads(profile, 3);
    // Removes the middle part, leaving numbers 1 and 3 of a declared three.
    options.app2.erase(options.app2.begin() + 1);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(imagewrite::encodeJpeg({96, 64, 3, rows.data()}, options, jpeg, error)) << error;
    std::optional<ScaledPixels> decoded = decodePictureBytesFor(jpeg, areaFor(1), {});
    std::optional<ScaledPixels> unmanaged = decodePictureBytesFor(plain, areaFor(1), {});
    ASSERT_TRUE(decoded && unmanaged);
    EXPECT_EQ(decoded->colour, "profile ignored: a part of it is missing");
    EXPECT_EQ(bytesOf(decoded->pixels), bytesOf(unmanaged->pixels));
}

TEST(ColourStage, APngsIccpAndAWebpsIccpAreApplied) {
    const std::vector<uint8_t> profile = adobeRgbLikeProfile();
    const std::vector<uint8_t> rows = bandRows(96, 64);
    const std::vector<uint8_t> png = imagewrite::encodePng({96, 64, 3, rows.data()});
    // PNG stores the profile compressed behind a name, so its chunk data has to be built first;
    // the WebP chunk below takes the profile's bytes as they are.
    expectManaged(imagewrite::withPngChunk(png, "iCCP", imagewrite::pngIccpData(profile)), png, profile,
                  "Adobe RGB (1998) to sRGB");
    const std::vector<uint8_t> webp = webpOf(rows, 96, 64);
    expectManaged(imagewrite::withWebpChunk(webp, 96, 64, "ICCP", profile), webp, profile, "Adobe RGB (1998) to sRGB");
}

TEST(ColourStage, AGreyPngWithAnRgbProfileIsShownAsStored) {
    std::vector<uint8_t> grey(size_t(64) * 48);
    // A ramp in steps of 5 that wraps at 256, so the picture holds dark, middle and light greys.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 5);
    const std::vector<uint8_t> png = imagewrite::encodePng({64, 48, 1, grey.data()});
    const std::vector<uint8_t> tagged =
        imagewrite::withPngChunk(png, "iCCP", imagewrite::pngIccpData(adobeRgbLikeProfile()));
    std::optional<ScaledPixels> shown = decodePictureBytesFor(tagged, areaFor(1), {});
    std::optional<ScaledPixels> plain = decodePictureBytesFor(png, areaFor(1), {});
    ASSERT_TRUE(shown && plain);
    // An RGB profile does not fit a picture with one channel, so the result has to equal the file
    // that never had one.
    EXPECT_EQ(bytesOf(shown->pixels), bytesOf(plain->pixels));
    // And a grey profile on it is applied.
    std::optional<ScaledPixels> linear = decodePictureBytesFor(
        imagewrite::withPngChunk(png, "iCCP", imagewrite::pngIccpData(linearGreyProfile())), areaFor(1), {});
    ASSERT_TRUE(linear);
    EXPECT_EQ(linear->colour, "Linear grey to sRGB");
    // On a linear curve a stored 128 stands for half the light, which sRGB writes as about 188, so
    // the middle greys move far more than 10.
    EXPECT_GT(largestDifference(linear->pixels, plain->pixels), 10);
}

TEST(ColourStage, APngsGammaWithoutAProfileIsHonouredAndSrgbsLeftAlone) {
    const std::vector<uint8_t> rows = bandRows(96, 64);
    const std::vector<uint8_t> png = imagewrite::encodePng({96, 64, 3, rows.data()});
    // PNG integers are stored with the high byte first: 55556 becomes 0, 0, 217, 4. The gAMA chunk
    // holds the gamma times 100000, so that value reads as 0.55556, or 1/1.8.
    const auto be32 = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
    // gAMA 1/1.8, as old Macintosh files were written: lighter than sRGB's.
    std::optional<ScaledPixels> mac =
        decodePictureBytesFor(imagewrite::withPngChunk(png, "gAMA", be32(55556)), areaFor(1), {});
    std::optional<ScaledPixels> plain = decodePictureBytesFor(png, areaFor(1), {});
    ASSERT_TRUE(mac && plain);
    EXPECT_EQ(mac->colour, "gamma 1.80 to sRGB");
    // The grey band shows the size of the change: 128 at gamma 1.8 is about 0.29 of full light,
    // which sRGB writes as about 146.
    EXPECT_GT(largestDifference(mac->pixels, plain->pixels), 5);
    // 1/2.2 and sRGB: the stored numbers.
    for (const auto& [type, data] : {std::pair<const char*, std::vector<uint8_t>>{"gAMA", be32(45455)},
                                     std::pair<const char*, std::vector<uint8_t>>{"sRGB", {0}}}) {
        SCOPED_TRACE(type);
        std::optional<ScaledPixels> d = decodePictureBytesFor(imagewrite::withPngChunk(png, type, data), areaFor(1), {});
        ASSERT_TRUE(d);
        // A gamma of 2.2 is not exactly sRGB's curve, yet it is taken as equal to it: the bytes
        // must match exactly, with no small conversion applied.
        EXPECT_EQ(bytesOf(d->pixels), bytesOf(plain->pixels));
    }
}

TEST(ColourStage, ACmykJpegsInksAreTurnedThroughItsProfile) {
    const std::vector<uint8_t> profile = pressCmykProfile();
    // Flat inks, so that the lossy file gives them back within a step.
    constexpr uint8_t kInks[4] = {20, 150, 200, 30};
    // Baseline at its own size, and progressive at 1/8, which the reader of
    // progressive files makes.
    for (const int width : {64, 512}) {
        for (const bool adobe : {false, true}) {
            SCOPED_TRACE(testing::Message() << width << (adobe ? " with the Adobe marker" : ""));
            // Both sizes keep the target's shape: 64 by 48 fits it as it is, and 512 by 384
            // reaches it at exactly 1/8.
            const int height = width * 3 / 4;
            // Under the marker 255 is no ink: the same inks stored the other way up.
            uint8_t stored4[4];
            // With the marker the inks 20, 150, 200, 30 are stored as 235, 105, 55, 225. Both
            // files describe the same print.
            for (int i = 0; i < 4; ++i) stored4[i] = adobe ? uint8_t(255 - kInks[i]) : kInks[i];
            std::vector<uint8_t> inks(size_t(width) * size_t(height) * 4);
            for (size_t i = 0; i < inks.size(); ++i) inks[i] = stored4[i % 4];
            imagewrite::JpegOptions options;
            // Flat inks at top quality keep the loss small enough for the narrow tolerance at the
            // end.
            options.quality = 100;
            options.progressive = width > 64;
            options.stored = imagewrite::JpegStored::Cmyk;
            options.adobeMarker = adobe;
            options.app2 = imagewrite::iccApp2Payloads(profile, 1);
            std::vector<uint8_t> jpeg;
            std::string error;
            ASSERT_TRUE(imagewrite::encodeJpeg({width, height, 4, inks.data()}, options, jpeg, error)) << error;
            std::optional<ScaledPixels> managed = decodePictureBytesFor(jpeg, areaFor(1), {});
            std::optional<ScaledPixels> stored = decodePictureBytesFor(jpeg, areaFor(0), {});
            ASSERT_TRUE(managed && stored);
            EXPECT_EQ(managed->pixels.width, 64);
            EXPECT_EQ(managed->colour, "Press CMYK to sRGB");
            // The inks as the file stores them, read as inverted under the
            // marker, turned by the library.
            const PixelBuffer heldInks = heldPixels({{stored4[0], stored4[1], stored4[2], stored4[3]}}, 1);
            // One pixel is enough for the expected colour, since the whole picture is a single
            // flat ink mix.
            const PixelBuffer want = librarysOwn(heldInks, profile, adobe ? TYPE_CMYK_8_REV : TYPE_CMYK_8);
            // The middle pixel lies away from the edges: at 64 by 48 it is row 24, column 32,
            // which starts at byte (24 * 64 + 32) * 4 = 6272.
            const uint8_t* centre =
                managed->pixels.data.get() + (size_t(managed->pixels.height / 2) * size_t(managed->pixels.width) + 32) * 4;
            // Blue, green and red may each be off by 3, because the inks have been through lossy
            // JPEG before the profile turns them.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], want.data.get()[i], 3) << i;
            // The unmanaged decode also gives RGB, but by plain arithmetic on the inks, so a
            // difference here shows that the profile itself was used.
            EXPECT_GT(largestDifference(managed->pixels, stored->pixels), 5);
        }
    }
}

} // namespace
} // namespace folvane
