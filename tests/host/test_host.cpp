/*
 * Plays the part of a Winamp-like player inside a test process, so that a plug-in can be loaded
 * into it, asked things and moved about under control. Messages for the host's windows arrive at
 * hostWindowProc and go on to the current TestHost, whose handle records some kinds, answers the
 * WM_USER queries, runs the window drags and paints. The mouse functions keep a pointer of their
 * own and send the matching messages synchronously; the drag code reads that same pointer back
 * through hostGetCursorPos. The player generation is a global choice which a host takes when it is
 * built but hostIniPath looks up at each call, so playAsGeneration has to come before both. The
 * rest serves the tests with ini files, temporary folders and pixel captures.
 */
#include "tests/host/test_host.h"

#include "tests/host/gdi_count.h"
#include "tools/artgen/art.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// The window procedure has no object of its own, so it finds the host here. The constructor sets
// it and the destructor clears it, which allows one live host at a time.
TestHost* current;
const char* kClasses[WINDOW_COUNT] = {"Winamp v1.x", "Winamp EQ", "Winamp PE", "Winamp AL"};
// Null for the main window, whose title comes from the generation played. The class names, titles
// and places are indexed by the same window number and must stay in step.
const char* kTitles[WINDOW_COUNT] = {nullptr, "Winamp Equalizer", "Winamp Playlist Editor", "Winamp Library"};
// Three windows of 275 x 116 stacked at the left, and a fourth beside them as tall as the stack,
// 348. They share edges exactly, so touches() counts them as docked from the start.
const RECT kPlaces[WINDOW_COUNT] = {{0, 0, 275, 116}, {0, 116, 275, 232}, {0, 232, 275, 348}, {275, 0, 550, 348}};
// Window classes belong to the process and outlive a host, so a second host must not register them
// again.
bool classesRegistered;

constexpr ULONG_PTR SONG_CHANGE_COPYDATA = 1014;

constexpr int FIRST_PLAYER_BITMAP = 400; // host.rc: main window, equalizer, playlist editor

// The demo's look: the window's bitmap, and in the main window the song's
// title (the window's text without the player's name) in the display.
bool paintSkinnedWindow(HWND hwnd, HDC dc, int which) {
    // There is no bitmap for the remaining window; false sends the caller on to the plain look.
    if (which != MAIN && which != EQ && which != PE) return false;
    // The resources are numbered in window order, so the main window takes 400, the equalizer 401
    // and the playlist editor 402.
    HBITMAP art = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(FIRST_PLAYER_BITMAP + which));
    if (!art) return false;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, art);
    BitBlt(dc, 0, 0, folvane::artgen::PLAYER_WIDTH, folvane::artgen::PLAYER_HEIGHT, mem, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(art);
    if (which == MAIN) {
        char title[260] = "";
        GetWindowTextA(hwnd, title, sizeof title);
        // "1. Song - Winamp" is shown as "1. Song"; a text without the mark, such as the title
        // before a song is set, stays whole.
        if (char* player = std::strstr(title, " - Winamp")) *player = '\0';
        const folvane::artgen::PlayerArea a = folvane::artgen::PLAYER_TITLE_AREA;
        RECT t = {a.x + 2, a.y, a.x + a.w - 2, a.y + a.h};
        // A negative height asks for the height of the characters, 10 pixels, and not of the cell
        // around them.
        HFONT font = CreateFontA(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Tahoma");
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0x9C, 0xEB, 0x8C)); // the skin's display green
        DrawTextA(dc, title, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    return true;
}

void paintHostWindow(HWND hwnd, int which, bool skinned) {
    PAINTSTRUCT ps;
    // BeginPaint clears the update region, without which WM_PAINT would keep coming. Both ways out
    // must therefore reach EndPaint.
    HDC dc = BeginPaint(hwnd, &ps);
    if (skinned && paintSkinnedWindow(hwnd, dc, which)) {
        EndPaint(hwnd, &ps);
        return;
    }
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH back = CreateSolidBrush(RGB(28, 28, 44));
    FillRect(dc, &r, back);
    DeleteObject(back);
    HBRUSH edge = CreateSolidBrush(RGB(90, 90, 120));
    FrameRect(dc, &r, edge);
    DeleteObject(edge);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 230, 0));
    // Room for the 19 characters put before the title and the 259 at most of the title itself.
    char text[300];
    if (which == MAIN) {
        char title[260] = "";
        GetWindowTextA(hwnd, title, sizeof title);
        std::snprintf(text, sizeof text, "Folvane test host\n\n%s", title);
    } else {
        std::snprintf(text, sizeof text, "%s", kTitles[which]);
    }
    RECT t = {8, 6, r.right - 8, r.bottom - 6};
    DrawTextA(dc, text, -1, &t, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
    EndPaint(hwnd, &ps);
}

// The generation a new host takes until playAsGeneration names another.
const PlayerGeneration* playing = &kPlayerGenerations[PLAYER_5X];

} // namespace

