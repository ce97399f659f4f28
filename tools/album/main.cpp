// folvane-album <outdir>  makes the demo's sample album in outdir:
//   Disc/      two songs, the front cover, the back card and scans/ with
//              booklet pages as JPEG, 24-bit BMP and grey-scale JPEG
//   Untitled/  one song and no picture, so the viewer shows its tag text
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "image_files.h"
#include "pages.h"
#include "song_files.h"

namespace {

using namespace folvane::album;

constexpr int JPEG_QUALITY = 85;

// Missing parent folders are made too, and a folder that already exists is no error, so the tool
// can run again over its own output.
bool makeFolder(const std::filesystem::path& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) error = "cannot create " + dir.string() + ": " + ec.message();
    return !ec;
}

// Stops at the first failure with the reason in `error`; files written before that stay on disk.
bool makeAlbum(const std::filesystem::path& out, std::string& error) {
    std::filesystem::path disc = out / "Disc", scans = disc / "scans", untitled = out / "Untitled";
    // Making `scans` also makes `disc` above it, so `disc` needs no call of its own.
    if (!makeFolder(scans, error) || !makeFolder(untitled, error)) return false;

    for (size_t i = 0; i < std::size(TRACKS); ++i) {
        SongTag tag;
        tag.title = TRACKS[i].title;
        tag.artist = ALBUM_ARTIST;
        tag.album = ALBUM_TITLE;
        tag.year = ALBUM_YEAR;
        tag.comment = "The scans of the insert are beside this song";
        tag.track = std::to_string(i + 1);
        char name[64];
        // The buffer takes titles of up to 54 characters: 5 go to "01 - ", 4 to ".mp3" and 1 to
        // the ending zero.
        std::snprintf(name, sizeof name, "%02zu - %s.mp3", i + 1, TRACKS[i].title);
        if (!writeSong((disc / name).string(), tag, error)) return false;
    }
    SongTag bare{"No Scans", ALBUM_ARTIST, "Liner Notes", "2026", "A tag, no scans", "1"};
    if (!writeSong((untitled / "01 - No Scans.mp3").string(), bare, error)) return false;

    // The && chain draws and writes one picture at a time and skips the rest after a failed write,
    // so `error` keeps that write's reason. Only the credits page is written in grey-scale.
    return writeJpeg((disc / "cover.jpg").string(), makeFrontCover(), false, JPEG_QUALITY, error) &&
           writeJpeg((disc / "back.jpeg").string(), makeBackCard(), false, JPEG_QUALITY, error) &&
           writeJpeg((scans / "page1.jpg").string(), makeBookletPage(), false, JPEG_QUALITY, error) &&
           writeBmp24((scans / "page2.bmp").string(), makeLyricsPage(), error) &&
           writeJpeg((scans / "page3.jpg").string(), makeCreditsPage(), true, JPEG_QUALITY, error);
}

} // namespace

int main(int argc, char** argv) {
    // An option is no folder: "--help" once made an album of that name.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(argc == 2 && std::string(argv[1]) == "--help" ? stdout : stderr, "usage: folvane-album <outdir>\n");
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
    }
    std::string error;
    bool ok = false;
    try {
        ok = makeAlbum(argv[1], error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!ok) {
        std::fprintf(stderr, "folvane-album: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
