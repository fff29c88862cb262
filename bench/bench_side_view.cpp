// The side view's layout of a full block, as a refresh that changed the picture (or a resize)
// builds it, and the same-picture check an unchanged refresh makes instead.
#include <benchmark/benchmark.h>

#include "bench/full_block.h"
#include "sideview/side_view_geometry.h"

namespace {

// Kept out of the stack, as the window keeps it: about 19 KB.
SideViewLayout Layout;

void BM_BuildSideViewFullBlock(benchmark::State& state) {
    const WeatherBlock block = FullWeatherBlock();
    const SideViewPane pane = {300, 544, static_cast<int32_t>(state.range(0))};
    for (auto _ : state) {
        BuildSideView(block, pane, &Layout);
        benchmark::DoNotOptimize(Layout.Count);
    }
    state.counters["shapes"] = Layout.Count;
}
BENCHMARK(BM_BuildSideViewFullBlock)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

void BM_SideViewSamePictureFullBlock(benchmark::State& state) {
    const WeatherBlock a = FullWeatherBlock();
    WeatherBlock b = a;
    b.Bytes[OFS_TIMESTAMP] ^= 1;  // a new stamp, the same weather
    for (auto _ : state) benchmark::DoNotOptimize(SideViewSamePicture(a, b));
}
BENCHMARK(BM_SideViewSamePictureFullBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
