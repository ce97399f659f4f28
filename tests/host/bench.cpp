// The host's timing mode: the DLL's own path under Wine, on the files that
// the native benchmark made (and timed djpeg on). Each case runs in a fresh
// child process, so that its memory high-water mark is its own. Printed,
// never asserted.
//   folvane_host.exe --bench --files DIR [--anchor NAME=MS]...
// where NAME is what the native benchmark names its peer's time: file/denominator
// for djpeg at a scale, file/tool for the PNG and WebP tools, and a case's
// name for the peers made of several tools (folder-peers); each case prints
// its time as a ratio to its peer's.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "content/loader/image_decode_win.h"
#include "display/content_layout.h"
#include "content/pictures/jpeg_decode.h"
#include "content/search/embedded_entry.h"
#include "tests/host/fixtures.h"
#include "tests/host/gdi_count.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"
#include "tools/imagewrite/image_write.h"

using namespace host;

namespace {

constexpr UINT WM_CONTENT_READY = WM_APP + 0x46; // the plug-in's content-ready message
constexpr UINT CMD_KEEP_ASPECT = 40007, CMD_NEXT_IMAGE = 40010, CMD_FULL_SCREEN = 40015;
constexpr UINT_PTR SLIDE_TIMER_ID = 123;
constexpr int RUNS = 7;

struct Options {
    std::string files;                    // the bench files' folder, a Windows path
    std::map<std::string, double> anchor; // djpeg's times
    std::string benchCase;
    std::string scenario, song, bigSong, report; // a close's child
};

Options options;

double nowMs() {
    static LARGE_INTEGER f = [] {
        LARGE_INTEGER v;
        QueryPerformanceFrequency(&v);
        return v;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

struct Memory {
    double privateMiB;
    double peakPrivateMiB; // the process's own high-water marks
    double peakWorkingMiB;
};

Memory memory() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return {pmc.PagefileUsage / 1048576.0, pmc.PeakPagefileUsage / 1048576.0, pmc.PeakWorkingSetSize / 1048576.0};
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Pumps the host's messages until the plug-in has installed a result (the
// content-ready message dispatched: the picture is then on screen); the time
// from start in milliseconds, or -1 when nothing came in time.
double untilContentReady(double start, DWORD timeoutMs = 30000) {
    const DWORD begun = GetTickCount();
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
            if (m.message == WM_CONTENT_READY && m.hwnd == viewer()) return nowMs() - start;
        }
        if (GetTickCount() - begun > timeoutMs) return -1;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

double timedPlay(TestHost& h, int index) {
    const double start = nowMs();
    h.play(index);
    return untilContentReady(start);
}

// A folder with the given bench files (copied under the names given) and
// two songs.
std::string album(const char* name, const std::vector<std::pair<std::string, std::string>>& files) {
    std::string folder = tempFolder(name);
    for (auto& [from, to] : files) CopyFileA((options.files + "\\" + from).c_str(), (folder + "\\" + to).c_str(), FALSE);
    makeSong(folder + "\\s1.mp3");
    makeSong(folder + "\\s2.mp3");
    return folder;
}

double anchorNamed(const std::string& name) {
    auto it = options.anchor.find(name);
    return it == options.anchor.end() ? -1 : it->second;
}

double anchorFor(const std::string& file, int denom) { return anchorNamed(file + "/" + std::to_string(denom)); }

double ratio(double ours, double peer) { return ours > 0 && peer > 0 ? ours / peer : 0.0; }

// Song changes between a song whose content is measured and one that
// shows text, so that each change to the first loads it anew: the times
// of the changes to the first.
std::vector<double> changesTo(TestHost& h, int measured, int text) {
    std::vector<double> runs;
    for (int i = 0; i < RUNS; ++i) {
        timedPlay(h, text);
        runs.push_back(timedPlay(h, measured));
    }
    return runs;
}

// ---- the cases -------------------------------------------------------------

// Song change to an image in the default viewer or in full screen, and the
// memory it holds and took at its peak.
int songChange(const std::string& file, bool fullScreen) {
    writeHostIni({});
    writePluginIni({});
    const std::string page = "page" + file.substr(file.rfind('.'));
    const bool jpeg = page == "page.jpg";
    std::string images = album("bench-images", {{file, page}});
    std::string text = tempFolder("bench-text");
    makeSong(text + "\\t.mp3");
    TestHost h;
    h.playlist = {{images + "\\s1.mp3", "s1"}, {text + "\\t.mp3", "t"}};
    if (!h.loadPlugin()) return 1;
    if (fullScreen) SendMessageA(viewer(), WM_COMMAND, CMD_FULL_SCREEN, 0);
    TestHost::pumpFor(200); // the switch's redraws settle: no sign tells when, and only a figure hangs on it
    const Memory loaded = memory();
    BackgroundWork work;
    const double first = timedPlay(h, 0);
    TestHost::pumpUntil([&] { return work.done(); }, 30000); // a sharper decode, if one was asked for, is in
    const Memory shown = memory();
    std::vector<double> runs;
    for (int i = 0; i < RUNS; ++i) {
        timedPlay(h, 1); // the text between, so that each change decodes anew
        runs.push_back(timedPlay(h, 0));
    }
    const RECT r = viewerRect();
    const int denom = fullScreen ? 4 : 8;
    // A JPEG against djpeg at the viewer's scale, the others against their format's tool.
    const double peer = jpeg ? anchorFor(file, denom) : anchorNamed(file + "/tool");
    const double med = median(runs);
    // The decode alone, in this process at the same scale, for what the rest costs.
    std::vector<double> decodes;
    const std::string path = images + "\\" + page;
    for (int i = 0; jpeg && i < RUNS; ++i) {
        const double start = nowMs();
        auto p = folvane::decodeJpegScaled(path.c_str(), {}, [denom](int32_t w, int32_t h) {
            return folvane::CoverSize{(w + denom - 1) / denom, (h + denom - 1) / denom};
        });
        decodes.push_back(p ? nowMs() - start : -1);
    }
    char peerName[32];
    if (jpeg)
        std::snprintf(peerName, sizeof peerName, "djpeg 1/%d", denom);
    else
        std::snprintf(peerName, sizeof peerName, "%s", file.find(".webp") != std::string::npos ? "dwebp" : "pngtopnm");
    std::printf("song change -> on screen  %-12s viewer %4ldx%-4ld  first %7.1f ms  median %7.1f ms  "
                "(decode alone %.1f ms)  %s %7.1f ms  ratio %.2f\n",
                file.c_str(), r.right - r.left, r.bottom - r.top, first, med, median(decodes), peerName, peer,
                ratio(med, peer));
    // Wine gives the private bytes' peak as their current value; the working
    // set's high-water mark is a true one, and the peak while loading is read
    // from it.
    std::printf("memory                    %-12s viewer %4ldx%-4ld  shown +%.1f MiB private above the plug-in "
                "loaded; peak while loading +%.1f MiB (working-set high-water mark; private peak +%.1f MiB)\n",
                file.c_str(), r.right - r.left, r.bottom - r.top, shown.privateMiB - loaded.privateMiB,
                shown.peakWorkingMiB - loaded.peakWorkingMiB, shown.peakPrivateMiB - loaded.privateMiB);
    h.unloadPlugin();
    return 0;
}

// The same scan with and without an Adobe RGB profile (its APP2 segment
// put in after the start of the file, the picture's bytes as they are),
// song changes to each in turns, in the default viewer: what the colour
// stage adds, in time and at the peak of memory.
int profileCost(const std::string& file) {
    writeHostIni({});
    writePluginIni({});
    const std::string plain = album("bench-plain", {{file, "page.jpg"}});
    const std::string managed = album("bench-profile", {});
    {
        std::FILE* in = std::fopen((options.files + "\\" + file).c_str(), "rb");
        if (!in) return 1;
        std::string bytes;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
        std::fclose(in);
        std::string segments;
        for (const std::vector<uint8_t>& part :
             folvane::imagewrite::iccApp2Payloads(folvane::imagewrite::adobeRgbLikeProfile(), 1)) {
            const size_t length = part.size() + 2;
            segments += {'\xFF', '\xE2', char(length >> 8), char(length & 0xFF)};
            segments.append(part.begin(), part.end());
        }
        if (!writeFile(managed + "\\page.jpg", bytes.substr(0, 2) + segments + bytes.substr(2))) return 1;
    }
    std::string text = tempFolder("bench-text");
    makeSong(text + "\\t.mp3");
    TestHost h;
    h.playlist = {{plain + "\\s1.mp3", "plain"}, {managed + "\\s1.mp3", "profile"}, {text + "\\t.mp3", "t"}};
    if (!h.loadPlugin()) return 1;
    TestHost::pumpFor(200);
    const Memory loaded = memory();
    timedPlay(h, 0);
    timedPlay(h, 1); // the transform is made here, once
    std::vector<double> withProfile, without;
    for (int i = 0; i < RUNS; ++i) {
        // Each goes first every other time.
        for (int k = 0; k < 2; ++k) {
            timedPlay(h, 2);
            const bool profiled = (i + k) % 2 == 0;
            (profiled ? withProfile : without).push_back(timedPlay(h, profiled ? 1 : 0));
        }
    }
    const Memory after = memory();
    std::printf("song change, colour       %-12s default viewer  with an Adobe RGB profile %7.1f ms  without %7.1f ms"
                "  ratio %.2f  (peak while loading +%.1f MiB above the plug-in loaded)\n",
                file.c_str(), median(withProfile), median(without), ratio(median(withProfile), median(without)),
                after.peakWorkingMiB - loaded.peakWorkingMiB);
    h.unloadPlugin();
    return 0;
}

// One redraw of the image shown, fitted, at a viewer size.
int redraw(const std::string& file, int W, int H) {
    writeHostIni({});
    writePluginIni({});
    std::string images = album("bench-redraw", {{file, "page.jpg"}});
    TestHost h;
    h.playlist = {{images + "\\s1.mp3", "s1"}};
    if (!h.loadPlugin()) return 1;
    const RECT r = viewerRect();
    MoveWindow(viewer(), r.left, r.top, W, H, TRUE);
    BackgroundWork work;
    timedPlay(h, 0);
    TestHost::pumpUntil([&] { return work.done(); }, 30000); // a sharper decode, if the area asked for one, is in
    std::vector<double> runs;
    for (int i = 0; i < 30; ++i) {
        const double start = nowMs();
        SendMessageA(viewer(), WM_COMMAND, CMD_KEEP_ASPECT, 0); // renderContent
        runs.push_back(nowMs() - start);
    }
    std::printf("one redraw, fitted        %-12s viewer %4dx%-4d  median %6.2f ms  min %6.2f ms over %zu\n",
                file.c_str(), W, H, median(runs), *std::min_element(runs.begin(), runs.end()), runs.size());
    h.unloadPlugin();
    return 0;
}

// Slide-show steps and Page Down through a folder of scans, each after the
// read-ahead has had its time, and one that comes before it is done.
int steps(const std::string& file) {
    writeHostIni({});
    writePluginIni({{"auto slideshow", "1"}, {"slidetime", "36000"}});
    std::string images = album("bench-steps", {{file, "a.jpg"}, {file, "b.jpg"}, {file, "c.jpg"}});
    TestHost h;
    h.playlist = {{images + "\\s1.mp3", "s1"}};
    if (!h.loadPlugin()) return 1;
    timedPlay(h, 0);
    std::vector<double> slide, pageDown;
    for (int i = 0; i < 4; ++i) {
        TestHost::pumpFor(2500); // past the manual step's two-second hold, and the read-ahead done
        BackgroundWork readAhead;
        double start = nowMs();
        SendMessageA(viewer(), WM_TIMER, SLIDE_TIMER_ID, 0);
        slide.push_back(nowMs() - start);
        TestHost::pumpUntil([&] { return readAhead.done(); }, 30000);
        start = nowMs();
        SendMessageA(viewer(), WM_COMMAND, CMD_NEXT_IMAGE, 0);
        pageDown.push_back(nowMs() - start);
    }
    // No time for the read-ahead: the step decodes on the window thread.
    double start = nowMs();
    SendMessageA(viewer(), WM_COMMAND, CMD_NEXT_IMAGE, 0);
    const double unready = nowMs() - start;
    std::printf("slide-show step           %-12s to a read-ahead image: median %6.2f ms on the window thread\n",
                file.c_str(), median(slide));
    const double djpeg = anchorFor(file, 8);
    std::printf("Page Down                 %-12s to a read-ahead image: median %6.2f ms; before the read-ahead "
                "is done: %.1f ms  djpeg 1/8 %7.1f ms  ratio %.2f\n",
                file.c_str(), median(pageDown), unready, djpeg, ratio(unready, djpeg));
    h.unloadPlugin();
    return 0;
}

// Track changes between two songs of one folder, whose first image stays.
int sameFolder(const std::string& file) {
    writeHostIni({});
    writePluginIni({});
    std::string images = album("bench-same", {{file, "page.jpg"}});
    TestHost h;
    h.playlist = {{images + "\\s1.mp3", "s1"}, {images + "\\s2.mp3", "s2"}};
    if (!h.loadPlugin()) return 1;
    BackgroundWork work;
    timedPlay(h, 0);
    TestHost::pumpUntil([&] { return work.done(); }, 30000); // what the first song started is done
    std::vector<double> runs;
    for (int i = 0; i < RUNS; ++i) runs.push_back(timedPlay(h, (i + 1) % 2));
    std::printf("track change, same folder %-12s median %6.2f ms (song change -> image installed)\n", file.c_str(),
                median(runs));
    h.unloadPlugin();
    return 0;
}

// The decoder alone, in this process under Wine, at the scales the viewer
// uses, against djpeg's native process on the same file.
int decodeAlone(const std::string& file) {
    const std::string path = options.files + "\\" + file;
    for (int denom : {1, 4, 8}) {
        auto cover = [denom](int32_t w, int32_t h) {
            return folvane::CoverSize{(w + denom - 1) / denom, (h + denom - 1) / denom};
        };
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            const double start = nowMs();
            auto p = folvane::decodeJpegScaled(path.c_str(), {}, cover);
            runs.push_back(p ? nowMs() - start : -1);
        }
        const double djpeg = anchorFor(file, denom);
        std::printf("decoder under Wine        %-12s 1/%d  median %7.1f ms  djpeg 1/%d %7.1f ms  ratio %.2f\n",
                    file.c_str(), denom, median(runs), denom, djpeg, djpeg > 0 ? median(runs) / djpeg : 0.0);
    }
    // The viewer's own reader, and the making of the fitted copy from what it holds.
    for (bool fullScreen : {false, true}) {
        const folvane::DecodeTarget target{folvane::contentArea(fullScreen ? 1280 : 275, fullScreen ? 1024 : 116,
                                                                fullScreen),
                                           1, 1, 1, false};
        std::vector<double> loads, fits;
        for (int i = 0; i < 5; ++i) {
            double start = nowMs();
            folvane::DecodedImage* image = folvane::loadDecodedImage(path.c_str(), "JPG", target, {});
            loads.push_back(nowMs() - start);
            if (!image) break;
            start = nowMs();
            folvane::fittedCopyFor(*image, target);
            fits.push_back(nowMs() - start);
            folvane::releaseImage(image);
        }
        std::printf("viewer's reader           %-12s %s: read %7.1f ms, fitted copy made in %6.1f ms\n",
                    file.c_str(), fullScreen ? "full screen   " : "default viewer", median(loads), median(fits));
    }
    return 0;
}

// A song whose folder holds 320 nested subfolders, searched to any depth,
// with the only picture at the bottom: the walk to the first picture.
int nestedFolders(const std::string& file) {
    writeHostIni({});
    writePluginIni({{"subfolders to search", "999"}});
    std::string root = tempFolder("bench-nested");
    // Made through the long-path functions: the plain ones stop some 108
    // folders down, at 260 characters.
    const std::string folder = makeNestedFolders(root, 320, "d");
    const std::string source = options.files + "\\" + file;
    if (folder.empty() ||
        !CopyFileW(std::wstring(source.begin(), source.end()).c_str(), longPath(folder + "\\page.jpg").c_str(), FALSE)) {
        std::printf("320 nested folders: the tree could not be made\n");
        return 1;
    }
    makeSong(root + "\\s1.mp3");
    std::string text = tempFolder("bench-text");
    makeSong(text + "\\t.mp3");
    TestHost h;
    h.playlist = {{root + "\\s1.mp3", "s1"}, {text + "\\t.mp3", "t"}};
    if (!h.loadPlugin()) return 1;
    TestHost::pumpFor(200);
    const std::vector<double> runs = changesTo(h, 0, 1);
    const double peer = anchorNamed("nested-folders");
    std::printf("320 nested folders -> on screen  %-12s median %7.1f ms  min %7.1f ms  find + djpeg 1/8 %7.1f ms  "
                "ratio %.2f\n",
                file.c_str(), median(runs), *std::min_element(runs.begin(), runs.end()), peer,
                ratio(median(runs), peer));
    h.unloadPlugin();
    return 0;
}

// A song whose folder holds 2,000 images: the listing, the order and the
// first picture.
int folder2000(const std::string& file) {
    writeHostIni({});
    writePluginIni({});
    std::string folder = tempFolder("bench-folder2000");
    const std::string from = options.files + "\\" + file;
    for (int i = 0; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\page%04d.jpg", i);
        // Links to one file: the folder's listing is what is measured, not the disk.
        const std::string to = folder + name;
        if (!CreateHardLinkA(to.c_str(), from.c_str(), nullptr)) CopyFileA(from.c_str(), to.c_str(), FALSE);
    }
    makeSong(folder + "\\s1.mp3");
    std::string text = tempFolder("bench-text");
    makeSong(text + "\\t.mp3");
    TestHost h;
    h.playlist = {{folder + "\\s1.mp3", "s1"}, {text + "\\t.mp3", "t"}};
    if (!h.loadPlugin()) return 1;
    TestHost::pumpFor(200);
    const std::vector<double> runs = changesTo(h, 0, 1);
    const double peer = anchorNamed("folder-2000");
    std::printf("2,000 images in a folder -> on screen  %-12s median %7.1f ms  min %7.1f ms  ls -f + djpeg 1/8 "
                "%7.1f ms  ratio %.2f\n",
                file.c_str(), median(runs), *std::min_element(runs.begin(), runs.end()), peer,
                ratio(median(runs), peer));
    h.unloadPlugin();
    return 0;
}

void appendBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

// An MP3 whose ID3v2.3 tag holds a title and the file as its front cover.
bool makeSongWithCover(const std::string& path, const std::string& cover) {
    std::FILE* in = std::fopen(cover.c_str(), "rb");
    if (!in) return false;
    std::string data;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) data.append(buf, n);
    std::fclose(in);
    const std::string title = std::string("\0", 1) + "Covered";
    const std::string apic = std::string("\0", 1) + "image/jpeg" + std::string("\0", 1) + '\x03' +
                             std::string("\0", 1) + data;
    std::string frames = "TIT2";
    appendBigEndian(frames, static_cast<uint32_t>(title.size()));
    frames += std::string(2, '\0') + title + "APIC";
    appendBigEndian(frames, static_cast<uint32_t>(apic.size()));
    frames += std::string(2, '\0') + apic;
    const uint32_t n = static_cast<uint32_t>(frames.size());
    std::string tag = "ID3\x03";
    tag += std::string(2, '\0');
    for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>(n >> shift & 0x7F); // syncsafe
    return writeFile(path, tag + frames + std::string(4096, '\x55'));
}

// A song with a 3000 x 3000 cover inside and no picture beside it, full
// screen: the song change to the cover on screen.
int coverFull(const std::string& file) {
    writeHostIni({});
    writePluginIni({});
    std::string folder = tempFolder("bench-cover");
    if (!makeSongWithCover(folder + "\\s1.mp3", options.files + "\\" + file)) return 1;
    std::string text = tempFolder("bench-text");
    makeSong(text + "\\t.mp3");
    TestHost h;
    h.playlist = {{folder + "\\s1.mp3", "s1"}, {text + "\\t.mp3", "t"}};
    if (!h.loadPlugin()) return 1;
    SendMessageA(viewer(), WM_COMMAND, CMD_FULL_SCREEN, 0);
    TestHost::pumpFor(200);
    const RECT r = viewerRect();
    const folvane::DecodeTarget target{folvane::contentArea(r.right - r.left, r.bottom - r.top, true), 1, 1, 1, false};
    const folvane::JpegScale scale = folvane::jpegScale(3000, 3000, folvane::coverFor(target, 3000, 3000));
    const std::vector<double> runs = changesTo(h, 0, 1);
    // The viewer's reader alone in this process, for what the rest costs:
    // the cover read out of the song and decoded, then its fitted copy.
    const std::string entry = folvane::embeddedEntryPath(folder + "\\s1.mp3", 0, 3);
    std::vector<double> reads, fits;
    for (int i = 0; i < RUNS; ++i) {
        double start = nowMs();
        folvane::DecodedImage* image =
            folvane::loadDecodedImage(entry.c_str(), folvane::EMBEDDED_EXTENSION, target, {});
        reads.push_back(nowMs() - start);
        if (!image) break;
        start = nowMs();
        folvane::fittedCopyFor(*image, target);
        fits.push_back(nowMs() - start);
        folvane::releaseImage(image);
    }
    const double peer = anchorNamed("cover-full");
    std::printf("MP3 with a cover -> on screen  %-12s viewer %4ldx%-4ld  median %7.1f ms  min %7.1f ms  "
                "(read %.1f ms, fitted copy %.1f ms)  djpeg %d/%d of the cover %7.1f ms  ratio %.2f\n",
                file.c_str(), r.right - r.left, r.bottom - r.top, median(runs),
                *std::min_element(runs.begin(), runs.end()), median(reads), median(fits), scale.num, scale.denom,
                peer, ratio(median(runs), peer));
    h.unloadPlugin();
    return 0;
}

// A whole repaint of the player's main window with the skin unchanged, with
// the plug-in loaded and without it.
int hostRepaint() {
    writeHostIni({});
    writePluginIni({});
    const std::string skin = makeTestSkin("bench-skin");
    auto repaints = [](TestHost& h) {
        std::vector<double> runs;
        for (int i = 0; i < 50; ++i) {
            const double start = nowMs();
            InvalidateRect(h.main(), nullptr, TRUE);
            UpdateWindow(h.main());
            runs.push_back(nowMs() - start);
        }
        return median(runs);
    };
    HostOptions o;
    o.skinFolder = skin;
    double alone, with;
    {
        TestHost h(o);
        alone = repaints(h);
    }
    {
        TestHost h(o);
        if (!h.loadPlugin()) return 1;
        TestHost::pumpFor(200);
        with = repaints(h);
        h.unloadPlugin();
    }
    std::printf("host window repainted     skin unchanged: median %6.2f ms with the plug-in, %6.2f ms alone  "
                "ratio %.2f\n",
                with, alone, ratio(with, alone));
    return 0;
}

// The plug-in's start: LoadLibrary and the init entry, as the player does
// them, each time in a fresh host.
int start() {
    writeHostIni({});
    writePluginIni({});
    {
        // A plugin.ini as the plug-in leaves it: every key written.
        TestHost h;
        if (!h.loadPlugin()) return 1;
        SendMessageA(h.main(), WM_CLOSE, 0, 0);
        h.unloadPlugin();
    }
    std::vector<double> loads, inits;
    for (int i = 0; i < RUNS; ++i) {
        TestHost h;
        const std::string path = pluginsFolder() + "\\gen_folvane.dll";
        double t0 = nowMs();
        HMODULE m = LoadLibraryA(path.c_str());
        double t1 = nowMs();
        if (!m) return 1;
        auto get = reinterpret_cast<PluginRecord* (*)()>(
            reinterpret_cast<void*>(GetProcAddress(m, "winampGetGeneralPurposePlugin")));
        PluginRecord* r = get ? get() : nullptr;
        if (!r) return 1;
        r->hwndParent = h.main();
        r->hDllInstance = m;
        double t2 = nowMs();
        r->init();
        double t3 = nowMs();
        loads.push_back(t1 - t0);
        inits.push_back(t3 - t2);
        r->quit();
        FreeLibrary(m);
        TestHost::pump();
    }
    std::printf("start                     LoadLibrary median %6.2f ms, init median %6.2f ms\n", median(loads),
                median(inits));
    return 0;
}

// A scan zoomed with Ctrl+wheel to about its own size: the time until the
// decode for the zoomed size is in, the memory then, and one move of a drag
// that pans it (a redraw from the held pixels).
int zoomPan(const std::string& file) {
    writeHostIni({});
    writePluginIni({{"width", "1000"}, {"height", "800"}});
    std::string images = album("bench-zoom", {{file, "page.jpg"}});
    TestHost h;
    h.playlist = {{images + "\\s1.mp3", "s1"}};
    if (!h.loadPlugin()) return 1;
    BackgroundWork loaded;
    timedPlay(h, 0);
    TestHost::pumpUntil([&] { return loaded.done(); }, 30000);
    const Memory fittedMemory = memory();
    const RECT r = viewerRect();
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    mouseTo(middle.x, middle.y);
    BackgroundWork work;
    const double start = nowMs();
    // From 968 wide fitted (6000 x 4000) to its own size: 8 notches (1.25^8 = 5.96).
    SendMessageA(viewer(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 8 * WHEEL_DELTA), MAKELPARAM(middle.x, middle.y));
    const double asked = nowMs() - start;
    TestHost::pumpUntil([&] { return work.done(); }, 30000);
    const double sharp = nowMs() - start;
    const Memory zoomed = memory();
    leftDown();
    std::vector<double> runs;
    for (int i = 0; i < 30; ++i) {
        const double t = nowMs();
        mouseTo(middle.x - 10 * (i + 1), middle.y - 5 * (i + 1));
        runs.push_back(nowMs() - t);
    }
    leftUp();
    std::printf("zoom and pan              %-12s viewer 1000x800   zoom drawn %.1f ms, sharp in %.0f ms; "
                "+%.1f MiB private over fitted; one pan move median %6.2f ms  min %6.2f ms over %zu\n",
                file.c_str(), asked, sharp, zoomed.privateMiB - fittedMemory.privateMiB, median(runs),
                *std::min_element(runs.begin(), runs.end()), runs.size());
    h.unloadPlugin();
    return 0;
}

// ---- the close --------------------------------------------------------------

// The player's close, timed from outside as a user sees it: from the WM_CLOSE
// posted to its main window to its process's end. The player is a child that
// does what the player does: on WM_CLOSE (the plug-in writes plugin.ini as
// it goes by) it calls the plug-in's quit, unloads it, destroys its windows
// and ends. Each run is a fresh child; the child says by an event when it is
// ready, and writes to a report file how long its WM_CLOSE took and its
// working set's high-water mark before and after it.
//   --case close-child --scenario NAME --song PATH --big PATH --report FILE
enum class CloseScenario { ALONE, MOVED, UNCHANGED, DECODING };

struct CloseScenarioName {
    CloseScenario scenario;
    const char* name;
    const char* says;
};
constexpr CloseScenarioName kCloseScenarios[] = {
    {CloseScenario::ALONE, "alone", "without the plug-in"},
    {CloseScenario::MOVED, "moved", "picture shown, viewer moved"},
    {CloseScenario::UNCHANGED, "unchanged", "picture shown, nothing changed"},
    {CloseScenario::DECODING, "decoding", "viewer moved, a 24 MP decode under way"},
};

constexpr const char* CLOSE_READY_EVENT = "folvane-bench-close-ready";

int closeChild() {
    CloseScenario scenario = CloseScenario::ALONE;
    for (const CloseScenarioName& n : kCloseScenarios)
        if (options.scenario == n.name) scenario = n.scenario;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, CLOSE_READY_EVENT);
    if (!ready) return 1;
    auto* h = new TestHost;
    h->playlist = {{options.song, "song"}, {options.bigSong, "big"}};
    if (scenario != CloseScenario::ALONE) {
        if (!h->loadPlugin()) return 1;
        timedPlay(*h, 0);
        if (scenario != CloseScenario::UNCHANGED) {
            const RECT r = viewerRect();
            MoveWindow(viewer(), r.left + 25, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
        if (scenario == CloseScenario::DECODING) {
            // Closed once the loader has opened the scan and had a moment in its decode.
            volatile LONG opened = 0;
            ModuleCallWatch watch([&opened](FileCall call, const std::wstring& path) {
                if (call == FileCall::OPEN && path.find(L"page.jpg") != std::wstring::npos) InterlockedExchange(&opened, 1);
            });
            h->play(1);
            TestHost::pumpUntil([&opened] { return opened != 0; }, 10000);
            TestHost::pumpFor(20);
        }
    }
    const double peakBefore = memory().peakWorkingMiB;
    SetEvent(ready);
    CloseHandle(ready);
    double closeMs = -1;
    for (;;) {
        MSG m;
        if (GetMessageA(&m, nullptr, 0, 0) <= 0) break;
        const bool isClose = m.message == WM_CLOSE && m.hwnd == h->main();
        const double start = nowMs();
        TranslateMessage(&m);
        DispatchMessageA(&m);
        if (isClose) {
            closeMs = nowMs() - start;
            break;
        }
    }
    const double peakAfter = memory().peakWorkingMiB;
    const double quitStart = nowMs();
    if (h->module()) h->unloadPlugin();
    const double quitMs = scenario == CloseScenario::ALONE ? 0 : nowMs() - quitStart;
    delete h;
    if (std::FILE* f = std::fopen(options.report.c_str(), "w")) {
        std::fprintf(f, "%f %f %f %f\n", closeMs, peakBefore, peakAfter, quitMs);
        std::fclose(f);
    }
    return 0;
}

// About mib MiB of other plug-ins' sections, then ours as given.
std::string sharedIni(size_t mib, const std::string& ours) {
    std::string text;
    text.reserve(mib * 1048576 + ours.size() + 64);
    char line[96];
    for (int section = 0; text.size() < mib * 1048576; ++section) {
        std::snprintf(line, sizeof line, "[other plug-in %d]\r\n", section);
        text += line;
        for (int key = 0; key < 40; ++key) {
            std::snprintf(line, sizeof line, "setting %d=value %d of a plug-in that keeps many\r\n", key, key);
            text += line;
        }
    }
    return text + ours;
}

std::string readBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

struct CloseFigures {
    double totalMs = -1; // WM_CLOSE posted to the process's end
    double closeMs = -1; // the child's dispatch of WM_CLOSE, where the plug-in writes
    double peakRiseMiB = 0;
    double quitMs = 0; // the plug-in's quit and unload
};

CloseFigures closeOnce(const char* scenario, const std::string& song, const std::string& bigSong) {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string report = tempFolder("bench-close-report") + "\\figures.txt";
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, CLOSE_READY_EVENT);
    std::string cmd = std::string("\"") + self + "\" --bench --files \"" + options.files + "\" --case close-child" +
                      " --scenario " + scenario + " --song \"" + song + "\" --big \"" + bigSong + "\" --report \"" +
                      report + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    CloseFigures out;
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(ready);
        return out;
    }
    if (WaitForSingleObject(ready, 60000) == WAIT_OBJECT_0) {
        HWND main = nullptr;
        for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "Winamp v1.x", nullptr));) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == pi.dwProcessId) main = w;
        }
        const double start = nowMs();
        PostMessageA(main, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) out.totalMs = nowMs() - start;
    }
    if (out.totalMs < 0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(ready);
    double before = 0, after = 0;
    if (std::sscanf(readBytes(report).c_str(), "%lf %lf %lf %lf", &out.closeMs, &before, &after, &out.quitMs) == 4)
        out.peakRiseMiB = after - before;
    return out;
}

