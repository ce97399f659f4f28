// plugin.ini, read over the platform's private-profile functions as a whole
// section, and written at the close only when a value has changed: in one
// go, the whole file to a temporary file beside it that then replaces it,
// since the file is every plug-in's and the per-key writer rewrites all of
// it at each key. And the paths of plugin.ini and of the host's Winamp.ini.

#include "ground/settings_store_win.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/geometry_win.h"
#include "ground/host_interface.h"
#include "ground/player_ipc_win.h"
#include "ground/profile_file.h"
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
        if (!hasKey(key)) return def;
        char buf[1024] = "";
        GetPrivateProfileStringA(section_, key, "", buf, sizeof buf, file_);
        return buf;
    }
    void putString(const char* key, const std::string& value) override {
        WritePrivateProfileStringA(section_, key, value.c_str(), file_);
    }
    bool hasKey(const char* key) const {
        std::string lower(key);
        CharLowerA(lower.data());
        return keys_.count(lower) != 0;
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

namespace {

// The record as the file has it, for the keys that a save leaves alone:
// as it was loaded, with the viewer's place once the viewer has taken it,
// and as the last save wrote it.
PluginSettings settingsInFile;
// The file held every key a save writes: a close that changed nothing
// need not look at it.
bool everyKeyInFile;

// The record a save writes: the settings with the viewer's place as it
// runs (while full screen, its place before).
PluginSettings settingsToSave() {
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
    return saved;
}

// The work area of the screen where the rectangle starts, or the nearest.
Rect workAreaAt(const Rect& r) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromPoint(POINT{r.left, r.top}, MONITOR_DEFAULTTONEAREST), &info)) return r;
    return toRect(info.rcWork);
}

// The 32-bit process takes no more than this much of a shared file in memory.
constexpr uint64_t LARGEST_SETTINGS_FILE = 512u << 20;

// The whole file, seen through a mapping of it rather than copied: it may
// be large. Held open, it cannot be changed by another program meanwhile.
// Not read when it cannot be (another program holds it open for writing),
// so that nothing is written over it; no file (a null path) is an empty one.
class FileView {
public:
    explicit FileView(const char* path) {
        if (!path) {
            read_ = true;
            return;
        }
        file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr);
        if (file_ == INVALID_HANDLE_VALUE) return;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file_, &size) || static_cast<uint64_t>(size.QuadPart) > LARGEST_SETTINGS_FILE) return;
        if (size.QuadPart == 0) {
            read_ = true; // nothing to map
            return;
        }
        mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping_) view_ = static_cast<const char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
        if (view_) {
            size_ = static_cast<size_t>(size.QuadPart);
            read_ = true;
        }
    }
    // The file can be replaced only once nothing holds it.
    ~FileView() { close(); }
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    void close() {
        if (view_) UnmapViewOfFile(view_);
        if (mapping_) CloseHandle(mapping_);
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        view_ = nullptr;
        mapping_ = nullptr;
        file_ = INVALID_HANDLE_VALUE;
    }
    bool read() const { return read_; }
    std::string_view text() const { return {view_ ? view_ : "", size_}; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    const char* view_ = nullptr;
    size_t size_ = 0;
    bool read_ = false;
};

bool writeAll(HANDLE f, const char* data, size_t size) {
    while (size > 0) {
        DWORD wrote = 0;
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(size, 1u << 24));
        if (!WriteFile(f, data, ask, &wrote, nullptr) || wrote == 0) return false;
        data += wrote;
        size -= wrote;
    }
    return true;
}

// A file in UTF-16 or UTF-8 is read by the profile functions as such: it
// is left to them rather than written over as ANSI.
bool readAsUnicode(std::string_view text) {
    return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || text.starts_with("\xEF\xBB\xBF");
}

// The section as the profile functions read it: "key=value" entries, each
// ended by a zero. False when it is longer than their largest answer.
bool readSectionEntries(std::string& entries) {
    for (DWORD size = 16384; size <= 1u << 20; size *= 4) {
        entries.assign(size, '\0');
        const DWORD n = GetPrivateProfileSectionA(SETTINGS_SECTION, entries.data(), size, settingsFilePath);
        if (n < size - 2) {
            entries.resize(n);
            return true;
        }
    }
    return false;
}

