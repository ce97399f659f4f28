// The viewer's own reading of large pictures against the tool of each
// format's library on the same file, both run as processes (posix_spawn, no
// shell, output to /dev/null), in turns: time and the resident set's
// high-water mark of each, and their ratios. Ours reads the file as the
// viewer does for its default window (275 x 116) or full screen (1280 x
// 1024): the least the area needs, so a progressive JPEG at 1/8 or 1/4, a
// PNG reduced to the size drawn, a WebP scaled while it decodes; the tools
// decode the whole picture (djpeg at the same DCT scale). The files are made
// once by --make-files. Figures are printed, never checked.
//   folvane_bench --versus-peers DIR [runs]
//   folvane_bench --read-for-viewer FILE EXT default|full   (the process timed for our side)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>
#include <webp/encode.h>

#include "bench/png_rows.h"
#include "bench/process_timing.h"
#include "content/pictures/picture_file.h"
#include "display/content_layout.h"

namespace bench {

namespace {

constexpr int WIDTH = 6000, HEIGHT = 4000;

bool writePng(const std::string& path, bool alpha) {
    uint32_t seed = 777;
    return bench::writePngRows(path, WIDTH, HEIGHT, alpha, [&](int y, uint8_t* bytes) {
        bench::scannedPageRow(y, WIDTH, HEIGHT, seed, alpha, bytes);
    });
}

// Lossless at the encoder's fastest: the file is made once, and its size,
// not the effort spent on it, is what the decoders meet.
bool writeLosslessWebp(const std::string& path) {
    std::vector<uint8_t> rgb(size_t(WIDTH) * HEIGHT * 3);
    uint32_t seed = 777;
    for (int y = 0; y < HEIGHT; ++y) bench::scannedPageRow(y, WIDTH, HEIGHT, seed, false, &rgb[size_t(y) * WIDTH * 3]);
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return false;
    config.lossless = 1;
    config.method = 0;
    config.quality = 0;
    picture.use_argb = 1;
    picture.width = WIDTH;
    picture.height = HEIGHT;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    bool ok = WebPPictureImportRGB(&picture, rgb.data(), WIDTH * 3) && WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    std::FILE* f = ok ? std::fopen(path.c_str(), "wb") : nullptr;
    ok = f && std::fwrite(writer.mem, 1, writer.size, f) == writer.size;
    if (f) ok = std::fclose(f) == 0 && ok;
    WebPMemoryWriterClear(&writer);
    return ok;
}

folvane::DecodeTarget viewerTarget(bool fullScreen) {
    return {folvane::contentArea(fullScreen ? 1280 : 275, fullScreen ? 1024 : 116, fullScreen), 1, 1, 1, false};
}

int readForViewer(const char* path, const char* extension, bool fullScreen) {
    std::optional<folvane::ScaledPixels> p = folvane::decodePictureFileFor(path, extension, viewerTarget(fullScreen), {});
    return p && p->pixels.data ? 0 : 1;
}

int versusPeers(const std::string& dir, int runs) {
    const std::string self = selfPath();
    const std::string jpeg = dir + "/progressive.jpg", png = dir + "/page6000.png",
                      pngAlpha = dir + "/page6000-alpha.png", webp = dir + "/page6000-lossless.webp";
    // The host's timing mode holds its song changes to the PNG and WebP
    // files against the tools' times, which are handed to it as anchors.
    struct Row {
        const char* name;
        std::vector<std::string> ours, peer;
        const char* anchor = nullptr;
    } const rows[] = {
        {"progressive JPEG, default window (djpeg 1/8)",
         {self, "--read-for-viewer", jpeg, "JPG", "default"},
         {"/usr/bin/djpeg", "-bmp", "-scale", "1/8", "-outfile", "/dev/null", jpeg}},
        {"progressive JPEG, full screen (djpeg 1/4)",
         {self, "--read-for-viewer", jpeg, "JPG", "full"},
         {"/usr/bin/djpeg", "-bmp", "-scale", "1/4", "-outfile", "/dev/null", jpeg}},
        {"PNG RGB, default window (pngtopnm)",
         {self, "--read-for-viewer", png, "PNG", "default"},
         {"/usr/bin/pngtopnm", png},
         "page6000.png/tool"},
        {"PNG RGBA, default window (pngtopnm)",
         {self, "--read-for-viewer", pngAlpha, "PNG", "default"},
         {"/usr/bin/pngtopnm", pngAlpha},
         "page6000-alpha.png/tool"},
        {"WebP lossless, default window (dwebp)",
         {self, "--read-for-viewer", webp, "WEBP", "default"},
         {"/usr/bin/dwebp", "-pam", webp, "-o", "-"},
         "page6000-lossless.webp/tool"},
    };
    std::printf("%-46s %9s %9s %6s %10s %10s %6s   (6000 x 4000, median of %d)\n", "file, ours as the viewer reads it",
                "ours ms", "peer ms", "ratio", "ours MiB", "peer MiB", "ratio", runs);
    for (const Row& r : rows) {
        std::vector<double> oursMs, peerMs, oursMiB, peerMiB;
        for (int i = 0; i < runs; ++i) {
            // Each goes first every other time: neither gets the warmer start.
            ProcessRun a{}, b{};
            if (i % 2 == 0) a = spawnMeasured(r.ours);
            b = spawnMeasured(r.peer);
            if (i % 2 == 1) a = spawnMeasured(r.ours);
            oursMs.push_back(a.ms), peerMs.push_back(b.ms), oursMiB.push_back(a.peakMiB), peerMiB.push_back(b.peakMiB);
        }
        const double om = median(oursMs), pm = median(peerMs), oM = median(oursMiB), pM = median(peerMiB);
        if (om < 0 || pm < 0)
            std::printf("%-46s %9s\n", r.name, "(could not run)");
        else
            std::printf("%-46s %9.1f %9.1f %6.2f %10.1f %10.1f %6.2f\n", r.name, om, pm, om / pm, oM, pM, oM / pM);
        if (r.anchor && pm >= 0) std::printf("anchor %s %.2f\n", r.anchor, pm);
    }
    return 0;
}

} // namespace

// Makes the PNG and WebP files of this comparison that an earlier run has
// not (the progressive JPEG is one of versus_djpeg.cpp's).
bool makePeerFiles(const std::string& dir) {
    struct File {
        const char* name;
        bool (*write)(const std::string&);
    } const files[] = {
        {"page6000.png", [](const std::string& p) { return writePng(p, false); }},
        {"page6000-alpha.png", [](const std::string& p) { return writePng(p, true); }},
        {"page6000-lossless.webp", writeLosslessWebp},
    };
    for (const File& f : files) {
        const std::string path = dir + "/" + f.name;
        if (access(path.c_str(), R_OK) == 0) continue;
        if (!f.write(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

int runPeersMode(int argc, char** argv, bool& handled) {
    handled = true;
    if (argc >= 5 && std::strcmp(argv[1], "--read-for-viewer") == 0)
        return readForViewer(argv[2], argv[3], std::strcmp(argv[4], "full") == 0);
    if (argc >= 3 && std::strcmp(argv[1], "--versus-peers") == 0)
        return versusPeers(argv[2], argc >= 4 ? std::max(1, std::atoi(argv[3])) : 5);
    handled = false;
    return 0;
}

} // namespace bench
