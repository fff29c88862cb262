// Real weather at one station (Edit > Real Weather at Station...): a small prompt for the
// station and a UTC time, one fetch on the window's fetch worker, and then the Set from
// METAR dialog opened with the report and its age, whose OK writes it exactly as a pasted
// report is written (one Undo step, to the station the report names). A fetch that brings
// no report opens the same dialog empty, saying why; nothing is written. The fetch keeps to
// the schedule following uses (Follow.Schedule), and its answer goes back into it: a wait of
// a few seconds is waited out, a longer one opens the dialog saying when to ask again. The window never
// waits: the answer comes as PLATFORM_FETCH_DONE_MESSAGE, and RealWeatherFetchDone hands it
// to this command or to following (realweather_window/follow_weather.h), whichever started it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editing/keep_dialogs.h"
#include "platform/files.h"
#include "platform/http.h"
#include "realweather/report_answer.h"
#include "realweather/report_source.h"
#include "realweather_window/real_weather_settings.h"

// The prompt's template and items; resources/dialog_ids.h holds the same numbers for the
// resource script (a redefinition with the same value is allowed).
constexpr const char* REAL_WEATHER_TEMPLATE = "REALWX";
#ifndef IDC_REALWX_STATION
#define IDC_REALWX_STATION 1121
#define IDC_REALWX_TIME 1122
#define IDC_REALWX_NOTE 1123
#endif

// The prompt: the station (prefilled with the station shown) and a UTC time (empty for the
// latest report). The caller sets ShownStation and Now; OK leaves Station and the time.
struct RealWeatherPrompt {
    char ShownStation[5] = {};
    int64_t Now = 0;
    char Station[5] = {};
    bool Latest = true;
    int64_t Asked = 0;  // UTC seconds, when not Latest
};
extern const TextDialogHooks RealWeatherPromptHooks;
// What the prompt's note says for the texts typed; true when they may be fetched.
bool JudgePrompt(const char* stationText, const char* timeText, int64_t now, RealWeatherPrompt* read,
                 char* note, size_t noteSize);

// A wait the schedule asks for that is waited out; a longer one is told to the user instead.
constexpr int64_t STATION_FETCH_SHORT_WAIT_SECONDS = 5;

enum StationFetchPhase : uint8_t {
    STATION_FETCH_IDLE = 0,
    STATION_FETCH_WAITING = 1,    // the worker is busy (a follow fetch), or a short wait of the
                                  // schedule: started on a later tick
    STATION_FETCH_IN_FLIGHT = 2,  // handed to the worker
    STATION_FETCH_READY = 3,      // answered: the dialog opens as soon as the window is free
};

// The one-station fetch's owner: what was asked, the request, and the dialog it prepares. All
// of its state at start is zero, so that its megabyte lies in the program's uninitialised
// data, not in the file.
struct StationFetchState {
    StationFetchPhase Phase = STATION_FETCH_IDLE;
    uint32_t Generation = 0;
    char Station[5] = {};
    bool PastTime = false;  // the report as it was at Asked; else the latest
    int64_t Asked = 0;
    ReportSource Source{};
    HttpRequest Request{};
    ReportTable Table{};     // the answer read
    MetarSession Session{};  // the dialog, prefilled (or saying why no report came)
    // When the answer read above held the station's report: its URL and when it came. The same
    // question within FETCH_SAME_URL_SECONDS is answered from it, with no call.
    bool Answered = false;
    int64_t AnsweredAt = 0;  // on the schedule's clock
    char AnsweredUrl[HTTP_URL_SIZE] = {};
};
extern StationFetchState StationFetch;
// Idle, in place (the state is too large for a temporary on the stack).
void StationFetchReset();

// IDM_REAL_WEATHER.
void RealWeatherCommand();
// PLATFORM_FETCH_DONE_MESSAGE: takes the answer and hands it to its owner.
void RealWeatherFetchDone();
// Every timer tick: a waiting fetch starts, a prepared dialog opens once the window is free,
// and following goes on (FollowTick).
void RealWeatherTick();
