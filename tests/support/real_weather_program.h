// A running program with real weather over the fakes, for the real-weather tests and the
// benchmarks alike (no test framework here): the program over the model with real weather's
// part installed, the fake fetch worker, and the ticks and answers the window would run. The
// caller links nimbrel_realweather_window, nimbrel_fake_http and nimbrel_test_support.
#pragma once

#include <cstdint>

#include "platform/fake/fake_http.h"
#include "realweather_window/follow_weather.h"
#include "realweather_window/real_weather_part.h"
#include "realweather_window/station_weather.h"
#include "tests/support/program_over_model.h"

// One second of the window: the refresh tick, what it posted, the real-weather tick.
inline void RealWeatherProgramTick() { ProgramTick(TIMER_REAL_WEATHER); }

// The program over the model with real weather's part, its fetch worker reset.
inline bool StartRealWeatherProgram(ModuleSpace* space, const StandinOptions& options,
                                    WindowHandle mainWindow, WindowHandle simulator, ModuleWriteHook onWrite,
                                    void* context) {
    FakeHttpReset();
    return StartProgramOverModel(space, options, mainWindow, simulator, onWrite, context, &REAL_WEATHER_PART,
                                 TIMER_REAL_WEATHER);
}

// The worker's fetch ends with the reply and posts its done message. False when no fetch
// was pending or the worker posted no done message.
inline bool CompletePendingFetch(const FakeHttpReply& reply) {
    FakeHttp.Replies.push_back(reply);
    return FakeFetchComplete() && !FakeHttp.Posts.empty() &&
           FakeHttp.Posts.back().Message == PLATFORM_FETCH_DONE_MESSAGE;
}

// The same, and the window takes the message.
inline bool AnswerPendingFetch(const FakeHttpReply& reply) {
    if (!CompletePendingFetch(reply)) return false;
    MainWindowFetchDone();
    RunPostedCommands();
    return true;
}
