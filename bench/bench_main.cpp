// The one entry point of folvane_bench: every bench/*.cpp only registers its
// benchmarks, so that files can be added without touching the build. A few
// modes of its own (versus_djpeg.cpp) come first.
#include <benchmark/benchmark.h>

namespace bench {
int runMode(int argc, char** argv, bool& handled);
}

int main(int argc, char** argv) {
    bool handled = false;
    const int rc = bench::runMode(argc, argv, handled);
    if (handled) return rc;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
