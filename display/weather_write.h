// Writing weather to the source the window shows, for the commands that keep and restore
// weather: what the source is, whether it may be written, the write-back itself, and the
// connection a write began on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editing/undo_history.h"
#include "platform/kernel.h"
#include "weather/exchange.h"
#include "weather/weather_block.h"

// The source a write-back made now belongs to: the source the window shows.
UndoSourceKey ShownSourceKey(WeatherMode mode, const StationRequest& request, const WeatherBlock& block);
// Whether the weather shown can be written (the rule of an edit).
bool ShownWeatherEditable(WeatherMode shownMode, const WeatherBlock& block);
// Connected and not yet told otherwise by a refresh.
bool KeepConnected();
// The window shows a block (of any source).
bool ShowsWeather();

// Writes the body (bytes 8 to 1023 of after) through the edit's write-back path; true when
// the module took it, and the shown block then takes it as an edit's would.
bool WriteBack(const WeatherBlock& after);
// A refresh comes soon even while AutoRefresh is off.
void RefreshSoon();

// The connection a write began on, taken before a dialog's loop in which ticks may drop the
// link and open it anew, to a restarted simulator perhaps: the block in memory is then the
// old simulator's, and a write would replace the new one's weather.
struct ConnectionMark {
    WindowHandle Simulator = 0;
    uint32_t Openings = 0;  // Link.Openings
};
ConnectionMark MarkConnection();
bool ConnectionHolds(const ConnectionMark& mark);

// snprintf that may cut its text short: messages and labels are cut to fit their boxes.
void Compose(char* out, size_t outSize, const char* format, ...);
// The error box of the commands that keep weather.
void ShowProblem(const char* text);
// "... the weather of WHAT was not written", for a write whose connection changed.
void TellNotWritten(const char* what);
