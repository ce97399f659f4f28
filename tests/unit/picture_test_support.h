// What the picture decoders' unit tests share: the record of the reports a
// decode makes, and the check of a file that must be refused.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "content/pictures/picture_decode.h"
#include "tests/unit/heap_peak.h"
#include "tools/imagewrite/image_write.h"

namespace folvane {

// A test whose pictures are written to a scratch file of its own, removed
// after it: write() gives the path to read back.
class ScratchFileTest : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/folvane-picture-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    void TearDown() override { unlink(path_.c_str()); }
    const char* write(const std::vector<uint8_t>& bytes) {
        std::string error;
        EXPECT_TRUE(imagewrite::writeFile(path_, bytes, error)) << error;
        return path_.c_str();
    }

private:
    std::string path_;
};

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