// bare: the few runs worth making outside the Wine desktop, where Wine waits
// up to 2 s at each managed window's unmapping for a window manager that is
// not there (as in the real player's measurement).
int closeTimes(bool bare) {
    writeHostIni({});
    const std::string folder = tempFolder("bench-close");
    const std::string song = folder + "\\s1.mp3";
    makeSong(song);
    makeJpeg(folder + "\\page.jpg", 600, 800, 0x336699);
    const std::string bigFolder = tempFolder("bench-close-big");
    const std::string bigSong = bigFolder + "\\s1.mp3";
    makeSong(bigSong);
    if (!CopyFileA((options.files + "\\scan.jpg").c_str(), (bigFolder + "\\page.jpg").c_str(), FALSE))
        makeJpeg(bigFolder + "\\page.jpg", 6000, 4000, 0x996633);
    // Our section as a close leaves it, for the runs that start with one.
    removeFile(pluginIniPath());
    {
        TestHost h;
        if (!h.loadPlugin()) return 1;
        SendMessageA(h.main(), WM_CLOSE, 0, 0);
        h.unloadPlugin();
    }
    const std::string ours = readBytes(pluginIniPath());
    struct Run {
        CloseScenario scenario;
        size_t otherMiB;  // other plug-ins' sections in plugin.ini
        bool ourSection;  // and ours, as the last close left it
    };
    const Run runs[] = {
        {CloseScenario::ALONE, 0, false},    {CloseScenario::MOVED, 0, true},
        {CloseScenario::UNCHANGED, 0, true}, {CloseScenario::MOVED, 0, false},
        {CloseScenario::DECODING, 0, true},  {CloseScenario::ALONE, 10, true},
        {CloseScenario::MOVED, 10, true},    {CloseScenario::UNCHANGED, 10, true},
        {CloseScenario::MOVED, 10, false},
    };
    double alone[2] = {-1, -1}; // by file: small, shared
    for (const Run& run : runs) {
        if (bare && (run.otherMiB > 0 || run.scenario == CloseScenario::DECODING ||
                     (!run.ourSection && run.scenario != CloseScenario::ALONE)))
            continue;
        const CloseScenarioName* n = nullptr;
        for (const CloseScenarioName& c : kCloseScenarios)
            if (c.scenario == run.scenario) n = &c;
        const std::string ini = sharedIni(run.otherMiB, run.ourSection ? ours : "");
        std::vector<double> totals, closes, peaks, quits;
        for (int i = 0; i < 5; ++i) {
            writeFile(pluginIniPath(), ini);
            const CloseFigures f = closeOnce(n->name, song, bigSong);
            totals.push_back(f.totalMs);
            closes.push_back(f.closeMs);
            peaks.push_back(f.peakRiseMiB);
            quits.push_back(f.quitMs);
        }
        const double total = median(totals);
        double& peer = alone[run.otherMiB > 0 ? 1 : 0];
        if (run.scenario == CloseScenario::ALONE) peer = total;
        char file[64];
        std::snprintf(file, sizeof file, "%zu MiB of other sections%s", run.otherMiB,
                      run.ourSection ? "" : ", ours not yet");
        std::printf("close, WM_CLOSE to the end  %-40s %-38s median %7.1f ms (%+7.1f ms over the player alone)  "
                    "its WM_CLOSE %6.1f ms, peak working set +%.1f MiB; quit and unload %5.1f ms\n",
                    n->says, file, total, run.scenario == CloseScenario::ALONE ? 0.0 : total - peer, median(closes),
                    median(peaks), median(quits));
        std::fflush(stdout);
    }
    removeFile(pluginIniPath());
    return 0;
}

