/*
 * Observes and drives the viewer for the host tests: it finds windows by title or class, reads
 * pixels and plugin.ini, and waits by pumping messages until a condition holds. The hook and timer
 * callbacks carry no context pointer, so they share file-level variables with the code that arms
 * them, which allows one watch or one dialog run at a time. Watches have to be made before the
 * action they observe. Work from other threads reaches the window thread as a posted message to a
 * hidden window.
 */
#include "tests/host/viewer_fixture.h"

#include <tlhelp32.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "content/loader/content_loader_win.h"
#include "display/content_layout.h"
#include "res/resource_ids.h"
#include "tests/host/fixtures.h"

namespace host {

// Looked up anew at each call, so no handle goes stale when a test's viewer is destroyed and the
// next one made.
HWND viewer() { return FindWindowA("Winamp FV", nullptr); }

RECT viewerRect() {
    RECT r{};
    if (HWND v = viewer()) GetWindowRect(v, &r);
    return r;
}

Capture captureViewer() {
    HWND v = viewer();
    return v ? captureWindow(v) : Capture{};
}

// Both comparisons are strict because the pixel index must lie inside the capture: a 275 x 116
// viewer is read at (137, 60), while a 275 x 14 strip fails 14 > 60 and gives 0.
uint32_t viewerCentre() {
    constexpr int X = 137, Y = 60;
    Capture shot = captureViewer();
    return shot.width > X && shot.height > Y ? shot.at(X, Y) : 0u;
}

int contentPixelsNear(const Capture& shot, uint32_t rgb, int within) {
    const folvane::Rect area = folvane::contentArea(shot.width, shot.height, false);
    // The area's right and bottom edges are exclusive, and a distance equal to within is not
    // counted.
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += colourDistance(shot.at(x, y), rgb) < within;
    return n;
}

// Since more comes last and writePluginIni writes in order, a second "x" or "y" in it replaces the
// one given here.
IniKeys placedAt(int x, int y, const IniKeys& more) {
    IniKeys keys = {{"x", std::to_string(x)}, {"y", std::to_string(y)}};
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

void writePluginIni(const IniKeys& keys) {
    const std::string ini = pluginIniPath();
    removeFile(ini);
    for (const auto& [k, v] : keys) WritePrivateProfileStringA(VIEWER_SECTION, k.c_str(), v.c_str(), ini.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str()); // flush the profile cache
}

// The close is sent, not posted, so the main window's procedure has returned before the cache is
// flushed and a test reads the file.
void closePlayer(TestHost& h) {
    SendMessageA(h.main(), WM_CLOSE, 0, 0);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, pluginIniPath().c_str());
}

std::string pluginIniValue(const char* key) { return readIniString(pluginIniPath(), VIEWER_SECTION, key, "<none>"); }

std::string savedOnClose(TestHost& h, const char* key) {
    closePlayer(h);
    return pluginIniValue(key);
}

namespace {

// EnumWindows walks the whole desktop, hence the process check. "#32770" is the system's class for
// dialogs, so message boxes and the jump dialog both match.
bool isOwnDialog(HWND w) {
    char cls[16] = "";
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return pid == GetCurrentProcessId() && GetClassNameA(w, cls, sizeof cls) && lstrcmpA(cls, "#32770") == 0;
}

BOOL CALLBACK collectShownBox(HWND w, LPARAM found) {
    if (isOwnDialog(w) && IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(w);
    return TRUE;
}

std::vector<HWND> shownBoxes() {
    std::vector<HWND> found;
    EnumWindows(collectShownBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Posted so that the enumeration does not wait for the box, whose own message loop takes the OK.
// Unlike shownBoxes, this answers hidden dialogs too.
BOOL CALLBACK answerBox(HWND w, LPARAM) {
    if (isOwnDialog(w)) PostMessageA(w, WM_COMMAND, IDOK, 0);
    return TRUE;
}

} // namespace

HWND openBox() {
    std::vector<HWND> boxes = shownBoxes();
    return boxes.empty() ? nullptr : boxes.front();
}

int openBoxes() { return static_cast<int>(shownBoxes().size()); }

void closeBoxes() {
    EnumWindows(answerBox, 0);
    TestHost::pumpUntil([] { return openBoxes() == 0; });
}

namespace {

HHOOK arrivalsHook;
std::vector<WPARAM> arrivals;

LRESULT CALLBACK countArrival(int code, WPARAM removal, LPARAM msg) {
    const MSG* m = reinterpret_cast<const MSG*>(msg);
    // The hook also runs for messages that are only peeked at; without the PM_REMOVE test one
    // message could count twice. Without the null test, a thread message would match while there
    // is no viewer, null being equal to null.
    if (code >= 0 && removal == PM_REMOVE && m->message == folvane::WM_CONTENT_READY && m->hwnd && m->hwnd == viewer())
        arrivals.push_back(m->wParam);
    return CallNextHookEx(arrivalsHook, code, removal, msg);
}

} // namespace

// The hook covers the calling thread alone, so the watch must be made on the thread that owns the
// viewer.
ContentArrivals::ContentArrivals() {
    arrivals.clear();
    arrivalsHook = SetWindowsHookExA(WH_GETMESSAGE, countArrival, nullptr, GetCurrentThreadId());
}

ContentArrivals::~ContentArrivals() {
    if (arrivalsHook) UnhookWindowsHookEx(arrivalsHook);
    arrivalsHook = nullptr;
}

int ContentArrivals::count() const { return static_cast<int>(arrivals.size()); }

std::vector<WPARAM> ContentArrivals::generations() const { return arrivals; }

bool playAndWait(TestHost& h, int index, DWORD timeoutMs) {
    // Watching starts before play, so content that arrives while play is still running is counted.
    ContentArrivals arrived;
    h.play(index);
    return TestHost::pumpUntil([&] { return arrived.count() > 0; }, timeoutMs);
}

namespace {

// A thread snapshot lists the whole system's threads, so they are filtered by owner. Thread32First
// fails unless dwSize is set beforehand.
std::vector<DWORD> threadsOfThisProcess() {
    std::vector<DWORD> ids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 t{};
    t.dwSize = sizeof t;
    for (BOOL more = Thread32First(snap, &t); more; more = Thread32Next(snap, &t))
        if (t.th32OwnerProcessID == GetCurrentProcessId()) ids.push_back(t.th32ThreadID);
    CloseHandle(snap);
    return ids;
}

// A thread that a snapshot still lists may have ended while somebody holds
// its handle.
bool hasEnded(DWORD id) {
    // An id that can no longer be opened is taken as a thread that is gone.
    HANDLE t = OpenThread(SYNCHRONIZE, FALSE, id);
    if (!t) return true;
    const bool ended = WaitForSingleObject(t, 0) == WAIT_OBJECT_0;
    CloseHandle(t);
    return ended;
}

} // namespace

BackgroundWork::BackgroundWork() : before_(threadsOfThisProcess()) {}

// Takes a new snapshot at each call: with 10 and 11 marked and 10, 11 and 12 listed, only 12 is
// checked. It returns false without pumping, so the caller has to pump between calls, as pumpUntil
// does.
bool BackgroundWork::done() const {
    for (DWORD id : threadsOfThisProcess())
        if (std::find(before_.begin(), before_.end(), id) == before_.end() && !hasEnded(id)) return false;
    // What a thread posted before it ended is in the queue now.
    TestHost::pump();
    return true;
}

HWND jumpDialog() { return FindWindowA("#32770", "Jump to image"); }
HWND jumpList() { return GetDlgItem(jumpDialog(), IDC_JUMP_LIST); }

// Without a dialog the list is null, the count comes back as 0 and the result is empty.
std::vector<std::string> jumpEntries() {
    std::vector<std::string> out;
    HWND list = jumpList();
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[MAX_PATH] = "";
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

namespace {

// Run by a thread timer, which ticks in any message loop of this thread: at
// each tick until the dialog is up, then once.
std::function<void()> insideModal;
DWORD insideDeadline;
void CALLBACK runInsideModal(HWND, UINT, UINT_PTR id, DWORD) {
    if (!jumpDialog() && GetTickCount() < insideDeadline) return;
    // The timer is stopped and insideModal emptied before the call, because inside may pump
    // messages itself and must not be entered a second time.
    KillTimer(nullptr, id);
    std::function<void()> f;
    f.swap(insideModal);
    if (f) f();
}

// A failed check must not leave the dialog's loop running for ever; the
// ends that a test posts have long arrived by then.
void CALLBACK endLeftoverDialog(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND d = jumpDialog()) PostMessageA(d, WM_COMMAND, IDOK, 0);
}

} // namespace

// The command is sent and does not return while the modal dialog is open, so the timer set
// beforehand is what gets inside to run. The lambda refers to locals of this call, so insideModal
// is cleared before they go.
bool withJumpDialog(const std::function<void()>& inside) {
    bool ran = false;
    UINT_PTR leftover = 0;
    insideModal = [&] {
        // Also reached when the deadline passes with no dialog; ran then stays false and inside is
        // skipped.
        ran = jumpDialog() != nullptr;
        if (ran) inside();
        leftover = SetTimer(nullptr, 0, 5000, endLeftoverDialog);
    };
    insideDeadline = GetTickCount() + 10000;
    const UINT_PTR ticks = SetTimer(nullptr, 0, 50, runInsideModal);
    SendMessageA(viewer(), WM_COMMAND, CMD_JUMP_TO_IMAGE, 0);
    insideModal = nullptr;
    // Neither may tick into a dialog that a later test opens.
    KillTimer(nullptr, ticks);
    if (leftover) KillTimer(nullptr, leftover);
    return ran && jumpDialog() == nullptr;
}

namespace {

constexpr UINT RUN_POSTED_WORK = WM_APP + 0x3A1;

// Allocated by the poster; once the post succeeds it belongs to the message, and runPostedWork
// deletes it.
struct PostedWork {
    std::function<void()> work;
    HANDLE done; // set once it has run; owned by whoever waits, if anyone
};

LRESULT CALLBACK runPostedWork(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != RUN_POSTED_WORK) return DefWindowProcA(hwnd, msg, wParam, lParam);
    std::unique_ptr<PostedWork> posted(reinterpret_cast<PostedWork*>(lParam));
    posted->work();
    if (posted->done) SetEvent(posted->done);
    return 0;
}

} // namespace

OnWindowThread::OnWindowThread() {
    static bool registered;
    HINSTANCE self = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = runPostedWork;
        wc.hInstance = self;
        wc.lpszClassName = "FolvaneTestWindowThreadWork";
        registered = RegisterClassA(&wc) != 0;
    }
    // A message-only window is not found by EnumWindows, so it cannot disturb the box counts. Its
    // messages are handled on the thread that made it.
    window_ = CreateWindowExA(0, "FolvaneTestWindowThreadWork", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, self, nullptr);
}

OnWindowThread::~OnWindowThread() {
    // What is still queued is dropped with the window (and leaks: a test that
    // failed).
    if (window_) DestroyWindow(window_);
}

bool OnWindowThread::post(std::function<void()> work) {
    auto* posted = new PostedWork{std::move(work), nullptr};
    // The null check matters: PostMessage with a null window posts to the calling thread's own
    // queue and succeeds, and the work would never run.
    if (window_ && PostMessageA(window_, RUN_POSTED_WORK, 0, reinterpret_cast<LPARAM>(posted))) return true;
    delete posted;
    return false;
}

// Call it from another thread only: the wait handles no messages, so on the window thread it would
// block the very work it waits for until the time is up. After a timeout the work may still run,
// so what it captures has to live on.
bool OnWindowThread::runAndWait(std::function<void()> work, DWORD timeoutMs) {
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto* posted = new PostedWork{std::move(work), done};
    if (!window_ || !PostMessageA(window_, RUN_POSTED_WORK, 0, reinterpret_cast<LPARAM>(posted))) {
        delete posted;
        CloseHandle(done);
        return false;
    }
    const bool ran = WaitForSingleObject(done, timeoutMs) == WAIT_OBJECT_0;
    // A work that runs later still sets the event: it is left open then.
    if (ran) CloseHandle(done);
    return ran;
}

} // namespace host
