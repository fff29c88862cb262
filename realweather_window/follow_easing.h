// Following eases new weather in around the aircraft: a station within EaseRadiusNm whose
// report would change what it holds is not written at once but moved toward it a step every
// 10 s (easing/ease_book, easing/ease_plan), so that the altimeter setting, the winds and the
// clouds change as the real air does. Stations farther away are written at once, as are the
// user's own writes; a station the user changes in transition (an edit, an Undo, a report or a
// file applied to it) keeps what the user put there. Following turned off finishes every
// transition at once.
#pragma once

#include <cstdint>

#include "easing/ease_book.h"
#include "realweather/follow_book.h"
#include "weather/weather_block.h"

// Settings keys ("Settings" section of Nimbrel.ini).
extern const char* const EASE_RADIUS_KEY;          // "EaseRadiusNm": 0 writes every station at once
extern const char* const EASE_SPEED_UP_KEY;        // "EaseSpeedUp": easing's clock this many times faster
extern const char* const EASE_PRESSURE_KEY;        // "EasePressureHpaPerMinute"
extern const char* const EASE_WIND_SPEED_KEY;      // "EaseWindKnotsPerSecond"
extern const char* const EASE_WIND_DIRECTION_KEY;  // "EaseWindDegreesPerSecond"
extern const char* const EASE_TEMPERATURE_KEY;     // "EaseTemperatureCPerMinute"
extern const char* const EASE_VISIBILITY_KEY;      // "EaseVisibilityPercentPerStep"
extern const char* const EASE_CLOUD_KEY;           // "EaseCloudFeetPerMinute"
extern const char* const EASE_LONGEST_KEY;         // "EaseLongestMinutes"

constexpr double EASE_RADIUS_DEFAULT_NM = 60.0;
constexpr double EASE_RADIUS_MAX_NM = 500.0;
constexpr double EASE_SPEED_UP_MAX = 100.0;

struct FollowEasingState {
    double RadiusNm;  // 0: off
    double SpeedUp;   // 1: real time
    EaseRates Rates;
    EaseBook Book;
};
extern FollowEasingState Easing;

// Defaults; the book empty.
void EasingReset();
// At start, with following's settings.
void EasingLoadSettings();

// A station at distanceNm from the aircraft holds current; following would write wanted (its
// report over it). True when the station is to be eased toward wanted instead of written now:
// it began, or was retargeted from where it stands. False: write wanted at once (beyond the
// radius, where the transition it had ends; nothing to ease; the book full).
bool EasingTakes(const WeatherBlock& current, const WeatherBlock& wanted, double distanceNm);

// Every tick of following: the stations due a step are asked what they hold and given their
// next step, unless the user changed them since their last (their transition ends there) or
// they have left the radius around the aircraft (read anew: they get their report's weather at
// once). followBook: the record of what following wrote, kept true with each step; tickMs: how
// often this is called, the shortest time between two steps.
// Returns the steps written.
int32_t EasingTick(FollowBook* followBook, uint32_t tickMs);

// Following turned off, or another simulator: each station still as its last step left it
// gets its report's weather now; the book empties.
void EasingFinishAll(FollowBook* followBook);

// Stations in transition, for the status.
int32_t EasingCount();
