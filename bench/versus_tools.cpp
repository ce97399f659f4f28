// The PNG and WebP decoders against the libraries' own command-line tools on
// the same 3000 x 3000 files, both run as processes (posix_spawn, no shell,
// output to /dev/null), in turns. Figures are printed, never checked.
//   folvane_bench --versus-tools DIR [runs]
//   folvane_bench --decode-picture-once FILE   (the process timed for our side)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>
#include <webp/encode.h>

#include "bench/png_rows.h"
#include "bench/process_timing.h"
#include "content/pictures/picture_decode.h"

namespace bench {

namespace {

// Builds one synthetic page in memory, writes it as a PNG, a lossy WebP and a lossless WebP, then
// times this same program, started again with --decode-picture-once, against a library tool on
// each file. runToolsMode selects the parent or the child role from the arguments. SIDE ties the
// two together: the parent writes pictures of this width, and the child fails on any other.
constexpr int SIDE = 3000;

// A scanned page: paper with grain, a picture block and lines of type.
std::vector<uint8_t> pagePixels() {
    // Rows are packed without padding, 9,000 bytes each and 27,000,000 in all; the encoders'
    // stride and writePng's row offsets rely on that.
    std::vector<uint8_t> rgb(size_t(SIDE) * SIDE * 3);
    uint32_t seed = 777;
    for (int y = 0; y < SIDE; ++y) scannedPageRow(y, SIDE, SIDE, seed, false, &rgb[size_t(y) * SIDE * 3]);
    return rgb;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgb) {
    return bench::writePngRows(path, SIDE, SIDE, false, [&rgb](int y, uint8_t* row) {
        std::memcpy(row, &rgb[size_t(y) * SIDE * 3], size_t(SIDE) * 3);
    });
}

bool writeWebp(const std::string& path, const std::vector<uint8_t>& rgb, bool lossless) {
    uint8_t* out = nullptr;
    // The encoder returns 0 on failure, so no file is opened then. The 80 is the lossy quality;
    // the lossless call takes none.
    size_t n = lossless ? WebPEncodeLosslessRGB(rgb.data(), SIDE, SIDE, SIDE * 3, &out)
                        : WebPEncodeRGB(rgb.data(), SIDE, SIDE, SIDE * 3, 80, &out);
    std::FILE* f = n ? std::fopen(path.c_str(), "wb") : nullptr;
    bool ok = f && std::fwrite(out, 1, n, f) == n;
    // Closing flushes the buffer, so a full disk may show only here. fclose stands first so that
    // the file is closed even after a short write.
    if (f) ok = std::fclose(f) == 0 && ok;
    WebPFree(out);
    return ok;
}

// Returns 0 only for a decoded picture SIDE pixels wide; the height and the pixels are not
// compared.
int decodePictureOnce(const char* path) {
    std::optional<std::vector<uint8_t>> bytes = folvane::readWholeFile(path, folvane::MAX_PICTURE_FILE_BYTES);
    if (!bytes) return 1;
    folvane::DecodeRequest request;
    auto picture = folvane::decodePicture(folvane::pictureFormatOf(*bytes), *bytes, request, {});
    return picture && picture->pixels.width == SIDE ? 0 : 1;
}

int versusTools(const std::string& dir, int runs) {
    const std::vector<uint8_t> rgb = pagePixels();
    const std::string png = dir + "/page3000.png", lossy = dir + "/page3000.webp", lossless = dir + "/page3000-lossless.webp";
    // Written afresh on every call, replacing earlier files; the first failure ends the run before
    // anything is timed.
    if (!writePng(png, rgb) || !writeWebp(lossy, rgb, false) || !writeWebp(lossless, rgb, true)) {
        std::fprintf(stderr, "could not write the files in %s\n", dir.c_str());
        return 1;
    }
    struct Row {
        const char* name;
        std::string file;
        std::vector<std::string> tool;
    } rows[] = {
        {"PNG (pngfix)", png, {"/usr/bin/pngfix", "--quiet", png}},
        {"PNG (pngtopnm)", png, {"/usr/bin/pngtopnm", png}},
        {"WebP lossy (dwebp)", lossy, {"/usr/bin/dwebp", "-pam", lossy, "-o", "-"}},
        {"WebP lossless (dwebp)", lossless, {"/usr/bin/dwebp", "-pam", lossless, "-o", "-"}},
    };
    std::printf("%-24s %10s %10s %8s   (3000 x 3000, median of %d)\n", "file", "ours ms", "tool ms", "ratio", runs);
    for (const Row& r : rows) {
        std::vector<double> a, b;
        for (int i = 0; i < runs; ++i) {
            // The two sides alternate within each run, so a slow drift in machine load falls on
            // both medians. Process start is part of both times.
            a.push_back(spawnMs({selfPath(), "--decode-picture-once", r.file}));
            b.push_back(spawnMs(r.tool));
        }
        const double ours = median(a), tool = median(b);
        // Tested before the division: a negative median stands for a failure. Otherwise 30 ms
        // against the tool's 20 prints 1.50, above 1 meaning ours is slower.
        if (ours < 0 || tool < 0)
            std::printf("%-24s %10s\n", r.name, "(could not run)");
        else
            std::printf("%-24s %10.1f %10.1f %8.2f\n", r.name, ours, tool, ours / tool);
    }
    return 0;
}

} // namespace

// handled tells the caller whether the 0 returned is a result or just means that the arguments
// belong to another mode. A run count that is not a number becomes 1; an absent one becomes 9.
int runToolsMode(int argc, char** argv, bool& handled) {
    handled = true;
    if (argc >= 3 && std::strcmp(argv[1], "--decode-picture-once") == 0) return decodePictureOnce(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--versus-tools") == 0)
        return versusTools(argv[2], argc >= 4 ? std::max(1, std::atoi(argv[3])) : 9);
    handled = false;
    return 0;
}

} // namespace bench
