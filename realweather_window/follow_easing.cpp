#include "realweather_window/follow_easing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "display/placement_store.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "display/weather_write.h"
#include "editing/keep_texts.h"
#include "link/request_batch.h"
#include "platform/kernel.h"
#include "realweather/area_plan.h"
#include "weather/exchange.h"

const char* const EASE_RADIUS_KEY = "EaseRadiusNm";
const char* const EASE_SPEED_UP_KEY = "EaseSpeedUp";
const char* const EASE_PRESSURE_KEY = "EasePressureHpaPerMinute";
const char* const EASE_WIND_SPEED_KEY = "EaseWindKnotsPerSecond";
const char* const EASE_WIND_DIRECTION_KEY = "EaseWindDegreesPerSecond";
const char* const EASE_TEMPERATURE_KEY = "EaseTemperatureCPerMinute";
const char* const EASE_VISIBILITY_KEY = "EaseVisibilityPercentPerStep";
const char* const EASE_CLOUD_KEY = "EaseCloudFeetPerMinute";
const char* const EASE_LONGEST_KEY = "EaseLongestMinutes";

FollowEasingState Easing;

namespace {

// A positive number from the settings, within [low, high]; fallback for none, a text that is no
// number, or a value outside.
double SettingWithin(const char* key, double fallback, double low, double high) {
    char text[32];
    LoadSettingsValue(key, text, sizeof text);
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value) || value < low || value > high) return fallback;
    return value;
}

// Whether the window shows this station: it reads it again after a step, so that nothing is
// built on the weather from before.
bool Shows(const uint8_t icao[4]) {
    const UndoSourceKey shown = ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock);
    return shown.Kind == UNDO_SOURCE_STATION && std::memcmp(shown.Icao, icao, 4) == 0;
}

// Writes a step (or the end) the station takes, and keeps following's record of it true.
// shownStepped: set when it is the station the window shows, which must then read it again
// (once the link is free: RefreshWeather does nothing while the window is busy).
bool WriteStep(const uint8_t icao[4], const WeatherBlock& block, FollowBook* followBook, bool* shownStepped) {
    QueueWriteBack(block);
    if (LinkProcess() == 0) return false;
    char station[5];
    StationText(icao, station);
    FollowRecordBody(followBook, station, block.Bytes + WEATHER_BODY_OFFSET);
    if (Shows(icao)) *shownStepped = true;
    return true;
}

// Whether the station still holds what following last wrote to it.
bool StillAsWritten(const uint8_t icao[4], const WeatherBlock& current, const FollowBook& followBook) {
    char station[5];
    StationText(icao, station);
    return FollowHoldsWritten(followBook, station, current.Bytes + WEATHER_BODY_OFFSET);
}

// The due stations' steps, each asked first; returns the steps written.
int32_t StepDue(const uint8_t due[][4], int32_t count, int64_t nowMs, FollowBook* followBook,
                bool* shownStepped) {
    const BusySpell busy;
    double latitude = 0, longitude = 0;
    const bool placed = ReadAircraftPosition(&latitude, &longitude);
    int32_t steps = 0;
    for (int32_t i = 0; i < count; ++i) {
        WeatherBlock current{};
        if (AskStation(due[i], &current) != STATION_ANSWERED) continue;  // asked again next tick
        if (!StillAsWritten(due[i], current, *followBook)) {
            EaseBookEnd(&Easing.Book, due[i]);  // the user's weather now
            continue;
        }
        WeatherBlock next{};
        const int32_t entry = EaseBookFind(Easing.Book, due[i]);
        const double distance =
            DistanceNm(latitude, longitude, BlockLatitude(current), BlockLongitude(current));
        if (entry >= 0 && placed && !(distance <= Easing.RadiusNm)) {
            next = Easing.Book.Entries[entry].Wanted;
            EaseBookEnd(&Easing.Book, due[i]);
        } else if (EaseBookStep(&Easing.Book, due[i], nowMs, Easing.SpeedUp, Easing.Rates, &next) ==
                   EASE_STEP_NONE) {
            continue;
        }
        if (!WriteStep(due[i], next, followBook, shownStepped)) break;
        ++steps;
    }
    return steps;
}

}  // namespace

