#include "tests/host/viewer_fixture.h"

#include "display/content_layout.h"
#include "tests/host/fixtures.h"

namespace host {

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

uint32_t viewerCentre() {
    constexpr int X = 137, Y = 60;
    Capture shot = captureViewer();
    return shot.width > X && shot.height > Y ? shot.at(X, Y) : 0u;
}

int contentPixelsNear(const Capture& shot, uint32_t rgb, int within) {
    const folvane::Rect area = folvane::contentArea(shot.width, shot.height, false);
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += colourDistance(shot.at(x, y), rgb) < within;
    return n;
}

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

void closePlayer(TestHost& h) {
    SendMessageA(h.main(), WM_CLOSE, 0, 0);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, pluginIniPath().c_str());
}

std::string pluginIniValue(const char* key) {
    const std::string ini = pluginIniPath();
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    return readIniString(ini, VIEWER_SECTION, key, "<none>");
}

std::string savedOnClose(TestHost& h, const char* key) {
    closePlayer(h);
    return pluginIniValue(key);
}

namespace {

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

} // namespace host
