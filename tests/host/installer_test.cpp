// The release's installer and its uninstaller, run silently as an
// administrator's script runs them, on folders laid out like the player's
// (its program file, Plugins). scripts/test puts the installer that
// scripts/package made beside the host.

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "res/version.h"
#include "tests/host/file_version.h"
#include "tests/host/test_host.h"

using namespace host;

namespace {

// A single machine-wide entry, shared by all folders the plug-in is installed in: the last install
// owns it, which UninstallOfAnotherFolderKeepsTheEntry depends on.
const char* const UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Folvane";
const char* const PLAYER_KEY = "Software\\Winamp";
const char* const PLAYER_UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp";
const char* const UNINSTALLER = "folvane-uninstall.exe";
const char* const PROBE = "folvane-probe.exe";

// The installer's exit codes after a refusal (its script's error levels).
constexpr DWORD EXIT_NO_PLAYER = 3;
constexpr DWORD EXIT_PLAYER_RUNNING = 4;

// The version text is joined in at compile time, so an installer built for another version is not
// found and the fixture's SetUp fails.
std::string setupPath() { return hostFolder() + "\\folvane-" FOLVANE_VERSION_TEXT "-setup.exe"; }

// Reads in binary mode, so \r\n survives and DLLs compare byte for byte. A file that cannot be
// opened gives an empty string, the same as an empty file; callers that compare two files check
// exists first.
std::string readWhole(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

// True for folders as well as files.
bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs a program to its end; its exit code, or -1 when it did not start or
// did not end within a minute.
long run(std::string commandLine) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // With no separate application name, the program is the first token of the command line, so
    // callers must quote a path with blanks. The string is taken by value because the call wants a
    // writable buffer.
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    long code = -1;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD c = 0;
        if (GetExitCodeProcess(pi.hProcess, &c)) code = static_cast<long>(c);
    } else {
        // After a minute the program is ended so that it does not linger into later tests; code is
        // still -1, which no test accepts.
        TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

// /D= must come last and unquoted, spaces and all.
long install(const std::string& folder = "") {
    // For the folder C:\a b the line ends in /S /D=C:\a b. Without a folder the /D= part is left
    // out and the installer has to find the player itself, which is what InstallerFindsThePlayer
    // tests.
    std::string cmd = "\"" + setupPath() + "\" /S";
    if (!folder.empty()) cmd += " /D=" + folder;
    return run(cmd);
}

// _?= makes the uninstaller run in place and so be waited for; without it
// it copies itself away and returns at once.
long uninstall(const std::string& folder, const std::string& options = "") {
    std::string plugins = folder + "\\Plugins";
    // With "/PURGE" the arguments read /S /PURGE _?=<folder>\Plugins; with no options the
    // conditional blank is dropped. The _?= part stays last and unquoted, since it too takes the
    // rest of the line.
    return run("\"" + plugins + "\\" + UNINSTALLER + "\" /S " + options + (options.empty() ? "" : " ") +
               "_?=" + plugins);
}

// A folder like the player's: its program file (any bytes do) and Plugins.
std::string playerFolder(const std::string& name, bool withProgram = true) {
    // Leaving out winamp.exe gives a folder the installer must not accept as the player's. Plugins
    // is made in either case, so the program file is the one difference.
    std::string folder = tempFolder(name);
    CreateDirectoryA((folder + "\\Plugins").c_str(), nullptr);
    if (withProgram) writeFile(folder + "\\winamp.exe", "MZ");
    return folder;
}

// Reports a missing key or value as marker text, so a failed comparison prints which of the two
// was absent. A null name reads the key's default value.
std::string regString(HKEY root, const char* key, const char* name) {
    char value[1024] = "";
    // One byte is held back for the terminator written below, because registry strings may be
    // stored without one. A value longer than 1023 bytes makes the query fail and reads as "<no
    // value>".
    DWORD size = sizeof value - 1, type = 0;
    HKEY k;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS || type != REG_SZ) return "<no value>";
    value[size] = '\0';
    return value;
}

bool keyExists(HKEY root, const char* key) {
    HKEY k;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Creates the key when it is missing. A null name sets the default value, which is where the
// player's user record lives. The assertion returns from this helper alone; the calling test
// carries on.
void setRegString(HKEY root, const char* key, const char* name, const std::string& value) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    // The size of a REG_SZ value includes its terminator, hence the extra byte.
    RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
}

// A resource is named either by a number or by text. The text is copied, because the pointer the
// enumeration passes is good only during the callback.
struct FirstIconGroup {
    bool found = false;
    bool numbered = false;
    WORD id = 0;
    std::string name;
};

BOOL CALLBACK takeFirstIconGroup(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
    FirstIconGroup& f = *reinterpret_cast<FirstIconGroup*>(param);
    f.found = true;
    // A numeric id travels in the pointer itself, in its low 16 bits, and must not be read as a
    // string.
    f.numbered = IS_INTRESOURCE(name);
    if (f.numbered) f.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    else f.name = name;
    return FALSE; // the first is the one
}

// The images of a module's first icon group, in the group's order, each as
// the bytes of its RT_ICON resource; empty when the module has no icon. The
// host's own module (an empty path) carries the art generator's icon.
std::vector<std::string> iconImages(const std::string& path) {
    std::vector<std::string> images;
    // Mapping the file as data gives access to its resources without running its code, and works
    // for the installer programs as well as for the DLL.
    HMODULE module = path.empty() ? GetModuleHandleA(nullptr)
                                  : LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return images;
    FirstIconGroup first;
    EnumResourceNamesA(module, RT_GROUP_ICON, takeFirstIconGroup, reinterpret_cast<LONG_PTR>(&first));
    // Copies the bytes out, so the images outlive the FreeLibrary below. A resource that is not
    // found yields an empty string.
    auto bytesOf = [module](LPCSTR name, LPCSTR type) {
        std::string bytes;
        if (HRSRC r = FindResourceA(module, name, type))
            if (HGLOBAL g = LoadResource(module, r))
                bytes.assign(static_cast<const char*>(LockResource(g)), SizeofResource(module, r));
        return bytes;
    };
    if (first.found) {
        // GRPICONDIR: three words, then 14-byte entries whose last word is
        // the id of the RT_ICON holding the image.
        const std::string group = bytesOf(first.numbered ? MAKEINTRESOURCEA(first.id) : first.name.c_str(), RT_GROUP_ICON);
        // Reads a little-endian word: bytes 02 00 give 2. The casts keep a byte above 0x7F from
        // being sign-extended into the upper half. Past the end it gives 0, so an empty or cut-off
        // group yields no images instead of a read out of bounds.
        auto word = [&group](size_t at) {
            return at + 1 < group.size() ? static_cast<WORD>(static_cast<uint8_t>(group[at]) |
                                                             static_cast<uint8_t>(group[at + 1]) << 8)
                                         : WORD{0};
        };
        // The third header word, at offset 4, is the number of images. The id of image 0 is at 6 +
        // 12 = 18 and that of image 1 at 6 + 14 + 12 = 32.
        for (WORD i = 0; i < word(4); ++i)
            images.push_back(bytesOf(MAKEINTRESOURCEA(word(6 + 14u * i + 12)), RT_ICON));
    }
    // GetModuleHandleA took no reference on the host's own module, so only a module loaded above
    // is released.
    if (!path.empty()) FreeLibrary(module);
    return images;
}

// What the installer writes, in files and in the registry, for one folder.
void expectInstalledIn(const std::string& folder) {
    const std::string dll = folder + "\\Plugins\\gen_folvane.dll";
    ASSERT_TRUE(exists(dll)) << dll;
    // Compared inside EXPECT_TRUE, so that a mismatch prints the message and not two whole
    // binaries.
    EXPECT_TRUE(readWhole(dll) == readWhole(pluginsFolder() + "\\gen_folvane.dll"))
        << "the installed DLL is not the one built";
    // The probe beside it, as the mingw tree built it (the host's folder has
    // that build's copy).
    const std::string probe = folder + "\\Plugins\\" + PROBE;
    ASSERT_TRUE(exists(probe)) << probe;
    EXPECT_TRUE(readWhole(probe) == readWhole(hostFolder() + "\\" + PROBE)) << "the installed probe is not the one built";
    // The ",0" selects the DLL's first icon, the same one that iconImages extracts.
    EXPECT_EQ(regString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "DisplayIcon"), dll + ",0");
    FileVersionInfo v = readFileVersionInfo(dll);
    EXPECT_TRUE(v.found);
    EXPECT_EQ(v.fileVersion, FOLVANE_VERSION_TEXT);
    EXPECT_TRUE(exists(folder + "\\Plugins\\" + UNINSTALLER));
    EXPECT_EQ(regString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "DisplayVersion"), FOLVANE_VERSION_TEXT);
    EXPECT_EQ(regString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "UninstallString"),
              "\"" + folder + "\\Plugins\\" + UNINSTALLER + "\"");
    EXPECT_EQ(regString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "InstallLocation"), folder);
}

