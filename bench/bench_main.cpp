// The benchmarks' main: the library's own, except that a CSV table (--benchmark_format=csv,
// or --benchmark_out_format=csv for the --benchmark_out file) is written whole at the end.
// The library's CSV reporter takes its columns from the first benchmark it reports and
// stops the program at a later one with a counter of its own; given every run at once, it
// makes a column of each counter of the program, empty for a benchmark without it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The library marks its CSV reporter deprecated; CSV is still a format it offers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class WholeTableCsvReporter : public benchmark::CSVReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        Runs.insert(Runs.end(), runs.begin(), runs.end());
    }

    void Finalize() override {
        if (!Runs.empty()) CSVReporter::ReportRuns(Runs);
        Runs.clear();
    }

private:
    std::vector<Run> Runs;
};
#pragma GCC diagnostic pop

bool HasArgument(int argc, char** argv, const char* argument) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], argument) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Read before Initialize, which takes the library's flags out of argv.
    const bool csvOnScreen = HasArgument(argc, argv, "--benchmark_format=csv");
    const bool csvInFile = HasArgument(argc, argv, "--benchmark_out_format=csv");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    WholeTableCsvReporter screen;
    WholeTableCsvReporter file;
    benchmark::RunSpecifiedBenchmarks(csvOnScreen ? &screen : nullptr, csvInFile ? &file : nullptr);
    benchmark::Shutdown();
    return 0;
}
