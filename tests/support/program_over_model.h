// A running program over the fakes, for the display tests and the benchmarks alike (no test
// framework here): the main window over the stand-in's weather model in process, and the
// ticks and posted commands the window would run; with a part of the window installed (real
// weather) or none. The caller links nimbrel_display and nimbrel_test_support.
#pragma once

#include <cstdint>

#include "common/simulator_window.h"
#include "display/connection.h"
#include "display/main_window.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "display/window_part.h"
#include "link/request_batch.h"
#include "platform/fake/fake_dialog.h"
#include "platform/fake/fake_files.h"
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

// One second of the window: the refresh tick, what it posted, and the timer of the part
// installed, if any.
inline void ProgramTick(uint32_t partTimer = 0) {
    SupervisionTick(TIMER_AUTOREFRESH);
    RunPostedCommands();
    if (partTimer == 0) return;
    MainWindowTimer(partTimer);
    RunPostedCommands();
}

// Every fake and owner reset with part installed (nullptr: none), the model built with
// options into space, the main window created, and the simulator's window served by the model
// through onWrite (which passes the writes on to ModelOnWrite), then one tick to connect.
// False when the window could not be created.
inline bool StartProgramOverModel(ModuleSpace* space, const StandinOptions& options, WindowHandle mainWindow,
                                  WindowHandle simulator, ModuleWriteHook onWrite, void* context,
                                  const WindowPart* part, uint32_t partTimer = 0) {
    InstallWindowPart(part);
    ResetProgramState();
    FakeUiReset();
    FakeKernelReset();
    RecordBaseTitle();
    FakeFilesReset();
    FakeDialogReset();
    SetTitleStatus("");
    ModelReset(*space, options);
    if (MainWindowCreated(mainWindow) != 0) return false;
    FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, simulator);
    AttachInProcessModule(simulator, space, onWrite, context);
    ProgramTick(partTimer);
    return true;
}
