// plugin.ini over the platform's private-profile functions (read as a whole
// section, written one call per key), and the paths of plugin.ini and of the
// host's Winamp.ini.

#include "ground/settings_store_win.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/geometry_win.h"
#include "ground/host_interface.h"
#include "ground/player_ipc_win.h"
#include "ground/profile_section.h"
#include "ground/settings.h"
#include "ground/shell_state_win.h"

namespace folvane {

// Found at init, for the process's one settings file and the host's.
char settingsFilePath[MAX_PATH];
char hostSettingsFilePath[MAX_PATH];

namespace {

void replaceFileName(char* path, const char* name) {
    char* slash = std::strrchr(path, '\\');
    char* start = slash ? slash + 1 : path;
    size_t room = MAX_PATH - static_cast<size_t>(start - path);
    lstrcpynA(start, name, static_cast<int>(room));
}

class PrivateProfile : public ProfileStore {
public:
    PrivateProfile(const char* file, const char* section) : file_(file), section_(section) {}

    // The reader drops trailing blanks from a default text, and the defaults
    // of some texts end in one; so a default is used as it stands whenever the
    // key is missing from the section.
    void readKeyList() {
        std::vector<char> buf(32768);
        DWORD n = GetPrivateProfileStringA(section_, nullptr, "", buf.data(), static_cast<DWORD>(buf.size()), file_);
        for (DWORD i = 0; i < n && buf[i];) {
            std::string key(&buf[i]);
            i += static_cast<DWORD>(key.size()) + 1;
            CharLowerA(key.data());
            keys_.insert(key);
        }
    }

    int32_t getInt(const char* key, int32_t def) override {
        return static_cast<int32_t>(GetPrivateProfileIntA(section_, key, def, file_));
    }
    std::string getString(const char* key, const char* def) override {
        std::string lower(key);
        CharLowerA(lower.data());
        if (!keys_.count(lower)) return def;
        char buf[1024] = "";
        GetPrivateProfileStringA(section_, key, "", buf, sizeof buf, file_);
        return buf;
    }
    void putString(const char* key, const std::string& value) override {
        WritePrivateProfileStringA(section_, key, value.c_str(), file_);
    }

private:
    const char* file_;
    const char* section_;
    std::set<std::string> keys_;
};

} // namespace

namespace {

bool isFile(const char* path) {
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// The host's settings file: where the host says it keeps it (from 2.9); else
// named after the host's program (a copy run as Wa.exe keeps Wa.ini); else
// Winamp.ini beside the program.
void findHostSettingsFile(char* path) {
    if (const char* told = askPlayerForText(IPC_GET_SETTINGS_FILE)) {
        lstrcpynA(path, told, MAX_PATH);
        if (isFile(path)) return;
    }
    HINSTANCE host = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(viewer().host.hostMain, GWLP_HINSTANCE));
    DWORD n = GetModuleFileNameA(host, path, MAX_PATH);
    path[MAX_PATH - 1] = '\0';
    char* name = path;
    for (char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    char* dot = nullptr;
    for (char* p = name; *p; ++p)
        if (*p == '.') dot = p;
    if (n > 0 && n < MAX_PATH && dot && static_cast<size_t>(dot - path) + 5 <= MAX_PATH - 1) {
        lstrcpyA(dot, ".ini");
        if (isFile(path)) return;
    }
    replaceFileName(path, HOST_INI_FILE);
}

void buildSettingsPaths() {
    GetModuleFileNameA(pluginModule(), settingsFilePath, MAX_PATH);
    settingsFilePath[MAX_PATH - 1] = '\0';
    replaceFileName(settingsFilePath, "plugin.ini");

    findHostSettingsFile(hostSettingsFilePath);
}

// The whole section in one call, answered from memory: the per-key calls
// each read the file again. A section too long for the largest answer is
// read key by key, as before.
void loadSettingsFromFile() {
    settings = {};
    std::vector<char> buf;
    for (DWORD size = 16384; size <= 1u << 20; size *= 4) {
        buf.assign(size, '\0');
        DWORD n = GetPrivateProfileSectionA(SETTINGS_SECTION, buf.data(), size, settingsFilePath);
        if (n < size - 2) {
            ProfileSection section(std::string_view(buf.data(), n));
            loadSettings(settings, section);
            return;
        }
    }
    PrivateProfile profile(settingsFilePath, SETTINGS_SECTION);
    profile.readKeyList();
    loadSettings(settings, profile);
}

void saveSettingsToFile() {
    PluginSettings saved = settings;
    const ViewerState& state = viewer().state;
    const ViewerPlace& place = state.place;
    saved.windowRect = place.windowRect;
    saved.width = place.width;
    saved.height = place.height;
    saved.normalHeight = place.normalHeight;
    saved.windowshade = place.windowshade;
    saved.visible = place.visible;
    if (state.fullScreen == 1) {
        saved.windowRect = toRect(state.savedRect);
        saved.width = state.savedRect.right - state.savedRect.left;
        saved.height = state.savedRect.bottom - state.savedRect.top;
    }
    PrivateProfile profile(settingsFilePath, SETTINGS_SECTION);
    saveSettings(saved, profile);
}

int hostIniInt(const char* key, int defaultValue) {
    return static_cast<int>(GetPrivateProfileIntA(HOST_INI_SECTION, key, defaultValue, hostSettingsFilePath));
}

} // namespace folvane
