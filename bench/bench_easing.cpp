// Easing a station into new weather. One step of a full block (24 winds, 24 temperatures, 16
// clouds, 12 upper visibilities, every one changed: clouds moving, leaving and coming) at the
// start, in the middle and at the end of its transition; target at most 20 us a step. And a
// tick of the book in which all 64 stations in transition are due.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/full_block.h"
#include "easing/ease_book.h"
#include "easing/ease_plan.h"

namespace {

// The full block with every eased field changed; every other cloud layer moved 200 m up, the
// rest 3 km (so those leave and others come in).
WeatherBlock FullBlockChanged() {
    WeatherBlock block = FullWeatherBlock();
    StorePressureRecord(block.Bytes + OFS_PRESSURE, {16050, 40});
    for (int32_t k = 0; k < WIND_CAPACITY; ++k) {
        WindLayer layer = LoadWindLayer(WindAt(block, k));
        layer.UpperAltitude = static_cast<uint16_t>(layer.UpperAltitude + 300);
        layer.Speed = static_cast<uint16_t>(60 - 2 * k);
        layer.Gust = static_cast<uint16_t>(k % 2 ? 0 : 70);
        layer.Direction = static_cast<uint16_t>(layer.Direction + 25000);
        StoreWindLayer(WindAt(block, k), layer);
    }
    for (int32_t k = 0; k < TEMPERATURE_CAPACITY; ++k) {
        TemperatureLayer layer = LoadTemperatureLayer(TemperatureAt(block, k));
        layer.Altitude = static_cast<uint16_t>(layer.Altitude + 250);
        layer.Day = static_cast<int16_t>(layer.Day - 9);
        layer.DewPoint = static_cast<int16_t>(layer.DewPoint - 12);
        StoreTemperatureLayer(TemperatureAt(block, k), layer);
    }
    for (int32_t k = 0; k < CLOUD_CAPACITY; ++k) {
        CloudLayer layer = LoadCloudLayer(CloudAt(block, k));
        const uint16_t up = k % 2 ? 3000 : 200;
        layer.LowerAltitude = static_cast<uint16_t>(layer.LowerAltitude + up);
        layer.UpperAltitude = static_cast<uint16_t>(layer.UpperAltitude + up - 300);
        layer.Cover = static_cast<uint8_t>(8 - layer.Cover);
        StoreCloudLayer(CloudAt(block, k), layer);
    }
    for (int32_t r = 0; r <= UPPER_VISIBILITY_CAPACITY; ++r)
        StoreU16(VisibilitySlot(block, r) + VIS_RANGE, static_cast<uint16_t>(3000 - 200 * r));
    return block;
}

void BM_EaseFullBlockStep(benchmark::State& state) {
    const WeatherBlock start = FullWeatherBlock();
    const WeatherBlock wanted = FullBlockChanged();
    const EaseRates rates;
    const double total = EaseTotalSeconds(start, wanted, rates);
    const double elapsed = total * static_cast<double>(state.range(0)) / 100.0;
    WeatherBlock out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EaseBlockAt(start, wanted, elapsed, rates, out));
        benchmark::ClobberMemory();
    }
    state.counters["clouds"] = BlockCloudCount(out);
    state.counters["total_s"] = total;
}
BENCHMARK(BM_EaseFullBlockStep)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// Kept out of the stack, as the window keeps it: about 130 KB.
EaseBook Book;

void BM_EaseBookTickAllDue(benchmark::State& state) {
    const EaseRates rates;
    const WeatherBlock start = FullWeatherBlock();
    WeatherBlock wanted = FullBlockChanged();
    uint8_t due[EASE_BOOK_CAPACITY][4];
    WeatherBlock out;
    int32_t stepped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EaseBookClear(&Book);
        for (int32_t k = 0; k < EASE_BOOK_CAPACITY; ++k) {
            char icao[5];
            std::snprintf(icao, sizeof icao, "K%03d", k);
            std::memcpy(wanted.Bytes + OFS_ICAO, icao, 4);
            EaseBookBegin(&Book, start, wanted, 0, 1, rates);
        }
        state.ResumeTiming();
        // Five minutes in: every station due its step.
        const int32_t n = EaseBookDue(Book, 300000, 10000, due);
        for (int32_t k = 0; k < n; ++k) EaseBookStep(&Book, due[k], 300000, 1, rates, &out);
        stepped = n;
        benchmark::ClobberMemory();
    }
    state.counters["stations"] = stepped;
}
BENCHMARK(BM_EaseBookTickAllDue)->Unit(benchmark::kMicrosecond);

}  // namespace
