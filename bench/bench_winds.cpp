// Winds aloft for the stations around the aircraft: the two forecast hours' answers read (the
// service's hourly answer for a 6 x 6 degree box, 55 fields of 25 x 25 points:
// tests/grib/fixtures/gfs-like.grib2, read twice as the two hours) and the profile computed at
// 100 stations in the box, between the hours: one iteration is two hours. Target: at most 2 ms
// an hour natively (one answer read and half the profiles' work), 4 ms an iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "grib/grib.h"
#include "windsaloft/model_profile.h"

namespace {

const std::vector<uint8_t>& HourlyAnswer() {
    static const std::vector<uint8_t> bytes = [] {
        const std::string file = __FILE__;
        const std::string tail = "bench/bench_winds.cpp";
        const std::string path =
            file.substr(0, file.size() - tail.size()) + "tests/grib/fixtures/gfs-like.grib2";
        std::vector<uint8_t> read;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            uint8_t buffer[4096];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                read.insert(read.end(), buffer, buffer + got);
            std::fclose(f);
        }
        return read;
    }();
    return bytes;
}

GribStore Early, Late;  // megabytes: not on the stack

// 100 stations on a 10 x 10 grid inside the box (44N to 50N, 4W to 2E), off the grid's points.
constexpr int STATIONS = 100;
double StationLatitude(int s) { return 44.13 + 0.57 * (s / 10); }
double StationLongitude(int s) { return -3.91 + 0.57 * (s % 10); }

void BM_WindsTwoHoursAt100Stations(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = HourlyAnswer();
    if (bytes.empty()) {
        state.SkipWithError("tests/grib/fixtures/gfs-like.grib2 not found");
        return;
    }
    int32_t valid = 0;
    for (auto _ : state) {
        if (!GribRead(bytes.data(), bytes.size(), Early) || !GribRead(bytes.data(), bytes.size(), Late)) {
            state.SkipWithError(Early.Error);
            return;
        }
        valid = 0;
        for (int s = 0; s < STATIONS; ++s) {
            ModelProfile profile;
            if (ModelProfileAt(Early, Late, 0.5, StationLatitude(s), StationLongitude(s), &profile))
                valid += profile.ValidCount;
        }
        benchmark::DoNotOptimize(valid);
    }
    if (valid != STATIONS * MODEL_LEVEL_COUNT) state.SkipWithError("a station lacked a level");
}
BENCHMARK(BM_WindsTwoHoursAt100Stations)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_WindsProfileAtOneStation(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = HourlyAnswer();
    if (bytes.empty() || !GribRead(bytes.data(), bytes.size(), Early) ||
        !GribRead(bytes.data(), bytes.size(), Late)) {
        state.SkipWithError("the service's answer could not be read");
        return;
    }
    for (auto _ : state) {
        ModelProfile profile;
        benchmark::DoNotOptimize(ModelProfileAt(Early, Late, 0.5, 47.13, -1.37, &profile));
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK(BM_WindsProfileAtOneStation)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
