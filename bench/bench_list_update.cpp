// What a refresh asks of the lists when the weather changes: the program over the fake
// window system and the in-process module, refreshing while the module's block moves
// back and forth between the sample weather and the sample weather with one change of
// the table. The counters are list calls per refresh (the marking of the user's row, the
// same for every refresh, left out); "rebuild_calls" is what emptying and refilling every
// list whose rows show otherwise would ask for the same changes (one removal of all rows,
// each row added, each cell with text set, the repaint held and let go).
#include <benchmark/benchmark.h>

#include <cstring>

#include "display/connection.h"
#include "display/main_window.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "link/request_batch.h"
#include "platform/fake/fake_kernel.h"
#include "platform/fake/fake_ui.h"
#include "tests/support/block_changes.h"
#include "tests/support/in_process_module.h"

namespace {

constexpr WindowHandle MAIN_WINDOW = 100;
constexpr WindowHandle SIMULATOR = 0x5150;

ModuleSpace Space;

uint8_t* AircraftBlock() { return Space.Bytes + AREA_AIRCRAFT_WEATHER; }

// The calls the same change costs when every list that shows otherwise is emptied and refilled.
int RebuildCalls(const WeatherBlock& before, const WeatherBlock& after) {
    int calls = 0;
    for (int32_t k = 0; k < LIST_COUNT; ++k) {
        const ListKind kind = static_cast<ListKind>(k);
        const auto rowsBefore = RebuiltRows(before, Exchange.Runways, Exchange.Request, kind, true);
        const auto rowsAfter = RebuiltRows(after, Exchange.Runways, Exchange.Request, kind, true);
        if (rowsBefore == rowsAfter) continue;
        calls += 3 + static_cast<int>(rowsAfter.size());  // delete all, hold, release, the rows
        for (const auto& row : rowsAfter)
            for (size_t column = 1; column < row.size(); ++column) calls += !row[column].empty();
    }
    return calls;
}

void BM_RefreshAfterChange(benchmark::State& state, const BlockChange& change) {
    ResetProgramState();
    FakeUiReset();
    FakeKernelReset();
    RecordBaseTitle();
    if (MainWindowCreated(MAIN_WINDOW) != 0) state.SkipWithError("no main window");
    std::memset(&Space, 0, sizeof Space);
    FillSampleBlock(AircraftBlock());
    WeatherBlock blocks[2];
    std::memcpy(blocks[0].Bytes, AircraftBlock(), WEATHER_BLOCK_SIZE);
    blocks[1] = blocks[0];
    change.Apply(blocks[1].Bytes);
    FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, SIMULATOR);
    AttachInProcessModule(SIMULATOR, &Space);
    if (TryConnect() != 1 || RefreshWeather() != 1) state.SkipWithError("no connection");
    EditListEntry(LIST_CLOUD, ACTION_SELECT);  // the user works in the Cloud list, on its first row

    uint32_t stamp = 10;
    int64_t refreshes = 0;
    int64_t counts[FAKE_LIST_OP_COUNT] = {};
    int64_t rebuildCalls = 0;
    for (auto _ : state) {
        const WeatherBlock& next = blocks[refreshes % 2 == 0 ? 1 : 0];
        std::memcpy(AircraftBlock(), next.Bytes, WEATHER_BLOCK_SIZE);
        StoreU32(AircraftBlock() + OFS_TIMESTAMP, ++stamp);
        Fake.ListCalls.clear();
        if (RefreshWeather() != 1) state.SkipWithError("no refresh");
        for (const FakeListCall& c : Fake.ListCalls) counts[c.Op]++;
        refreshes++;
    }
    // The refreshes go there and back: the rebuild's figure is the mean of both ways.
    rebuildCalls = RebuildCalls(blocks[0], blocks[1]) + RebuildCalls(blocks[1], blocks[0]);
    LinkClose();

    const double n = refreshes > 0 ? static_cast<double>(refreshes) : 1.0;
    int64_t changing = 0;
    for (FakeListOp op : {FAKE_LIST_ADD_ROW, FAKE_LIST_DELETE_ROW, FAKE_LIST_DELETE_ALL_ROWS,
                          FAKE_LIST_SET_CELL, FAKE_LIST_HOLD_REDRAW, FAKE_LIST_RELEASE_REDRAW})
        changing += counts[op];
    state.counters["calls"] = static_cast<double>(changing) / n;
    state.counters["set_cell"] = static_cast<double>(counts[FAKE_LIST_SET_CELL]) / n;
    state.counters["add_row"] = static_cast<double>(counts[FAKE_LIST_ADD_ROW]) / n;
    state.counters["delete_row"] = static_cast<double>(counts[FAKE_LIST_DELETE_ROW]) / n;
    state.counters["delete_all"] = static_cast<double>(counts[FAKE_LIST_DELETE_ALL_ROWS]) / n;
    state.counters["held"] = static_cast<double>(counts[FAKE_LIST_HOLD_REDRAW]) / n;
    state.counters["rebuild_calls"] = static_cast<double>(rebuildCalls) / 2;
}

// One benchmark per change of the table, named after it.
const bool REGISTERED = [] {
    for (const BlockChange& change : BLOCK_CHANGES)
        benchmark::RegisterBenchmark((std::string("BM_RefreshAfterChange/") + change.Name).c_str(),
                                     BM_RefreshAfterChange, change)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
