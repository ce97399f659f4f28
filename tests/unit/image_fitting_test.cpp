// What the viewer decodes and keeps for an image: the DCT scale picked for
// the area and fit (never short of the size drawn), and how the fitted copy
// is made, at the place and size the fit rules give in both resize modes.
#include "content/pictures/image_fitting.h"
#include "display/content_layout.h"

#include "content/pictures/jpeg_decode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace folvane {
namespace {

DecodeTarget target(int32_t W, int32_t H, bool fullScreen, int32_t fit, int32_t keep, int32_t smooth = 1,
                    bool win9x = false) {
    return {contentArea(W, H, fullScreen), fit, keep, smooth, win9x};
}

TEST(ImageFitting, ScaleForTheAreaNeverFallsShortOfTheSizeDrawn) {
    struct Case {
        int line;
        DecodeTarget target;
        int32_t width, height;
        JpegScale scale;
    } const kCases[] = {
        // The default viewer: 6000 x 4000 is drawn 120 x 80; an eighth (750 x 500) covers it.
        {__LINE__, target(275, 116, false, 1, 1), 6000, 4000, {1, 8}},
        // Full screen 1280 x 1024: drawn 1280 x 853; an eighth is 750 wide, a quarter 1500.
        {__LINE__, target(1280, 1024, true, 1, 1), 6000, 4000, {1, 4}},
        // Full screen 1920 x 1080: drawn 1620 x 1080; a quarter is short, 3/8 is 2250 x 1500.
        {__LINE__, target(1920, 1080, true, 1, 1), 6000, 4000, {3, 8}},
        // A 3000 x 3000 cover at full screen: drawn 1080 x 1080 or 1024 x 1024; 3/8 is 1125.
        {__LINE__, target(1920, 1080, true, 1, 1), 3000, 3000, {3, 8}},
        {__LINE__, target(1280, 1024, true, 1, 1), 3000, 3000, {3, 8}},
        // A 3840 x 2160 screen and 6000 x 4000: drawn 3240 x 2160; 5/8 is 3750 x 2500.
        {__LINE__, target(3840, 2160, true, 1, 1), 6000, 4000, {5, 8}},
        // A viewer of 1000 x 800 (area 968 x 764) and a square 3000: 764 x 764; 3/8 is 1125.
        {__LINE__, target(1000, 800, false, 1, 1), 3000, 3000, {3, 8}},
        // 600 x 600 in the default viewer, drawn 80 x 80: an eighth is 75, short; a quarter.
        {__LINE__, target(275, 116, false, 1, 1), 600, 600, {1, 4}},
        // Not fitted and smaller than the area: drawn at its own size.
        {__LINE__, target(1000, 800, false, 0, 1), 600, 600, {1, 1}},
        // Not fitted and wider than the area: reduced to 243 x 40 from 486 x 80.
        {__LINE__, target(275, 116, false, 0, 1), 486, 80, {1, 2}},
        // Stretched to the area: each side on its own, 243 of 2000 and 80 of 4000.
        {__LINE__, target(275, 116, false, 1, 0), 2000, 4000, {1, 8}},
        {__LINE__, target(275, 116, false, 1, 0), 1900, 4000, {1, 4}}, // 1900 / 8 = 237.5 is short of 243
        // Enlarged to fit: the full size, the most there is.
        {__LINE__, target(1000, 800, false, 1, 1), 50, 20, {1, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        const CoverSize cover = coverFor(c.target, c.width, c.height);
        const JpegScale scale = jpegScale(c.width, c.height, cover);
        EXPECT_EQ(scale.num, c.scale.num);
        EXPECT_EQ(scale.denom, c.scale.denom);
        // Whatever the scale, the copy covers what is drawn, or is the
        // whole picture.
        const ImageFit fit = fitFor(c.target, c.width, c.height);
        const int64_t w = jpegScaledSide(c.width, scale), h = jpegScaledSide(c.height, scale);
        EXPECT_TRUE((scale == JpegScale{1, 1}) || (w >= fit.drawWidth && h >= fit.drawHeight)) << w << "x" << h;
    }
}

TEST(ImageFitting, FittedCopyIsMadeAtThePlaceAndSizeTheFitGivesInBothModes) {
    struct Case {
        int line;
        DecodeTarget target; // smooth resize set per run
        int32_t width, height;
        Rect dest;        // where the fit puts it, window coordinates
        FittedKind kind;  // with "smooth resize" 1; 0 gives NEAREST for AVERAGE
        int32_t copyWidth, copyHeight;
    } const kCases[] = {
        // Smaller than the area, not fitted: its own size, centred.
        {__LINE__, target(275, 116, false, 0, 1), 100, 50, {83, 35, 183, 85}, FittedKind::OWN, 100, 50},
        // 486 x 80 into 243 x 80: 243 x 40, drawn 242 x 40 at (12, 40).
        {__LINE__, target(275, 116, false, 0, 1), 486, 80, {12, 40, 254, 80}, FittedKind::AVERAGE, 242, 40},
        // Keep-aspect fit enlarges a small image: by the platform's stretch.
        {__LINE__, target(275, 116, false, 1, 1), 50, 20, {33, 20, 233, 100}, FittedKind::STRETCH, 200, 80},
        // Stretch fills the area; 243 is odd, so 242 wide.
        {__LINE__, target(275, 116, false, 1, 0), 50, 20, {12, 20, 254, 100}, FittedKind::STRETCH, 242, 80},
        // An odd size that fits: copied 100 x 50 from the top-left of 101 x 51.
        {__LINE__, target(275, 116, false, 0, 1), 101, 51, {83, 35, 183, 85}, FittedKind::OWN, 101, 51},
        // The 9x family stretches reductions itself.
        {__LINE__, target(275, 116, false, 0, 1, 1, true), 486, 80, {12, 40, 254, 80}, FittedKind::STRETCH, 242, 40},
        // Full screen: the whole window is the area.
        {__LINE__, target(1280, 1024, true, 1, 1), 6000, 4000, {0, 86, 1280, 938}, FittedKind::AVERAGE, 1280, 852},
    };
    for (int smooth : {0, 1}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << "line " << c.line << ", smooth resize " << smooth);
            DecodeTarget t = c.target;
            t.smoothResize = smooth;
            const ImageFit fit = fitFor(t, c.width, c.height);
            EXPECT_EQ(fit.dest, c.dest);
            const FittedPlan plan = planFittedCopy(t, c.width, c.height, c.width, c.height);
            const FittedKind want = c.kind == FittedKind::AVERAGE && smooth == 0 ? FittedKind::NEAREST : c.kind;
            EXPECT_EQ(plan, (FittedPlan{want, c.copyWidth, c.copyHeight, false}));
        }
    }
}

TEST(ImageFitting, AReducedCopyIsUsedWhileItCoversAndEnlargedForNowWhenItDoesNot) {
    const DecodeTarget small = target(275, 116, false, 1, 1); // 6000 x 4000 is drawn 120 x 80
    const DecodeTarget wide = target(1280, 1024, true, 1, 1); // drawn 1280 x 852
    const DecodeTarget ownSize = target(1280, 1024, true, 0, 1);
    struct Case {
        int line;
        DecodeTarget target;
        int32_t width, height, heldWidth, heldHeight;
        FittedPlan want;
    } const kCases[] = {
        // An eighth of the scan, reduced further by averaging.
        {__LINE__, small, 6000, 4000, 750, 500, {FittedKind::AVERAGE, 120, 80, false}},
        // A copy already of the size drawn (a BMP reduced on load) is copied.
        {__LINE__, small, 6000, 4000, 120, 80, {FittedKind::COPY, 120, 80, false}},
        // The area grew past the eighth: stretched meanwhile, a sharper one asked.
        {__LINE__, wide, 6000, 4000, 750, 500, {FittedKind::STRETCH, 1280, 852, true}},
        {__LINE__, wide, 6000, 4000, 1500, 1000, {FittedKind::AVERAGE, 1280, 852, false}},
        // Shown at its own size but held reduced: only the whole picture will do.
        {__LINE__, ownSize, 600, 400, 75, 50, {FittedKind::STRETCH, 600, 400, true}},
        {__LINE__, ownSize, 600, 400, 600, 400, {FittedKind::OWN, 600, 400, false}},
        // Nothing held, or nothing to draw.
        {__LINE__, small, 6000, 4000, 0, 0, {FittedKind::NONE, 0, 0, false}},
        {__LINE__, small, 0, 4000, 0, 4000, {FittedKind::NONE, 0, 0, false}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(planFittedCopy(c.target, c.width, c.height, c.heldWidth, c.heldHeight), c.want);
    }
}

TEST(ImageFitting, WholePicturesAreReducedOnceToTheSizeDrawn) {
    struct Case {
        int line;
        DecodeTarget target;
        int32_t width, height;
        int32_t heldWidth, heldHeight; // what the viewer then holds
    } const kCases[] = {
        {__LINE__, target(275, 116, false, 0, 1), 486, 80, 242, 40},   // reduced to the size drawn
        {__LINE__, target(275, 116, false, 1, 1), 6000, 4000, 120, 80}, // a scan in the default viewer
        {__LINE__, target(275, 116, false, 0, 1), 100, 50, 100, 50},   // fits: kept whole
        {__LINE__, target(275, 116, false, 1, 1), 50, 20, 50, 20},     // enlarged: kept whole
        {__LINE__, target(275, 116, false, 0, 1, 1, true), 486, 80, 486, 80}, // the 9x family stretches it
    };
    for (int smooth : {0, 1}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << "line " << c.line << ", smooth resize " << smooth);
            DecodeTarget t = c.target;
            t.smoothResize = smooth;
            std::optional<PixelBuffer> full = allocatePixelBuffer(c.width, c.height);
            ASSERT_TRUE(full);
            // Column x holds x in its first byte, rows alike: what the
            // nearest pixel picks shows.
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < c.width; ++x)
                    std::memset(full->data.get() + (size_t(y) * c.width + x) * 4, x % 2 ? 255 : 0, 4);
            std::optional<ScaledPixels> held = reduceForTarget(std::move(*full), t);
            ASSERT_TRUE(held);
            EXPECT_EQ(held->fullWidth, c.width);
            EXPECT_EQ(held->fullHeight, c.height);
            EXPECT_EQ(held->pixels.width, c.heldWidth);
            EXPECT_EQ(held->pixels.height, c.heldHeight);
            // Then the fitted copy is the held one as it is.
            const FittedPlan plan = planFittedCopy(t, c.width, c.height, c.heldWidth, c.heldHeight);
            if (c.heldWidth != c.width) {
                EXPECT_EQ(plan.kind, FittedKind::COPY);
                // Alternate columns: the nearest pixel keeps black or white,
                // averaging greys them.
                const uint8_t v = held->pixels.data.get()[4];
                if (smooth) EXPECT_TRUE(v > 60 && v < 195) << int(v);
                else EXPECT_TRUE(v == 0 || v == 255) << int(v);
            }
        }
    }
}

