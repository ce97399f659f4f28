// The test host. With --demo it is the demo (see demo.cpp); otherwise it runs
// the host tests. Tests named Isolated.* leave the process changed for good
// (a module pinned in memory, say): they run only in a child process of
// their own, started by another test with runIsolated.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/host/test_host.h"

int runDemo(int argc, char** argv);
int runBench(int argc, char** argv);

namespace host {

namespace {

std::string readWholeFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

} // namespace

int runIsolated(const std::string& test, DWORD timeoutMs) {
    // The child's verdict is read from its gtest report, which it writes only
    // when it ends normally: a crash must never count as a pass, whatever
    // exit code the platform gives the crashed process. Its output goes to a
    // file of its own, shown here when it failed, so that its summary lines
    // never stand in the log for those of this program.
    char self[MAX_PATH] = "", temp[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    GetTempPathA(MAX_PATH, temp);
    const std::string reportPath = std::string(temp) + "folvane-isolated-" + test + ".xml";
    const std::string outputPath = std::string(temp) + "folvane-isolated-" + test + ".txt";
    DeleteFileA(reportPath.c_str());
    std::string cmd = std::string("\"") + self + "\" --child --player=" + playerGeneration().name +
                      " --gtest_color=no --gtest_filter=Isolated." + test +
                      " --gtest_output=xml:\"" + reportPath + "\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) return -1;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = output;
    si.hStdError = output;
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(output);
    if (!started) return -1;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const std::string xml = readWholeFile(reportPath);
    DeleteFileA(reportPath.c_str());
    const bool ranAndPassed =
        xml.find("tests=\"1\" failures=\"0\" disabled=\"0\" errors=\"0\"") != std::string::npos && code == 0;
    if (!ranAndPassed) {
        std::string text = readWholeFile(outputPath);
        std::printf("---- output of the child Isolated.%s ----\n", test.c_str());
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::printf("  | %s\n", text.substr(at, end - at).c_str()); // indented: never a summary line
            at = end + 1;
        }
        std::fflush(stdout);
    }
    DeleteFileA(outputPath.c_str());
    if (!ranAndPassed) return code == 0 ? -2 : static_cast<int>(code); // no report: it crashed or hung
    return 0;
}

} // namespace host

namespace {

// A crash ends the program at once, saying where, instead of waiting in the
// debugger that Wine would start.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS* e) {
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::printf("[host] crashed: exception %08lx at %p, in %s.%s\n", e->ExceptionRecord->ExceptionCode,
                e->ExceptionRecord->ExceptionAddress, t ? t->test_suite_name() : "no test",
                t ? t->name() : "");
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv) {
    // The player registers the common controls' classes in its process; the
    // plug-in only names them (tree, trackbar, tooltips).
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    if (argc > 1 && std::strcmp(argv[1], "--demo") == 0) return runDemo(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bench") == 0) return runBench(argc, argv);
    bool child = argc > 1 && std::strcmp(argv[1], "--child") == 0;
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(endOnCrash);
    if (child) {
        if (argc > 2 && std::strncmp(argv[2], "--player=", 9) == 0) {
            if (const host::PlayerGeneration* g = host::generationNamed(argv[2] + 9)) host::playAsGeneration(*g);
        }
    }
    testing::InitGoogleTest(&argc, argv);
    if (!child) {
        std::string filter = testing::GTEST_FLAG(filter);
        filter += filter.find('-') == std::string::npos ? "-Isolated.*" : ":Isolated.*";
        testing::GTEST_FLAG(filter) = filter;
    }
    return RUN_ALL_TESTS();
}
