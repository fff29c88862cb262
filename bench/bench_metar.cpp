// METAR decoding over the whole corpus of real reports, per report, and the encoding of
// one block. Targets: at most 2 microseconds each, median.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/corpus_rows.h"

namespace {

void BM_MetarDecodeCorpusPerReport(benchmark::State& state) {
    const std::vector<CorpusRow>& rows = BenchCorpus();
    if (rows.empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    MetarReport report;
    for (auto _ : state) {
        int decoded = 0;
        for (const CorpusRow& row : rows) decoded += MetarDecode(row.Raw.data(), row.Raw.size(), &report);
        benchmark::DoNotOptimize(decoded);
    }
    // Reported per report: the time of one pass divided by the reports in it.
    state.counters["per_report"] =
        benchmark::Counter(static_cast<double>(rows.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_MetarDecodeCorpusPerReport)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_MetarEncodeBlock(benchmark::State& state) {
    WeatherBlock block;
    MetarDefaultBlock("EGLL", 80, &block);
    const char text[] =
        "EGLL 261250Z 27015G25KT 240V300 4000 -SHRA FEW008 SCT020TCU BKN040CB OVC100 M03/M05 Q0998";
    MetarReport report;
    MetarDecode(text, sizeof text - 1, &report);
    MetarApply(report, &block);
    char out[METAR_TEXT_SIZE];
    for (auto _ : state) {
        benchmark::DoNotOptimize(MetarEncode(block, MetarTime{26, 12, 50}, out, sizeof out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MetarEncodeBlock)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