int runCase(const std::string& c) {
    if (c == "zoom-pan") return zoomPan("scan.jpg");
    if (c == "decode-photo") return decodeAlone("photo.jpg");
    if (c == "decode-scan") return decodeAlone("scan.jpg");
    const std::string big = "scan.jpg";
    if (c == "load-default-photo") return songChange("photo.jpg", false);
    if (c == "load-default-scan") return songChange(big, false);
    if (c == "load-full-photo") return songChange("photo.jpg", true);
    if (c == "load-full-scan") return songChange(big, true);
    if (c == "load-default-progressive") return songChange("progressive.jpg", false);
    if (c == "load-full-progressive") return songChange("progressive.jpg", true);
    if (c == "load-default-png") return songChange("page6000.png", false);
    if (c == "load-default-png-alpha") return songChange("page6000-alpha.png", false);
    if (c == "load-default-webp-lossless") return songChange("page6000-lossless.webp", false);
    if (c == "load-default-scan-profile") return profileCost(big);
    for (const char* f : {"scan600.jpg", "scan3000.jpg", "scan.jpg"}) {
        if (c == std::string("redraw-small-") + f) return redraw(f, 275, 116);
        if (c == std::string("redraw-large-") + f) return redraw(f, 1000, 800);
    }
    if (c == "steps") return steps(big);
    if (c == "same-folder") return sameFolder(big);
    if (c == "nested-folders") return nestedFolders("scan600.jpg");
    if (c == "folder-2000") return folder2000("scan600.jpg");
    if (c == "cover-full") return coverFull("scan3000.jpg");
    if (c == "host-repaint") return hostRepaint();
    if (c == "start") return start();
    if (c == "close") return closeTimes(false);
    if (c == "close-bare") return closeTimes(true);
    if (c == "close-child") return closeChild();
    std::printf("no bench case %s\n", c.c_str());
    return 1;
}

