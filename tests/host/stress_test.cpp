// The plug-in under stress in its host: a hundred loads and unloads with the
// process's objects and memory steady; a storm of song changes over images,
// damaged files and text-only songs with the window thread answering all the
// while; a folder of a thousand damaged JPEGs stepped over with one box a
// step and the window thread answering; and a song change that lands while a step waits in a decoder
// box. Those that can take the host down run in a child process of their own
// (Isolated.*) with a deadline, so that the rest of the suite survives them.
//
// The decoder's boxes are answered by a helper thread (or, where the order of
// events matters, by a timer on the window thread), as a user would answer
// them; the window thread's answers are measured by pinging it from another
// thread with WM_NULL.

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "content/loader/content_loader_win.h"
#include "content/pictures/decode_limits.h"
#include "tests/host/fixtures.h"
#include "tests/host/gdi_count.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

constexpr UINT PING_LIMIT_MS = 50;
// A file named .jpg that the decoder rejects at its first bytes.
constexpr const char* DAMAGED_JPEG = "this scan is damaged";
constexpr const wchar_t* DECODER_MESSAGE = L"Not a JPEG file";

// Exit codes of a child that did not end on its own.
constexpr int CHILD_CRASHED = 101;
constexpr int CHILD_TIMED_OUT = 102;
constexpr int CHILD_GAVE_UP = 103;

double nowMs() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / ticksPerMs;
}

// A fitted image of the colour fills the middle of the content area.
bool showsColour(uint32_t rgb) { return colourDistance(viewerCentre(), rgb) < 40; }

// The figures a test measured: printed, and kept in a file that the parent
// of a child process prints in its turn (a child's own output is shown only
// when it fails).
std::string figuresPath() { return hostFolder() + "\\tmp\\stress-figures.txt"; }

__attribute__((format(gnu_printf, 1, 2))) void say(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::printf("[stress] %s", line);
    std::fflush(stdout);
    if (FILE* f = std::fopen(figuresPath().c_str(), "ab")) {
        std::fputs(line, f);
        std::fclose(f);
    }
}

// ---- what the process holds ---------------------------------------------
//
// Windows reports the GDI and USER objects (GetGuiResources), the private
// bytes (PrivateUsage) and the handles of a process. Wine reports none of
// them: GetGuiResources is a stub failing with ERROR_CALL_NOT_IMPLEMENTED,
// and PrivateUsage and the handle count read 0. There the test counts for
// itself: the GDI handle table's slots through GetObjectType; the process's
// windows and the menu slots of the USER handle table; the committed private
// pages; the handle values that name an open handle. The heap's bytes in
// use are counted the same way everywhere. checkCounters shows that each
// counter sees one object of its kind, whichever way it counts.

bool wineStub(DWORD result) { return result == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED; }

long countGdiSlots() {
    long n = 0;
    for (ULONG_PTR i = 0; i < 0x10000; ++i) n += GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0;
    return n;
}

BOOL CALLBACK countChild(HWND, LPARAM n) {
    ++*reinterpret_cast<long*>(n);
    return TRUE;
}

BOOL CALLBACK countOwnWindow(HWND w, LPARAM n) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<long*>(n);
    EnumChildWindows(w, countChild, n);
    return TRUE;
}

long countUserSlots() {
    long n = 0;
    EnumWindows(countOwnWindow, reinterpret_cast<LPARAM>(&n));
    for (HWND w = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExA(HWND_MESSAGE, w, nullptr, nullptr))
        countOwnWindow(w, reinterpret_cast<LPARAM>(&n));
    // USER handles are even values from 0x20 up; a handle without its
    // generation bits names whatever object holds the slot.
    for (ULONG_PTR i = 0x20; i < 0x10000; i += 2) n += IsMenu(reinterpret_cast<HMENU>(i)) != 0;
    return n;
}

// Handle values are multiples of 4, handed out from the lowest free one, so
// the open ones lie close together: a long run of unused values ends them.
long countHandleValues() {
    long n = 0;
    DWORD flags;
    for (ULONG_PTR v = 4, unused = 0; unused < 1024; v += 4) {
        if (GetHandleInformation(reinterpret_cast<HANDLE>(v), &flags)) {
            ++n;
            unused = 0;
        } else {
            ++unused;
        }
    }
    return n;
}

long long committedPrivateBytes() {
    long long total = 0;
    MEMORY_BASIC_INFORMATION m;
    for (const char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m;) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += static_cast<long long>(m.RegionSize);
        const char* next = static_cast<const char*>(m.BaseAddress) + m.RegionSize;
        if (next <= p) break;
        p = next;
    }
    return total;
}

// The bytes in use in all the process's heaps. Freed blocks stay committed,
// so that the private bytes grow only once the free ones run out: a leak of
// a few hundred kilobytes can hide in them, never in this count.
long long heapBytesInUse() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    long long total = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY e{};
        while (HeapWalk(heap, &e))
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += e.cbData;
        HeapUnlock(heap);
    }
    return total;
}

struct ProcessCounts {
    long gdi = 0;
    long user = 0;
    long handles = 0;
    long long privateBytes = 0;
    long long heapBytes = 0;
};

ProcessCounts processCounts() {
    ProcessCounts c;
    HANDLE self = GetCurrentProcess();
    SetLastError(0);
    DWORD gdi = GetGuiResources(self, GR_GDIOBJECTS);
    c.gdi = wineStub(gdi) ? countGdiSlots() : static_cast<long>(gdi);
    SetLastError(0);
    DWORD user = GetGuiResources(self, GR_USEROBJECTS);
    c.user = wineStub(user) ? countUserSlots() : static_cast<long>(user);
    DWORD handles = 0;
    c.handles = GetProcessHandleCount(self, &handles) && handles ? static_cast<long>(handles) : countHandleValues();
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    bool reported = GetProcessMemoryInfo(self, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc) &&
                    pmc.PrivateUsage != 0;
    c.privateBytes = reported ? static_cast<long long>(pmc.PrivateUsage) : committedPrivateBytes();
    c.heapBytes = heapBytesInUse();
    return c;
}

// A counter that cannot see one object cannot see a leak of one per cycle.
// Each kind is made once beforehand, as the first of a kind can bring the
// platform's own lazily made objects with it (run it on a thread that has
// windows already: the first one brings an input-method window).
void checkCounters() {
    struct Case {
        int line;
        const char* what;
        std::function<std::function<void()>()> make; // makes one object, gives back its release
        long ProcessCounts::*count;
    } kCases[] = {
        {__LINE__, "GDI: a brush",
         [] {
             HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
             return std::function<void()>([b] { DeleteObject(b); });
         },
         &ProcessCounts::gdi},
        {__LINE__, "USER: a menu",
         [] {
             HMENU m = CreatePopupMenu();
             return std::function<void()>([m] { DestroyMenu(m); });
         },
         &ProcessCounts::user},
        {__LINE__, "USER: a window",
         [] {
             HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
             return std::function<void()>([w] { DestroyWindow(w); });
         },
         &ProcessCounts::user},
        {__LINE__, "handles: an event",
         [] {
             HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
             return std::function<void()>([e] { CloseHandle(e); });
         },
         &ProcessCounts::handles},
    };
    processCounts(); // the counting itself makes the platform's first menus' objects
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        c.make()();
        const long before = processCounts().*c.count;
        std::function<void()> release = c.make();
        const long with = processCounts().*c.count;
        release();
        EXPECT_EQ(with - before, 1) << c.what << " is not seen";
    }
    constexpr SIZE_T block = 1 << 20;
    const long long before = processCounts().privateBytes;
    void* memory = VirtualAlloc(nullptr, block, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const long long with = processCounts().privateBytes;
    VirtualFree(memory, 0, MEM_RELEASE);
    EXPECT_GE(with - before, static_cast<long long>(block)) << "a committed megabyte is not seen";
    const long long heapBefore = processCounts().heapBytes;
    void* small = HeapAlloc(GetProcessHeap(), 0, 1000);
    const long long heapWith = processCounts().heapBytes;
    HeapFree(GetProcessHeap(), 0, small);
    EXPECT_GE(heapWith - heapBefore, 1000) << "a kilobyte from the heap is not seen";
}