// Through the profile functions, for a file they read otherwise than we
// would: the section's entries merged as a file's lines would be and
// written in one call, or key by key when the section is too long for them.
bool writeThroughProfile(const std::vector<ProfileEdit>& edits) {
    std::string entries;
    if (!readSectionEntries(entries)) {
        PrivateProfile profile(settingsFilePath, SETTINGS_SECTION);
        profile.readKeyList();
        for (const ProfileEdit& e : edits)
            if (!e.keepPresent || !profile.hasKey(e.key.c_str()))
                if (!WritePrivateProfileStringA(SETTINGS_SECTION, e.key.c_str(), e.value.c_str(), settingsFilePath))
                    return false;
        return true;
    }
    std::string lines = std::string("[") + SETTINGS_SECTION + "]\r\n";
    for (char c : entries) {
        if (c == '\0')
            lines += "\r\n";
        else
            lines += c;
    }
    const ProfileMerge merged = mergeProfileSection(lines, SETTINGS_SECTION, edits);
    if (!merged.changed) return true;
    std::string section;
    const size_t body = merged.section.find('\n') + 1; // after the header
    for (size_t i = body; i < merged.section.size(); ++i) {
        const char c = merged.section[i];
        if (c == '\n') section += '\0';
        else if (c != '\r') section += c;
    }
    section += '\0';
    return WritePrivateProfileSectionA(SETTINGS_SECTION, section.data(), settingsFilePath) != FALSE;
}

// Our section set in the file in one step: the new text goes to a file of
// its own beside it, which then takes its place, so that an end of the
// process at any moment leaves the old file or the new one, never a cut
// one. False when the file was left as it was for want of a way to write
// it (read-only, held by another program, no room).
bool writeSettingsSection(const std::vector<ProfileEdit>& edits) {
    const char* path = settingsFilePath;
    const DWORD attributes = GetFileAttributesA(path);
    const bool there = attributes != INVALID_FILE_ATTRIBUTES;
    if (there && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
    FileView file(there ? path : nullptr);
    if (!file.read()) return false;
    const std::string_view text = file.text();
    if (readAsUnicode(text)) {
        file.close();
        return writeThroughProfile(edits);
    }
    char temp[MAX_PATH];
    lstrcpynA(temp, path, MAX_PATH);
    replaceFileName(temp, "folvane.tmp");
    if (std::strlen(temp) + 1 >= MAX_PATH) { // no room for the name
        file.close();
        return writeThroughProfile(edits);
    }
    ProfileMerge merged;
    try {
        merged = mergeProfileSection(text, SETTINGS_SECTION, edits);
    } catch (...) {
        return false;
    }
    if (!merged.changed) return true;
    HANDLE f = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    bool ok = writeAll(f, text.data(), merged.sectionStart) &&
              writeAll(f, merged.section.data(), merged.section.size()) &&
              writeAll(f, text.data() + merged.sectionEnd, text.size() - merged.sectionEnd) && FlushFileBuffers(f);
    CloseHandle(f);
    file.close();
    ok = ok && MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temp);
    return ok;
}

} // namespace

// The whole section in one call, answered from memory: the per-key calls
// each read the file again. A section too long for the largest answer is
// read key by key, as before.
void loadSettingsFromFile() {
    settings = {};
    std::string entries;
    everyKeyInFile = true;
    if (readSectionEntries(entries)) {
        ProfileSection section(entries);
        loadSettings(settings, section);
        for (const SettingsEntry& e : settingsEntries(settings))
            if (section.getString(e.key, "\x01") == "\x01") everyKeyInFile = false;
    } else {
        PrivateProfile profile(settingsFilePath, SETTINGS_SECTION);
        profile.readKeyList();
        loadSettings(settings, profile);
        for (const SettingsEntry& e : settingsEntries(settings))
            if (!profile.hasKey(e.key)) everyKeyInFile = false;
    }
    // A hand-edited size larger than the screen: as large as it allows.
    settings.windowRect = fitToWorkArea(settings.windowRect, workAreaAt(settings.windowRect));
    settingsInFile = settings;
}

void noteViewerPlaceTaken() { settingsInFile = settingsToSave(); }

// A key whose text is as the file had it keeps the file's line as it is:
// a text read cut to its buffer stays whole there, a number in a form of
// its own keeps its form, and a place the viewer did not leave is not
// written at all.
void saveSettingsToFile() {
    try {
        const PluginSettings saved = settingsToSave();
        const std::vector<SettingsEntry> now = settingsEntries(saved), before = settingsEntries(settingsInFile);
        std::vector<ProfileEdit> edits;
        edits.reserve(now.size());
        bool changed = !everyKeyInFile;
        for (const SettingsEntry& e : now) {
            bool asInFile = false;
            for (const SettingsEntry& b : before)
                if (std::strcmp(b.key, e.key) == 0) asInFile = b.value == e.value;
            edits.push_back({e.key, e.value, asInFile});
            changed = changed || !asInFile;
        }
        if (!changed) return;
        // Kept in memory when the file cannot take them: the next close tries again.
        if (writeSettingsSection(edits)) {
            settingsInFile = saved;
            everyKeyInFile = true;
        }
    } catch (...) {
        // Out of memory: the file stays as it was.
    }
}

int hostIniInt(const char* key, int defaultValue) {
    return static_cast<int>(GetPrivateProfileIntA(HOST_INI_SECTION, key, defaultValue, hostSettingsFilePath));
}

} // namespace folvane
