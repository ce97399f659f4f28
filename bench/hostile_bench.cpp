// Hostile inputs that once took minutes or gigabytes: a title of 4 MB full
// of "%20", folders whose links converge (two to the next level, 18 levels
// deep), a tag frame that declares 256 MB, a progressive JPEG of 10,000
// scans (each one more pass over the picture), and a PNG of 16 KB at the
// pixel cap drawn full screen. Each should now take about as long as
// reading its input once; figures are printed, never checked.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "content/pictures/jpeg_decode.h"
#include "content/pictures/picture_file.h"
#include "content/search/image_list.h"
#include "tools/imagewrite/image_write.h"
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

// The most the pages of one run of work took beyond what the process held
// as it began, in MiB: the work runs once in a child of its own, which
// reads its resident size first and its high-water mark after.
double childPeakMiB(const std::function<void()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        long pages = 0, resident = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        work();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double mib = (double(usage.ru_maxrss) - double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0) / 1024.0;
        if (write(fds[1], &mib, sizeof mib) != sizeof mib) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double mib = -1;
    if (pid < 0 || read(fds[0], &mib, sizeof mib) != sizeof mib) mib = -1;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return mib;
}

void BM_ProgressiveJpegOfTenThousandScans(benchmark::State& state) {
    const std::vector<uint8_t> file = imagewrite::encodeScanStormJpeg(2048, 2048, 10000);
    const auto decode = [&file](CoverFor cover) {
        return decodeJpegScaled(std::span<const uint8_t>(file), {}, cover);
    };
    // At its own size through the library; at 1/8 through the DC reader.
    const CoverFor cover = state.range(0) ? CoverFor([](int32_t, int32_t) { return CoverSize{256, 256}; }) : CoverFor{};
    for (auto _ : state) benchmark::DoNotOptimize(decode(cover));
    state.counters["file KB"] = double(file.size()) / 1024.0;
    state.counters["peak MiB"] = childPeakMiB([&] { decode(cover); });
}
BENCHMARK(BM_ProgressiveJpegOfTenThousandScans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An 8192 x 16384 grey PNG of one grey, deflated: some 16 KB.
std::vector<uint8_t> pixelCapPng() {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&png](const char* type, const std::vector<uint8_t>& data) {
        imagewrite::pngChunk(png, type, data);
    };
    chunk("IHDR", {0, 0, 0x20, 0, 0, 0, 0x40, 0, 8, 0, 0, 0, 0});
    const size_t rowBytes = 8192 + 1, raw = rowBytes * 16384;
    std::vector<uint8_t> rows(raw, 0x80);
    for (size_t y = 0; y < 16384; ++y) rows[y * rowBytes] = 0; // no filter
    uLongf size = compressBound(uLong(raw));
    std::vector<uint8_t> deflated(size);
    compress2(deflated.data(), &size, rows.data(), uLong(raw), 9);
    deflated.resize(size);
    chunk("IDAT", deflated);
    chunk("IEND", {});
    return png;
}

void BM_PngAtThePixelCapDrawnFullScreen(benchmark::State& state) {
    const std::vector<uint8_t> file = pixelCapPng();
    const DecodeTarget fullScreen{Rect{0, 0, 1920, 1080}, 1, 1, 1, false, 0};
    const auto decode = [&] { return decodePictureBytesFor(file, fullScreen, {}); };
    for (auto _ : state) benchmark::DoNotOptimize(decode());
    state.counters["file KB"] = double(file.size()) / 1024.0;
    state.counters["peak MiB"] = childPeakMiB([&] { decode(); });
}
BENCHMARK(BM_PngAtThePixelCapDrawnFullScreen)->Unit(benchmark::kMillisecond);

} // namespace