const char* const kCases[] = {
    "decode-scan", "decode-photo",
    "load-default-scan", "load-default-photo", "load-full-scan", "load-full-photo",
    "load-default-progressive", "load-full-progressive", "load-default-png", "load-default-png-alpha",
    "load-default-webp-lossless", "load-default-scan-profile",
    "redraw-small-scan600.jpg", "redraw-small-scan3000.jpg", "redraw-small-scan.jpg",
    "redraw-large-scan600.jpg", "redraw-large-scan3000.jpg", "redraw-large-scan.jpg",
    "steps", "same-folder", "nested-folders", "folder-2000", "cover-full", "host-repaint", "start", "zoom-pan", "close",
};

// Runs each case in a child of its own, which prints to our output.
int runCases(int argc, char** argv) {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string args;
    for (int i = 2; i < argc; ++i) args += std::string(" \"") + argv[i] + "\"";
    std::fflush(stdout);
    for (const char* c : kCases) {
        std::string cmd = std::string("\"") + self + "\" --bench --case " + c + args;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
            std::printf("%s: cannot start\n", c);
            continue;
        }
        if (WaitForSingleObject(pi.hProcess, 180000) != WAIT_OBJECT_0) {
            TerminateProcess(pi.hProcess, 1);
            std::printf("%s: did not end in time\n", c);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return 0;
}

} // namespace

int runBench(int argc, char** argv) {
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0) options.files = argv[++i];
        else if (std::strcmp(argv[i], "--case") == 0) options.benchCase = argv[++i];
        else if (std::strcmp(argv[i], "--scenario") == 0) options.scenario = argv[++i];
        else if (std::strcmp(argv[i], "--song") == 0) options.song = argv[++i];
        else if (std::strcmp(argv[i], "--big") == 0) options.bigSong = argv[++i];
        else if (std::strcmp(argv[i], "--report") == 0) options.report = argv[++i];
        else if (std::strcmp(argv[i], "--anchor") == 0) {
            std::string a = argv[++i];
            size_t eq = a.find('=');
            if (eq != std::string::npos) options.anchor[a.substr(0, eq)] = std::atof(a.c_str() + eq + 1);
        }
    }
    if (options.files.empty()) {
        std::printf("--files DIR: the folder of the native benchmark's files (folvane_bench --make-files)\n");
        return 1;
    }
    if (options.benchCase.empty()) return runCases(argc, argv);
    const int rc = runCase(options.benchCase);
    std::fflush(stdout);
    return rc;
}