// ---- the decoder's boxes --------------------------------------------------

struct BoxRecord {
    HWND hwnd = nullptr;
    DWORD thread = 0;
    double seen = 0;     // first found
    double shown = 0;    // first found visible, its text set
    double answered = 0; // IDOK first posted; 0 if it went before it was answered
    double gone = 0;     // no longer found; 0 while it exists
    std::wstring text;
};

BOOL CALLBACK collectOwnBox(HWND w, LPARAM found) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char cls[16] = "";
    if (pid == GetCurrentProcessId() && GetClassNameA(w, cls, sizeof cls) && lstrcmpA(cls, "#32770") == 0)
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(w);
    return TRUE;
}

// Finds the process's message boxes every millisecond and answers each with
// IDOK once it shows, keeping a record of them. onBox, told how many boxes
// showed before this one, may act and may ask for the box to be left open a
// while (milliseconds); onOverlap is called when two or more boxes exist at
// once. Both run on the closer's own thread.
class BoxCloser {
public:
    using OnBox = std::function<double(int index)>;
    using OnOverlap = std::function<void(const std::vector<BoxRecord>& open)>;

    explicit BoxCloser(OnBox onBox = {}, OnOverlap onOverlap = {})
        : onBox_(std::move(onBox)), onOverlap_(std::move(onOverlap)), thread_([this] { run(); }) {}
    ~BoxCloser() { stop(); }
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;

    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int seen() const { return seen_; }
    int open() const { return open_; }
    int maxOpen() const { return maxOpen_; }
    bool quietFor(double ms) const { return open_ == 0 && nowMs() - lastChange_ > ms; }
    // Read after stop.
    const std::vector<BoxRecord>& boxes() const { return boxes_; }

private:
    struct Live {
        size_t index;
        double holdUntil = -1; // not yet shown
    };

    void run() {
        while (!stop_) {
            look();
            Sleep(1);
        }
    }

    void look() {
        const double t = nowMs();
        // EnumWindows works on a snapshot; a walk with FindWindowEx can skip
        // a window while boxes of other threads change the z-order.
        std::vector<HWND> found;
        EnumWindows(collectOwnBox, reinterpret_cast<LPARAM>(&found));
        std::erase_if(live_, [&](const Live& l) {
            if (std::find(found.begin(), found.end(), boxes_[l.index].hwnd) != found.end()) return false;
            boxes_[l.index].gone = t;
            lastChange_ = t;
            return true;
        });
        for (HWND w : found) {
            auto at =
                std::find_if(live_.begin(), live_.end(), [&](const Live& l) { return boxes_[l.index].hwnd == w; });
            if (at == live_.end()) {
                BoxRecord r;
                r.hwnd = w;
                r.thread = GetWindowThreadProcessId(w, nullptr);
                r.seen = t;
                boxes_.push_back(r);
                live_.push_back({boxes_.size() - 1});
                at = live_.end() - 1;
                ++seen_;
                lastChange_ = t;
            }
            BoxRecord& b = boxes_[at->index];
            wchar_t text[256] = L"";
            if (!b.shown && IsWindowVisible(w) &&
                (InternalGetWindowText(GetDlgItem(w, 0xFFFF), text, 256) > 0 || t - b.seen > 500)) {
                b.text = text;
                b.shown = t;
                at->holdUntil = t + (onBox_ ? onBox_(shownCount_) : 0);
                ++shownCount_;
            }
            if (b.shown && !b.answered && t >= at->holdUntil) {
                PostMessageA(w, WM_COMMAND, IDOK, 0);
                b.answered = t;
                lastAnswer_[at->index] = t;
            } else if (b.answered && t - lastAnswer_[at->index] > 250) {
                PostMessageA(w, WM_COMMAND, IDOK, 0); // its loop was not the one running
                lastAnswer_[at->index] = t;
            }
        }
        open_ = static_cast<int>(live_.size());
        maxOpen_ = std::max(maxOpen_.load(), open_.load());
        if (open_ > 1 && onOverlap_) {
            std::vector<BoxRecord> open;
            for (const Live& l : live_) open.push_back(boxes_[l.index]);
            onOverlap_(open);
        }
    }

    OnBox onBox_;
    OnOverlap onOverlap_;
    std::vector<BoxRecord> boxes_;
    std::vector<Live> live_;
    std::unordered_map<size_t, double> lastAnswer_;
    int shownCount_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> seen_{0}, open_{0}, maxOpen_{0};
    std::atomic<double> lastChange_{0};
    std::thread thread_; // last: starts once the rest is built
};

// The boxes as the user met them: those the test answered, of which those
// that carried the decoder's message, and those that went before they were
// answered (the plug-in may take back a superseded load's box itself).
struct BoxTally {
    int answered = 0;
    int decoder = 0;
    int unanswered = 0;
};

BoxTally tally(const std::vector<BoxRecord>& boxes) {
    BoxTally t;
    for (const BoxRecord& b : boxes) {
        t.answered += b.answered != 0;
        t.decoder += b.answered != 0 && b.text.find(DECODER_MESSAGE) != std::wstring::npos;
        t.unanswered += b.answered == 0 && b.gone != 0;
    }
    return t;
}

// ---- pinging a window thread ----------------------------------------------

struct PingRecord {
    double start = 0;
    double end = 0;       // when the window's thread answered
    bool timedOut = false; // not answered within PING_LIMIT_MS
};

// Pings a window with WM_NULL, one ping after another, until stopped. A ping
// that times out is followed by one without a practical limit, so that the
// record holds how long the thread really kept the message waiting.
class Pinger {
public:
    explicit Pinger(HWND target) : target_(target), thread_([this] { run(); }) {}
    ~Pinger() { stop(); }
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;
    // Called on the pinged window's thread, it goes on answering until the
    // last ping is in.
    void stop() {
        stop_ = true;
        if (thread_.joinable()) {
            TestHost::pumpUntil([this] { return ended_.load(); }, 30000);
            thread_.join();
        }
    }
    const std::vector<PingRecord>& records() const { return records_; } // after stop

private:
    void run() {
        while (!stop_) {
            PingRecord r;
            r.start = nowMs();
            DWORD_PTR result;
            if (!SendMessageTimeoutA(target_, WM_NULL, 0, 0, SMTO_NORMAL, PING_LIMIT_MS, &result)) {
                if (!IsWindow(target_)) break;
                r.timedOut = true;
                SendMessageTimeoutA(target_, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result);
            }
            r.end = nowMs();
            records_.push_back(r);
            Sleep(1);
        }
        ended_ = true;
    }

    HWND target_;
    std::vector<PingRecord> records_;
    std::atomic<bool> stop_{false}, ended_{false};
    std::thread thread_;
};