// plugin.ini as a user has it: our settings and another plug-in's.
const std::string SHARED_INI = "[QUENTARO Folvane]\r\nslidetime=50\r\nx=12\r\n[Other Plug-in]\r\nkeep=1\r\n";
// Our section as it stands in SHARED_INI but with nothing after it, so that purging it leaves the
// file without content.
const std::string OUR_INI = "[QUENTARO Folvane]\r\nslidetime=50\r\nx=12\r\n";

class Installer : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing installer is
        // reported once and plainly.
        ASSERT_TRUE(exists(setupPath())) << "no installer at " << setupPath()
                                         << " (scripts/test and scripts/test --host put it there)";
        // An entry left by an interrupted run would satisfy or spoil the checks, so each test
        // begins without one.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY);
    }
    void TearDown() override { RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY); }
};

} // namespace

TEST_F(Installer, CarriesTheBuildsVersion) {
    FileVersionInfo v = readFileVersionInfo(setupPath());
    ASSERT_TRUE(v.found);
    EXPECT_EQ(v.productVersion, FOLVANE_VERSION_TEXT);
    WORD expected[4];
    ASSERT_TRUE(versionNumbers(FOLVANE_VERSION_TEXT, expected));
    // MAKELONG takes the low word first. For the numbers 1, 2, 3, 4 the upper half is 0x00010002
    // and the lower half 0x00030004.
    EXPECT_EQ(v.productVersionMS, static_cast<DWORD>(MAKELONG(expected[1], expected[0])));
    EXPECT_EQ(v.productVersionLS, static_cast<DWORD>(MAKELONG(expected[3], expected[2])));
}

