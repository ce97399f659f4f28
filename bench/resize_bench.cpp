// The making of a fitted copy: area averaging and the nearest pixel from the
// copies the viewer holds of a 6000 x 4000 scan (a quarter for full screen,
// an eighth for the default viewer, and the whole picture as a BMP gives
// it). Figures are printed, never checked.
#include <benchmark/benchmark.h>

#include <cstring>

#include "content/pictures/pixel_resize.h"

namespace {

using namespace folvane;

PixelBuffer grainy(int32_t w, int32_t h) {
    PixelBuffer p = *allocatePixelBuffer(w, h);
    uint32_t seed = 1;
    for (size_t i = 0; i < size_t(w) * h * 4; ++i) {
        seed = seed * 1664525u + 1013904223u;
        p.data.get()[i] = uint8_t(seed >> 24);
    }
    return p;
}

void BM_Average(benchmark::State& state) {
    const int32_t sw = int32_t(state.range(0)), sh = int32_t(state.range(1));
    const int32_t dw = int32_t(state.range(2)), dh = int32_t(state.range(3));
    PixelBuffer src = grainy(sw, sh);
    PixelBuffer dst = *allocatePixelBuffer(dw, dh);
    for (auto _ : state) {
        averagePixels(src.data.get(), sw, sh, dst.data.get(), dw, dh);
        benchmark::DoNotOptimize(dst.data.get());
    }
}
// Full screen 1280 x 852 from a quarter; 120 x 80 from an eighth; from the whole.
BENCHMARK(BM_Average)->Args({1500, 1000, 1280, 852})->Args({750, 500, 120, 80})->Args({6000, 4000, 1280, 852})
    ->Unit(benchmark::kMillisecond);

void BM_Nearest(benchmark::State& state) {
    const int32_t sw = int32_t(state.range(0)), sh = int32_t(state.range(1));
    const int32_t dw = int32_t(state.range(2)), dh = int32_t(state.range(3));
    PixelBuffer src = grainy(sw, sh);
    PixelBuffer dst = *allocatePixelBuffer(dw, dh);
    for (auto _ : state) {
        resizePixelsFrom(src.data.get(), sw, sh, 6000, 4000, dst.data.get(), dw, dh);
        benchmark::DoNotOptimize(dst.data.get());
    }
}
BENCHMARK(BM_Nearest)->Args({1500, 1000, 1280, 852})->Unit(benchmark::kMillisecond);

} // namespace
