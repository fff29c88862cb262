/*
 * Drives the link's lifetime from timer ticks and menu commands. Each tick checks that the wanted
 * connection still points at the same simulator window, drops or opens the link, and then decides
 * whether to refresh. A failed exchange pushes the next exchange's due time back by a doubling
 * pause, which BackingOff checks on later ticks. The menu commands only change the flags in
 * Connection and post a tick, so opening and dropping the link happen inside SupervisionTick.
 */
#include "display/connection.h"

#include "display/error_box.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "link/request_batch.h"
#include "platform/ui.h"
#include "resources/menu_ids.h"

ConnectionState Connection;

static void ShowConnected(bool connected) {
    PlatformEnableMenuItem(Shell.MainWindow, IDM_CONNECT, !connected);
    PlatformEnableMenuItem(Shell.MainWindow, IDM_DISCONNECT, connected);
}

// Opens only when a connection is wanted and a window of the simulator's class exists. A failed
// open clears SimulatorWindow, so the next tick that wants a connection tries again.
int TryConnect() {
    if (!Connection.ConnectionWanted) return 0;
    Connection.SimulatorWindow = PlatformFindTopLevelWindow(SIMULATOR_WINDOW_CLASS);
    if (Connection.SimulatorWindow == 0) return 0;
    if (!LinkOpen(Connection.SimulatorWindow, SIMULATOR_SECTION_SIZE, SIMULATOR_TIMEOUT_MS)) {
        Connection.SimulatorWindow = 0;
        return 0;
    }
    ShowConnected(true);
    // A later failure is news again.
    ErrorBoxes.LastLinkFailure[0] = '\0';
    return 1;
}

// One failure gives 1000 ms and three give 4000 ms. The loop stops once the pause reaches the cap,
// so five failures give 16000, which is cut to 10000.
uint32_t BackoffAfterFailures(uint32_t failedExchanges) {
    if (failedExchanges == 0) return 0;
    uint32_t pause = BACKOFF_FIRST_MS;
    for (uint32_t i = 1; i < failedExchanges && pause < BACKOFF_LONGEST_MS; i++) pause *= 2;
    return pause < BACKOFF_LONGEST_MS ? pause : BACKOFF_LONGEST_MS;
}

// A tick's refresh; a failed exchange in it starts the pause, counted from its end.
static int TickRefresh() {
    const uint32_t failuresBefore = Link.FailedExchanges;
    const int refreshed = RefreshWeather();
    if (Link.FailedExchanges > failuresBefore)
        Connection.ExchangeDueMs = PlatformTickCount() + BackoffAfterFailures(Link.FailedExchanges);
    return refreshed;
}

// The link is open and its module failed: this tick leaves it alone. A new connection
// starts with no failures, so the first connection and a reconnection are never held back.
static bool BackingOff() {
    if (Link.FailedExchanges == 0) return false;
    // The unsigned difference read as signed stays right across a wrap of the tick count. A due
    // time already passed gives a negative wait.
    const int32_t waitMs = static_cast<int32_t>(Connection.ExchangeDueMs - PlatformTickCount());
    return waitMs > static_cast<int32_t>(BACKOFF_SLACK_MS);
}

static int DropConnection() {
    LinkDetach();
    Connection.SimulatorWindow = 0;
    if (Shell.CommandsEnabled) {
        Shell.CommandsEnabled = false;
        EnableWeatherCommands(Shell.MainWindow, false);
    }
    ShowConnected(false);
    return RefreshWeather();
}

void SupervisionTick(uint32_t timerId) {
    // Records whether this tick has already refreshed, so a drop or a new connection is not
    // followed by a second refresh.
    int refreshed = 0;
    bool stillConnected = false;
    if (!Connection.ConnectionWanted) {
        refreshed = DropConnection();
    } else if (Connection.SimulatorWindow != 0) {
        // A restarted simulator has a new window: drop the old link and connect anew.
        if (PlatformFindTopLevelWindow(SIMULATOR_WINDOW_CLASS) == Connection.SimulatorWindow)
            stillConnected = true;
        else
            refreshed = DropConnection();
    }
    if (!stillConnected && Connection.ConnectionWanted) {
        TryConnect();
        if (Connection.SimulatorWindow != 0) refreshed = TickRefresh();
    }
    // Otherwise a tick refreshes only when AutoRefresh is on or the refresh-due timer fired, and
    // not while the pause after failures runs.
    if (refreshed == 0) {
        if (!Connection.AutoRefresh && timerId != TIMER_REFRESH_DUE) return;
        if (BackingOff()) return;
        refreshed = TickRefresh();
    }
    // Once a refresh has succeeded, the refresh-due timer gives way to the watch timer.
    if (timerId == TIMER_REFRESH_DUE && refreshed != 0) {
        PlatformStopTimer(Shell.MainWindow, TIMER_REFRESH_DUE);
        PlatformStartTimer(Shell.MainWindow, TIMER_WATCH, WATCH_PERIOD_MS);
    }
}

void ToggleAutoRefresh() {
    Connection.AutoRefresh = !Connection.AutoRefresh;
    PlatformCheckMenuItem(Shell.MainWindow, IDM_AUTOREFRESH, Connection.AutoRefresh);
    if (Connection.AutoRefresh)
        PlatformStartTimer(Shell.MainWindow, TIMER_AUTOREFRESH, AUTOREFRESH_PERIOD_MS);
    else
        PlatformStopTimer(Shell.MainWindow, TIMER_AUTOREFRESH);
}

void ToggleAutoConnect() {
    Connection.AutoConnect = !Connection.AutoConnect;
    PlatformCheckMenuItem(Shell.MainWindow, IDM_AUTOCONNECT, Connection.AutoConnect);
    Connection.ConnectionWanted = Connection.AutoConnect;
    // Turning it off posts nothing: the next timer tick drops the link.
    if (Connection.ConnectionWanted) PlatformPostTick(Shell.MainWindow);
}

// A manual connect turns AutoConnect off and posts a tick, so the connection is sought at once.
void ConnectCommand() {
    Connection.ConnectionWanted = true;
    Connection.AutoConnect = false;
    PlatformCheckMenuItem(Shell.MainWindow, IDM_AUTOCONNECT, false);
    PlatformPostTick(Shell.MainWindow);
}

void DisconnectCommand() {
    Connection.AutoConnect = false;
    PlatformCheckMenuItem(Shell.MainWindow, IDM_AUTOCONNECT, false);
    Connection.ConnectionWanted = false;
    PlatformPostTick(Shell.MainWindow);
}
