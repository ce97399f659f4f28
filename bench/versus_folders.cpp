// The peers of the viewer's cases that no single tool stands for, timed here
// as processes (posix_spawn, no shell, output to /dev/null), each the sum of
// the tools a user would run for the same result, median of the runs:
//   320 nested folders, the picture at the bottom: find over the tree, then
//     djpeg -scale 1/8 of the picture;
//   2,000 images in one folder: ls -f of the folder, then djpeg -scale 1/8
//     of one of them;
//   an MP3 with a 3000 x 3000 cover inside, full screen (1280 x 1024, the
//     host's desktop under Wine): djpeg of the cover at the scale the viewer
//     decodes it at.
// The trees are made once beside the bench files, their pictures hard links
// of scan600.jpg. Prints a table and "anchor NAME MS" lines, which
// scripts/bench hands to the host's timing mode: the host builds the same
// cases under Wine and prints its times as ratios to these. Never checked.
//   folvane_bench --folder-peers DIR [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "bench/process_timing.h"
#include "content/pictures/image_fitting.h"
#include "content/pictures/jpeg_decode.h"
#include "display/content_layout.h"

namespace bench {

namespace {

constexpr int NESTED_DEPTH = 320;
constexpr int FOLDER_IMAGES = 2000;

bool linkOrCopy(const std::string& from, const std::string& to) {
    if (access(to.c_str(), R_OK) == 0) return true;
    if (link(from.c_str(), to.c_str()) == 0) return true;
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = in ? std::fopen(to.c_str(), "wb") : nullptr;
    bool ok = in && out;
    char buf[65536];
    for (size_t n; ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0;) ok = std::fwrite(buf, 1, n, out) == n;
    if (in) std::fclose(in);
    if (out) ok = std::fclose(out) == 0 && ok;
    return ok;
}

// DIR/nested/d/d/.../page.jpg; the path of the picture.
std::string makeNested(const std::string& dir) {
    std::string folder = dir + "/nested";
    mkdir(folder.c_str(), 0755);
    for (int i = 0; i < NESTED_DEPTH; ++i) {
        folder += "/d";
        mkdir(folder.c_str(), 0755);
    }
    const std::string page = folder + "/page.jpg";
    return linkOrCopy(dir + "/scan600.jpg", page) ? page : std::string();
}

std::string makeFolder(const std::string& dir) {
    const std::string folder = dir + "/folder2000";
    mkdir(folder.c_str(), 0755);
    for (int i = 0; i < FOLDER_IMAGES; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/page%04d.jpg", i);
        if (!linkOrCopy(dir + "/scan600.jpg", folder + name)) return {};
    }
    return folder;
}

std::vector<std::string> djpeg(const std::string& file, folvane::JpegScale scale) {
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, "%d/%d", scale.num, scale.denom);
    return {"/usr/bin/djpeg", "-bmp", "-scale", fraction, "-outfile", "/dev/null", file};
}

// The scale the viewer decodes a 3000 x 3000 cover at, full screen.
folvane::JpegScale coverScale() {
    const folvane::DecodeTarget target{folvane::contentArea(1280, 1024, true), 1, 1, 1, false};
    return folvane::jpegScale(3000, 3000, folvane::coverFor(target, 3000, 3000));
}

int folderPeers(const std::string& dir, int runs) {
    const std::string nestedPage = makeNested(dir), folder = makeFolder(dir);
    if (nestedPage.empty() || folder.empty()) {
        std::fprintf(stderr, "cannot make the folders in %s\n", dir.c_str());
        return 1;
    }
    const folvane::JpegScale eighth{1, 8}, cover = coverScale();
    struct Peer {
        const char* anchor;
        const char* what;
        std::vector<std::vector<std::string>> tools;
    } const peers[] = {
        {"nested-folders", "320 nested folders: find + djpeg 1/8",
         {{"/usr/bin/find", dir + "/nested"}, djpeg(nestedPage, eighth)}},
        {"folder-2000", "2,000 images in one folder: ls -f + djpeg 1/8",
         {{"/bin/ls", "-f", folder}, djpeg(folder + "/page0000.jpg", eighth)}},
        {"cover-full", "MP3 with a 3000 x 3000 cover, full screen: djpeg of the cover",
         {djpeg(dir + "/scan3000.jpg", cover)}},
    };
    std::printf("%-64s %9s %9s   (median of %d, the tools one after the other)\n", "peer", "ms", "min", runs);
    for (const Peer& p : peers) {
        std::vector<double> sums;
        for (int i = 0; i < runs; ++i) {
            double sum = 0;
            for (const std::vector<std::string>& tool : p.tools) {
                const double ms = spawnMs(tool);
                sum = ms < 0 || sum < 0 ? -1 : sum + ms;
            }
            sums.push_back(sum);
        }
        const double med = median(sums), best = *std::min_element(sums.begin(), sums.end());
        if (best < 0) {
            std::printf("%-64s %9s\n", p.what, "(could not run)");
            continue;
        }
        char what[128];
        if (std::strcmp(p.anchor, "cover-full") == 0)
            std::snprintf(what, sizeof what, "%s %d/%d", p.what, cover.num, cover.denom);
        else
            std::snprintf(what, sizeof what, "%s", p.what);
        std::printf("%-64s %9.1f %9.1f\n", what, med, best);
        std::printf("anchor %s %.2f\n", p.anchor, med);
    }
    return 0;
}

} // namespace

int runFoldersMode(int argc, char** argv, bool& handled) {
    handled = true;
    if (argc >= 3 && std::strcmp(argv[1], "--folder-peers") == 0)
        return folderPeers(argv[2], argc >= 4 ? std::max(1, std::atoi(argv[3])) : 9);
    handled = false;
    return 0;
}

} // namespace bench
