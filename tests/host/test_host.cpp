#include "tests/host/test_host.h"

#include "tests/host/gdi_count.h"

#include <cstdio>
#include <cstring>

namespace host {

namespace {

TestHost* current;
const char* kClasses[WINDOW_COUNT] = {"Winamp v1.x", "Winamp EQ", "Winamp PE", "Winamp AL"};
const char* kTitles[WINDOW_COUNT] = {"Winamp 5.666 Build 3516", "Winamp Equalizer", "Winamp Playlist Editor",
                                     "Winamp Library"};
const RECT kPlaces[WINDOW_COUNT] = {{0, 0, 275, 116}, {0, 116, 275, 232}, {0, 232, 275, 348}, {275, 0, 550, 348}};
bool classesRegistered;

constexpr ULONG_PTR SONG_CHANGE_COPYDATA = 1014;

void paintHostWindow(HWND hwnd, int which) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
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

} // namespace

LRESULT CALLBACK hostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (current) return current->handle(hwnd, msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT TestHost::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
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
        Recorded r{hwnd, msg, wParam, lParam, FindWindowA("Winamp FV", nullptr) != nullptr,
                   windows_[MAIN] && reinterpret_cast<WNDPROC>(GetWindowLongA(windows_[MAIN], GWL_WNDPROC)) !=
                                         hostWindowProc};
        received.push_back(r);
        break;
    }
    default:
        break;
    }
    if (which == MAIN && msg == WM_USER) {
        switch (lParam) {
        case 125:
            return position;
        case 211:
            if (wParam < playlist.size()) return reinterpret_cast<LRESULT>(playlist[wParam].file.c_str());
            return 0;
        case 212:
            if (wParam < playlist.size()) return reinterpret_cast<LRESULT>(playlist[wParam].title.c_str());
            return 0;
        case 201:
            if (wParam) lstrcpynA(reinterpret_cast<char*>(wParam), skinFolder.c_str(), MAX_PATH);
            return wParam;
        default:
            return 0;
        }
    }
    switch (msg) {
    case WM_CLOSE:
        return 0; // a test decides when the host's windows go
    case WM_SYSCOMMAND:
        if (LOWORD(wParam) == 1977) return 0;
        break;
    case WM_PAINT:
        if (which >= 0) {
            paintHostWindow(hwnd, which);
            return 0;
        }
        break;
    case WM_COPYDATA:
        return TRUE;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TestHost::TestHost(const HostOptions& options) : skinFolder(options.skinFolder) {
    current = this;
    HINSTANCE self = GetModuleHandleA(nullptr);
    if (!classesRegistered) {
        for (const char* name : kClasses) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = hostWindowProc;
            wc.hInstance = self;
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = name;
            RegisterClassExA(&wc);
        }
        classesRegistered = true;
    }
    const bool wanted[WINDOW_COUNT] = {true, options.eq, options.pe, options.al};
    for (int i = 0; i < WINDOW_COUNT; ++i) {
        if (!wanted[i]) continue;
        const RECT& p = kPlaces[i];
        DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS;
        if (i == MAIN && options.startMinimized) style |= WS_MINIMIZE;
        windows_[i] = CreateWindowExA(0, kClasses[i], kTitles[i], style, p.left, p.top, p.right - p.left,
                                      p.bottom - p.top, i == MAIN ? nullptr : windows_[MAIN], nullptr, self, nullptr);
    }
    mainMenu_ = CreatePopupMenu();
    AppendMenuA(mainMenu_, MF_STRING, 40041, "&About Winamp...");
    AppendMenuA(mainMenu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(mainMenu_, MF_STRING, 40298, "Main Window\tAlt+W");
    AppendMenuA(mainMenu_, MF_STRING, 40258, "Playlist Editor\tAlt+E");
    AppendMenuA(mainMenu_, MF_STRING, 40036, "Equalizer\tAlt+G");
    AppendMenuA(mainMenu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(mainMenu_, MF_STRING, 40001, "E&xit");
    pump();
}

TestHost::~TestHost() {
    if (module_) unloadPlugin();
    for (int i = WINDOW_COUNT - 1; i >= 0; --i)
        if (windows_[i]) DestroyWindow(windows_[i]);
    if (mainMenu_) DestroyMenu(mainMenu_);
    pump();
    current = nullptr;
}

WNDPROC TestHost::ownProc(HostWindow) const { return hostWindowProc; }

bool TestHost::loadPlugin(const std::string& dllName) {
    std::string path = pluginsFolder() + "\\" + dllName;
    module_ = LoadLibraryA(path.c_str());
    if (!module_) return false;
    countGdiObjectsOf(module_);
    using Getter = PluginRecord* (*)();
    auto get = reinterpret_cast<Getter>(reinterpret_cast<void*>(GetProcAddress(module_, "winampGetGeneralPurposePlugin")));
    if (!get) return false;
    record_ = get();
    if (!record_) return false;
    record_->hwndParent = windows_[MAIN];
    record_->hDllInstance = module_;
    record_->init();
    initialised_ = true;
    pump();
    return true;
}

void TestHost::unloadPlugin() {
    if (record_ && initialised_) record_->quit();
    initialised_ = false;
    record_ = nullptr;
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    pump();
}

void TestHost::setTitleOnly(int index) {
    position = index;
    char title[400];
    std::snprintf(title, sizeof title, "%d. %s - Winamp", index + 1,
                  index >= 0 && static_cast<size_t>(index) < playlist.size() ? playlist[index].title.c_str() : "");
    SetWindowTextA(windows_[MAIN], title);
    InvalidateRect(windows_[MAIN], nullptr, TRUE);
}

void TestHost::sendSongCopyData() {
    std::string file = static_cast<size_t>(position) < playlist.size() ? playlist[position].file : "";
    COPYDATASTRUCT cds{SONG_CHANGE_COPYDATA, static_cast<DWORD>(file.size() + 1), const_cast<char*>(file.c_str())};
    SendMessageA(windows_[MAIN], WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

void TestHost::play(int index) {
    setTitleOnly(index);
    sendSongCopyData();
}

std::vector<Recorded> TestHost::recorded(UINT msg) const {
    std::vector<Recorded> out;
    for (const Recorded& r : received)
        if (r.msg == msg) out.push_back(r);
    return out;
}

void TestHost::pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

bool TestHost::pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        pump();
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void TestHost::pumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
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
std::string hostIniPath() { return hostFolder() + "\\Winamp.ini"; }
std::string pluginIniPath() { return pluginsFolder() + "\\plugin.ini"; }

void writeHostIni(const std::vector<std::pair<std::string, std::string>>& keys) {
    removeFile(hostIniPath());
    for (const auto& [k, v] : keys) WritePrivateProfileStringA("Winamp", k.c_str(), v.c_str(), hostIniPath().c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, hostIniPath().c_str()); // flush the profile cache
}

void removeFile(const std::string& path) {
    DeleteFileA(path.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

std::string readIniString(const std::string& file, const char* section, const char* key, const char* def) {
    char buf[2048] = "";
    GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file.c_str());
    return buf;
}

namespace {
void removeTree(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..") continue;
            std::string full = folder + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}
} // namespace

std::string tempFolder(const std::string& name) {
    std::string base = hostFolder() + "\\tmp";
    CreateDirectoryA(base.c_str(), nullptr);
    std::string folder = base + "\\" + name;
    removeTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

Capture captureDc(HDC source, int width, int height) {
    Capture c;
    c.width = width;
    c.height = height;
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
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < c.pixels.size(); ++i) c.pixels[i] = p[i] & 0x00FFFFFF;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    return c;
}

Capture captureBitmap(HBITMAP bitmap) {
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return {};
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    Capture c = captureDc(mem, bm.bmWidth, bm.bmHeight);
    SelectObject(mem, old);
    DeleteDC(mem);
    return c;
}

Capture captureWindow(HWND hwnd) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return {};
    HDC dc = GetDC(hwnd);
    Capture c = captureDc(dc, r.right - r.left, r.bottom - r.top);
    ReleaseDC(hwnd, dc);
    return c;
}

Capture captureScreen(const RECT& area) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    int w = area.right - area.left, h = area.bottom - area.top;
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

} // namespace host
