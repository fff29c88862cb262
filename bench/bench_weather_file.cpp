// Reading and writing the weather file of a full block: every list at its capacity, the
// window's texts as comments. Target: under 20 microseconds each.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/full_block.h"
#include "display/row_format.h"
#include "weather/weather_file.h"

namespace {

// Station kind with the four ICAO letters and a latitude and longitude of 0.0; every benchmark
// below writes and reads with it.
const WeatherFileSource SOURCE = {WEATHER_SOURCE_STATION, {'E', 'G', 'L', 'L'}, 0.0, 0.0};
char Text[WEATHER_FILE_TEXT_CAPACITY];

// The block is built before the loop, so only WriteWeatherFile is timed, each iteration
// overwriting the same global Text.
void Write(benchmark::State& state, WeatherFileCellText cells) {
    const WeatherBlock block = FullWeatherBlock();
    char message[WEATHER_FILE_MESSAGE_SIZE];
    size_t length = 0;
    for (auto _ : state) {
        const bool written =
            WriteWeatherFile(block, SOURCE, cells, Text, sizeof Text, length, message, sizeof message);
        // Using both the result and a byte of Text keeps the write from being dropped as unused.
        benchmark::DoNotOptimize(written);
        benchmark::DoNotOptimize(Text[0]);
    }
    // Reports the size of the last file written.
    state.counters["bytes"] = static_cast<double>(length);
}

void BM_WriteWeatherFile(benchmark::State& state) { Write(state, FileSectionCellText); }
BENCHMARK(BM_WriteWeatherFile)->Unit(benchmark::kMicrosecond);

// Passes nullptr where the other benchmark passes FileSectionCellText.
void BM_WriteWeatherFileWithoutComments(benchmark::State& state) { Write(state, nullptr); }
BENCHMARK(BM_WriteWeatherFileWithoutComments)->Unit(benchmark::kMicrosecond);

void BM_ReadWeatherFile(benchmark::State& state) {
    const WeatherBlock block = FullWeatherBlock();
    char message[WEATHER_FILE_MESSAGE_SIZE];
    size_t length = 0;
    // Written once before the loop, so each iteration parses the same length bytes of Text into
    // back.
    WriteWeatherFile(block, SOURCE, FileSectionCellText, Text, sizeof Text, length, message, sizeof message);
    static WeatherFileReport report;
    WeatherBlock back;
    WeatherFileSource source;
    for (auto _ : state) {
        const bool read = ReadWeatherFile(Text, length, back, source, report);
        benchmark::DoNotOptimize(read);
        // Touching a byte of back keeps the parse from being dropped.
        benchmark::DoNotOptimize(back.Bytes[100]);
    }
    state.counters["bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_ReadWeatherFile)->Unit(benchmark::kMicrosecond);

}  // namespace
