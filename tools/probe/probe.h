// folvane-probe: what the viewer would show for a song, printed. The
// content is built by the plug-in's own pipeline (content_pipeline.h) over
// the platform pieces that each build supplies (probe_posix.cpp natively,
// probe_win.cpp in the .exe): in the .exe the viewer's own loader decodes,
// for the window the settings file stores.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/pictures/image_fitting.h"
#include "content/pictures/picture_decode.h"
#include "content/search/directory_lister.h"
#include "content/search/image_list.h"
#include "content/tags/embedded_pictures.h"
#include "content/tags/text_codec.h"

namespace folvane::probe {

struct Platform {
    std::unique_ptr<DirectoryLister> lister;
    // The images as the viewer decodes them for target (the pictures inside
    // a song among them); a file that a decoder refuses is told to report.
    std::unique_ptr<ImageLoader> (*makeLoader)(const DecodeTarget& target, const DecodeErrorReport& report);
    // What the colour stage did for an image the loader gave.
    std::string (*colourOf)(ImageHandle image);
    // The song's own pictures, as the viewer lists them.
    std::optional<std::vector<EmbeddedPicture>> (*songPictures)(const std::string& song);
    const TextCodec* codec;
    // Song paths are full and use backslashes, as the host gives them; a
    // relative one is made full, and natively forward slashes are taken too.
    std::string (*normalisePath)(const std::string& path);
    // The name under which the C library opens a file of such a path.
    std::string (*openablePath)(const std::string& path);
    // The command line's arguments in UTF-8 (on Windows from its wide form,
    // so that a path in any script arrives whole).
    std::vector<std::string> (*arguments)(int argc, char** argv);
    // The probe's own file, in the platform's form; empty when unknown.
    std::string (*ownFile)();
};

Platform makePlatform();

// argv: song path, then optionally plugin.ini and Winamp.ini (by default
// the one beside the probe, and the player's in the folder above). Returns
// the process's exit code: 0 when it told what is shown, 2 for a command
// line it cannot follow or a song it cannot read.
int run(int argc, char** argv, Platform& platform, FILE* out, FILE* err);

} // namespace folvane::probe
