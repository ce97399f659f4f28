// The demo: the test host with the plug-in, its windows drawn from the demo's
// player skin, playing the songs it is given, each followed by the picture
// file to save once its content is shown. In place of a song, --roll-up
// rolls the viewer up to its strip (or down again), as a double click on its
// caption does, and --zoom <notches> turns the wheel with Ctrl held over the
// middle of the picture shown, after --pages <n> presses of Page Down, if
// given. A picture shows the viewer docked to the player's windows, or,
// after --alone, the viewer by itself.
//   folvane_host.exe --demo [--alone] <song> <picture.png>
//                    [[--alone] <song>|--roll-up|[--pages <n>] --zoom <notches> <picture.png> ...]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

const char* const ROLL_UP = "--roll-up";
const char* const ALONE = "--alone";
const char* const ZOOM = "--zoom";
const char* const PAGES = "--pages";

struct Step {
    std::string song; // empty: roll up or down, or zoom
    std::string picture;
    bool alone = false;
    int zoom = 0;  // notches of the wheel with Ctrl
    int pages = 0; // Page Down first, so many times
};

bool parseSteps(int argc, char** argv, std::vector<Step>& steps) {
    for (int i = 2; i < argc;) {
        Step s;
        if (std::strcmp(argv[i], ALONE) == 0) {
            s.alone = true;
            ++i;
        }
        if (i + 1 < argc && std::strcmp(argv[i], PAGES) == 0) {
            s.pages = std::atoi(argv[i + 1]);
            i += 2;
        }
        if (i + 2 < argc && std::strcmp(argv[i], ZOOM) == 0) {
            s.zoom = std::atoi(argv[i + 1]);
            ++i;
        } else if (i + 1 >= argc) {
            return false;
        } else if (std::strcmp(argv[i], ROLL_UP) != 0) {
            s.song = argv[i];
        }
        s.picture = argv[i + 1];
        i += 2;
        steps.push_back(s);
    }
    return !steps.empty();
}

// The playlist's title of a song: its file name without the folder and the
// extension, as the player shows a song without tags.
std::string titleOf(const std::string& song) {
    size_t slash = song.rfind('\\');
    std::string name = slash == std::string::npos ? song : song.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The screen shows a window's pixels a moment after the window has them.
bool screenShows(HWND w) {
    RECT r{};
    return w && GetWindowRect(w, &r) && captureScreen(r).pixels == captureWindow(w).pixels;
}

} // namespace

int runDemo(int argc, char** argv) {
    std::vector<Step> steps;
    if (!parseSteps(argc, argv, steps)) {
        std::fprintf(stderr, "usage: folvane_host.exe --demo [--alone] <song> <picture.png> "
                             "[[--alone] <song>|--roll-up|[--pages <n>] --zoom <notches> <picture.png> ...]\n");
        return 2;
    }
    // The viewer beside the player's column of windows, as tall as the column.
    writePluginIni(placedAt(275, 0, {{"width", "475"}, {"height", "348"},
                                     {"subfolders to search", "1"}})); // the booklet scans
    writeHostIni({});

    HostOptions options;
    options.al = false;
    options.skinnedWindows = true;
    TestHost h(options);
    for (const Step& s : steps)
        if (!s.song.empty()) h.playlist.push_back({s.song, titleOf(s.song)});
    if (!h.loadPlugin()) {
        std::fprintf(stderr, "could not load %s\\gen_folvane.dll\n", pluginsFolder().c_str());
        return 1;
    }
    int failures = 0;
    int song = 0;
    for (const Step& s : steps) {
        HWND v = viewer();
        // The player's column of windows; beside the strip, its main window.
        RECT area = {0, 0, 275, 348};
        if (s.zoom != 0) {
            for (int k = 0; k < s.pages && v; ++k) SendMessageA(v, WM_KEYDOWN, VK_NEXT, 1);
            BackgroundWork work;
            RECT r = viewerRect();
            const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            mouseTo(middle.x, middle.y);
            if (v) SendMessageA(v, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, s.zoom * WHEEL_DELTA), MAKELPARAM(middle.x, middle.y));
            // The decode for the zoomed size in, and on the screen.
            TestHost::pumpUntil([&] { return work.done() && screenShows(v); }, 3000);
        } else if (s.song.empty()) {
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
            if (s.alone) area = r;
            else UnionRect(&area, &area, &r);
        }
        Capture shot = captureScreen(area);
        if (!writePng(s.picture, shot)) {
            std::fprintf(stderr, "could not write %s\n", s.picture.c_str());
            ++failures;
        } else {
            std::printf("saved %s (%d x %d)\n", s.picture.c_str(), shot.width, shot.height);
        }
    }
    h.unloadPlugin();
    return failures ? 1 : 0;
}
