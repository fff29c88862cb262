// Following real weather (Edit > Follow Real Weather, a checked item kept in the settings):
// every FollowMinutes the reports within FollowRadiusNm of the aircraft are fetched, and each
// is written to its station in the simulator as an opened file is (its block requested and
// read, the report applied over it, written back), a few stations a tick. The window's shown
// source and its Undo history are left alone: the station request is given back to the
// shown source after each station, and a cycle records no step. A station the simulator does
// not know is skipped and counted; one the user changed by hand since it was written keeps
// the user's weather until a newer report for it comes. A failed fetch writes nothing and
// is tried again on the schedule's waits, around where the aircraft is by then. An area
// whose answer reaches the service's cap is asked again in parts (realweather/area_plan.h).
// The state shows in the title, never in a box.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/http.h"
#include "platform/kernel.h"
#include "realweather/area_plan.h"
#include "realweather/fetch_schedule.h"
#include "realweather/follow_book.h"
#include "realweather/report_answer.h"
#include "realweather/report_source.h"
#include "weather/weather_block.h"

// The window's timer for real weather: a tick a second runs RealWeatherTick.
constexpr uint32_t TIMER_REAL_WEATHER = 1013;
constexpr uint32_t REAL_WEATHER_PERIOD_MS = 1000;

constexpr double FOLLOW_RADIUS_DEFAULT_NM = 100.0;
constexpr double FOLLOW_RADIUS_MIN_NM = 5.0;
constexpr double FOLLOW_RADIUS_MAX_NM = 500.0;
// Stations a tick writes at most: each costs two or three exchanges with the module, so a
// tick stays well inside 20 ms of the window's CPU (the module's answers add their own time,
// some 10 ms a station under Wine, during which the window waits).
constexpr int32_t FOLLOW_STATIONS_PER_TICK = 4;
// While the aircraft's position is not known (the global weather is in force there), a
// cycle is tried again after this long.
constexpr int64_t FOLLOW_POSITION_WAIT_SECONDS = 120;
// A station whose answer has not come yet is asked again on the next ticks, this many times
// in all, before it counts as unknown.
constexpr int32_t FOLLOW_STATION_TRIES = 3;
constexpr size_t FOLLOW_STATUS_SIZE = 160;
constexpr size_t FOLLOW_PROBLEM_SIZE = 128;

enum FollowPhase : uint8_t {
    FOLLOW_OFF = 0,
    FOLLOW_IDLE = 1,      // waiting for the next cycle
    FOLLOW_FETCHING = 2,  // a call in flight, or the next waits for its turn
    FOLLOW_WRITING = 3,   // the reports are written a few a tick
};

// What keeps the status line from the counts of the last cycle.
enum FollowNote : uint8_t {
    FOLLOW_NOTE_NONE = 0,
    FOLLOW_NOTE_PROBLEM = 1,       // the last call failed: Problem says why
    FOLLOW_NOTE_NO_SIMULATOR = 2,  // not connected
    FOLLOW_NOTE_NO_POSITION = 3,   // the aircraft's block gives no position
    FOLLOW_NOTE_NO_SOURCE = 4,     // ReportSource has no area form
};

// What one station's write came to.
enum FollowStationResult : uint8_t {
    FOLLOW_STATION_SET = 0,
    FOLLOW_STATION_UP_TO_DATE = 1,
    FOLLOW_STATION_KEPT = 2,
    FOLLOW_STATION_UNKNOWN = 3,      // the simulator has no weather for it
    FOLLOW_STATION_OUTSIDE = 4,      // the box's corner, beyond the radius: left alone
    FOLLOW_STATION_LINK_FAILED = 5,  // tried again on a later tick
    FOLLOW_STATION_LATE = 6,         // the module has not answered the station's request yet
    FOLLOW_STATION_TOO_OLD = 7,      // the report aged beyond REPORT_MAX_AGE_SECONDS before its turn
};

// The follow's owner: the settings, the schedule and the book, one cycle's reports and
// counts, and the status line. Large: reset in place by FollowReset, never copied. The
// schedule is the one of every call to the weather service, the one-station command's too
// (realweather_window/station_weather.cpp), so that both together keep to the service's rules.
struct FollowWeatherState {
    bool On;
    int32_t Minutes;
    double RadiusNm;
    ReportSource Source;  // the area form of ReportSource
    FetchSchedule Schedule;
    FollowBook Book;
    WindowHandle BookSimulator;  // the simulator the book's writes went to

    FollowPhase Phase;
    double Latitude, Longitude;  // of the aircraft, when the cycle's last try began
    AreaPlan Plan;               // the calls of this try around it
    GeoBox Asking;               // the box whose call comes next (or is in flight)
    bool HasAsking;
    // A call failed: the next try reads the aircraft's position again and starts a new plan.
    bool TryAgain;
    uint32_t Generation;  // of the fetch in flight; 0: none
    HttpRequest Request;
    ReportTable Table;  // the reports of this cycle's answers
    int32_t WriteNext;  // the next report of Table to write
    int32_t LateTries;  // times the module's answer for it was not there yet
    FollowCounts Counts;
    int32_t CycleTooOld;  // reports of this cycle's answers too old to use
    int32_t CycleAhead;   // and those dated ahead of the computer's clock
    int64_t AnsweredAt;   // when the cycle's last answer came (UTC)

    bool HasResult;  // a cycle has written its reports
    FollowCounts LastCounts;
    int64_t LastAt;  // UTC

    uint8_t Note;  // FollowNote
    char Problem[FOLLOW_PROBLEM_SIZE];
    int64_t PositionRetryAt;   // on the schedule's clock
    int32_t LastTickStations;  // stations the last tick went through
    char Status[FOLLOW_STATUS_SIZE];
};
extern FollowWeatherState Follow;

// Off, with the settings' defaults.
void FollowReset();
// At start: ReportSource, FollowMinutes, FollowRadiusNm and whether following was on.
void FollowLoadSettings();
// IDM_FOLLOW_WEATHER: on or off, kept in the settings file.
void FollowToggleCommand();
void FollowSetOn(bool on);
bool FollowIsOn();
// Every timer tick: begins a cycle when due, starts its calls when the schedule allows,
// writes a few stations. A write phase still running when the next cycle is due (a dialog
// held the window, the module stopped answering) ends unfinished, and the new cycle begins.
void FollowTick();
// An answer of the fetch worker that is not the one-station command's.
void FollowFetchDone(const FetchResult& result);
// Writes one report to its station without changing what the window shows; the book and
// the counts are the caller's. A report older than REPORT_MAX_AGE_SECONDS at now is not written.
FollowStationResult FollowWriteStation(const FetchedReport& report, double latitude, double longitude,
                                       double radiusNm, int64_t now, FollowBook* book);
// The status line for the title: "" while off.
void FormatFollowStatus(const FollowWeatherState& follow, const FetchClock& now, char* out, size_t outSize);
// The clocks of real weather now: the schedule's (the monotonic one) and UTC.
FetchClock RealWeatherClockNow();