TEST_F(Installer, InstallsIntoTheFolderGiven) {
    // A blank in the path: /D= takes the rest of the command line.
    std::string folder = playerFolder("setup player one");
    ASSERT_EQ(install(folder), 0);
    expectInstalledIn(folder);
}

TEST_F(Installer, SecondRunKeepsPluginIni) {
    std::string folder = playerFolder("setup upgrade");
    ASSERT_EQ(install(folder), 0);
    const std::string ini = folder + "\\Plugins\\plugin.ini";
    // Written between the two installs, so the second one meets settings that are already there;
    // the file must come through byte for byte.
    ASSERT_TRUE(writeFile(ini, SHARED_INI));
    ASSERT_EQ(install(folder), 0);
    expectInstalledIn(folder);
    EXPECT_EQ(readWhole(ini), SHARED_INI);
}

TEST_F(Installer, UninstallerRemovesTheDllAndItsEntryAndKeepsPluginIni) {
    std::string folder = playerFolder("setup uninstall");
    ASSERT_EQ(install(folder), 0);
    const std::string ini = folder + "\\Plugins\\plugin.ini";
    ASSERT_TRUE(writeFile(ini, SHARED_INI));
    ASSERT_EQ(uninstall(folder), 0);
    EXPECT_FALSE(exists(folder + "\\Plugins\\gen_folvane.dll"));
    EXPECT_FALSE(exists(folder + "\\Plugins\\" + PROBE));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY));
    EXPECT_EQ(readWhole(ini), SHARED_INI); // a silent uninstall answers "keep" to the question
    // The program file belongs to the player, and the uninstaller runs right beside its folder's
    // contents, so its survival is checked too.
    EXPECT_TRUE(exists(folder + "\\winamp.exe"));
}

TEST_F(Installer, UninstallOfAnotherFolderKeepsTheEntry) {
    // Two players, the entry names the one installed last: removing the
    // plug-in from the other must not take the entry with it.
    std::string first = playerFolder("setup first player");
    std::string second = playerFolder("setup second player");
    // The order matters: the second install rewrites the shared entry, so the uninstall below runs
    // from a folder the entry no longer names.
    ASSERT_EQ(install(first), 0);
    ASSERT_EQ(install(second), 0);
    ASSERT_EQ(uninstall(first), 0);
    EXPECT_FALSE(exists(first + "\\Plugins\\gen_folvane.dll"));
    EXPECT_EQ(regString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "InstallLocation"), second);
}

