// The test host. With --demo it is the demo (see demo.cpp); otherwise it runs
// the host tests. Tests named Isolated.* leave the process changed for good
// (a module pinned in memory, say): they run only in a child process of
// their own, started by another test with runIsolated.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int runDemo(int argc, char** argv);
int runBench(int argc, char** argv);

namespace host {

int runIsolated(const std::string& test) {
    // The child's verdict is read from its gtest report, which it writes only
    // when it ends normally: a crash must never count as a pass, whatever
    // exit code the platform gives the crashed process.
    char self[MAX_PATH] = "", report[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    GetTempPathA(MAX_PATH, report);
    std::string reportPath = std::string(report) + "folvane-isolated-" + test + ".xml";
    DeleteFileA(reportPath.c_str());
    std::string cmd = std::string("\"") + self + "\" --child --gtest_filter=Isolated." + test +
                      " --gtest_output=xml:\"" + reportPath + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string xml;
    if (FILE* f = std::fopen(reportPath.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) xml.append(buf, n);
        std::fclose(f);
    }
    DeleteFileA(reportPath.c_str());
    bool ranAndPassed = xml.find("tests=\"1\" failures=\"0\" disabled=\"0\" errors=\"0\"") != std::string::npos;
    if (!ranAndPassed) return code == 0 ? -2 : static_cast<int>(code); // no report: it crashed or hung
    return static_cast<int>(code);
}

} // namespace host

namespace {

LONG WINAPI endOnCrash(EXCEPTION_POINTERS*) {
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--demo") == 0) return runDemo(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bench") == 0) return runBench(argc, argv);
    bool child = argc > 1 && std::strcmp(argv[1], "--child") == 0;
    // A crash in a child ends it at once instead of waiting in the debugger.
    if (child) {
        SetErrorMode(SEM_NOGPFAULTERRORBOX);
        SetUnhandledExceptionFilter(endOnCrash);
    }
    testing::InitGoogleTest(&argc, argv);
    if (!child) {
        std::string filter = testing::GTEST_FLAG(filter);
        filter += filter.find('-') == std::string::npos ? "-Isolated.*" : ":Isolated.*";
        testing::GTEST_FLAG(filter) = filter;
    }
    return RUN_ALL_TESTS();
}
