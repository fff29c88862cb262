// Formatting every cell of a full block, as a refresh that rebuilds all six lists does.
// Target: at most 50 microseconds per block.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/full_block.h"
#include "display/row_format.h"

namespace {

// Sets the station request's and the runway buffer's ICAO fields to the same station as each
// other, and fills the eight departure bytes, so the list cells that read those buffers have data
// to format rather than blanks.
struct FullBlock {
    WeatherBlock Block{};
    RunwayBuffer Runways{};
    StationRequest Request{};

    FullBlock() : Block(FullWeatherBlock()) {
        std::memcpy(Request.Bytes + SRQ_ICAO, "EGLL", 4);
        std::memcpy(Runways.Bytes + RWY_ICAO, "EGLL", 4);
        const uint8_t codes[8] = {27, 1, 27, 2, 9, 1, 9, 2};
        std::memcpy(Runways.Bytes + RWY_DEPARTURE, codes, sizeof codes);
    }
};

// Times one pass over every cell a refresh that rebuilds all lists would format. Rows come from
// ListLayerRows and columns from LIST_COLUMNS for each list. Summing the text lengths into
// characters, which then goes to DoNotOptimize, keeps the formatting from being optimised away.
void BM_FormatFullBlock(benchmark::State& state) {
    const FullBlock full;
    char text[CELL_TEXT_SIZE];
    for (auto _ : state) {
        size_t characters = 0;
        for (int kind = 0; kind < LIST_COUNT; ++kind) {
            const ListKind list = static_cast<ListKind>(kind);
            const int32_t rows = ListLayerRows(full.Block, list);
            for (int32_t row = 0; row < rows; ++row) {
                for (int32_t column = 0; column < LIST_COLUMNS[kind].Count; ++column) {
                    // Only cells for which FormatCell returns true are counted; text is not read
                    // after a false return.
                    if (FormatCell(full.Block, full.Runways, full.Request, list, row, column, text,
                                   sizeof text)) {
                        characters += std::strlen(text);
                    }
                }
            }
        }
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_FormatFullBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