void EasingReset() {
    Easing.RadiusNm = EASE_RADIUS_DEFAULT_NM;
    Easing.SpeedUp = 1.0;
    Easing.Rates = EaseRates{};
    EaseBookClear(&Easing.Book);
}

void EasingLoadSettings() {
    EasingReset();
    Easing.RadiusNm = SettingWithin(EASE_RADIUS_KEY, EASE_RADIUS_DEFAULT_NM, 0.0, EASE_RADIUS_MAX_NM);
    Easing.SpeedUp = SettingWithin(EASE_SPEED_UP_KEY, 1.0, 1.0, EASE_SPEED_UP_MAX);
    EaseRates& rates = Easing.Rates;
    const EaseRates defaults{};
    rates.PressureHpaPerMinute = SettingWithin(EASE_PRESSURE_KEY, defaults.PressureHpaPerMinute, 0.01, 1000);
    rates.WindKnotsPerSecond = SettingWithin(EASE_WIND_SPEED_KEY, defaults.WindKnotsPerSecond, 0.01, 1000);
    rates.WindDegreesPerSecond =
        SettingWithin(EASE_WIND_DIRECTION_KEY, defaults.WindDegreesPerSecond, 0.01, 360);
    rates.TemperatureCPerMinute =
        SettingWithin(EASE_TEMPERATURE_KEY, defaults.TemperatureCPerMinute, 0.01, 1000);
    rates.VisibilityStepFraction =
        SettingWithin(EASE_VISIBILITY_KEY, defaults.VisibilityStepFraction * 100, 1, 1000) / 100;
    rates.CloudFeetPerMinute = SettingWithin(EASE_CLOUD_KEY, defaults.CloudFeetPerMinute, 1, 100000);
    rates.CapSeconds = SettingWithin(EASE_LONGEST_KEY, defaults.CapSeconds / 60, 1, 600) * 60;
}

bool EasingTakes(const WeatherBlock& current, const WeatherBlock& wanted, double distanceNm) {
    const uint8_t* icao = wanted.Bytes + OFS_ICAO;
    if (!(Easing.RadiusNm > 0) || !(distanceNm <= Easing.RadiusNm)) {
        EaseBookEnd(&Easing.Book, icao);  // left the radius: its new weather at once
        return false;
    }
    return EaseBookBegin(&Easing.Book, current, wanted, PlatformMonotonicMs(), Easing.SpeedUp, Easing.Rates);
}

int32_t EasingTick(FollowBook* followBook, uint32_t tickMs) {
    if (Easing.Book.Count == 0) return 0;
    // The link is the window's, as for following's writes.
    if (!KeepConnected() || Shell.Busy || Link.FailedExchanges != 0) return 0;
    const int64_t nowMs = PlatformMonotonicMs();
    // Half a tick early is on time: the timer's ticks come a little early or late, and a step
    // held to the next one would come a whole tick late.
    const int64_t intervalMs = EaseStepIntervalMs(Easing.Rates, Easing.SpeedUp, tickMs) - tickMs / 2;
    uint8_t due[EASE_BOOK_CAPACITY][4];
    const int32_t count = EaseBookDue(Easing.Book, nowMs, intervalMs, due);
    if (count == 0) return 0;
    bool shownStepped = false;
    const int32_t steps = StepDue(due, count, nowMs, followBook, &shownStepped);
    if (shownStepped) RefreshWeather();
    return steps;
}

void EasingFinishAll(FollowBook* followBook) {
    if (Easing.Book.Count == 0) return;
    bool shownStepped = false;
    if (KeepConnected() && Link.FailedExchanges == 0) {
        const BusySpell busy;
        for (int32_t i = 0; i < Easing.Book.Count; ++i) {
            const EaseEntry& entry = Easing.Book.Entries[i];
            WeatherBlock current{};
            if (AskStation(entry.Station, &current) != STATION_ANSWERED ||
                !StillAsWritten(entry.Station, current, *followBook))
                continue;
            if (!WriteStep(entry.Station, entry.Wanted, followBook, &shownStepped)) break;
        }
    }
    EaseBookClear(&Easing.Book);
    if (shownStepped) RefreshWeather();
}

int32_t EasingCount() { return EaseBookCount(Easing.Book); }
