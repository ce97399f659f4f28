// What the picture decoders' unit tests share: the record of the reports a
// decode makes, and the check of a file that must be refused.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "content/pictures/picture_decode.h"
#include "tests/unit/heap_peak.h"

namespace folvane {

struct Reports {
    int count = 0;
    std::string last;
    DecodeErrorReport fn() {
        return [this](const char* m) {
            ++count;
            last = m;
        };
    }
};

// decode(report) must give no picture and exactly one report of one line,
// and hold no more than 8 MB on the way: refused before the array of a
// claimed size is made.
template <class Decode>
void expectRefusedOnce(Decode&& decode) {
    Reports reports;
    testing_heap::HeapPeak heap;
    EXPECT_FALSE(decode(reports.fn()));
    EXPECT_EQ(reports.count, 1);
    ASSERT_FALSE(reports.last.empty());
    EXPECT_EQ(reports.last.find('\n'), reports.last.size() - 1) << reports.last;
    EXPECT_LT(heap.peak(), size_t(8) << 20);
}

} // namespace folvane