// A window on a thread that does nothing but answer: pinged beside the
// viewer, it shows what the machine itself does to a ping's time.
class IdleWindow {
public:
    IdleWindow() {
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, ready] {
            threadId_ = GetCurrentThreadId();
            hwnd_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            SetEvent(ready);
            MSG m;
            while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
            DestroyWindow(hwnd_);
        });
        WaitForSingleObject(ready, 10000);
        CloseHandle(ready);
    }
    ~IdleWindow() {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    IdleWindow(const IdleWindow&) = delete;
    IdleWindow& operator=(const IdleWindow&) = delete;
    HWND hwnd() const { return hwnd_; }

private:
    std::thread thread_;
    std::atomic<DWORD> threadId_{0};
    HWND hwnd_ = nullptr;
};

struct PingVerdict {
    int pings = 0;
    int timeouts = 0;
    int excusedByBox = 0;  // the window thread was making or taking down a decoder box
    int excusedByLoad = 0; // the idle thread was held up about as long
    int answeredInBox = 0; // answered in time while a box of the window thread stood open
    double worst = 0, worstOutsideBoxes = 0, worstIdle = 0;
    int idleSlow = 0; // the idle thread's pings that took half the limit or more
    std::vector<PingRecord> late;   // not excused, by less than twice the limit
    std::vector<PingRecord> stalls; // not excused, by twice the limit or more
};

struct Span {
    double from, to;
};

// How much of [from, to] the spans, in order of their start, cover.
double covered(double from, double to, const std::vector<Span>& spans) {
    double total = 0, reached = from;
    for (const Span& s : spans) {
        double a = std::max(s.from, reached), b = std::min(s.to, to);
        if (b > a) {
            total += b - a;
            reached = b;
        }
    }
    return total;
}

// Wine makes and takes down a message box in some 20 ms of the window
// thread's time, more on a loaded machine, and answers no sent message
// meanwhile; once shown, a box's modal loop answers at once.
constexpr double BOX_MAKING_MS = 40, BOX_SHOWING_MS = 20, BOX_ENDING_MS = 10;

// A ping counts against the window thread when it waited PING_LIMIT_MS or
// more outside the times that the window thread's decoder boxes excuse:
// their making, showing and ending, and with boxesExcuse their whole life.
// It is excused still when a ping of the idle thread at about that time
// (within LOAD_NEAR_MS) waited at least half as long: then the machine, not
// the window thread, held the message up. On a loaded machine both threads
// wait now and then for a core; a window thread that is busy or blocked
// waits while the idle one answers at once, so that a real stall of twice
// what the machine costs the idle thread is never excused this way.
constexpr double LOAD_NEAR_MS = 100;
PingVerdict judgePings(const std::vector<PingRecord>& pings, const std::vector<PingRecord>& idle,
                       const std::vector<BoxRecord>& boxes, DWORD windowThread, bool boxesExcuse) {
    std::vector<Span> excusing, open;
    for (const BoxRecord& b : boxes) {
        if (b.thread != windowThread) continue;
        const double gone = b.gone ? b.gone : 1e300;
        const double shown = b.shown ? b.shown : gone;
        const double answered = b.answered ? b.answered : gone;
        if (boxesExcuse || shown + BOX_SHOWING_MS >= answered) {
            excusing.push_back({b.seen - BOX_MAKING_MS, gone + BOX_ENDING_MS});
            continue;
        }
        excusing.push_back({b.seen - BOX_MAKING_MS, shown + BOX_SHOWING_MS});
        excusing.push_back({answered, gone + BOX_ENDING_MS});
        open.push_back({shown + BOX_SHOWING_MS, answered});
    }
    std::sort(excusing.begin(), excusing.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    PingVerdict v;
    v.pings = static_cast<int>(pings.size());
    for (const PingRecord& i : idle) {
        v.worstIdle = std::max(v.worstIdle, i.end - i.start);
        v.idleSlow += i.end - i.start >= PING_LIMIT_MS / 2.0;
    }
    for (const PingRecord& p : pings) {
        const double took = p.end - p.start;
        const double excused = covered(p.start, p.end, excusing);
        v.worst = std::max(v.worst, took);
        if (excused == 0) v.worstOutsideBoxes = std::max(v.worstOutsideBoxes, took);
        if (!p.timedOut) {
            v.answeredInBox += std::any_of(open.begin(), open.end(),
                                           [&](const Span& s) { return s.from <= p.start && p.end <= s.to; });
            continue;
        }
        ++v.timeouts;
        const double unexplained = took - excused;
        if (unexplained < PING_LIMIT_MS) {
            ++v.excusedByBox;
            continue;
        }
        double idleTook = 0;
        for (const PingRecord& i : idle)
            if (i.start <= p.end + LOAD_NEAR_MS && p.start - LOAD_NEAR_MS <= i.end)
                idleTook = std::max(idleTook, i.end - i.start);
        if (idleTook >= unexplained / 2) {
            ++v.excusedByLoad;
            continue;
        }
        (unexplained < 2 * PING_LIMIT_MS ? v.late : v.stalls).push_back(p);
    }
    return v;
}

void report(const char* what, const PingVerdict& v) {
    say("%s: %d pings, worst %.1f ms (%.1f ms outside decoder boxes of the window thread), "
        "idle thread's worst %.1f ms (%d of its pings took %u ms or more); %d timed out at %u ms: %d in a box, "
        "%d with the machine, %d late, %d stalled; %d answered while a box was open\n",
        what, v.pings, v.worst, v.worstOutsideBoxes, v.worstIdle, v.idleSlow, PING_LIMIT_MS / 2, v.timeouts,
        PING_LIMIT_MS, v.excusedByBox, v.excusedByLoad, static_cast<int>(v.late.size()),
        static_cast<int>(v.stalls.size()), v.answeredInBox);
}

std::string listed(const std::vector<PingRecord>& pings, double origin) {
    std::string s;
    for (size_t i = 0; i < pings.size() && i < 8; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, " %.0f ms at %.0f ms;", pings[i].end - pings[i].start,
                      pings[i].start - origin);
        s += line;
    }
    return s;
}

// On a loaded machine with two cores, a thread that works, as the window
// thread does, waits for a core more often than one that only sleeps and
// answers, as the idle thread does: a few pings late by less than twice the
// limit are the machine's, 5 and one in 500 more (the more pings, the longer
// the run, the more such waits). Work or a wait of the plug-in on the window
// thread shows as a stall of twice the limit, which always fails, or as a
// late ping at every song change or step: hundreds.
constexpr size_t LATE_PINGS_ALLOWED = 5, PINGS_PER_LATE_ONE = 500;

void expectAnswered(const PingVerdict& v, double origin) {
    EXPECT_TRUE(v.stalls.empty()) << "the window thread kept a ping waiting " << 2 * PING_LIMIT_MS
                                  << " ms or more:" << listed(v.stalls, origin);
    EXPECT_LE(v.late.size(), LATE_PINGS_ALLOWED + v.pings / PINGS_PER_LATE_ONE)
        << "pings late beyond " << PING_LIMIT_MS << " ms:" << listed(v.late, origin);
}

// ---- child processes --------------------------------------------------------

LONG WINAPI reportCrash(EXCEPTION_POINTERS* e) {
    std::fprintf(stderr, "[stress] crashed: exception %08lx at %p\n", e->ExceptionRecord->ExceptionCode,
                 e->ExceptionRecord->ExceptionAddress);
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), CHILD_CRASHED);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A crash or a hang ends the child with a code that its parent can name,
// rather than with a debugger's dialog or a process left behind.
void guardChild(DWORD deadlineMs) {
    SetUnhandledExceptionFilter(reportCrash);
    std::thread([deadlineMs] {
        Sleep(deadlineMs);
        std::fprintf(stderr, "[stress] not done after %lu ms: stopped\n", deadlineMs);
        std::fflush(stdout);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), CHILD_TIMED_OUT);
    }).detach();
}

