// A running program with real weather over the fakes, for the display tests and the
// benchmarks alike (no test framework here): the main window over the stand-in's weather
// model in process, the fake fetch worker, and the ticks and posted commands the window
// would run. The caller links nimbrel_display, nimbrel_fake_http and nimbrel_test_support.
#pragma once

#include <cstdint>

#include "common/simulator_window.h"
#include "display/connection.h"
#include "display/follow_weather.h"
#include "display/main_window.h"
#include "display/real_weather.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "link/request_batch.h"
#include "platform/fake/fake_dialog.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_http.h"
#include "platform/fake/fake_kernel.h"
#include "platform/fake/fake_ui.h"
#include "tests/support/in_process_module.h"
#include "tools/module_standin/module_contract.h"
#include "tools/module_standin/weather_model.h"

// The commands the window posted to itself, carried out in order.
inline void RunPostedCommands() {
    while (!FakeFiles.PostedCommands.empty()) {
        const uint32_t id = FakeFiles.PostedCommands.front();
        FakeFiles.PostedCommands.erase(FakeFiles.PostedCommands.begin());
        MainWindowCommand(id);
    }
}

// One second of the window: the refresh tick, what it posted, the real-weather tick.
inline void RealWeatherProgramTick() {
    SupervisionTick(TIMER_AUTOREFRESH);
    RunPostedCommands();
    RealWeatherTick();
    RunPostedCommands();
}

// Every fake and owner reset, the model built with options into space, the main window
// created, and the simulator's window served by the model through onWrite (which passes
// the writes on to ModelOnWrite), then one tick to connect. False when the window could
// not be created.
inline bool StartRealWeatherProgram(ModuleSpace* space, const StandinOptions& options,
                                    WindowHandle mainWindow, WindowHandle simulator, ModuleWriteHook onWrite,
                                    void* context) {
    ResetProgramState();
    FakeUiReset();
    FakeKernelReset();
    RecordBaseTitle();
    FakeFilesReset();
    FakeDialogReset();
    FakeHttpReset();
    FollowReset();
    StationFetchReset();
    SetTitleStatus("");
    ModelReset(*space, options);
    if (MainWindowCreated(mainWindow) != 0) return false;
    FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, simulator);
    AttachInProcessModule(simulator, space, onWrite, context);
    RealWeatherProgramTick();
    return true;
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
    RealWeatherFetchDone();
    RunPostedCommands();
    return true;
}
