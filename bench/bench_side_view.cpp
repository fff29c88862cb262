// The side view's layout of a full block, as a refresh that changed the picture (or a resize)
// builds it, and the same-picture check an unchanged refresh makes instead; then the pane's
// whole work per refresh, as the refresh cycle asks it, and how much of the pane it asks the
// window to paint anew ("redrawn_per_mille" of its pixels in the parts, before the window
// widens them by what its drawing reaches outside the shapes' boxes).
#include <benchmark/benchmark.h>

#include "bench/full_block.h"
#include "display/main_window.h"
#include "display/refresh.h"
#include "display/side_view_pane.h"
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

// What the pane asked of its window.
int64_t Invalidations = 0;
int64_t RedrawnPixels = 0;
void InvalidatePane(WindowHandle) {
    Invalidations++;
    RedrawnPixels += static_cast<int64_t>(SidePane.Size.Width) * SidePane.Size.Height;
}
void RedrawPane(WindowHandle, const SideViewParts& parts) {
    for (int32_t i = 0; i < parts.Count; i++) {
        const SideRect& part = parts.Parts[i];
        RedrawnPixels += static_cast<int64_t>(part.Right - part.Left) * (part.Bottom - part.Top);
    }
}

// The refreshes, as the refresh cycle tells the pane of them: the block the lists show goes
// back and forth between the full block and the same with one change.
enum PaneRefresh { UNCHANGED, NEW_STAMP, TEMPERATURE_CHANGE, EVERY_LIST_CHANGE };

WeatherBlock Changed(const WeatherBlock& block, PaneRefresh refresh) {
    WeatherBlock changed = block;
    StoreU32(changed.Bytes + OFS_TIMESTAMP, BlockTimeStamp(block) + 1);
    if (refresh == UNCHANGED) return block;
    if (refresh == NEW_STAMP) return changed;
    // The lowest layer's first value one step further, as the moving weather scenario does.
    TemperatureLayer temperature = LoadTemperatureLayer(TemperatureAt(changed, 0));
    temperature.Day = static_cast<int16_t>(temperature.Day ^ 1);
    StoreTemperatureLayer(TemperatureAt(changed, 0), temperature);
    if (refresh == TEMPERATURE_CHANGE) return changed;
    VisibilityLayer visibility = LoadVisibilityLayer(changed.Bytes + OFS_BASE_VISIBILITY);
    visibility.Range = static_cast<uint16_t>(visibility.Range ^ 1);
    StoreVisibilityLayer(changed.Bytes + OFS_BASE_VISIBILITY, visibility);
    CloudLayer cloud = LoadCloudLayer(CloudAt(changed, 0));
    cloud.LowerAltitude = static_cast<uint16_t>(cloud.LowerAltitude ^ 1);
    StoreCloudLayer(CloudAt(changed, 0), cloud);
    WindLayer wind = LoadWindLayer(WindAt(changed, 0));
    wind.UpperAltitude = static_cast<uint16_t>(wind.UpperAltitude ^ 1);
    StoreWindLayer(WindAt(changed, 0), wind);
    StorePressureRecord(changed.Bytes + OFS_PRESSURE,
                        {static_cast<uint16_t>(LoadPressureRecord(changed.Bytes + OFS_PRESSURE).Qnh ^ 1), 0});
    return changed;
}

void BM_SideViewPaneRefresh(benchmark::State& state, PaneRefresh refresh) {
    ResetProgramState();
    SidePane.Calls = {nullptr, nullptr, nullptr, InvalidatePane, nullptr, RedrawPane};
    SidePane.Window = 1;
    SidePane.Size = {296, 544, 96};
    const WeatherBlock blocks[2] = {FullWeatherBlock(), Changed(FullWeatherBlock(), refresh)};
    Refresh.PreviousBlock = blocks[0];
    SideViewPaneRefreshed();
    Invalidations = RedrawnPixels = 0;
    const int32_t builds = SidePane.Builds;
    int64_t refreshes = 0;
    for (auto _ : state) {
        Refresh.PreviousBlock = blocks[++refreshes % 2];
        SideViewPaneRefreshed();
    }
    const double pane = static_cast<double>(SidePane.Size.Width) * SidePane.Size.Height;
    const auto perRefresh = [](double value) {
        return benchmark::Counter(value, benchmark::Counter::kAvgIterations);
    };
    state.counters["builds"] = perRefresh(SidePane.Builds - builds);
    state.counters["whole_paints"] = perRefresh(static_cast<double>(Invalidations));
    state.counters["redrawn_per_mille"] = perRefresh(RedrawnPixels * 1000.0 / pane);
    ResetProgramState();
}
BENCHMARK_CAPTURE(BM_SideViewPaneRefresh, unchanged, UNCHANGED)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SideViewPaneRefresh, new_stamp, NEW_STAMP)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SideViewPaneRefresh, temperature, TEMPERATURE_CHANGE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SideViewPaneRefresh, every_list, EVERY_LIST_CHANGE)->Unit(benchmark::kMicrosecond);

}  // namespace
