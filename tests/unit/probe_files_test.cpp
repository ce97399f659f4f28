// The native probe's stand-ins for what the platform does with files: the
// size a BMP's headers give, and names found without regard to case.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "content/pictures/bmp_header.h"
#include "tools/probe/folder_names.h"

namespace folvane::probe {
namespace {

void put(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// File header and a 40-byte information header.
std::vector<uint8_t> bmpHead(int32_t width, int32_t height, uint16_t bits, uint32_t offset = 54) {
    std::vector<uint8_t> b(54);
    b[0] = 'B';
    b[1] = 'M';
    put(b, 10, offset, 4);
    put(b, 14, 40, 4);
    put(b, 18, uint32_t(width), 4);
    put(b, 22, uint32_t(height), 4);
    put(b, 26, 1, 2);
    put(b, 28, bits, 2);
    return b;
}

// The 12-byte header of OS/2 files, with 16-bit sizes.
std::vector<uint8_t> coreHead(uint16_t width, uint16_t height, uint16_t bits) {
    std::vector<uint8_t> b(26);
    b[0] = 'B';
    b[1] = 'M';
    put(b, 10, 26, 4);
    put(b, 14, 12, 4);
    put(b, 18, width, 2);
    put(b, 20, height, 2);
    put(b, 22, 1, 2);
    put(b, 24, bits, 2);
    return b;
}

std::vector<uint8_t> firstBytes(std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
}

TEST(BmpHeaderSize, GivesThePicturesSizeOrRefuses) {
    struct Case {
        int line;
        std::vector<uint8_t> head;
        uint64_t fileSize;
        std::optional<BmpSize> size; // width, height
    } const kCases[] = {
        {__LINE__, bmpHead(30, 20, 24), 1854, BmpSize{30, 20}},
        {__LINE__, bmpHead(30, -20, 24), 1854, BmpSize{30, 20}}, // top-down rows
        // Negating the most negative height would overflow.
        {__LINE__, bmpHead(30, INT32_MIN, 24), 1854, std::nullopt},
        {__LINE__, bmpHead(30, INT32_MIN + 1, 24), 1854, BmpSize{30, INT32_MAX}},
        {__LINE__, bmpHead(0, 20, 24), 1854, std::nullopt},
        {__LINE__, bmpHead(-30, 20, 24), 1854, std::nullopt},
        {__LINE__, bmpHead(30, 0, 24), 1854, std::nullopt},
        {__LINE__, bmpHead(30, 20, 12), 1854, std::nullopt}, // no such depth
        {__LINE__, bmpHead(30, 20, 8), 1854, BmpSize{30, 20}},
        {__LINE__, bmpHead(30, 20, 24, 54), 54, std::nullopt}, // the pixels would start at the end
        {__LINE__, coreHead(7, 5, 24), 200, BmpSize{7, 5}},
        {__LINE__, firstBytes(bmpHead(30, 20, 24), 40), 1854, std::nullopt}, // an information header cut short
        {__LINE__, {'B', 'M'}, 2, std::nullopt},
        {__LINE__, std::vector<uint8_t>(54, 0), 1854, std::nullopt}, // no "BM"
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        std::optional<BmpSize> got = bmpHeaderSize(c.head, c.fileSize);
        ASSERT_EQ(got.has_value(), c.size.has_value());
        if (got) {
            EXPECT_EQ(got->width, c.size->width);
            EXPECT_EQ(got->height, c.size->height);
        }
    }
}

TEST(FolderNames, FindsNamesWithoutRegardToCaseAndListsEachFolderOnce) {
    std::map<std::string, std::vector<std::string>> disk = {
        {"/album", {"cover.jpg", "Back.Jpeg", "SCAN.bmp", "scan.BMP"}},
        {"/other", {"cover.JPG"}},
    };
    std::map<std::string, int> listings;
    FolderNames names([&](const std::string& folder) {
        ++listings[folder];
        auto it = disk.find(folder);
        return it == disk.end() ? std::vector<std::string>{} : it->second;
    });
    struct Case {
        int line;
        const char* folder;
        const char* name;
        std::optional<std::string> found;
    } const kCases[] = {
        {__LINE__, "/album", "cover.JPG", "cover.jpg"},
        {__LINE__, "/album", "BACK.JPEG", "Back.Jpeg"},
        {__LINE__, "/album", "scan.BMP", "SCAN.bmp"}, // the first listed of two that differ in case
        {__LINE__, "/album", "cover.JPGX", std::nullopt},
        {__LINE__, "/other", "cover.JPG", "cover.JPG"},
        {__LINE__, "/gone", "cover.JPG", std::nullopt},
        {__LINE__, "/album", "\xC9T\xC9.JPG", std::nullopt}, // bytes beyond ASCII are not folded
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
        EXPECT_EQ(names.find(c.folder, c.name), c.found);
    }

    // A folder of many images, each looked up as the list names it.
    std::vector<std::string>& big = disk["/big"];
    for (int i = 0; i < 5000; ++i) big.push_back("page" + std::to_string(i) + ".jpg");
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(names.find("/big", "page" + std::to_string(i) + ".JPG"), big[size_t(i)]);
    EXPECT_EQ(listings, (std::map<std::string, int>{{"/album", 1}, {"/other", 1}, {"/gone", 1}, {"/big", 1}}));
}

} // namespace
} // namespace folvane::probe
