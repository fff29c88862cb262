// Reading the weather service's hourly answer: 55 fields of 25 x 25 points, complex packing
// with second-order spatial differencing in many groups (tests/grib/fixtures/gfs-like.grib2).
// Target: well under 1 ms natively. Also one interpolation at a point between the grid's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "grib/grib.h"

namespace {

// Loads the fixture on the first call only, through the function-local static, and returns the
// same bytes to both benchmarks. The root comes from trimming "bench/bench_grib.cpp" off the end
// of __FILE__, so __FILE__ must end with that path. For example, "/src/wx/bench/bench_grib.cpp"
// gives "/src/wx/tests/grib/fixtures/gfs-like.grib2". If the file cannot be opened, the vector
// stays empty, and both benchmarks skip on that.
const std::vector<uint8_t>& ServiceAnswer() {
    static const std::vector<uint8_t> bytes = [] {
        const std::string file = __FILE__;
        const std::string tail = "bench/bench_grib.cpp";
        const std::string path =
            file.substr(0, file.size() - tail.size()) + "tests/grib/fixtures/gfs-like.grib2";
        std::vector<uint8_t> read;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            uint8_t buffer[4096];
            size_t got;
            // Appends in 4096-byte pieces until fread returns 0, which happens at end of file or
            // on error.
            while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                read.insert(read.end(), buffer, buffer + got);
            std::fclose(f);
        }
        return read;
    }();
    return bytes;
}

// Both benchmarks share this store, and each GribRead overwrites it.
GribStore Store;  // megabytes: not on the stack

void BM_GribReadServiceAnswer(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = ServiceAnswer();
    if (bytes.empty()) {
        state.SkipWithError("tests/grib/fixtures/gfs-like.grib2 not found");
        return;
    }
    for (auto _ : state) {
        // Each iteration parses the whole message again into the same store. On failure,
        // Store.Error supplies the skip message.
        if (!GribRead(bytes.data(), bytes.size(), Store)) {
            state.SkipWithError(Store.Error);
            return;
        }
        benchmark::DoNotOptimize(Store.ValueCount);
    }
    state.counters["values"] = static_cast<double>(Store.ValueCount);
    // Iterations times message size lets the library report throughput in bytes per second.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GribReadServiceAnswer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_GribInterpolate(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = ServiceAnswer();
    // The message is read once, outside the timed loop, so only the interpolation is measured.
    if (bytes.empty() || !GribRead(bytes.data(), bytes.size(), Store)) {
        state.SkipWithError("the service's answer could not be read");
        return;
    }
    double value = 0;
    for (auto _ : state) {
        // Index 35 lies within the message's 55 fields. The result lands in value, which is also
        // passed to DoNotOptimize.
        benchmark::DoNotOptimize(GribInterpolate(Store, Store.Fields[35], 47.13, -1.37, value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GribInterpolate)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