std::string childOutcome(int code) {
    switch (code) {
    case 0:
        return "passed";
    case 1:
        return "failed its checks (see the child's output above)";
    case 3:
        return "crashed or aborted";
    case -2:
        return "ended without a passing report";
    case CHILD_CRASHED:
        return "crashed: an unhandled exception ended the host";
    case CHILD_TIMED_OUT:
        return "did not finish before its deadline";
    case CHILD_GAVE_UP:
        return "stopped early: a check failed in a way that would not end (see above)";
    default:
        return "ended with code " + std::to_string(code);
    }
}

void expectChildPasses(const char* test, DWORD timeoutMs = 60000) {
    DeleteFileA(figuresPath().c_str());
    int code = runIsolated(test, timeoutMs);
    if (FILE* f = std::fopen(figuresPath().c_str(), "rb")) {
        char line[1024];
        while (std::fgets(line, sizeof line, f)) std::printf("[stress] %s", line);
        std::fclose(f);
        std::fflush(stdout);
    }
    DeleteFileA(figuresPath().c_str());
    EXPECT_EQ(code, 0) << "Isolated." << test << " " << childOutcome(code);
}

class Stress : public testing::Test {
protected:
    void SetUp() override { writeHostIni({}); }
    void TearDown() override { removeFile(pluginIniPath()); } // the children leave theirs too
};

} // namespace

// ---- 1. loads and unloads ---------------------------------------------------

TEST_F(Stress, HundredLoadsAndUnloadsKeepObjectsAndMemorySteady) {
    constexpr int CYCLES = 100;
    constexpr int WARM_UP = 5; // caches of the platform and the runtime fill in the first rounds
    constexpr int MEASURED = CYCLES - WARM_UP;
    // Fixed slack, never a share of the total, and below one object a cycle:
    // a leak of one GDI or USER object or handle per cycle fails.
    constexpr long GDI_SLACK = 8, USER_SLACK = 4, HANDLE_SLACK = 8;
    // The heap's bytes in use: a leak of 200 bytes a cycle (a path or two)
    // fails. The committed pages move in steps of up to 64 KB; a song's list
    // of 60 image paths takes some 6 KB, and one leaked a cycle fails even so.
    constexpr long long HEAP_SLACK = 16 * 1024, BYTES_SLACK = 256 * 1024;
    static_assert(GDI_SLACK < MEASURED && USER_SLACK < MEASURED && HANDLE_SLACK < MEASURED);
    static_assert(HEAP_SLACK < MEASURED * 200 && BYTES_SLACK < MEASURED * 6 * 1024);

    writePluginIni(placedAt(600, 400));
    std::string album = tempFolder("stress-loads");
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(makeJpeg(album + "\\scan" + std::to_string(i) + ".jpg", 8, 8, 0x20C040));
    ASSERT_TRUE(makeSong(album + "\\song.mp3", "Title", "Artist"));

    // What loading and unloading the module alone costs, without init: the
    // static C++ runtime in it keeps a lock's handle for good each time (and
    // its emergency exception pool, unless the module frees it). The
    // handles of the plug-in's own work are counted beyond that.
    constexpr int BARE = 10;
    const std::string dll = pluginsFolder() + "\\gen_folvane.dll";
    for (int i = 0; i < 2; ++i) FreeLibrary(LoadLibraryA(dll.c_str()));
    const ProcessCounts bareBefore = processCounts();
    for (int i = 0; i < BARE; ++i) {
        HMODULE m = LoadLibraryA(dll.c_str());
        ASSERT_NE(m, nullptr);
        FreeLibrary(m);
    }
    const ProcessCounts bareAfter = processCounts();
    const long handlesPerModuleLoad = (bareAfter.handles - bareBefore.handles + BARE / 2) / BARE;
    say("a bare load and unload of the module: %+.1f handles, %+lld private bytes, %+lld heap bytes\n",
        static_cast<double>(bareAfter.handles - bareBefore.handles) / BARE,
        (bareAfter.privateBytes - bareBefore.privateBytes) / BARE,
        (bareAfter.heapBytes - bareBefore.heapBytes) / BARE);

    TestHost h;
    h.playlist = {{album + "\\song.mp3", "Artist - Title"}};
    checkCounters();
    std::vector<std::pair<int, ProcessCounts>> series;
    for (int round = 1; round <= CYCLES; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(h.loadPlugin());
        h.play(0);
        ASSERT_TRUE(TestHost::pumpUntil([] { return showsColour(0x20C040); }));
        InvalidateRect(viewer(), nullptr, TRUE);
        InvalidateRect(h.main(), nullptr, TRUE); // a full host repaint redraws the viewer too
        UpdateWindow(viewer());
        TestHost::pump();
        ASSERT_TRUE(showsColour(0x20C040)) << std::hex << viewerCentre();
        h.unloadPlugin();
        ASSERT_EQ(viewer(), nullptr);
        h.clearRecord(); // the host's own record would grow
        if (round == WARM_UP || round % 10 == 0) series.push_back({round, processCounts()});
    }

    const ProcessCounts& base = series.front().second;
    const ProcessCounts& last = series.back().second;
    std::string table;
    for (const auto& [round, c] : series) {
        char row[160];
        std::snprintf(row, sizeof row,
                      "\n  after %3d: GDI %ld, USER %ld, handles %ld, private bytes %lld, heap bytes %lld", round,
                      c.gdi, c.user, c.handles, c.privateBytes, c.heapBytes);
        table += row;
    }
    say("%d loads and unloads with a song change, from cycle %d on: GDI %ld -> %ld, USER %ld -> %ld, "
        "handles %ld -> %ld, private bytes %lld -> %lld (%+lld a cycle), heap bytes in use %lld -> %lld "
        "(%+lld a cycle)\n",
        CYCLES, WARM_UP, base.gdi, last.gdi, base.user, last.user, base.handles, last.handles,
        base.privateBytes, last.privateBytes, (last.privateBytes - base.privateBytes) / MEASURED,
        base.heapBytes, last.heapBytes, (last.heapBytes - base.heapBytes) / MEASURED);
    EXPECT_LE(last.gdi - base.gdi, GDI_SLACK) << table;
    EXPECT_LE(last.user - base.user, USER_SLACK) << table;
    EXPECT_LE(last.handles - base.handles, HANDLE_SLACK + handlesPerModuleLoad * MEASURED)
        << handlesPerModuleLoad << " a cycle for the module's load itself" << table;
    EXPECT_LE(last.privateBytes - base.privateBytes, BYTES_SLACK) << table;
    EXPECT_LE(last.heapBytes - base.heapBytes, HEAP_SLACK) << table;
}

// ---- 2. a storm of song changes ---------------------------------------------

