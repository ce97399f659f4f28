// One box for a load or a step: the first refused file named with the
// decoder's message, and the count of the others.
#include "content/loader/decode_failures.h"

#include <gtest/gtest.h>

namespace folvane {
namespace {

TEST(DecodeFailures, NamesTheFirstFileAndCountsTheOthers) {
    struct Case {
        int files;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "C:\\Album\\scan0.jpg\n\nNot a JPEG file: starts with 0x00 0x00\n"},
        {2, "C:\\Album\\scan0.jpg\n\nNot a JPEG file: starts with 0x00 0x00\n\n1 more file could not be read.\n"},
        {980, "C:\\Album\\scan0.jpg\n\nNot a JPEG file: starts with 0x00 0x00\n\n979 more files could not be read.\n"},
    };
    for (const Case& c : cases) {
        DecodeFailures f;
        // Only scan0.jpg's message may reach the text. The later files add a different one, so
        // keeping the wrong message would show as "Empty input file". With 980 files the tail
        // counts 980 - 1 = 979, with two it takes the singular, and with none the loop never runs
        // and the text must be empty.
        for (int i = 0; i < c.files; ++i)
            f.add("C:\\Album\\scan" + std::to_string(i) + ".jpg",
                  i == 0 ? "Not a JPEG file: starts with 0x00 0x00\n" : "Empty input file\n");
        EXPECT_EQ(f.text(), c.text) << c.files;
        EXPECT_EQ(f.empty(), c.files == 0);
    }
}

TEST(DecodeFailures, AMessageWithoutItsLineEndStillEndsTheLine) {
    DecodeFailures f;
    f.add("a.png", "PNG: Not enough image data");
    EXPECT_EQ(f.text(), "a.png\n\nPNG: Not enough image data\n");
    // A null message is accepted here: the second failure is only counted, so its text is never
    // shown.
    f.add("b.png", nullptr);
    EXPECT_EQ(f.text(), "a.png\n\nPNG: Not enough image data\n\n1 more file could not be read.\n");
}

TEST(DecodeFailures, MergedInOrderTheEarlierFirst) {
    DecodeFailures step, none, later;
    // Merging an empty set must leave the target empty, so that the next merge can still supply
    // the first path.
    step.add(none);
    EXPECT_TRUE(step.empty());
    later.add("b.jpg", "Premature end of JPEG file\n");
    later.add("c.jpg", "Premature end of JPEG file\n");
    step.add(later);
    EXPECT_EQ(step.firstPath(), "b.jpg");
    // The same set merged again adds its two failures again, 2 + 2 = 4: failures are summed, not
    // matched by path, and the first path stays.
    step.add(later);
    EXPECT_EQ(step.count(), 4u);
    EXPECT_EQ(step.firstPath(), "b.jpg");
    step.clear();
    EXPECT_TRUE(step.empty());
    EXPECT_EQ(step.text(), "");
}

} // namespace
} // namespace folvane
