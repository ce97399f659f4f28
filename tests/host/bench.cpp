// The host's timing mode: the viewer with a 3000 x 3000 scan shown fitted at
// the default size (the resampling path), timed over repeated redraws, and
// the process's memory before and after. Printed, never asserted.
//   folvane_host.exe --bench

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/host/fixtures.h"
#include "tests/host/test_host.h"

using namespace host;

namespace {

SIZE_T privateBytes() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.PagefileUsage;
}

double seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

} // namespace

int runBench(int, char**) {
    removeFile(pluginIniPath());
    writeHostIni({});
    std::string album = tempFolder("bench");
    makeJpeg(album + "\\scan.jpg", 3000, 3000, 0x8090A0, 85);
    makeSong(album + "\\s.mp3");

    TestHost h;
    h.playlist = {{album + "\\s.mp3", "s"}};
    SIZE_T before = privateBytes();
    if (!h.loadPlugin()) return 1;
    SIZE_T loaded = privateBytes();
    h.play(0);
    HWND viewer = FindWindowA("Winamp FV", nullptr);
    if (!TestHost::pumpUntil([&] {
            HDC dc = GetDC(viewer);
            COLORREF c = GetPixel(dc, 137, 60);
            ReleaseDC(viewer, dc);
            return c != 0 && c != CLR_INVALID;
        }, 20000)) {
        std::printf("the image did not show\n");
        return 1;
    }
    SIZE_T shown = privateBytes();

    std::vector<double> runs;
    for (int i = 0; i < 30; ++i) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        SendMessageA(viewer, WM_COMMAND, 40007, 0); // fit keeping the ratio: renderContent
        QueryPerformanceCounter(&b);
        runs.push_back(seconds(a, b) * 1000);
    }
    std::sort(runs.begin(), runs.end());
    double sum = 0;
    for (double r : runs) sum += r;
    std::printf("renderContent, 3000 x 3000 fitted into 243 x 80 (resampling): median %.2f ms, min %.2f ms, "
                "mean %.2f ms over %zu\n",
                runs[runs.size() / 2], runs.front(), sum / runs.size(), runs.size());
    std::printf("private bytes: %.1f MiB before the plug-in, %.1f MiB loaded, %.1f MiB with the image shown "
                "(+%.1f MiB)\n",
                before / 1048576.0, loaded / 1048576.0, shown / 1048576.0, (shown - loaded) / 1048576.0);
    h.unloadPlugin();
    return 0;
}
