// folvane-probe: what the viewer would show for a song, printed. The
// content is built by the plug-in's own pipeline (content_pipeline.h) over
// the platform pieces that each build supplies (probe_posix.cpp natively,
// probe_win.cpp in the .exe).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/search/directory_lister.h"
#include "content/search/image_list.h"
#include "content/pictures/picture_decode.h"
#include "content/tags/text_codec.h"

namespace folvane::probe {

struct Platform {
    std::unique_ptr<DirectoryLister> lister;
    // The images as the viewer's decoders take them (the pictures inside a
    // song among them); a file that a decoder refuses is told to report.
    std::unique_ptr<ImageLoader> (*makeLoader)(const DecodeErrorReport& report);
    const TextCodec* codec;
    // Song paths use backslashes, as the host gives them; natively the
    // platform also takes forward slashes.
    std::string (*normalisePath)(const std::string& path);
    // The name under which the C library opens a file of such a path.
    std::string (*openablePath)(const std::string& path);
    // The command line's arguments in UTF-8 (on Windows from its wide form,
    // so that a path in any script arrives whole).
    std::vector<std::string> (*arguments)(int argc, char** argv);
};

Platform makePlatform();

// argv: song path, then optionally plugin.ini and Winamp.ini. Returns the
// process's exit code.
int run(int argc, char** argv, Platform& platform, FILE* out);

} // namespace folvane::probe