TEST(Isolated, StressSongChangeStorm) {
    guardChild(57000); // just inside the 60 s that runIsolated gives a child
    writePluginIni(placedAt(600, 400));
    writeHostIni({});
    enum Kind { JPEG, BMP, DAMAGED, MIXED, TEXT };
    struct Folder {
        int line;
        const char* name;
        Kind kind;
        uint32_t colour;
    } kFolders[] = {
        {__LINE__, "storm-red", JPEG, 0xFF0000},
        {__LINE__, "storm-blue", JPEG, 0x0000FF},
        {__LINE__, "storm-cyan", BMP, 0x00FFFF},      // the platform's BMP reader
        {__LINE__, "storm-bad1", DAMAGED, 0},         // two boxes on the loader, then the text
        {__LINE__, "storm-bad2", DAMAGED, 0},
        {__LINE__, "storm-mixed", MIXED, 0xFFFF00},   // a damaged scan beside one that shows
        {__LINE__, "storm-text1", TEXT, 0},           // no image: the tag's text
        {__LINE__, "storm-text2", TEXT, 0},
        {__LINE__, "storm-last", JPEG, 0xFF00FF},     // played last only: its colour is the proof
    };
    constexpr int FOLDERS = sizeof kFolders / sizeof kFolders[0];
    TestHost h;
    for (const Folder& f : kFolders) {
        SCOPED_TRACE(f.line);
        std::string dir = tempFolder(f.name);
        bool made = true;
        if (f.kind == JPEG || f.kind == MIXED) made &= makeJpeg(dir + "\\cover.jpg", 8, 8, f.colour);
        if (f.kind == BMP) made &= makeBmp(dir + "\\cover.bmp", 8, 8, f.colour);
        if (f.kind == DAMAGED || f.kind == MIXED) made &= writeFile(dir + "\\back.jpg", DAMAGED_JPEG);
        if (f.kind == DAMAGED) made &= writeFile(dir + "\\inlay.jpg", DAMAGED_JPEG);
        ASSERT_TRUE(made);
        ASSERT_TRUE(makeSong(dir + "\\song.mp3", f.name, "Storm"));
        h.playlist.push_back({dir + "\\song.mp3", std::string("Storm - ") + f.name});
    }
    ASSERT_TRUE(h.loadPlugin());
    HWND v = viewer();
    ASSERT_NE(v, nullptr);

    IdleWindow idle;
    Pinger idlePings(idle.hwnd());
    Pinger pings(v);
    BoxCloser closer;
    const double start = nowMs();
    std::mt19937 rng(20240517);
    std::uniform_int_distribution<int> song(0, FOLDERS - 2), interval(0, 20);
    constexpr int SONG_CHANGES = 1000;
    for (int i = 0; i < SONG_CHANGES; ++i) {
        h.play(i == SONG_CHANGES - 1 ? FOLDERS - 1 : song(rng));
        TestHost::pumpFor(static_cast<DWORD>(interval(rng))); // the storm's own pace, waiting for nothing
    }
    const double stormEnd = nowMs();
    const uint32_t last = kFolders[FOLDERS - 1].colour;
    EXPECT_TRUE(TestHost::pumpUntil([&] { return closer.quietFor(100) && showsColour(last); }, 15000))
        << std::hex << viewerCentre();
    TestHost::pumpFor(500); // a late result of an older song would show now
    EXPECT_TRUE(showsColour(last)) << std::hex << viewerCentre();
    pings.stop();
    idlePings.stop();
    closer.stop();

    EXPECT_EQ(SendMessageA(h.main(), WM_USER, 0, 125), FOLDERS - 1); // the host still works
    EXPECT_EQ(closer.open(), 0);
    const BoxTally boxes = tally(closer.boxes());
    EXPECT_EQ(boxes.decoder, boxes.answered) << "a box other than the decoder's appeared";
    EXPECT_GT(boxes.answered, 0) << "the damaged folders showed no box";
    PingVerdict verdict = judgePings(pings.records(), idlePings.records(), closer.boxes(), GetCurrentThreadId(), true);
    say("%d song changes in %.0f ms, settled %.0f ms later; %d boxes, %d answered by the test "
        "(%d with the decoder's message), %d gone unanswered; at most %d open at once\n",
        SONG_CHANGES, stormEnd - start, nowMs() - stormEnd, closer.seen(), boxes.answered, boxes.decoder,
        boxes.unanswered, closer.maxOpen());
    report("storm", verdict);
    EXPECT_GT(verdict.pings, 100);
    expectAnswered(verdict, start);
}

TEST_F(Stress, SongChangeStormEndsOnTheLastSongWithTheWindowThreadAnswering) {
    expectChildPasses("StressSongChangeStorm");
}

// ---- 2b. song changes over heavy pictures -----------------------------------
//
// Each song's cover is a GIF of 35 bytes whose canvas is the largest
// accepted, 8192 x 16384: reduced by rows to the size drawn, a decode of
// some hundreds of milliseconds that once held 512 MB. Song changes 150 ms
// apart land while the decode of the song before is under way; a decode
// no longer wanted ends at its next row, and only one runs at a time, so the
// process never holds more than one decode's budget beyond what it held
// before, and no box says that memory ran out.

// The process's committed private bytes, sampled every few milliseconds
// from a thread of its own, and the most seen.
class PrivateBytesPeak {
public:
    PrivateBytesPeak() : thread_([this] {
        while (!stop_) {
            peak_ = std::max(peak_.load(), processCounts().privateBytes);
            Sleep(5);
        }
    }) {}
    ~PrivateBytesPeak() { stop(); }
    PrivateBytesPeak(const PrivateBytesPeak&) = delete;
    PrivateBytesPeak& operator=(const PrivateBytesPeak&) = delete;
    long long stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long long> peak_{0};
    std::thread thread_;
};

std::string hugeCanvasGif(uint8_t red) {
    const char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x20, 0x00, 0x40, char(0x80), 0, 0,
                          char(red), 0x40, 0x60, char(0xFF), char(0xFF), char(0xFF),
                          0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                          2, 2, 0x44, 0x01, 0, 0x3B};
    return std::string(bytes, sizeof bytes);
}

TEST(Isolated, StressSongChangesOverHeavyPictures) {
    guardChild(57000);
    writePluginIni(placedAt(600, 400));
    writeHostIni({});
    constexpr int HEAVY = 7;
    TestHost h;
    for (int i = 0; i < HEAVY; ++i) {
        const std::string dir = tempFolder("heavy" + std::to_string(i));
        ASSERT_TRUE(writeFile(dir + "\\cover.gif", hugeCanvasGif(uint8_t(i * 30))));
        ASSERT_TRUE(makeSong(dir + "\\song.mp3", "heavy", "Storm"));
        std::string title = "Storm - heavy ";
        title += std::to_string(i);
        h.playlist.push_back({dir + "\\song.mp3", title});
    }
    const std::string lastDir = tempFolder("heavy-last");
    ASSERT_TRUE(makeJpeg(lastDir + "\\cover.jpg", 8, 8, 0xFF00FF));
    ASSERT_TRUE(makeSong(lastDir + "\\song.mp3", "last", "Storm"));
    h.playlist.push_back({lastDir + "\\song.mp3", "Storm - last"});
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_NE(viewer(), nullptr);
    TestHost::pumpFor(300);

    BoxCloser closer;
    const long long before = processCounts().privateBytes;
    PrivateBytesPeak peak;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < HEAVY; ++i) {
            h.play(i);
            TestHost::pumpFor(150);
        }
    h.play(HEAVY);
    EXPECT_TRUE(TestHost::pumpUntil([] { return showsColour(0xFF00FF); }, 20000)) << std::hex << viewerCentre();
    const long long most = peak.stop();
    closer.stop();
    const double grewMiB = double(most - before) / (1 << 20);
    say("heavy storm: %d song changes 150 ms apart; private bytes %.1f MB before, at most %.1f MB more; %d boxes\n",
        3 * HEAVY + 1, double(before) / (1 << 20), grewMiB, closer.seen());
    EXPECT_LE(most - before, static_cast<long long>(folvane::DECODE_BUDGET)) << grewMiB << " MB more at the peak";
    EXPECT_EQ(closer.seen(), 0) << "a box appeared: " << (closer.boxes().empty() ? std::string() : std::string(closer.boxes()[0].text.begin(), closer.boxes()[0].text.end()));
}