TEST_F(Installer, PurgeRemovesOnlyOurSettings) {
    // line is the row's own source line. SCOPED_TRACE prints it with a failure, so the failing row
    // can be found without counting.
    struct Case {
        int line;
        std::string before;
        bool fileStays;
        const char* why;
    };
    const Case kCases[] = {
        {__LINE__, OUR_INI, false, "nothing but our section: the file goes"},
        {__LINE__, SHARED_INI, true, "another plug-in's section stays, and so does the file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
        std::string folder = playerFolder("setup purge");
        ASSERT_EQ(install(folder), 0);
        const std::string ini = folder + "\\Plugins\\plugin.ini";
        ASSERT_TRUE(writeFile(ini, c.before));
        ASSERT_EQ(uninstall(folder, "/PURGE"), 0);
        EXPECT_FALSE(exists(folder + "\\Plugins\\gen_folvane.dll"));
        // Fatal, because the reads below make sense only if the file's presence is as expected.
        ASSERT_EQ(exists(ini), c.fileStays);
        if (c.fileStays) {
            // The default "<gone>" comes back only when the key is absent; an empty default could
            // not be told from a key with an empty value.
            EXPECT_EQ(readIniString(ini, "QUENTARO Folvane", "slidetime", "<gone>"), "<gone>");
            EXPECT_EQ(readIniString(ini, "Other Plug-in", "keep"), "1");
        }
    }
}

TEST_F(Installer, RefusesAndWritesNothing) {
    struct Case {
        int line;
        bool withProgram;
        bool playerRunning;
        DWORD exitCode;
        const char* why;
    };
    const Case kCases[] = {
        {__LINE__, false, false, EXIT_NO_PLAYER, "a folder without the player's program is not the player's"},
        {__LINE__, true, true, EXIT_PLAYER_RUNNING, "the player holds the DLL while its main window is open"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
        std::string folder = playerFolder("setup refused", c.withProgram);
        long code;
        if (c.playerRunning) {
            // The object's scope spans the install call, so the window is open for exactly as long
            // as the installer runs.
            TestHost player; // its main window is of the player's class, "Winamp v1.x"
            code = install(folder);
        } else {
            code = install(folder);
        }
        EXPECT_EQ(code, static_cast<long>(c.exitCode));
        // A refusal has to come before the first write: neither a file nor the registry entry may
        // be left behind.
        EXPECT_FALSE(exists(folder + "\\Plugins\\gen_folvane.dll"));
        EXPECT_FALSE(exists(folder + "\\Plugins\\" + PROBE));
        EXPECT_FALSE(exists(folder + "\\Plugins\\" + UNINSTALLER));
        EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY));
    }
}

TEST_F(Installer, TheDllTheInstallerAndTheUninstallerShowTheArtGeneratorsIcon) {
    const std::vector<std::string> ours = iconImages("");
    // Fatal, since with an empty reference list a module without any icon would compare equal and
    // pass.
    ASSERT_EQ(ours.size(), 2u) << "the host carries the generator's icon, 16 and 32 pixels";
    std::string folder = playerFolder("setup icon");
    ASSERT_EQ(install(folder), 0);
    struct Case {
        int line;
        std::string module;
        const char* why;
    };
    const Case kCases[] = {
        {__LINE__, folder + "\\Plugins\\gen_folvane.dll", "the DLL's first icon, which DisplayIcon names"},
        {__LINE__, setupPath(), "the installer"},
        {__LINE__, folder + "\\Plugins\\" + UNINSTALLER, "the uninstaller"},
    };
    std::vector<std::string> expected = ours;
    // Both lists are sorted so that they compare by content alone. Comparing whole lists also
    // catches an image too many or one missing.
    std::sort(expected.begin(), expected.end());
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
        std::vector<std::string> got = iconImages(c.module);
        std::sort(got.begin(), got.end()); // the group's order is the writer's
        EXPECT_TRUE(got == expected) << c.module << " holds " << got.size() << " icon images, not ours";
    }
}

namespace {

// Finding the player's folder reads the player's own registry entries and
// the program files folder: none of them exists in the test prefix but
// while a row sets it.
class InstallerFindsThePlayer : public Installer {
protected:
    void SetUp() override {
        Installer::SetUp();
        char programs[MAX_PATH] = "";
        ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programs), S_OK);
        programFilesPlayer_ = std::string(programs) + "\\Winamp";
        ASSERT_FALSE(exists(programFilesPlayer_)) << programFilesPlayer_ << " exists before the test";
        clear();
    }
    // Undoes SetUp in reverse: the player's traces go first, then the base class removes the
    // plug-in's entry.
    void TearDown() override {
        clear();
        Installer::TearDown();
    }
    // Removes what a row may have set up and what an install may have added to it. The order
    // counts: RemoveDirectoryA takes only empty folders, so the files go first, then Plugins, then
    // the player's folder. Anything already absent is simply passed by.
    void clear() {
        RegDeleteKeyA(HKEY_CURRENT_USER, PLAYER_KEY);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, PLAYER_UNINSTALL_KEY);
        for (const char* f : {"\\Plugins\\gen_folvane.dll", "\\Plugins\\folvane-probe.exe", "\\Plugins\\folvane-uninstall.exe",
                              "\\winamp.exe"})
            DeleteFileA((programFilesPlayer_ + f).c_str());
        RemoveDirectoryA((programFilesPlayer_ + "\\Plugins").c_str());
        RemoveDirectoryA(programFilesPlayer_.c_str());
    }
    std::string programFilesPlayer_;
};

} // namespace

