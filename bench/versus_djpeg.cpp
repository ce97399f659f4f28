// The decoder against libjpeg-turbo's djpeg on the same files, both run as
// processes in the same way (posix_spawn, no shell, output to /dev/null),
// in turns so that both meet the same machine load: at the full size and at
// the DCT scales the viewer uses (1/8 for the default viewer, 1/4 for full
// screen). Also makes the files that the host's timing mode under Wine
// reads. Figures are printed, never checked.
//   folvane_bench --make-files DIR
//   folvane_bench --versus-djpeg DIR [runs]
//   folvane_bench --decode-once FILE DENOM   (the process timed for our side)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

#include "bench/process_timing.h"
#include "content/pictures/jpeg_decode.h"


namespace bench {

bool makePeerFiles(const std::string& dir);

namespace {

struct BenchFile {
    const char* name;
    int width, height;
    bool photo;      // smooth photo-like content, 4:4:4; else a scanned page, 4:2:0
    bool progressive = false;
};

constexpr BenchFile kFiles[] = {
    {"photo.jpg", 6000, 4000, true},
    {"scan.jpg", 6000, 4000, false},
    {"scan3000.jpg", 3000, 3000, false},
    {"scan600.jpg", 600, 600, false},
    {"progressive.jpg", 6000, 4000, false, true}, // the scan, as libjpeg's progressive script cuts it
};

// One row of the picture, RGB.
void paintRow(const BenchFile& f, int y, uint32_t& seed, std::vector<uint8_t>& row) {
    for (int x = 0; x < f.width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = int(seed >> 28) - 8;
        int r, g, b;
        if (f.photo) {
            // Shaded areas with fine texture, as a photograph has.
            r = (x * 255 / f.width + (y / 7) % 32) + grain;
            g = (y * 255 / f.height + (x / 11) % 24) + grain;
            b = ((x + y) * 255 / (f.width + f.height)) + grain * 2;
        } else {
            // Off-white paper with grain, a printed photo block in the upper
            // half and lines of dark type below.
            const bool typeLine = (y / 40) % 2 == 1 && y > f.height / 2;
            r = 236 + grain, g = 230 + grain, b = 214 + grain;
            if (y < f.height / 2 && x > f.width / 8 && x < f.width * 7 / 8) {
                r = (x * 255 / f.width + y / 16) & 0xFF;
                g = (y * 255 / f.height + 40) & 0xFF;
                b = ((x + y) / 24) & 0xFF;
            } else if (typeLine && x > f.width / 10 && x < f.width * 9 / 10 && ((x / 7) % 5) != 0 &&
                       ((seed >> 20) & 3) != 0) {
                r = g = b = 30 + grain;
            }
        }
        row[size_t(x) * 3] = uint8_t(std::clamp(r, 0, 255));
        row[size_t(x) * 3 + 1] = uint8_t(std::clamp(g, 0, 255));
        row[size_t(x) * 3 + 2] = uint8_t(std::clamp(b, 0, 255));
    }
}

bool writeBenchFile(const BenchFile& f, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(f.width);
    cinfo.image_height = JDIMENSION(f.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    const int luma = f.photo ? 1 : 2; // 4:4:4 or 4:2:0
    cinfo.comp_info[0].h_samp_factor = luma;
    cinfo.comp_info[0].v_samp_factor = luma;
    if (f.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(f.width) * 3);
    uint32_t seed = 12345;
    while (cinfo.next_scanline < cinfo.image_height) {
        paintRow(f, int(cinfo.next_scanline), seed, row);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

int makeFiles(const std::string& dir) {
    for (const BenchFile& f : kFiles) {
        const std::string path = dir + "/" + f.name;
        if (access(path.c_str(), R_OK) == 0) continue; // made by an earlier run
        if (!writeBenchFile(f, path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return makePeerFiles(dir) ? 0 : 1;
}

int decodeOnce(const char* path, int denom) {
    auto cover = [denom](int32_t w, int32_t h) {
        return folvane::CoverSize{(w + denom - 1) / denom, (h + denom - 1) / denom};
    };
    std::optional<folvane::ScaledPixels> p = folvane::decodeJpegScaled(path, {}, cover);
    return p ? 0 : 1;
}

int versusDjpeg(const std::string& dir, int runs) {
    const std::string self = selfPath();
    std::printf("%-10s %-6s %12s %12s %8s %10s %10s %8s   (%d runs each, processes taken in turns)\n", "file",
                "scale", "ours ms", "djpeg ms", "ratio", "ours min", "djpeg min", "ratio", runs);
    std::printf("%-10s %-6s %12s %12s %8s\n", "", "", "(median)", "(median)", "");
    for (const char* name : {"photo.jpg", "scan.jpg", "progressive.jpg"}) {
        const std::string path = dir + "/" + name;
        const bool progressive = std::strcmp(name, "progressive.jpg") == 0;
        for (int denom : {1, 4, 8}) {
            if (progressive && denom == 1) continue; // the viewer's scales only: a whole decode is long
            std::vector<std::string> djpeg = {"/usr/bin/djpeg", "-bmp", "-outfile", "/dev/null"};
            if (denom != 1) {
                djpeg.push_back("-scale");
                djpeg.push_back("1/" + std::to_string(denom));
            }
            djpeg.push_back(path);
            const std::vector<std::string> ours = {self, "--decode-once", path, std::to_string(denom)};
            std::vector<double> a, b;
            for (int i = 0; i < runs; ++i) {
                // Each goes first every other time: neither gets the warmer start.
                if (i % 2 == 0) a.push_back(spawnMs(ours));
                b.push_back(spawnMs(djpeg));
                if (i % 2 == 1) a.push_back(spawnMs(ours));
            }
            const double oursMs = median(a), djpegMs = median(b);
            const double oursBest = *std::min_element(a.begin(), a.end());
            const double djpegBest = *std::min_element(b.begin(), b.end());
            std::printf("%-10s 1/%-4d %12.1f %12.1f %8.2f %10.1f %10.1f %8.2f\n", name, denom, oursMs, djpegMs,
                        oursMs / djpegMs, oursBest, djpegBest, oursBest / djpegBest);
            // For the host's timing mode, which holds its figures against these.
            std::printf("anchor %s/%d %.2f\n", name, denom, djpegMs);
        }
    }
    return 0;
}

} // namespace

// Runs the mode argv names; handled false when it names none.
int runToolsMode(int argc, char** argv, bool& handled);
int runPeersMode(int argc, char** argv, bool& handled);
int runFoldersMode(int argc, char** argv, bool& handled);

int runMode(int argc, char** argv, bool& handled) {
    handled = true;
    if (argc >= 3 && std::strcmp(argv[1], "--make-files") == 0) return makeFiles(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "--decode-once") == 0) return decodeOnce(argv[2], std::atoi(argv[3]));
    if (argc >= 3 && std::strcmp(argv[1], "--versus-djpeg") == 0)
        return versusDjpeg(argv[2], argc >= 4 ? std::max(1, std::atoi(argv[3])) : 9);
    int rc = runToolsMode(argc, argv, handled);
    if (handled) return rc;
    rc = runFoldersMode(argc, argv, handled);
    if (handled) return rc;
    return runPeersMode(argc, argv, handled);
}

} // namespace bench
