// A running program over the fakes: the main window created with its six lists, and a
// simulator window whose module serves an offset space the test fills.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/byte_order.h"
#include "display/connection.h"
#include "display/main_window.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "display/weather_lists.h"
#include "link/request_batch.h"
#include "platform/fake/fake_kernel.h"
#include "platform/fake/fake_ui.h"
#include "resources/menu_ids.h"
#include "tests/support/in_process_module.h"
#include "tools/module_standin/module_contract.h"
#include "weather/exchange.h"

constexpr WindowHandle MAIN_WINDOW = 100;
// Two different handles, so a test can tell a restarted simulator from the first one.
constexpr WindowHandle SIMULATOR = 0x5150;
constexpr WindowHandle RESTARTED_SIMULATOR = 0x6160;

class AppFixture : public ::testing::Test {
protected:
    // Zeroed for each test; AircraftBlock and the setters write into it, and the attached module
    // serves it.
    ModuleSpace Space = {};

    void SetUp() override {
        ResetProgramState();
        FakeUiReset();
        FakeKernelReset();
        RecordBaseTitle();
    }
    void TearDown() override { LinkClose(); }

    // An ASSERT in a helper returns only from the helper, so the calling test goes on after a
    // failure here.
    void CreateMainWindow() { ASSERT_EQ(MainWindowCreated(MAIN_WINDOW), 0); }

    // The simulator's window exists and its module answers from Space.
    void StartSimulator(WindowHandle window = SIMULATOR) {
        FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, window);
        AttachInProcessModule(window, &Space);
    }
    // The window class is cleared whichever window is stopped; the argument only picks the module
    // to detach.
    void StopSimulator(WindowHandle window = SIMULATOR) {
        FakeSetTopLevelWindow(SIMULATOR_WINDOW_CLASS, 0);
        FakeDetachModule(window);
    }

    uint8_t* AircraftBlock() { return Space.Bytes + AREA_AIRCRAFT_WEATHER; }
    // Stamp and counts go through StoreU32 and StoreI32 at offsets inside the aircraft weather
    // block.
    void SetStamp(uint32_t stamp) { StoreU32(AircraftBlock() + OFS_TIMESTAMP, stamp); }
    void SetCount(uint32_t offset, int32_t count) { StoreI32(AircraftBlock() + offset, count); }

    WindowHandle List(int32_t kind) const { return Shell.WeatherLists[kind]; }
    size_t Rows(int32_t kind) const { return FakeListOf(List(kind))->Rows.size(); }
    int Changes(int32_t kind) const { return FakeListOf(List(kind))->Changes; }
    // Items the fake menu never touched read as enabled.
    bool MenuEnabled(uint32_t id) const { return Fake.Menu.count(id) ? Fake.Menu.at(id).Enabled : true; }
    // Untouched items read as unchecked.
    bool MenuChecked(uint32_t id) const { return Fake.Menu.count(id) ? Fake.Menu.at(id).Checked : false; }
};