// Indexed by the generation constants, so the rows must follow their order, and the values in a
// row are told apart by position alone.
const PlayerGeneration kPlayerGenerations[PLAYER_GENERATION_COUNT] = {
    // name, title, version, unknown, 214, 334, one buffer, 40298, <program>.ini
    {"Winamp2x", "Winamp 2.50", 0x2500, 1, false, false, true, false, true},
    {"Winamp5x", "Winamp 5.666 Build 3516", 0x5666, 0, true, true, false, true, false},
};

const PlayerGeneration& playerGeneration() { return *playing; }
// Keeps the address, so the argument must outlive its use; a row of kPlayerGenerations does. A
// host already built stays with the generation it took.
void playAsGeneration(const PlayerGeneration& g) { playing = &g; }

// The name has to match exactly, case included; an unknown one gives null.
const PlayerGeneration* generationNamed(const std::string& name) {
    for (const PlayerGeneration& g : kPlayerGenerations)
        if (name == g.name) return &g;
    return nullptr;
}

// The one procedure behind all the host's classes. Without a live host, messages get the system's
// default treatment.
LRESULT CALLBACK hostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (current) return current->handle(hwnd, msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT TestHost::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Stays -1 for a window not yet in windows_, which includes the messages sent from within
    // CreateWindowEx, before its result is stored. Those fall through to DefWindowProc, which
    // creation depends on.
    int which = -1;
    for (int i = 0; i < WINDOW_COUNT; ++i)
        if (windows_[i] == hwnd) which = i;
    switch (msg) {
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEWHEEL:
    case WM_COPYDATA:
    case WM_SETTEXT: {
        // Besides the message this notes how things stood when it arrived: whether a "Winamp FV"
        // window existed, and whether the main window's procedure had been replaced. The
        // parameters are kept as plain values, so a pointer in lParam, as in WM_COPYDATA, must not
        // be followed later.
        Recorded r{hwnd, msg, wParam, lParam, FindWindowA("Winamp FV", nullptr) != nullptr,
                   windows_[MAIN] && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(windows_[MAIN], GWLP_WNDPROC)) !=
                                         hostWindowProc};
        received.push_back(r);
        break;
    }
    default:
        break;
    }
    // Queries count only at the main window; WM_USER to another window goes to the default
    // procedure.
    if (which == MAIN && msg == WM_USER) return answerIpc(wParam, lParam);
    if (which == MAIN) {
        switch (msg) {
        case WM_LBUTTONDOWN:
            startDrag();
            return 0;
        case WM_MOUSEMOVE:
            // A move without both the flag and the capture is swallowed, so the pointer passing
            // over the window does not drag it.
            if (dragging_ && GetCapture() == hwnd) dragTo();
            return 0;
        case WM_LBUTTONUP:
            // ReleaseCapture sends WM_CAPTURECHANGED, and that case clears the flag. Losing the
            // capture to another window thus ends a drag the same way as letting go.
            if (dragging_) ReleaseCapture();
            return 0;
        case WM_CAPTURECHANGED:
            dragging_ = false;
            return 0;
        default:
            break;
        }
    }
    if (which == EQ || which == PE) {
        const auto w = static_cast<HostWindow>(which);
        switch (msg) {
        case WM_LBUTTONDOWN:
            startSideDrag(w);
            return 0;
        case WM_MOUSEMOVE:
            if (sideDragged_ == w && GetCapture() == hwnd) sideDragTo(w, wParam);
            return 0;
        case WM_LBUTTONUP:
            if (sideDragged_ == w) ReleaseCapture();
            return 0;
        case WM_CAPTURECHANGED:
            // WINDOW_COUNT stands for no window being dragged. The test keeps one window's loss of
            // capture from ending a drag of the other.
            if (sideDragged_ == w) sideDragged_ = WINDOW_COUNT;
            return 0;
        default:
            break;
        }
    }
    switch (msg) {
    case WM_CLOSE:
        return 0; // a test decides when the host's windows go
    case WM_SYSCOMMAND:
        // Already recorded above; answering it here keeps it from DefWindowProc.
        if (LOWORD(wParam) == 1977) return 0;
        break;
    case WM_PAINT:
        if (which >= 0) {
            paintHostWindow(hwnd, which, skinned_);
            return 0;
        }
        break;
    case WM_COPYDATA:
        // Tells the sender that the data was taken.
        return TRUE;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The player's answers, as the generation played gives them.
LRESULT TestHost::answerIpc(WPARAM wParam, LPARAM lParam) {
    const PlayerGeneration& g = generation_;
    // wParam is unsigned, so an index of -1 becomes a huge number and fails this test like any
    // other index past the end.
    const bool inList = wParam < playlist.size();
    // Hands out a pointer without giving up ownership. With one text buffer a second answer
    // replaces the first, cut to the buffer's size; otherwise the pointer leads into the playlist
    // entry and lasts only while that string is unchanged.
    auto lend = [this, &g](const std::string& text) {
        if (!g.oneTextBuffer) return reinterpret_cast<LRESULT>(text.c_str());
        lstrcpynA(textBuffer_, text.c_str(), sizeof textBuffer_); // overwrites what the other gave
        return reinterpret_cast<LRESULT>(textBuffer_);
    };
    switch (lParam) {
    case 0:
        return g.version;
    case 125:
        return position;
    case 211:
        return inList ? lend(playlist[wParam].file) : 0;
    case 212:
        return inList ? lend(playlist[wParam].title) : 0;
    case 214: {
        if (!g.wideFileNames) return g.unknownAnswer;
        if (!inList) return 0;
        const PlaylistEntry& e = playlist[wParam];
        // An entry's own wide name comes first. Otherwise the ANSI name is converted into a
        // member, as a local would be gone on return; the next converted answer replaces it.
        if (!e.wideFile.empty()) return reinterpret_cast<LRESULT>(e.wideFile.c_str());
        wchar_t wide[MAX_PATH] = L"";
        MultiByteToWideChar(CP_ACP, 0, e.file.c_str(), -1, wide, MAX_PATH);
        wideAnswer_ = wide;
        return reinterpret_cast<LRESULT>(wideAnswer_.c_str());
    }
    case 201:
        // The caller passes its buffer in wParam, and it must have room for MAX_PATH characters. A
        // null buffer is left alone and answered with 0.
        if (wParam) lstrcpynA(reinterpret_cast<char*>(wParam), skinFolder.c_str(), MAX_PATH);
        return wParam;
    case 334:
        if (!g.settingsFileIpc) return g.unknownAnswer;
        // Held in a member so that the pointer survives the return; it is good until the next such
        // query.
        settingsAnswer_ = settingsFile.empty() ? hostIniPath() : settingsFile;
        return reinterpret_cast<LRESULT>(settingsAnswer_.c_str());
    default:
        return g.unknownAnswer;
    }
}

namespace {

// Docked means sharing an edge exactly and overlapping along it. {0,0,275,116} and {0,116,275,232}
// touch, as 116 meets 116 and the widths overlap. {275,116,550,232} meets the first only at a
// corner, which the strict comparisons refuse.
bool touches(const RECT& a, const RECT& b) {
    bool vertical = (a.bottom == b.top || a.top == b.bottom) && a.left < b.right && a.right > b.left;
    bool horizontal = (a.right == b.left || a.left == b.right) && a.top < b.bottom && a.bottom > b.top;
    return vertical || horizontal;
}

} // namespace

// The player's main window carries the windows docked to it, and those
// docked to them, through its drag.
void TestHost::startDrag() {
    HWND main = windows_[MAIN];
    SetCapture(main);
    hostGetCursorPos(&dragFrom_);
    dragging_ = true;
    // What is carried is settled once, at the press; a window met on the way is not picked up.
    carried_.clear();
    std::vector<HostWindow> chain = {MAIN};
    // The chain grows while it is walked, hence an index, which stays good when push_back
    // reallocates. From the starting places the main window finds the equalizer and the window
    // beside it, and the equalizer then finds the playlist editor. The search for duplicates makes
    // the walk end.
    for (size_t i = 0; i < chain.size(); ++i)
        for (int w = EQ; w < WINDOW_COUNT; ++w) {
            auto hw = static_cast<HostWindow>(w);
            if (!windows_[w] || std::find(chain.begin(), chain.end(), hw) != chain.end()) continue;
            if (touches(rectOf(chain[i]), rectOf(hw))) {
                chain.push_back(hw);
                carried_.push_back(hw);
            }
        }
}

void TestHost::dragTo() {
    POINT p;
    hostGetCursorPos(&p);
    int dx = p.x - dragFrom_.x, dy = p.y - dragFrom_.y;
    // A move message without a change of place moves nothing and is not counted in mainDragMoves.
    if (!dx && !dy) return;
    // Each step is measured from the last one and added to where the windows are now. With the
    // pointer going from 100 to 110 and then 115, they move by 10 and then by 5.
    dragFrom_ = p;
    std::vector<HostWindow> moving = {MAIN};
    moving.insert(moving.end(), carried_.begin(), carried_.end());
    for (HostWindow w : moving) {
        RECT r = rectOf(w);
        SetWindowPos(windows_[w], nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ++mainDragMoves;
}

namespace {

// The player's snap of one axis: the nearest of the candidate places whose
// distance from the proposed one is at most s.
struct AxisSnap {
    int proposed;
    int pos;
    // Begun at s + 1, so a distance of exactly s still wins. On a tie the earlier candidate stays.
    // With 268 proposed and s at 10, candidate 275 is taken at distance 7 and then gives way to
    // 262 at distance 6.
    int best;
    void consider(int candidate, int s) {
        int d = std::abs(candidate - proposed);
        if (d <= s && d < best) {
            best = d;
            pos = candidate;
        }
    }
};

} // namespace

void TestHost::startSideDrag(HostWindow w) {
    SetCapture(windows_[w]);
    POINT p;
    hostGetCursorPos(&p);
    RECT r = rectOf(w);
    // Where in the window it was grabbed. A press at (40, 130) on a window at (0, 116) gives (40,
    // 14), and the pointer at (60, 150) later proposes (20, 136).
    sideGrab_ = {p.x - r.left, p.y - r.top};
    sideDragged_ = w;
}

// Where the player puts a window it drags: onto the edges of its other shown
// windows (beside or flush with them, when they are near on the other axis)
// and of the screen, from the settings file's "snap" and "snaplen".
void TestHost::sideDragTo(HostWindow w, WPARAM keys) {
    POINT p;
    hostGetCursorPos(&p);
    RECT r = rectOf(w);
    const int W = r.right - r.left, H = r.bottom - r.top;
    // Worked out from the pointer and not from the window's snapped place, so a snapped window
    // comes loose once the pointer has gone far enough.
    int x = p.x - sideGrab_.x, y = p.y - sideGrab_.y;
    const std::string ini = hostIniPath();
    // Read anew at each move, so a changed setting counts at once. Missing keys mean snapping on,
    // with a reach of 10.
    int s = std::atoi(readIniString(ini, "Winamp", "snap", "1").c_str()) != 0
                ? std::atoi(readIniString(ini, "Winamp", "snaplen", "10").c_str())
                : 0;
    // Holding Shift turns snapping off for that move.
    if (s > 0 && !(keys & MK_SHIFT)) {
        // With no candidate in reach, pos is still the proposed place.
        AxisSnap ax{x, x, s + 1}, ay{y, y, s + 1};
        for (int o = MAIN; o < WINDOW_COUNT; ++o) {
            if (o == w || !windows_[o] || !IsWindowVisible(windows_[o])) continue;
            RECT t = rectOf(static_cast<HostWindow>(o));
            // The four places are right of the other window, left of it, and flush with its left
            // or right edge. With a 275 x 116 window proposed at (281, 4), s at 10 and the main
            // window at {0,0,275,116}, the heights overlap, so x goes to 275 at distance 6; the
            // lower test likewise takes y to 0 at distance 4.
            if (y <= t.bottom + s && y + H >= t.top - s)
                for (int c : {t.right, t.left - W, t.left, t.right - W}) ax.consider(c, s);
            if (x <= t.right + s && x + W >= t.left - s)
                for (int c : {t.bottom, t.top - H, t.top, t.bottom - H}) ay.consider(c, s);
        }
        // The edges are those of the whole primary screen; the work area plays no part.
        const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
        for (int c : {0, screenW - W}) ax.consider(c, s);
        for (int c : {0, screenH - H}) ay.consider(c, s);
        x = ax.pos;
        y = ay.pos;
    }
    // Without this, a move that leaves the window snapped would still send it position messages.
    if (x != r.left || y != r.top)
        SetWindowPos(windows_[w], nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TestHost::place(HostWindow w, const RECT& r) {
    SetWindowPos(windows_[w], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Lets what the move has posted be handled before the test goes on.
    pump();
}

RECT TestHost::rectOf(HostWindow w) const {
    // In screen coordinates; zeroed first, so that a window that was not created gives an empty
    // rectangle.
    RECT r{};
    GetWindowRect(windows_[w], &r);
    return r;
}

// As the player rolls a window up or down: its top stays.
void TestHost::rollUp(HostWindow w, bool up) {
    RECT r = rectOf(w);
    // The height to come back to when the window is rolled down. Without one stored, the standard
    // 116 is used.
    if (up) normalHeight_[w] = r.bottom - r.top;
    int height = up ? 14 : (normalHeight_[w] ? normalHeight_[w] : 116);
    // The windows docked below the main window, one under the other, move up
    // by the change and back down after it, as the player moves them; the
    // ones under its other windows stay where they are.
    std::vector<HostWindow> below;
    // Has to be settled before the resize, while the lower windows still meet the old bottom edge.
    if (w == MAIN) {
        RECT chain = r;
        // Follows the stack downwards, comparing each top with the bottom of the window found
        // last. It starts over after a find, as the next window down may have a lower number; a
        // pass that finds nothing ends it.
        for (bool found = true; found;) {
            found = false;
            for (int o = EQ; o < WINDOW_COUNT; ++o) {
                HostWindow ow = static_cast<HostWindow>(o);
                if (!windows_[o] || !IsWindowVisible(windows_[o])) continue;
                if (std::find(below.begin(), below.end(), ow) != below.end()) continue;
                RECT t = rectOf(ow);
                if (t.top != chain.bottom || t.left > chain.right || t.right < chain.left) continue;
                below.push_back(ow);
                chain = t;
                found = true;
            }
        }
    }
    SetWindowPos(windows_[w], nullptr, r.left, r.top, r.right - r.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Rolling up from 116 to 14 gives -102, so an equalizer at 116 goes to 14. Rolling down gives
    // +102 and puts it back.
    const int dy = height - (r.bottom - r.top);
    for (HostWindow o : below) {
        RECT t = rectOf(o);
        SetWindowPos(windows_[o], nullptr, t.left, t.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    pump();
}

namespace {

// The system's desktop window, whose child covers the screen; Wine's virtual
// desktop has none, so the host's process makes one as Windows has it.
void ensureDesktopWindow(HINSTANCE self) {
    // Also finds the one an earlier host made, which is not destroyed with that host.
    if (FindWindowA("Progman", "Program Manager")) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = self;
    wc.lpszClassName = "Progman";
    RegisterClassExA(&wc);
    HWND progman = CreateWindowExA(WS_EX_TOOLWINDOW, "Progman", "Program Manager", WS_POPUP, 0, 0, 0, 0, nullptr,
                                   nullptr, self, nullptr);
    // Neither window has WS_VISIBLE: they can be found and measured but do not show.
    CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                    progman, nullptr, self, nullptr);
}

} // namespace

TestHost::TestHost(const HostOptions& options)
    : skinFolder(options.skinFolder), settingsFile(options.settingsFile), generation_(playerGeneration()),
      skinned_(options.skinnedWindows) {
    // Before the windows are created, since their first messages already go through
    // hostWindowProc.
    current = this;
    HINSTANCE self = GetModuleHandleA(nullptr);
    ensureDesktopWindow(self);
    if (!classesRegistered) {
        for (const char* name : kClasses) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            // Needed for double clicks: leftDown looks for this style in the class before it sends
            // one.
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = hostWindowProc;
            wc.hInstance = self;
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = name;
            RegisterClassExA(&wc);
        }
        classesRegistered = true;
    }
    // The main window is always made. One that was not asked for keeps its empty place in
    // windows_, which the loops over the windows test for.
    const bool wanted[WINDOW_COUNT] = {true, options.eq, options.pe, options.al};
    for (int i = 0; i < WINDOW_COUNT; ++i) {
        if (!wanted[i]) continue;
        const RECT& p = kPlaces[i];
        DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS;
        if (i == MAIN && options.startMinimized) style |= WS_MINIMIZE;
        // The player's windows are all top-level windows without an owner.
        windows_[i] = CreateWindowExA(0, kClasses[i], i == MAIN ? generation_.title : kTitles[i], style, p.left, p.top, p.right - p.left,
                                      p.bottom - p.top, nullptr, nullptr, self, nullptr);
    }
    // The menu is not attached to a window, so no window destroys it and the destructor has to.
    mainMenu_ = CreatePopupMenu();
    AppendMenuA(mainMenu_, MF_STRING, 40041, "&About Winamp...");
    AppendMenuA(mainMenu_, MF_SEPARATOR, 0, nullptr);
    if (generation_.mainWindowItem) AppendMenuA(mainMenu_, MF_STRING, 40298, "Main Window\tAlt+W");
    AppendMenuA(mainMenu_, MF_STRING, 40258, "Playlist Editor\tAlt+E");
    AppendMenuA(mainMenu_, MF_STRING, 40036, "Equalizer\tAlt+G");
    AppendMenuA(mainMenu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(mainMenu_, MF_STRING, 40001, "E&xit");
    pump();
}

TestHost::~TestHost() {
    // The plug-in goes first, while the window it was given as parent still exists. The pointer to
    // this host is cleared last, so the messages of destruction still reach handle.
    if (module_) unloadPlugin();
    for (int i = WINDOW_COUNT - 1; i >= 0; --i)
        if (windows_[i]) DestroyWindow(windows_[i]);
    if (mainMenu_) DestroyMenu(mainMenu_);
    pump();
    current = nullptr;
}

// Every class was registered with the same procedure, so the answer does not depend on the window.
WNDPROC TestHost::ownProc(HostWindow) const { return hostWindowProc; }

// A failure after the library was loaded leaves module_ set; unloadPlugin or the destructor then
// frees it, without calling quit, as init never ran.
bool TestHost::loadPlugin(const std::string& dllName) {
    std::string path = pluginsFolder() + "\\" + dllName;
    module_ = LoadLibraryA(path.c_str());
    if (!module_) return false;
    countGdiObjectsOf(module_);
    using Getter = PluginRecord* (*)();
    // The step through void* avoids a compiler warning about casting between unlike function
    // types.
    auto get = reinterpret_cast<Getter>(reinterpret_cast<void*>(GetProcAddress(module_, "winampGetGeneralPurposePlugin")));
    if (!get) return false;
    record_ = get();
    if (!record_) return false;
    // init takes no arguments, so the parent window and the module have to be in the record before
    // the call.
    record_->hwndParent = windows_[MAIN];
    record_->hDllInstance = module_;
    record_->init();
    initialised_ = true;
    pump();
    return true;
}

void TestHost::unloadPlugin() {
    // quit comes before FreeLibrary because its code lies in the library. The pointers are cleared
    // so that a second call does nothing but pump.
    if (record_ && initialised_) record_->quit();
    initialised_ = false;
    record_ = nullptr;
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    // Runs after the library has gone, so the plug-in must have taken back its windows and
    // procedures in quit.
    pump();
}

void TestHost::setTitleOnly(int index) {
    position = index;
    char title[400];
    // Songs count from 1 in the title: index 0 with "Song" gives "1. Song - Winamp", the form the
    // painting takes apart. An index outside the list leaves the name empty.
    std::snprintf(title, sizeof title, "%d. %s - Winamp", index + 1,
                  index >= 0 && static_cast<size_t>(index) < playlist.size() ? playlist[index].title.c_str() : "");
    SetWindowTextA(windows_[MAIN], title);
    // New window text does not by itself repaint the client area, where the title is drawn.
    InvalidateRect(windows_[MAIN], nullptr, TRUE);
}

void TestHost::sendSongCopyData() {
    // A negative position becomes a huge unsigned number and gives an empty name, as one past the
    // end does.
    std::string file = static_cast<size_t>(position) < playlist.size() ? playlist[position].file : "";
    // The size counts the closing zero, so an empty name is sent as one byte. The string is local,
    // which is enough because SendMessage returns only when the message has been handled.
    COPYDATASTRUCT cds{SONG_CHANGE_COPYDATA, static_cast<DWORD>(file.size() + 1), const_cast<char*>(file.c_str())};
    SendMessageA(windows_[MAIN], WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

void TestHost::play(int index) {
    // The position and title change first, so whoever acts on the message already finds the new
    // song.
    setTitleOnly(index);
    sendSongCopyData();
}

// Copies, in the order of arrival.
std::vector<Recorded> TestHost::recorded(UINT msg) const {
    std::vector<Recorded> out;
    for (const Recorded& r : received)
        if (r.msg == msg) out.push_back(r);
    return out;
}

void TestHost::pump() {
    MSG m;
    // Takes what is queued for this thread and returns when nothing is left; it does not wait.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// The condition is tested at least once, even with a timeout of 0. The unsigned subtraction stays
// right when the tick count wraps.
bool TestHost::pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        pump();
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        // Sleeps until input arrives or 10 ms have passed, so a condition that changes without a
        // message is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void TestHost::pumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    // Makes even a time of 0 pump once.
    pump();
}

std::string hostFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = std::strrchr(path, '\\');
    if (slash) *slash = '\0';
    return path;
}
std::string pluginsFolder() { return hostFolder() + "\\Plugins"; }
namespace {

// The program's full path with its extension replaced, so host.exe gives host.ini in the same
// folder.
std::string programNamedIni() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p = path;
    size_t dot = p.rfind('.');
    return (dot == std::string::npos ? p : p.substr(0, dot)) + ".ini";
}

} // namespace

std::string hostIniPath() {
    return playerGeneration().iniNamedAfterProgram ? programNamedIni() : hostFolder() + "\\Winamp.ini";
}
std::string pluginIniPath() { return pluginsFolder() + "\\plugin.ini"; }

// The player's settings file holds just these keys; the file another
// generation would keep is gone, as it would be in that player's folder.
void writeHostIni(const std::vector<std::pair<std::string, std::string>>& keys) {
    removeFile(hostFolder() + "\\Winamp.ini");
    removeFile(programNamedIni());
    const std::string file = hostIniPath();
    // Starting from a new file drops the keys of an earlier test.
    writeFile(file, "[Winamp]\r\n");
    for (const auto& [k, v] : keys) WritePrivateProfileStringA("Winamp", k.c_str(), v.c_str(), file.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str()); // flush the profile cache
}

void removeFile(const std::string& path) {
    DeleteFileA(path.c_str());
    // Flushes the profile cache, so a later read does not bring back values of the deleted file.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

// A missing key or file gives def; a value is cut at 2047 characters.
std::string readIniString(const std::string& file, const char* section, const char* key, const char* def) {
    char buf[2048] = "";
    GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file.c_str());
    return buf;
}

namespace {
// Through the wide functions in the \\?\ form, so that a tree deeper than
// the plain form reaches goes too; a link or junction is removed, never
// followed, so that what it leads to stays.
void removeTree(const std::wstring& folder) {
    // The folder must come with its four-character prefix, which the branch for links cuts off
    // again.
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            // Following these would lead back into the same folder or up out of it.
            if (name == L"." || name == L"..") continue;
            std::wstring full = folder + L"\\" + name;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                removeTree(full);
            else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeFolderLink(std::string(full.begin() + 4, full.end())); // ASCII, the prefix left out
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(h, &fd));
        // An open search can keep its folder from being removed, so it is closed first.
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}
} // namespace

std::string tempFolder(const std::string& name) {
    std::string base = hostFolder() + "\\tmp";
    CreateDirectoryA(base.c_str(), nullptr);
    std::string folder = base + "\\" + name;
    // What an earlier run left under this name goes first, so the test starts with an empty
    // folder.
    removeTree(longPath(folder));
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::string unixPathOf(const std::string& path) {
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    // Only Wine's kernel32 exports this, so an empty result also tells the callers that they run
    // on Windows itself.
    const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (!found) return "";
    // Widens byte by byte, which is right for ASCII paths only.
    const std::wstring wide(path.begin(), path.end());
    char* name = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(found))(wide.c_str());
    if (!name) return "";
    std::string out = name;
    // Wine allocates the name on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// True means that the program was started, whatever its exit code; the wait for its end stops
// after ten seconds. On Windows the first test makes it false.
bool runUnixProgram(const std::string& name, const std::string& arguments) {
    const std::string program = "Z:\\bin\\" + name;
    if (unixPathOf(program).empty() || GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    std::string command = name + " " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// After starting rm it looks every 10 ms, at most 200 times, so for about two seconds, until the
// link is gone.
void removeFolderLink(const std::string& link) {
    // Wine's RemoveDirectory would remove the folder the link leads to, when
    // empty, and leave the link: its own system removes the link alone.
    const std::string unixLink = unixPathOf(link);
    if (!unixLink.empty() && runUnixProgram("rm", "-f \"" + unixLink + "\"")) {
        // Its handle may be signalled before the program has run.
        for (int i = 0; i < 200 && GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
        return;
    }
    RemoveDirectoryA(link.c_str()); // a junction goes as a folder, what it leads to stays
}

// The prefix turns off the system's path parsing, so the path must be absolute, with backslashes
// and without dot parts. As in unixPathOf, only ASCII survives the widening.
std::wstring longPath(const std::string& path) {
    std::wstring wide(path.begin(), path.end());
    return L"\\\\?\\" + wide;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

Capture captureDc(HDC source, int width, int height) {
    Capture c;
    c.width = width;
    c.height = height;
    // Row by row from the top, so the pixel at (x, y) is at y * width + x.
    c.pixels.assign(static_cast<size_t>(width) * height, 0);
    HDC mem = CreateCompatibleDC(source);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // GDI may still hold the copy in its batch; reading the bits directly requires it to be
    // finished.
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    // The fourth byte of such a pixel carries no colour. Clearing it leaves 0x00RRGGBB, so equal
    // colours compare equal.
    for (size_t i = 0; i < c.pixels.size(); ++i) c.pixels[i] = p[i] & 0x00FFFFFF;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    return c;
}

Capture captureBitmap(HBITMAP bitmap) {
    BITMAP bm{};
    // A handle that is no bitmap gives an empty capture.
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return {};
    HDC mem = CreateCompatibleDC(nullptr);
    // A bitmap can be selected into one DC at a time, so the caller must not have it selected
    // elsewhere.
    HGDIOBJ old = SelectObject(mem, bitmap);
    Capture c = captureDc(mem, bm.bmWidth, bm.bmHeight);
    SelectObject(mem, old);
    DeleteDC(mem);
    return c;
}

Capture captureWindow(HWND hwnd) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return {};
    // This DC begins at the client area while the size is the whole window's; the two agree for a
    // window without a frame.
    HDC dc = GetDC(hwnd);
    Capture c = captureDc(dc, r.right - r.left, r.bottom - r.top);
    ReleaseDC(hwnd, dc);
    return c;
}

Capture captureScreen(const RECT& area) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    int w = area.right - area.left, h = area.bottom - area.top;
    // captureDc reads from (0, 0), so the area is first copied into a bitmap of its own.
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    Capture c = captureDc(mem, w, h);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return c;
}

namespace {

// The host's pointer. Under Wine's virtual desktop every move of the real
// cursor is echoed back by the X server a moment later, now and then after
// the next move, so a drag of real input ends in a different place from run
// to run. The host's user therefore has a pointer of its own: its moves and
// presses reach the window under it (or the one holding the capture) as the
// system would deliver them, and the plug-in's GetCursorPos reads it.
POINT pointer{1270, 1010};
bool leftHeld;
DWORD lastPress;
POINT lastPressAt{-100, -100};
HWND lastPressWindow;

// The capture decides first, as in the system, so a drag goes on reaching its window when the
// pointer has left it.
HWND pointerWindow() {
    if (HWND captured = GetCapture()) return captured;
    return WindowFromPoint(pointer);
}

LPARAM clientPoint(HWND hwnd) {
    POINT c = pointer;
    ScreenToClient(hwnd, &c);
    // Signed, as a captured window gets points outside itself: x of -5 is packed as 0xFFFB and
    // reads back as -5.
    return MAKELPARAM(static_cast<short>(c.x), static_cast<short>(c.y));
}

WPARAM keyState(WPARAM extra) {
    WPARAM k = extra;
    // The button is known only here, as no real one is pressed; Shift and Control come from the
    // system, where keyDown puts them. The extra keys let a test claim one without pressing it.
    if (leftHeld) k |= MK_LBUTTON;
    if (GetAsyncKeyState(VK_SHIFT) & 0x8000) k |= MK_SHIFT;
    if (GetAsyncKeyState(VK_CONTROL) & 0x8000) k |= MK_CONTROL;
    return k;
}

// Before a mouse message the system asks the window under the pointer, when
// none holds the capture, for its cursor.
void askForCursor(HWND w, UINT mouseMsg) {
    if (GetCapture()) return;
    // WM_NCHITTEST takes screen coordinates, unlike the client ones of the mouse messages.
    LPARAM at = MAKELPARAM(static_cast<short>(pointer.x), static_cast<short>(pointer.y));
    LRESULT hit = SendMessageA(w, WM_NCHITTEST, 0, at);
    SendMessageA(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(static_cast<WORD>(hit), mouseMsg));
}

void moveWithKeys(int x, int y, WPARAM keys) {
    // Set before anything is sent, because the handlers read the place through hostGetCursorPos.
    pointer = {x, y};
    if (HWND w = pointerWindow()) {
        askForCursor(w, WM_MOUSEMOVE);
        SendMessageA(w, WM_MOUSEMOVE, keyState(keys), clientPoint(w));
    }
    TestHost::pump();
}

} // namespace

// Has the signature of GetCursorPos, so it can be called in its place, and reports the host's
// pointer, not the real cursor.
BOOL WINAPI hostGetCursorPos(POINT* p) {
    if (!p) return FALSE;
    *p = pointer;
    return TRUE;
}

namespace {

bool workAreaSet;
RECT workArea;

} // namespace

// Null goes back to the work area the system reports.
void setWorkArea(const RECT* area) {
    workAreaSet = area != nullptr;
    if (area) workArea = *area;
}

BOOL WINAPI hostGetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
    if (!GetMonitorInfoA(monitor, info)) return FALSE;
    // Only the primary monitor's work area is replaced; its full rectangle and other monitors stay
    // as reported.
    if (workAreaSet && (info->dwFlags & MONITORINFOF_PRIMARY)) info->rcWork = workArea;
    return TRUE;
}

void mouseTo(int x, int y) { moveWithKeys(x, y, 0); }

void mouseTo(HWND hwnd, int clientX, int clientY) {
    POINT p{clientX, clientY};
    ClientToScreen(hwnd, &p);
    mouseTo(p.x, p.y);
}

// A second press soon enough, near enough and in the same window of a class
// that asks for them is a double click, as the system tells them.
void leftDown() {
    HWND w = pointerWindow();
    if (!w) return;
    DWORD now = GetTickCount();
    bool dbl = w == lastPressWindow && now - lastPress <= GetDoubleClickTime() &&
               std::abs(pointer.x - lastPressAt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
               std::abs(pointer.y - lastPressAt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
               (GetClassLongA(w, GCL_STYLE) & CS_DBLCLKS);
    // Zeroed after a double click, so that a third quick press begins a new click and is not taken
    // for another double one.
    lastPress = dbl ? 0 : now;
    lastPressAt = pointer;
    lastPressWindow = w;
    // Before the message goes out, so that its key flags include the button.
    leftHeld = true;
    // A press activates the window it lands in, as the system's does.
    HWND top = GetAncestor(w, GA_ROOT);
    // Activation comes ahead of the button message, and pumping lets its effects settle first.
    if (top && GetForegroundWindow() != top) {
        SetForegroundWindow(top);
        TestHost::pump();
    }
    askForCursor(w, WM_LBUTTONDOWN);
    SendMessageA(w, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, keyState(0), clientPoint(w));
    TestHost::pump();
}

void leftUp() {
    bool wasHeld = leftHeld;
    // Cleared before the message, as the system's WM_LBUTTONUP no longer names the left button.
    // Without a press before it nothing is sent.
    leftHeld = false;
    HWND w = pointerWindow();
    if (w && wasHeld) SendMessageA(w, WM_LBUTTONUP, keyState(0), clientPoint(w));
    TestHost::pump();
}

void dragInWindow(HWND hwnd, POINT from, const std::vector<POINT>& path) { dragWithKeys(hwnd, from, path, 0); }

void dragWithKeys(HWND hwnd, POINT from, const std::vector<POINT>& path, WPARAM keys) {
    mouseTo(hwnd, from.x, from.y);
    leftDown();
    // The window may move under the pointer: the path is in screen terms
    // relative to the press.
    POINT start{from.x, from.y};
    ClientToScreen(hwnd, &start);
    // The points are in the window's client terms as of the press. From (20, 5) in a window at (0,
    // 116), start is (20, 121), and a path point (30, 5) puts the pointer at (30, 121) wherever
    // the window has gone since.
    for (POINT p : path) moveWithKeys(start.x + p.x - from.x, start.y + p.y - from.y, keys);
    leftUp();
}

namespace {

// Like the mouse, a key reaches the system's key state a moment later.
void sendKey(WORD vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
    // Waits until the system reports the key as asked, so that the next mouse message carries it.
    // After a second it goes on regardless.
    DWORD start = GetTickCount();
    do {
        TestHost::pump();
        if (((GetAsyncKeyState(vk) & 0x8000) != 0) == down) break;
        Sleep(1);
    } while (GetTickCount() - start < 1000);
}

} // namespace

// The key stays down for the whole system until keyUp is called, so the two belong in pairs.
void keyDown(WORD vk) { sendKey(vk, true); }

void keyUp(WORD vk) { sendKey(vk, false); }

} // namespace host
