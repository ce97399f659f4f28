// The demo: the test host with the plug-in, playing the songs it is given,
// each followed by the picture file to save once its content is shown. In
// place of a song, --roll-up rolls the viewer up to its strip (or down
// again), as a double click on its caption does.
//   folvane_host.exe --demo <song> <picture.png> [<song>|--roll-up <picture.png> ...]

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

const char* const ROLL_UP = "--roll-up";

// The screen shows a window's pixels a moment after the window has them.
bool screenShows(HWND w) {
    RECT r{};
    return w && GetWindowRect(w, &r) && captureScreen(r).pixels == captureWindow(w).pixels;
}

} // namespace

int runDemo(int argc, char** argv) {
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: folvane_host.exe --demo <song> <picture.png> [<song>|--roll-up <picture.png> ...]\n");
        return 2;
    }
    // The viewer beside the player's column of windows, as tall as the column.
    writePluginIni(placedAt(275, 0, {{"width", "475"}, {"height", "348"},
                                     {"subfolders to search", "1"}})); // the booklet scans
    writeHostIni({});

    HostOptions options;
    options.al = false;
    TestHost h(options);
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], ROLL_UP) == 0) continue;
        std::string song = argv[i];
        size_t slash = song.rfind('\\');
        std::string title = slash == std::string::npos ? song : song.substr(slash + 1);
        h.playlist.push_back({song, title});
    }
    if (!h.loadPlugin()) {
        std::fprintf(stderr, "could not load %s\\gen_folvane.dll\n", pluginsFolder().c_str());
        return 1;
    }
    int failures = 0;
    for (int i = 2, song = 0; i + 1 < argc; i += 2) {
        HWND v = viewer();
        // The player's column of windows; beside the strip, its main window.
        RECT area = {0, 0, 275, 348};
        if (std::strcmp(argv[i], ROLL_UP) == 0) {
            area.bottom = 116;
            const RECT before = viewerRect();
            // Well left of the caption's buttons, on the part that moves the window.
            if (v) SendMessageA(v, WM_LBUTTONDBLCLK, 0, MAKELPARAM(60, 6));
            // Rolled up or down and on the screen, within the half second the picture always had.
            TestHost::pumpUntil([&] { return viewerRect().bottom != before.bottom && screenShows(v); }, 500);
        } else {
            BackgroundWork work;
            ContentArrivals arrived;
            h.play(song++);
            // The song's content in, and a sharper copy if one was asked for, and on the screen, within the
            // second and a half the picture always had.
            TestHost::pumpUntil(
                [&] { return arrived.count() > 0 && work.done() && screenShows(v) && screenShows(h.main()); },
                1500);
        }
        if (v) {
            const RECT r = viewerRect();
            UnionRect(&area, &area, &r);
        }
        Capture shot = captureScreen(area);
        if (!writePng(argv[i + 1], shot)) {
            std::fprintf(stderr, "could not write %s\n", argv[i + 1]);
            ++failures;
        } else {
            std::printf("saved %s (%d x %d)\n", argv[i + 1], shot.width, shot.height);
        }
    }
    h.unloadPlugin();
    return failures ? 1 : 0;
}
