// folvane-artgen <outdir>        writes the module's art files into outdir
// folvane-artgen --png <outdir>  writes enlarged PNG previews of them instead
#include "art.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    bool png = argc == 3 && std::strcmp(argv[1], "--png") == 0;
    if (argc != 2 && !png) {
        std::fprintf(stderr, "usage: folvane-artgen [--png] <outdir>\n");
        return 2;
    }
    std::string error;
    bool ok = png ? folvane::artgen::writePreviews(argv[2], error) : folvane::artgen::writeArt(argv[1], error);
    if (!ok) {
        std::fprintf(stderr, "folvane-artgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