TEST_F(Stress, SongChangesOverHeavyPicturesHoldAtMostOneDecodesBudget) {
    expectChildPasses("StressSongChangesOverHeavyPictures");
}

// ---- 3. a thousand damaged JPEGs ---------------------------------------------

// A thousand of Wine's message boxes take half a minute here and several
// times that on a loaded two-core machine.
constexpr DWORD THOUSAND_BOXES_DEADLINE_MS = 180000;

TEST(Isolated, StressThousandDamagedJpegs) {
    guardChild(THOUSAND_BOXES_DEADLINE_MS);
    // The slide show at its fastest: a tick every 0.1 s.
    writePluginIni(placedAt(600, 400, {{"auto slideshow", "1"}, {"slidetime", "1"}}));
    writeHostIni({});
    // 1,000 damaged scans and two good ones, the first listed and the 22nd:
    // the slide show's step from the first crosses 20 damaged files to the
    // second, and a Page Down from there crosses the other 980 back to the
    // first, so that every damaged file is stepped over.
    constexpr int DAMAGED = 1000, SECOND = 21;
    constexpr uint32_t FIRST_COLOUR = 0xFF0000, SECOND_COLOUR = 0x00FF00;
    std::string dir = tempFolder("stress-damaged");
    for (int i = 0; i < DAMAGED + 2; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\scan%04d.jpg", i);
        ASSERT_TRUE(writeFile(dir + name, DAMAGED_JPEG));
    }
    std::vector<std::string> order = listedJpegs(dir);
    ASSERT_EQ(order.size(), static_cast<size_t>(DAMAGED + 2));
    ASSERT_TRUE(makeJpeg(order[0], 8, 8, FIRST_COLOUR));
    ASSERT_TRUE(makeJpeg(order[SECOND], 8, 8, SECOND_COLOUR));
    ASSERT_TRUE(makeSong(dir + "\\song.mp3", "Damaged", "Scans"));

    TestHost h;
    h.playlist = {{dir + "\\song.mp3", "Scans - Damaged"}};
    ASSERT_TRUE(h.loadPlugin());
    HWND v = viewer();
    ASSERT_NE(v, nullptr);
    const DWORD windowThread = GetCurrentThreadId();

    IdleWindow idle;
    Pinger idlePings(idle.hwnd());
    Pinger pings(v);
    BoxCloser closer(
        [v](int index) -> double {
            // While the slide show's box stands: Page Down, as a user would
            // press it (refused: a box of a step is open), then the slide
            // show off before its next step would take the long way round.
            if (index == 0) {
                PostMessageA(v, WM_KEYDOWN, VK_NEXT, 1);
                PostMessageA(v, WM_KEYDOWN, 'S', 1);
            }
            // The user takes a while to answer: the host must go on
            // answering meanwhile.
            return 300;
        },
        [](const std::vector<BoxRecord>& open) {
            std::fprintf(stderr, "[stress] %d decoder boxes open at once, on threads", static_cast<int>(open.size()));
            for (const BoxRecord& b : open) std::fprintf(stderr, " %lu", b.thread);
            std::fprintf(stderr, ": a step ran while another waited in its box\n");
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), CHILD_GAVE_UP);
        });
    const double start = nowMs();
    // How long the steps take is the machine's (the figures below print it):
    // the waits only catch a step that never ends, and leave the child's
    // guard the last few seconds for its report.
    auto leftOfDeadline = [start] {
        const double left = THOUSAND_BOXES_DEADLINE_MS - 10000 - (nowMs() - start);
        return static_cast<DWORD>(std::max(1000.0, left));
    };
    h.play(0);
    // The slide show may be stepping before the first scan is seen here.
    EXPECT_TRUE(TestHost::pumpUntil([&] { return showsColour(FIRST_COLOUR) || closer.seen() > 0; }, 5000))
        << "the first scan";
    // The slide show's step crosses the first 20 damaged files to the second
    // scan: one box.
    EXPECT_TRUE(TestHost::pumpUntil([&] { return closer.seen() >= 1 && closer.quietFor(400); }, leftOfDeadline()))
        << closer.seen() << " boxes";
    EXPECT_TRUE(showsColour(SECOND_COLOUR)) << std::hex << viewerCentre();
    const int afterSlideShow = closer.seen();
    // Page Down crosses the other 980 back to the first: one box more.
    const double pageDown = nowMs();
    PostMessageA(v, WM_KEYDOWN, VK_NEXT, 1);
    EXPECT_TRUE(TestHost::pumpUntil([&] { return closer.seen() > afterSlideShow && closer.quietFor(400); },
                                    leftOfDeadline()))
        << closer.seen() << " boxes";
    const double stepped = nowMs();
    EXPECT_TRUE(showsColour(FIRST_COLOUR)) << std::hex << viewerCentre();
    // Back to normal: Home shows the first scan without a box.
    const int beforeHome = closer.seen();
    PostMessageA(v, WM_KEYDOWN, VK_HOME, 1);
    EXPECT_TRUE(TestHost::pumpUntil([] { return showsColour(FIRST_COLOUR); }, 3000)) << std::hex << viewerCentre();
    TestHost::pumpFor(300); // the slide show is off: nothing moves
    EXPECT_TRUE(showsColour(FIRST_COLOUR)) << std::hex << viewerCentre();
    pings.stop();
    idlePings.stop();
    closer.stop();

    EXPECT_EQ(closer.seen(), beforeHome);
    ASSERT_EQ(closer.seen(), 2) << "one box for each step over damaged files";
    // Each names the first file it stepped over and counts the others.
    const std::wstring folder(dir.begin(), dir.end());
    const wchar_t* counts[] = {L"\n19 more files could not be read.\n", L"\n979 more files could not be read.\n"};
    for (int i = 0; i < 2; ++i) {
        const std::wstring& text = closer.boxes()[i].text;
        EXPECT_EQ(text.rfind(folder + L"\\scan", 0), 0u) << i;
        EXPECT_NE(text.find(DECODER_MESSAGE), std::wstring::npos) << i;
        const std::wstring count = counts[i];
        EXPECT_TRUE(text.size() >= count.size() && text.compare(text.size() - count.size(), count.size(), count) == 0)
            << i;
    }
    EXPECT_EQ(closer.maxOpen(), 1);
    const BoxTally boxes = tally(closer.boxes());
    EXPECT_EQ(boxes.answered, closer.seen()) << "every box waits for its answer";
    EXPECT_EQ(boxes.decoder, boxes.answered) << "a box other than the decoder's appeared";
    for (const BoxRecord& b : closer.boxes())
        if (b.thread != windowThread) {
            ADD_FAILURE() << "a box on thread " << b.thread << ": only the window thread steps";
            break;
        }
    // The window thread answers while the step crosses the damaged files,
    // not only while a box stands.
    PingVerdict verdict = judgePings(pings.records(), idlePings.records(), closer.boxes(), windowThread, false);
    int answeredWhileStepping = 0;
    for (const PingRecord& p : pings.records())
        answeredWhileStepping += !p.timedOut && p.start >= pageDown && p.end <= closer.boxes()[1].seen;
    say("%d damaged JPEGs: %d boxes in %.0f ms; Page Down over 980 of them %.0f ms to its box, "
        "%d pings answered meanwhile\n",
        DAMAGED, closer.seen(), stepped - start, closer.boxes()[1].seen - pageDown, answeredWhileStepping);
    report("damaged JPEGs", verdict);
    EXPECT_GE(verdict.answeredInBox, 2) << "the pings while a box stood open";
    EXPECT_GE(answeredWhileStepping, 2) << "the pings while Page Down stepped over 980 damaged files";
    expectAnswered(verdict, start);

    EXPECT_EQ(SendMessageA(h.main(), WM_USER, 0, 125), 0); // the host still works
    h.unloadPlugin();
    EXPECT_EQ(GetModuleHandleA("gen_folvane.dll"), nullptr);
    EXPECT_EQ(FindWindowA("#32770", nullptr), nullptr);
}

