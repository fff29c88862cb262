// Real weather. Reading a full answer of the service: 400 real reports of distinct stations
// from the corpus, read at the corpus's hour so that every one is taken; target at most 1 ms
// an answer. A follow cycle of 100 stations in the window, over the fake fetch worker and the
// stand-in's model in process holding every station of the corpus: the aircraft at KMSP, the
// answer the corpus's reports of the 100 stations nearest to it, all within the radius and
// known, so every station is asked, written and read back. The cycle's figures are thread
// CPU time: the tick that starts the fetch, the answer's message, each tick that writes
// stations; the target is at most 20 ms of the window's time a tick. The module's own work
// runs in this process too: "module_*" is its share, "window_*" the tick without it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/corpus_rows.h"
#include "realweather/report_answer.h"
#include "tests/support/real_weather_program.h"

namespace {

constexpr int64_t CORPUS_HOUR = 1411767000;  // 2014-09-26 21:30 UTC
constexpr int32_t ANSWER_REPORTS = REPORT_ANSWER_CAP;
constexpr int32_t FOLLOW_STATIONS = 100;
constexpr double FOLLOW_RADIUS_NM = 150.0;
// KMSP: 110 stations of the corpus lie within 150 nm.
constexpr double AIRCRAFT_LATITUDE = 44.88;
constexpr double AIRCRAFT_LONGITUDE = -93.23;
constexpr WindowHandle BENCH_MAIN_WINDOW = 100;
constexpr WindowHandle BENCH_SIMULATOR = 0x5150;

// The first report of a station in the corpus that decodes with a station and a time.
bool FirstReportOf(const std::string& station, std::string* raw) {
    MetarReport report;
    for (const CorpusRow& row : BenchCorpus()) {
        if (row.Station != station) continue;
        if (MetarDecode(row.Raw.data(), row.Raw.size(), &report) == 1 && report.Station[0] != 0 &&
            report.HasTime) {
            *raw = row.Raw;
            return true;
        }
    }
    return false;
}

// An answer of the first count stations of the corpus whose report decodes, one a line.
std::string DistinctReportsBody(int32_t count) {
    std::vector<std::string> stations;
    std::string body;
    MetarReport report;
    for (const CorpusRow& row : BenchCorpus()) {
        if (static_cast<int32_t>(stations.size()) == count) break;
        if (std::find(stations.begin(), stations.end(), row.Station) != stations.end()) continue;
        if (MetarDecode(row.Raw.data(), row.Raw.size(), &report) != 1 || report.Station[0] == 0 ||
            !report.HasTime)
            continue;
        stations.push_back(row.Station);
        body += row.Raw + "\n";
    }
    return body;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

ReportTable AnswerTable;

void BM_RealWeatherReadAnswer(benchmark::State& state) {
    const std::string body = DistinctReportsBody(ANSWER_REPORTS);
    AnswerReading reading{};
    ReportTableClear(&AnswerTable);
    ReadReportAnswer(body.data(), body.size(), true, CORPUS_HOUR, &AnswerTable, &reading);
    if (reading.Used != ANSWER_REPORTS || reading.Lines != ANSWER_REPORTS) {
        state.SkipWithError("the corpus gave no answer of 400 fresh reports of distinct stations");
        return;
    }
    const double start = ThreadCpuSeconds();
    for (auto _ : state) {
        ReportTableClear(&AnswerTable);
        ReadReportAnswer(body.data(), body.size(), true, CORPUS_HOUR, &AnswerTable, &reading);
        benchmark::DoNotOptimize(reading);
        benchmark::ClobberMemory();
    }
    // Milliseconds of CPU an answer.
    state.counters["answer_ms"] =
        (ThreadCpuSeconds() - start) / static_cast<double>(state.iterations()) * 1e3;
    state.counters["reports"] = static_cast<double>(reading.Used);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_RealWeatherReadAnswer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

ModuleSpace FollowSpace;
StandinStationTable CorpusStations;
double ModuleSeconds = 0;  // the model's time answering the writes, summed

void TimedModelWrite(ModuleSpace& space, uint32_t offset, uint32_t size, void*) {
    const double start = ThreadCpuSeconds();
    ModelOnWrite(space, offset, size, nullptr);
    ModuleSeconds += ThreadCpuSeconds() - start;
}

// The reports of the stations nearest to the aircraft, nearest first; empty when the corpus
// has too few within the radius.
std::string NearestReportsBody(int32_t count) {
    struct Near {
        double Nm;
        int Index;
    };
    std::vector<Near> near;
    for (int i = 0; i < CorpusStations.Count; ++i) {
        const StandinStation& s = CorpusStations.Stations[i];
        near.push_back({DistanceNm(AIRCRAFT_LATITUDE, AIRCRAFT_LONGITUDE, s.Latitude, s.Longitude), i});
    }
    std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.Nm < b.Nm; });
    std::string body, raw;
    int32_t taken = 0;
    for (const Near& n : near) {
        if (taken == count || n.Nm > FOLLOW_RADIUS_NM) break;
        const StandinStation& s = CorpusStations.Stations[n.Index];
        if (!FirstReportOf(std::string(s.Icao, strnlen(s.Icao, 4)), &raw)) continue;
        body += raw + "\n";
        ++taken;
    }
    return taken == count ? body : std::string();
}

struct TickFigures {
    double Seconds = 0;
    double ModuleSeconds = 0;
};

TickFigures TimedRealWeatherTick() {
    const double moduleBefore = ModuleSeconds;
    const double start = ThreadCpuSeconds();
    RealWeatherTick();
    TickFigures figures;
    figures.Seconds = ThreadCpuSeconds() - start;
    figures.ModuleSeconds = ModuleSeconds - moduleBefore;
    return figures;
}

// The program over the corpus's stations with the aircraft at KMSP; the answer of the reports
// of the stations nearest to it into body. False (the benchmark skipped) when either is missing.
bool StartProgramAroundAircraft(benchmark::State& state, std::string* body) {
    if (!StationTableLoadFile(CorpusStations, CorpusDefaultPath().c_str())) {
        state.SkipWithError("corpus not found");
        return false;
    }
    *body = NearestReportsBody(FOLLOW_STATIONS);
    if (body->empty()) {
        state.SkipWithError("too few stations of the corpus around the aircraft");
        return false;
    }
    StandinOptions options = StandinDefaultOptions();
    options.TickIntervalMs = 0;
    options.AircraftOnGlobal = false;
    options.LoadedStations = &CorpusStations;
    options.AircraftPlaced = true;
    options.AircraftLatitude = AIRCRAFT_LATITUDE;
    options.AircraftLongitude = AIRCRAFT_LONGITUDE;
    if (!StartRealWeatherProgram(&FollowSpace, options, BENCH_MAIN_WINDOW, BENCH_SIMULATOR, TimedModelWrite,
                                 nullptr)) {
        state.SkipWithError("no main window");
        return false;
    }
    return true;
}

void BM_RealWeatherFollowCycle(benchmark::State& state) {
    std::string body;
    if (!StartProgramAroundAircraft(state, &body)) return;
    // The reports' cycle alone: the winds aloft are another call, and easing writes later.
    WindsSetOn(false);
    Easing.RadiusNm = 0;
    FakeFiles.UnixTime = CORPUS_HOUR;
    FakeHttpReply reply;
    reply.Body = body;

    double tickMax = 0, tickSum = 0, windowMax = 0, moduleMax = 0, answerSum = 0, cycleSum = 0;
    int64_t ticks = 0, cycles = 0, set = 0;
    for (auto _ : state) {
        // A fresh cycle that writes every station: the book forgets what the last one wrote.
        FollowSetOn(false);
        FollowBookClear(&Follow.Book);
        FakeHttpReset();
        Follow.RadiusNm = FOLLOW_RADIUS_NM;
        FollowSetOn(true);
        // Each cycle an hour after the last on the schedule's own clock, so that the spacing of
        // calls to one URL never holds one back: that spacing is not what is measured.
        FakeKernel.MonotonicMs += 3600 * 1000;
        FetchScheduleStart(&Follow.Schedule, Follow.Minutes, RealWeatherClockNow().Tick);
        double cycle = 0;
        auto tick = [&](const TickFigures& figures) {
            cycle += figures.Seconds;
            tickSum += figures.Seconds;
            tickMax = std::max(tickMax, figures.Seconds);
            windowMax = std::max(windowMax, figures.Seconds - figures.ModuleSeconds);
            moduleMax = std::max(moduleMax, figures.ModuleSeconds);
            ++ticks;
        };
        tick(TimedRealWeatherTick());  // begins the cycle: the aircraft's position, the fetch
        if (!CompletePendingFetch(reply)) {
            state.SkipWithError(Follow.Status);
            break;
        }
        const double answerStart = ThreadCpuSeconds();
        RealWeatherFetchDone();
        const double answer = ThreadCpuSeconds() - answerStart;
        cycle += answer;
        answerSum += answer;
        if (Follow.Phase != FOLLOW_WRITING || Follow.Table.Count != FOLLOW_STATIONS) {
            state.SkipWithError("the answer was not taken whole");
            break;
        }
        while (Follow.Phase == FOLLOW_WRITING) {
            // The refresh's tick runs between, as in the window, outside the figures.
            SupervisionTick(TIMER_AUTOREFRESH);
            RunPostedCommands();
            tick(TimedRealWeatherTick());
            RunPostedCommands();
        }
        set += Follow.LastCounts.Set;
        cycleSum += cycle;
        ++cycles;
        state.SetIterationTime(cycle);
    }
    LinkClose();
    if (cycles == 0) return;
    const double n = static_cast<double>(cycles);
    state.counters["tick_max_ms"] = tickMax * 1e3;
    state.counters["tick_mean_ms"] = tickSum / static_cast<double>(ticks) * 1e3;
    state.counters["window_tick_max_ms"] = windowMax * 1e3;
    state.counters["module_tick_max_ms"] = moduleMax * 1e3;
    state.counters["answer_msg_ms"] = answerSum / n * 1e3;
    state.counters["cycle_ms"] = cycleSum / n * 1e3;
    state.counters["ticks"] = static_cast<double>(ticks) / n;
    state.counters["stations_set"] = static_cast<double>(set) / n;
}
BENCHMARK(BM_RealWeatherFollowCycle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Easing's tick with the book full: every station of a cycle around the aircraft eased (the
// radius the follow radius), each tick 10 s on, so that every one is due a step: the window
// asks each station, plans its step and writes it. The figure following's tick is held to.
void BM_RealWeatherEasingTick(benchmark::State& state) {
    std::string body;
    if (!StartProgramAroundAircraft(state, &body)) return;
    WindsSetOn(false);
    Easing.RadiusNm = FOLLOW_RADIUS_NM;
    Easing.SpeedUp = 1;
    FakeFiles.UnixTime = CORPUS_HOUR;
    FakeHttpReply reply;
    reply.Body = body;
    FollowSetOn(false);
    FollowBookClear(&Follow.Book);
    EaseBookClear(&Easing.Book);
    FakeHttpReset();
    Follow.RadiusNm = FOLLOW_RADIUS_NM;
    FollowSetOn(true);
    FakeKernel.MonotonicMs += 3600 * 1000;
    FetchScheduleStart(&Follow.Schedule, Follow.Minutes, RealWeatherClockNow().Tick);
    RealWeatherTick();
    if (!CompletePendingFetch(reply)) {
        state.SkipWithError(Follow.Status);
        return;
    }
    RealWeatherFetchDone();
    for (int ticks = 0; Follow.Phase == FOLLOW_WRITING && ticks < 1000; ++ticks) {
        FakeKernel.MonotonicMs += 1000;
        RealWeatherTick();
        RunPostedCommands();
    }
    const int32_t easing = EasingCount();
    if (easing < 30) {
        state.SkipWithError("fewer than 30 stations in transition");
        return;
    }
    double tickMax = 0, tickSum = 0, windowMax = 0;
    int64_t steps = 0, ticks = 0;
    for (auto _ : state) {
        FakeKernel.MonotonicMs += 10 * 1000;
        const TickFigures figures = TimedRealWeatherTick();
        RunPostedCommands();
        tickSum += figures.Seconds;
        tickMax = std::max(tickMax, figures.Seconds);
        windowMax = std::max(windowMax, figures.Seconds - figures.ModuleSeconds);
        steps += Follow.LastTickSteps;
        ++ticks;
        state.SetIterationTime(figures.Seconds);
    }
    FollowSetOn(false);
    LinkClose();
    if (ticks == 0) return;
    state.counters["stations_easing"] = static_cast<double>(easing);
    state.counters["steps_per_tick"] = static_cast<double>(steps) / static_cast<double>(ticks);
    state.counters["tick_max_ms"] = tickMax * 1e3;
    state.counters["tick_mean_ms"] = tickSum / static_cast<double>(ticks) * 1e3;
    state.counters["window_tick_max_ms"] = windowMax * 1e3;
}
BENCHMARK(BM_RealWeatherEasingTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
