/*
 * Connects real weather to the main window's part table. At creation the follow settings are
 * loaded, the Follow Real Weather item checked to match, and the one-second timer started. Its
 * ticks and the fetch worker's answers go to the real-weather handlers, and closing stops the
 * timer and drops any fetch. Reset clears both the follow state and the one-station command's
 * state.
 */
#include "realweather_window/real_weather_part.h"

#include "display/shell.h"
#include "platform/http.h"
#include "platform/ui.h"
#include "realweather_window/follow_weather.h"
#include "realweather_window/station_weather.h"
#include "resources/menu_ids.h"

namespace {

void Created(WindowHandle window) {
    FollowLoadSettings();
    // Settings are loaded first, so the check mark shows the saved state.
    PlatformCheckMenuItem(window, IDM_FOLLOW_WEATHER, FollowIsOn());
    PlatformStartTimer(window, TIMER_REAL_WEATHER, REAL_WEATHER_PERIOD_MS);
}

bool Command(uint32_t command) {
    switch (command) {
        case IDM_REAL_WEATHER:
            RealWeatherCommand();
            return true;
        case IDM_FOLLOW_WEATHER:
            FollowToggleCommand();
            // The mark is read back after the toggle rather than flipped, so it matches whatever
            // state following ended in.
            PlatformCheckMenuItem(Shell.MainWindow, IDM_FOLLOW_WEATHER, FollowIsOn());
            return true;
        default:
            return false;
    }
}

bool Timer(uint32_t timerId) {
    // Any other timer id returns false, unhandled here.
    if (timerId != TIMER_REAL_WEATHER) return false;
    RealWeatherTick();
    return true;
}

void Closing(WindowHandle window) {
    PlatformStopTimer(window, TIMER_REAL_WEATHER);
    // A fetch in flight is dropped: the program ends without waiting for the network.
    PlatformFetchCancel();
}

void Reset() {
    FollowReset();
    StationFetchReset();
}

}  // namespace

const WindowPart REAL_WEATHER_PART = {Created, Command, Timer, RealWeatherFetchDone, Closing, Reset};