TEST_F(Stress, ThousandDamagedJpegsSteppedOverWithOneBoxAStep) {
    expectChildPasses("StressThousandDamagedJpegs", THOUSAND_BOXES_DEADLINE_MS + 3000);
}

// ---- 4. a song change while a step waits in a decoder box ----------------------

namespace {

// The script run on the window thread by a timer while Page Down's step
// waits in the decoder's box: the host plays the next song (as the player
// would, on this thread, through the box's message loop), and once that
// song's result has been taken from the queue and handled, the user answers
// the box.
struct BoxScript {
    enum Stage { WAITING_FOR_BOX, WAITING_FOR_RESULT, ANSWERED } stage = WAITING_FOR_BOX;
    TestHost* host = nullptr;
    int nextSong = 0;
    HWND box = nullptr;
    double boxSeen = 0;
    bool resultTaken = false;
    bool resultNeverCame = false;
    HWND viewer = nullptr;
    HHOOK hook = nullptr;
} script;

BOOL CALLBACK findOwnBox(HWND w, LPARAM found) {
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(w)) *reinterpret_cast<HWND*>(found) = w;
    return TRUE;
}

HWND boxOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findOwnBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

LRESULT CALLBACK watchResults(int code, WPARAM removal, LPARAM msg) {
    const MSG* m = reinterpret_cast<const MSG*>(msg);
    if (code >= 0 && removal == PM_REMOVE && m->message == folvane::WM_CONTENT_READY && m->hwnd == script.viewer)
        script.resultTaken = true;
    return CallNextHookEx(script.hook, code, removal, msg);
}

void CALLBACK runBoxScript(HWND, UINT, UINT_PTR, DWORD) {
    switch (script.stage) {
    case BoxScript::WAITING_FOR_BOX:
        if ((script.box = boxOfThisThread())) {
            script.stage = BoxScript::WAITING_FOR_RESULT;
            script.boxSeen = nowMs();
            script.resultTaken = false;
            script.host->play(script.nextSong);
        }
        break;
    case BoxScript::WAITING_FOR_RESULT:
        // The result was dispatched before this tick: a tick is handled only
        // after the message taken before it.
        if (script.resultTaken || nowMs() - script.boxSeen > 5000) {
            script.resultNeverCame = !script.resultTaken;
            script.stage = BoxScript::ANSWERED;
            PostMessageA(script.box, WM_COMMAND, IDOK, 0);
        }
        break;
    case BoxScript::ANSWERED:
        break;
    }
}

} // namespace

TEST(Isolated, StressSongChangeWhileAStepWaitsInADecoderBox) {
    guardChild(30000);
    writePluginIni(placedAt(600, 400));
    writeHostIni({});
    constexpr uint32_t SECOND_COLOUR = 0x0000FF;
    // The first song's folder: 60 scans, each of its own colour, the one
    // after the 56th damaged; the second song's: a single scan. A step that
    // went on with the first list's count and index after the box would
    // read the second list far past its end.
    constexpr int SCANS = 60, CURRENT = 55;
    auto scanColour = [](int i) { return static_cast<uint32_t>(0xF00000 | (i * 4) << 8); };
    std::string first = tempFolder("stress-step-first"), second = tempFolder("stress-step-second");
    for (int i = 0; i < SCANS; ++i) ASSERT_TRUE(writeFile(first + "\\scan" + std::to_string(i) + ".jpg", "x"));
    std::vector<std::string> order = listedJpegs(first);
    ASSERT_EQ(order.size(), static_cast<size_t>(SCANS));
    for (int i = 0; i < SCANS; ++i)
        ASSERT_TRUE(i == CURRENT + 1 ? writeFile(order[i], DAMAGED_JPEG) : makeJpeg(order[i], 8, 8, scanColour(i)));
    ASSERT_TRUE(makeSong(first + "\\a.mp3", "First", "Song"));
    ASSERT_TRUE(makeJpeg(second + "\\cover.jpg", 8, 8, SECOND_COLOUR));
    // Named after neither of its images, which would lead its list.
    ASSERT_TRUE(makeSong(second + "\\song.mp3", "Second", "Song"));

    TestHost h;
    h.playlist = {{first + "\\a.mp3", "Song - First"}, {second + "\\song.mp3", "Song - Second"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([&] { return showsColour(scanColour(0)); })) << std::hex << viewerCentre();
    for (int i = 0; i < CURRENT; ++i) SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 1); // to the 56th
    ASSERT_TRUE(showsColour(scanColour(CURRENT))) << std::hex << viewerCentre();

    script = {};
    script.host = &h;
    script.nextSong = 1;
    script.viewer = viewer();
    script.hook = SetWindowsHookExA(WH_GETMESSAGE, watchResults, nullptr, GetCurrentThreadId());
    ASSERT_NE(script.hook, nullptr);
    UINT_PTR timer = SetTimer(nullptr, 0, 10, runBoxScript);
    ASSERT_NE(timer, 0u);
    PostMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 1);
    auto settled = [] {
        return script.stage == BoxScript::ANSWERED && !FindWindowA("#32770", nullptr) && showsColour(SECOND_COLOUR);
    };
    EXPECT_TRUE(TestHost::pumpUntil(settled, 8000))
        << "stage " << script.stage << ", middle " << std::hex << viewerCentre();
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(script.hook);
    EXPECT_FALSE(script.resultNeverCame) << "the second song's result did not arrive while the box was open";

    TestHost::pumpFor(300); // nothing may change now: a fixed wait
    EXPECT_TRUE(showsColour(SECOND_COLOUR)) << std::hex << viewerCentre();
    EXPECT_EQ(FindWindowA("#32770", nullptr), nullptr);
    EXPECT_EQ(SendMessageA(h.main(), WM_USER, 0, 125), 1); // the host is alive and answers
    h.unloadPlugin();
    EXPECT_EQ(GetModuleHandleA("gen_folvane.dll"), nullptr);
}

TEST_F(Stress, SongChangeWhileAStepWaitsInADecoderBoxShowsTheNewSong) {
    expectChildPasses("StressSongChangeWhileAStepWaitsInADecoderBox");
}

// ---- 4b. a song's result that comes while a step waits for its decode ----------
//
// The step back from the sixth scan decodes the fifth on its own thread; that
// thread is held at the file (before its decode's turn) until the second
// song has been asked for and its result has been handled by the window
// thread, inside the step's wait. The result is installed once the step has
// finished with the first song's list, so the second song's list starts at
// its first scan: the next step shows its second one.