// A zoomed view draws the held pixels themselves, so only a copy of the
// size held for the zoom is final; any other asks for a decode, and what
// that decode gives (a JPEG at the scale that covers the size, reduced on
// the way) is final, so that drawing never asks again and again.
TEST(ImageFitting, AZoomedViewHoldsThePictureAtTheSizeAskedAndNoOther) {
    auto zoomed = [](int32_t w, int32_t h, int32_t smooth = 1) {
        DecodeTarget t = target(275, 116, false, 1, 1, smooth);
        t.zoomWidth = w;
        t.zoomHeight = h;
        return t;
    };
    struct Case {
        int line;
        DecodeTarget target;
        int32_t width, height, heldWidth, heldHeight;
        FittedPlan want;
    } const kCases[] = {
        // The fitted copy of the default viewer, zoomed to 900 x 600: enlarged meanwhile.
        {__LINE__, zoomed(900, 600), 6000, 4000, 120, 80, {FittedKind::STRETCH, 900, 600, true}},
        // A JPEG's quarter covers it: to be reduced to 900 x 600 by the decode.
        {__LINE__, zoomed(900, 600), 6000, 4000, 1500, 1000, {FittedKind::AVERAGE, 900, 600, true}},
        {__LINE__, zoomed(900, 600, 0), 6000, 4000, 1500, 1000, {FittedKind::NEAREST, 900, 600, true}},
        // Held at the size asked: final.
        {__LINE__, zoomed(900, 600), 6000, 4000, 900, 600, {FittedKind::COPY, 900, 600, false}},
        // Zoomed to its own size or past it, the whole picture is final.
        {__LINE__, zoomed(6000, 4000), 6000, 4000, 6000, 4000, {FittedKind::OWN, 6000, 4000, false}},
        {__LINE__, zoomed(6000, 4000), 6000, 4000, 3000, 2000, {FittedKind::STRETCH, 6000, 4000, true}},
        // Zoomed out from its own size: the whole picture is more than held for.
        {__LINE__, zoomed(4800, 3200), 6000, 4000, 6000, 4000, {FittedKind::AVERAGE, 4800, 3200, true}},
        // A size asked past the whole picture (never asked so) cannot ask for ever.
        {__LINE__, zoomed(7000, 5000), 6000, 4000, 6000, 4000, {FittedKind::STRETCH, 7000, 5000, false}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(planFittedCopy(c.target, c.width, c.height, c.heldWidth, c.heldHeight), c.want);
    }

    // What a decode for each size gives, made final.
    for (CoverSize hold : {CoverSize{900, 600}, CoverSize{3000, 2000}, CoverSize{4800, 3200}, CoverSize{6000, 4000},
                           CoverSize{131, 87}}) {
        SCOPED_TRACE(testing::Message() << hold.width << " x " << hold.height);
        const DecodeTarget t = zoomed(hold.width, hold.height);
        EXPECT_EQ(coverFor(t, 6000, 4000).width, hold.width);
        const JpegScale scale = jpegScale(6000, 4000, coverFor(t, 6000, 4000));
        std::optional<PixelBuffer> decoded =
            allocatePixelBuffer(int32_t(jpegScaledSide(6000, scale)), int32_t(jpegScaledSide(4000, scale)));
        ASSERT_TRUE(decoded);
        std::optional<ScaledPixels> held = reduceForZoom(ScaledPixels{std::move(*decoded), 6000, 4000, {}}, t);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->pixels.width, hold.width);
        EXPECT_EQ(held->pixels.height, hold.height);
        EXPECT_FALSE(planFittedCopy(t, 6000, 4000, held->pixels.width, held->pixels.height).provisional);
    }
}

} // namespace
} // namespace folvane
