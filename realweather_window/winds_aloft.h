// Winds and temperatures aloft in the window (Edit > Include winds aloft, a checked item kept in
// the settings): the model's answers fetched on the window's fetch worker, one forecast hour a
// call, kept while they serve, and read for each station written. Two users ask for them, each
// with its own answers: following, around the aircraft at the time of its cycle, and Real
// Weather at Station, around the one station at its report's time. Both keep to one schedule
// (ModelSchedule: the service's own limits) and to one worker, on which the reports go first.
// A user whose answers cannot be had writes the surface only, and the station keeps the upper
// layers it had.
#pragma once

#include <cstddef>
#include <cstdint>

#include "grib/grib.h"
#include "platform/http.h"
#include "realweather/fetch_schedule.h"
#include "windsaloft/model_profile.h"
#include "windsaloft/model_schedule.h"
#include "windsaloft/model_source.h"

// Settings keys ("Settings" section of Nimbrel.ini).
extern const char* const INCLUDE_WINDS_KEY;  // "IncludeWindsAloft": 1 on (the default), 0 off
extern const char* const WINDS_SOURCE_KEY;   // "WindsSource": a URL template, empty for the default

constexpr size_t WINDS_PROBLEM_SIZE = 128;
constexpr size_t WINDS_CLAUSE_SIZE = 192;
// A run that answered 404 is not asked for again for this long: its files are not out yet.
constexpr int64_t WINDS_MISSING_RUN_SECONDS = 30 * 60;
// A wait of the schedule this long or longer is not waited out: the stations are written without.
constexpr int64_t WINDS_SHORT_WAIT_SECONDS = 5;
// Real Weather at Station asks for this much around its station (plus the model's margin).
constexpr double WINDS_STATION_RADIUS_NM = 30.0;

// What the window's winds have in common: whether they are wanted, where they come from, and
// the schedule every call keeps to.
struct WindsService {
    bool On;
    bool SourceRead;  // Source holds the setting's template (else the setting is no template)
    ModelSource Source;
    ModelSchedule Schedule;
    char Refusal[WINDS_PROBLEM_SIZE];  // why the service's last answer refused: said while its wait lasts
};
extern WindsService WindsAloft;

enum WindsPhase : uint8_t {
    WINDS_IDLE = 0,       // nothing asked, or what was asked came (or failed)
    WINDS_WAITING = 1,    // the next call waits for the schedule or the worker
    WINDS_IN_FLIGHT = 2,  // handed to the worker
};

enum WindsOutcome : uint8_t {
    WINDS_NONE = 0,      // nothing asked yet
    WINDS_HELD = 1,      // both hours around the time asked are held
    WINDS_FAILED = 2,    // a call failed: Problem says why
    WINDS_NOT_KEPT = 3,  // a past time the service keeps no run for
    WINDS_NO_SOURCE = 4  // WindsSource in Nimbrel.ini is no template
};

// One forecast hour's answer. The store is large: it lies in the program's uninitialised data
// and is written only when an answer comes.
struct WindsHour {
    bool Held;
    int64_t Run;
    int32_t ForecastHour;
    GeoBox Box;
    GribStore Store;
};

// One user's winds: what it asked for, the call in flight, and the two hours it holds.
struct WindsFetch {
    WindsPhase Phase;
    WindsOutcome Outcome;
    int64_t Time;  // UTC: the time the profiles are for
    GeoBox Box;
    int64_t Run;        // the run asked for
    int32_t StepsBack;  // runs stepped back from the newest after a 404
    int32_t FirstHour;  // the earlier of the two forecast hours around Time
    int32_t Slot;       // the hour slot the call in flight fills
    uint32_t Generation;
    HttpRequest Request;
    char Problem[WINDS_PROBLEM_SIZE];
    int64_t MissingRun;  // the last run that answered 404, and when (UTC)
    int64_t MissingAt;
    WindsHour Hours[2];
};
extern WindsFetch FollowWinds;   // following's, around the aircraft
extern WindsFetch StationWinds;  // Real Weather at Station's

// Off is the setting's "0"; anything else (no setting at all too) is on.
void WindsReset();
void WindsLoadSettings();
bool WindsAreOn();
// IDM_WINDS_ALOFT: on or off, kept in the settings file.
void WindsSetOn(bool on);

// Asks for the hours around time for the box around a place (following: the box held while it
// still serves the aircraft). past: a time the user asked for, whose run is the one before it.
// Held hours that serve are used at once (Outcome WINDS_HELD, no call); else the calls wait for
// WindsContinue. now: the clocks of real weather.
void WindsAsk(WindsFetch* fetch, double latitude, double longitude, double radiusNm, int64_t time, bool past,
              const FetchClock& now);
// Starts the next call when the schedule and the worker let it go (a tick, a worker freed).
void WindsContinue(WindsFetch* fetch, const FetchClock& now);
// An answer of the worker: true when it was this user's call.
bool WindsFetchDone(WindsFetch* fetch, const FetchResult& result, const FetchClock& now);
// A call in flight or waiting to go.
bool WindsPending(const WindsFetch& fetch);
// Drops a call in flight or waiting; the hours held stay.
void WindsDrop(WindsFetch* fetch);

// The profile at a place for a time (clamped into the two hours held). False unless the hours
// are held and give a level there.
bool WindsProfileAt(const WindsFetch& fetch, double latitude, double longitude, int64_t time,
                    ModelProfile* profile);
// What says which answers the winds written come from, so that a station whose report is
// unchanged takes the next hour's winds: 0 when nothing is held.
uint64_t WindsStamp(const WindsFetch& fetch);

// "winds aloft 12Z+3h", "winds aloft unavailable: HOST answered 503; surface only", or "" when
// off or nothing was asked. For the title's status and the Set from METAR dialog's note.
void WindsClause(const WindsFetch& fetch, char* out, size_t outSize);

// Why a call brought no forecast, as a clause: "HOST answered 503", "cannot reach HOST (timed
// out)", "HOST cut its answer short", "HOST's answer is no forecast Nimbrel can read".
void WindsProblemText(const HttpAnswer& answer, bool unreadable, const char* host, char* out, size_t outSize);