TEST(Isolated, StressSongResultWhileAStepWaitsForItsDecode) {
    guardChild(30000);
    writePluginIni(placedAt(600, 400));
    writeHostIni({});
    constexpr int SCANS = 8, CURRENT = 5;
    auto scanColour = [](int i) { return static_cast<uint32_t>(0xF00000 | (i * 24) << 8); };
    constexpr uint32_t SECOND_FIRST = 0x0000FF, SECOND_NEXT = 0x00FFFF;
    std::string first = tempFolder("stress-midstep-first"), second = tempFolder("stress-midstep-second");
    for (int i = 0; i < SCANS; ++i) ASSERT_TRUE(writeFile(first + "\\scan" + std::to_string(i) + ".jpg", "x"));
    std::vector<std::string> order = listedJpegs(first);
    ASSERT_EQ(order.size(), static_cast<size_t>(SCANS));
    for (int i = 0; i < SCANS; ++i) ASSERT_TRUE(makeJpeg(order[i], 8, 8, scanColour(i)));
    ASSERT_TRUE(writeFile(second + "\\a.jpg", "x"));
    ASSERT_TRUE(writeFile(second + "\\b.jpg", "x"));
    std::vector<std::string> secondOrder = listedJpegs(second);
    ASSERT_EQ(secondOrder.size(), 2u);
    ASSERT_TRUE(makeJpeg(secondOrder[0], 8, 8, SECOND_FIRST));
    ASSERT_TRUE(makeJpeg(secondOrder[1], 8, 8, SECOND_NEXT));
    ASSERT_TRUE(makeSong(first + "\\a.mp3", "First", "Song"));
    // Named after neither of its images, which would lead its list.
    ASSERT_TRUE(makeSong(second + "\\song.mp3", "Second", "Song"));

    TestHost h;
    h.playlist = {{first + "\\a.mp3", "Song - First"}, {second + "\\song.mp3", "Song - Second"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([&] { return showsColour(scanColour(0)); })) << std::hex << viewerCentre();
    for (int i = 0; i < CURRENT; ++i) SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 1);
    ASSERT_TRUE(showsColour(scanColour(CURRENT))) << std::hex << viewerCentre();

    const HWND v = viewer();
    OnWindowThread player;
    Signal resultPosted;
    std::atomic<int> holds{0};
    std::atomic<bool> resultHandled{false};
    // The read-ahead reads the scan after the current one: the one before
    // is read by the step alone.
    const std::wstring stepped(order[CURRENT - 1].begin(), order[CURRENT - 1].end());
    ModuleCallWatch watch(
        [&](FileCall call, const std::wstring& path) {
            if (call != FileCall::STAMP || lstrcmpiW(path.c_str(), stepped.c_str()) != 0 || ++holds != 1) return;
            if (!player.runAndWait([&] { h.play(1); })) return;
            if (!resultPosted.wait(10000)) return;
            // Posted after the result: run once the result has been handled.
            resultHandled = player.runAndWait([] {});
        },
        [&](HWND hwnd, UINT msg, WPARAM, LPARAM) {
            if (hwnd == v && msg == folvane::WM_CONTENT_READY) resultPosted.set();
        });
    SendMessageA(v, WM_KEYDOWN, VK_PRIOR, 1);
    EXPECT_EQ(holds.load(), 1) << "the step did not read the scan before the current one";
    EXPECT_TRUE(resultHandled) << "the second song's result was not handled while the step waited";
    EXPECT_TRUE(TestHost::pumpUntil([] { return showsColour(SECOND_FIRST); })) << std::hex << viewerCentre();
    // The second song's list from its start: forwards to its second scan, and
    // on round to its first again.
    SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 1);
    EXPECT_TRUE(TestHost::pumpUntil([] { return showsColour(SECOND_NEXT); })) << std::hex << viewerCentre();
    SendMessageA(viewer(), WM_KEYDOWN, VK_NEXT, 1);
    EXPECT_TRUE(TestHost::pumpUntil([] { return showsColour(SECOND_FIRST); })) << std::hex << viewerCentre();
    h.unloadPlugin();
    EXPECT_EQ(GetModuleHandleA("gen_folvane.dll"), nullptr);
}

TEST_F(Stress, SongResultWhileAStepWaitsForItsDecodeIsInstalledAfterTheStep) {
    expectChildPasses("StressSongResultWhileAStepWaitsForItsDecode");
}

// ---- 5. quit while a step crosses damaged files --------------------------------
//
// The quit comes from inside the step: when the step's decode opens the
// QUIT_AT-th damaged file, its thread waits there until the player's quit,
// posted to the window thread, has been handled in the step's wait. So the
// step is always under way when quit comes, however fast the machine.

TEST(Isolated, StressQuitWhileAStepCrossesDamagedFiles) {
    guardChild(60000);
    writePluginIni(placedAt(600, 400));
    writeHostIni({});
    constexpr int DAMAGED = 600, QUIT_AT = 20;
    std::string dir = tempFolder("stress-quit-step");
    for (int i = 0; i < DAMAGED + 2; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\scan%04d.jpg", i);
        ASSERT_TRUE(writeFile(dir + name, DAMAGED_JPEG));
    }
    std::vector<std::string> order = listedJpegs(dir);
    ASSERT_TRUE(makeJpeg(order[0], 8, 8, 0xFF0000));
    ASSERT_TRUE(makeJpeg(order[DAMAGED + 1], 8, 8, 0x00FF00));
    ASSERT_TRUE(makeSong(dir + "\\song.mp3", "Quit", "Scans"));

    TestHost h;
    h.playlist = {{dir + "\\song.mp3", "Scans - Quit"}};
    ASSERT_TRUE(h.loadPlugin());
    h.play(0);
    ASSERT_TRUE(TestHost::pumpUntil([] { return showsColour(0xFF0000); })) << std::hex << viewerCentre();
    HWND v = viewer();
    BoxCloser closer;
    OnWindowThread player;
    // The read-ahead reads the second file only; the QUIT_AT-th is the step's.
    const std::string quitFile = order[QUIT_AT];
    const std::wstring quitPath(quitFile.begin(), quitFile.end());
    std::atomic<int> opensOfIt{0};
    std::atomic<bool> quitDone{false};
    ModuleCallWatch watch([&](FileCall call, const std::wstring& path) {
        if (call != FileCall::OPEN || lstrcmpiW(path.c_str(), quitPath.c_str()) != 0 || ++opensOfIt != 1) return;
        // The player's quit, reached through the messages the step handles
        // while its decodes run; this decode goes on once it is done.
        player.runAndWait([&] {
            h.unloadPlugin();
            quitDone = true;
        });
    });
    // Page Down starts over the 600 damaged files; quit comes at the QUIT_AT-th.
    SendMessageA(v, WM_KEYDOWN, VK_NEXT, 1);
    EXPECT_EQ(opensOfIt.load(), 1) << "the step did not open " << quitFile << " once";
    EXPECT_TRUE(quitDone) << "the step ended before quit came";
    TestHost::pumpUntil([&] { return quitDone.load(); }, 10000);
    TestHost::pumpFor(500);
    closer.stop();
    EXPECT_FALSE(IsWindow(v)) << "the viewer outlived quit";
    EXPECT_EQ(closer.seen(), 0) << "a box after quit";
    EXPECT_EQ(SendMessageA(h.main(), WM_USER, 0, 125), 0); // the host is alive: the first song's place
    // The step was further down the stack when quit came: the module stays
    // until the process ends, rather than vanish under it.
    EXPECT_NE(GetModuleHandleA("gen_folvane.dll"), nullptr);
}

TEST_F(Stress, QuitWhileAStepCrossesDamagedFilesEndsCleanly) {
    expectChildPasses("StressQuitWhileAStepCrossesDamagedFiles");
}
