// Hostile inputs that once took minutes or gigabytes: a title of 4 MB full
// of "%20", folders whose links converge (two to the next level, 18 levels
// deep), and a tag frame that declares 256 MB. Each should now take about
// as long as reading its input once; figures are printed, never checked.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/search/image_list.h"
#include "content/tags/tag_reader.h"
#include "content/tags/text_template.h"

namespace {

using namespace folvane;

void BM_ReplaceTextFourMegabyteTitle(benchmark::State& state) {
    std::string title;
    while (title.size() < (4u << 20)) title += "My%20Song%20";
    for (auto _ : state) {
        std::string t = title;
        replaceText(t, "%20", " ");
        benchmark::DoNotOptimize(t.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(title.size()));
}
BENCHMARK(BM_ReplaceTextFourMegabyteTitle)->Unit(benchmark::kMillisecond);

// Folder d at level n holds two links, x and y, to level n + 1; the last
// level holds one image. Any path names the level by how many links it went
// through, and every path to a level has the same id.
constexpr int LINK_LEVELS = 18;

class ConvergingListing final : public DirectoryListing {
public:
    explicit ConvergingListing(int level) : level_(level) {}
    bool next(DirectoryEntry& entry) override {
        if (level_ == LINK_LEVELS) {
            if (given_++ > 0)
                return false;
            entry = {"cover.jpg", false};
            return true;
        }
        if (given_ == 2)
            return false;
        entry = {given_++ == 0 ? "x" : "y", true};
        return true;
    }
    std::optional<FolderId> folderId() override { return FolderId{1, uint64_t(level_) + 1}; }

private:
    int level_;
    int given_ = 0;
};

class ConvergingLister final : public DirectoryLister {
public:
    std::optional<std::string> fullPath(const std::string& folder) override { return folder; }
    std::unique_ptr<DirectoryListing> open(const std::string& folder) override {
        int level = 0;
        for (char c : folder)
            level += c == '\\';
        level -= 1; // "C:\d" is level 0
        if (level < 0 || level > LINK_LEVELS)
            return nullptr;
        return std::make_unique<ConvergingListing>(level);
    }
};

void BM_SearchConvergingLinks(benchmark::State& state) {
    ConvergingLister lister;
    ImageList list;
    for (auto _ : state)
        benchmark::DoNotOptimize(searchImages(list, "C:\\d", -1, lister));
    state.counters["images"] = list.count;
}
BENCHMARK(BM_SearchConvergingLinks)->Unit(benchmark::kMicrosecond);

std::string be32(uint32_t n) { return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; }
std::string syncsafe(uint32_t n) { return {char(n >> 21 & 0x7F), char(n >> 14 & 0x7F), char(n >> 7 & 0x7F), char(n & 0x7F)}; }

// As big as a tag's 28-bit size lets a frame be.
void BM_ReadTagsWithA256MegabyteFrame(benchmark::State& state) {
    const uint32_t size = (256u << 20) - 64;
    std::string frames = "TIT2" + be32(size) + std::string(2, '\0') + std::string(1, '\0') + std::string(size - 1, 'a');
    frames += "TPE1" + be32(7) + std::string(2, '\0') + std::string(1, '\0') + "Artist";
    const std::string file = "ID3" + std::string{3, 0, 0} + syncsafe(uint32_t(frames.size())) + frames;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    size_t kept = 0;
    for (auto _ : state) {
        TagFields tags;
        for (bool& w : tags.wanted) w = true;
        tags.usedTag = 1;
        readTags(tags, bytes, windows1252Codec());
        kept = tags.title ? tags.title->size() : 0;
        benchmark::DoNotOptimize(tags.artist);
    }
    state.counters["title chars"] = double(kept);
}
BENCHMARK(BM_ReadTagsWithA256MegabyteFrame)->Unit(benchmark::kMicrosecond);

} // namespace
