// The one entry point of folvane_bench: every bench/*.cpp only registers its
// benchmarks, so that files can be added without touching the build.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
