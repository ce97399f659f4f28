// The test host. With --demo it is the demo (see demo.cpp); otherwise it runs
// the host tests. Tests named Isolated.* leave the process changed for good
// (a module pinned in memory, say): they run only in a child process of
// their own, started by another test with runIsolated.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

int runDemo(int argc, char** argv);
int runBench(int argc, char** argv);

namespace host {

int runIsolated(const std::string& test) {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string cmd = std::string("\"") + self + "\" --child --gtest_filter=Isolated." + test;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

} // namespace host

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--demo") == 0) return runDemo(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bench") == 0) return runBench(argc, argv);
    bool child = argc > 1 && std::strcmp(argv[1], "--child") == 0;
    testing::InitGoogleTest(&argc, argv);
    if (!child) {
        std::string filter = testing::GTEST_FLAG(filter);
        filter += filter.find('-') == std::string::npos ? "-Isolated.*" : ":Isolated.*";
        testing::GTEST_FLAG(filter) = filter;
    }
    return RUN_ALL_TESTS();
}
