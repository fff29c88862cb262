/*
 * Shared helpers of the window's commands: the undo key of the shown source, whether the shown
 * weather can be edited, and the write-back of a block through the link. It also builds a mark
 * that tells whether the connection is still the one a command began on, and composes and shows
 * messages.
 */
#include "display/weather_write.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "display/connection.h"
#include "display/error_box.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "editing/edit_controller.h"
#include "link/request_batch.h"
#include "platform/ui.h"

UndoSourceKey ShownSourceKey(WeatherMode mode, const StationRequest& request, const WeatherBlock& block) {
    // In aircraft mode a block that is not the global weather, and every other mode not named,
    // leave the key as it starts.
    UndoSourceKey key;
    switch (mode) {
        case MODE_STATION:
            key.Kind = UNDO_SOURCE_STATION;
            // Only the request's ICAO length is copied; the rest of key.Icao keeps its starting
            // value.
            std::memcpy(key.Icao, request.Bytes + SRQ_ICAO, RequestIcaoLength(request));
            break;
        case MODE_GLOBAL:
            key.Kind = UNDO_SOURCE_GLOBAL;
            break;
        case MODE_LOCATION:
            key.Kind = UNDO_SOURCE_LOCATION;
            key.LatitudeBits = LoadU64(request.Bytes + SRQ_LATITUDE);
            key.LongitudeBits = LoadU64(request.Bytes + SRQ_LONGITUDE);
            break;
        case MODE_AIRCRAFT:
            // The global weather in force at the aircraft is the global weather: one history.
            if (IcaoIsGlob(block.Bytes + OFS_ICAO)) key.Kind = UNDO_SOURCE_GLOBAL;
            break;
        default:
            break;
    }
    return key;
}

bool ShownWeatherEditable(WeatherMode shownMode, const WeatherBlock& block) {
    // Editable means the Pressure list's edit is allowed for this mode and block.
    return EditActionAllowed(LIST_PRESSURE, ACTION_EDIT, shownMode, block);
}

bool KeepConnected() { return Connection.SimulatorWindow != 0 && Refresh.ShownMode != MODE_NOT_CONNECTED; }

bool ShowsWeather() {
    return Refresh.ShownMode != MODE_NOT_CONNECTED && Refresh.ShownMode != MODE_NO_WEATHER;
}

bool WriteBack(const WeatherBlock& after) {
    const BusySpell busy;
    // The queued block goes out when LinkProcess runs. Only on delivery is the body copied into
    // CurrentBlock, so its header keeps what was last read. LastStamp is zeroed either way.
    QueueWriteBack(after);
    const bool delivered = LinkProcess() != 0;
    if (delivered)
        std::memcpy(Exchange.CurrentBlock.Bytes + WEATHER_BODY_OFFSET, after.Bytes + WEATHER_BODY_OFFSET,
                    WEATHER_BODY_SIZE);
    Refresh.LastStamp = 0;
    return delivered;
}

void RefreshSoon() {
    // With AutoRefresh on, no timer is started here.
    if (!Connection.AutoRefresh)
        PlatformStartTimer(Shell.MainWindow, TIMER_REFRESH_DUE, REFRESH_DUE_PERIOD_MS);
}

ConnectionMark MarkConnection() { return {Connection.SimulatorWindow, Link.Openings}; }

// A mark holds only while the link's view exists and a simulator is connected, and only when both
// the window and Link.Openings equal the marked ones.
bool ConnectionHolds(const ConnectionMark& mark) {
    return Link.View != nullptr && Connection.SimulatorWindow != 0 &&
           Connection.SimulatorWindow == mark.Simulator && Link.Openings == mark.Openings;
}

void Compose(char* out, size_t outSize, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf truncates to outSize, so a long message is cut off rather than overrunning out.
    std::vsnprintf(out, outSize, format, arguments);
    va_end(arguments);
}

void ShowProblem(const char* text) { ShowError(Shell.MainWindow, 0, text); }

void TellNotWritten(const char* what) {
    char message[ERROR_MESSAGE_CAPACITY];
    Compose(message, sizeof message,
            "the connection to the simulator changed meanwhile: the weather of %s was not written", what);
    ShowProblem(message);
}