TEST_F(InstallerFindsThePlayer, InTheOrderThePlayersInstallerLeavesIt) {
    // The values index places[] in the loop below, so the two must keep the same order. NONE takes
    // index 0, where places holds an empty string.
    enum Where { NONE, USER_FOLDER, UNINSTALLER_FOLDER, PROGRAM_FILES };
    struct Case {
        int line;
        const char* userValue;      // HKCU\Software\Winamp's default value; %U, %A stand for the folders
        const char* uninstallValue; // UninstallString of the player's entry
        bool userHasProgram;
        bool programFilesHasPlayer;
        Where expected;
        const char* why;
    };
    // Rows differ in which records exist and which folders hold the program. In the first, all
    // three places qualify and the user's record must win; in the last, no record exists and only
    // the program files folder is left.
    const Case kCases[] = {
        {__LINE__, "%U", "\"%A\\UninstWA.exe\"", true, true, USER_FOLDER, "the user's record comes first"},
        {__LINE__, "%U\\", nullptr, true, false, USER_FOLDER, "a trailing backslash is no other folder"},
        {__LINE__, nullptr, "\"%A\\UninstWA.exe\"", false, true, UNINSTALLER_FOLDER,
         "no user record: the folder of the quoted uninstaller"},
        {__LINE__, nullptr, "\"%A\\UninstWA.exe\" /S", false, false, UNINSTALLER_FOLDER,
         "arguments after the quoted uninstaller"},
        {__LINE__, nullptr, "%A\\UninstWA.exe", false, false, UNINSTALLER_FOLDER, "an unquoted uninstaller"},
        {__LINE__, "%U", "\"%A\\UninstWA.exe\"", false, false, UNINSTALLER_FOLDER,
         "a user record of a folder without the player is passed over"},
        {__LINE__, nullptr, nullptr, false, true, PROGRAM_FILES, "no record at all: Winamp under the program files"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
        // Each row starts with no record and no player under the program files, or the previous
        // row's leftovers could decide where this one installs.
        clear();
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY);
        const std::string user = playerFolder("setup found user", c.userHasProgram);
        // Always holds the program file, so whether this folder is chosen depends on the uninstall
        // record and on the user's record before it.
        const std::string other = playerFolder("setup found uninstaller");
        // Puts the real folders into a row's text: "%U\\" becomes the user folder with a trailing
        // backslash. The folders are known only at run time, so the table cannot hold them.
        auto expand = [&](std::string s) {
            for (size_t at; (at = s.find("%U")) != std::string::npos;) s.replace(at, 2, user);
            for (size_t at; (at = s.find("%A")) != std::string::npos;) s.replace(at, 2, other);
            return s;
        };
        // A null in the row leaves the key itself absent, which is a different case from a key
        // with an empty value.
        if (c.userValue) setRegString(HKEY_CURRENT_USER, PLAYER_KEY, nullptr, expand(c.userValue));
        if (c.uninstallValue)
            setRegString(HKEY_LOCAL_MACHINE, PLAYER_UNINSTALL_KEY, "UninstallString", expand(c.uninstallValue));
        if (c.programFilesHasPlayer) {
            CreateDirectoryA(programFilesPlayer_.c_str(), nullptr);
            CreateDirectoryA((programFilesPlayer_ + "\\Plugins").c_str(), nullptr);
            writeFile(programFilesPlayer_ + "\\winamp.exe", "MZ");
        }
        // No folder is given, so the installer has to search the places set up above.
        ASSERT_EQ(install(), 0);
        const std::string places[] = {"", user, other, programFilesPlayer_};
        for (Where w : {USER_FOLDER, UNINSTALLER_FOLDER, PROGRAM_FILES}) {
            const std::string dll = places[w] + "\\Plugins\\gen_folvane.dll";
            // Checks all three folders, not just the expected one: the DLL must be there and in
            // neither of the others.
            EXPECT_EQ(exists(dll), w == c.expected) << dll;
        }
        // In the row whose record ends in a backslash this also shows that the folder is recorded
        // without it.
        EXPECT_EQ(regString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "InstallLocation"), places[c.expected]);
    }
}
