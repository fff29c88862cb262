// The connection: when the link to the simulator's window is opened and dropped, and
// which timer tick refreshes the display. It is the program's clock, so it belongs to
// the shell; the link below it knows nothing of windows or timers.
#pragma once

#include <cstdint>

#include "common/simulator_window.h"
#include "platform/kernel.h"

constexpr uint32_t TIMER_AUTOREFRESH = 1010;  // every 1000 ms while AutoRefresh is on
constexpr uint32_t TIMER_REFRESH_DUE = 1011;  // every 2000 ms until a refresh rebuilds the display
constexpr uint32_t TIMER_WATCH = 1012;        // every 2000 ms after that
constexpr uint32_t TIMER_POSTED_TICK = 0;     // the tick the connection commands post
constexpr uint32_t AUTOREFRESH_PERIOD_MS = 1000;
constexpr uint32_t REFRESH_DUE_PERIOD_MS = 2000;
constexpr uint32_t WATCH_PERIOD_MS = 2000;

// After a failed exchange the ticks leave the module alone for a while, so that the window
// keeps taking keys and commands: 1 s after the first failure, doubling up to 10 s, and
// back to every tick after a success. A tick within the slack of the due time is on time.
constexpr uint32_t BACKOFF_FIRST_MS = 1000;
constexpr uint32_t BACKOFF_LONGEST_MS = 10000;
constexpr uint32_t BACKOFF_SLACK_MS = 100;

constexpr uint32_t SIMULATOR_TIMEOUT_MS = 2000;

// `Connection = ConnectionState{}` is the state at start.
struct ConnectionState {
    bool AutoConnect = true;           // check mark of "&AutoConnect"
    bool ConnectionWanted = true;      // keep or seek a connection
    bool AutoRefresh = true;           // every tick refreshes
    WindowHandle SimulatorWindow = 0;  // the window the link was opened to; 0 = not connected
    // While the link's exchanges fail: the tick count from which a tick exchanges again.
    uint32_t ExchangeDueMs = 0;
};
extern ConnectionState Connection;

// The pause before the next tick's exchange after that many failed exchanges in a row.
uint32_t BackoffAfterFailures(uint32_t failedExchanges);

// 1 when connected now; callers look at SimulatorWindow instead.
int TryConnect();
// One timer tick (TIMER_POSTED_TICK for a posted one).
void SupervisionTick(uint32_t timerId);

// The menu commands of the connection.
void ToggleAutoRefresh();
void ToggleAutoConnect();
void ConnectCommand();
void DisconnectCommand();
