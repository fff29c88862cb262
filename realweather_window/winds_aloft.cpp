#include "realweather_window/winds_aloft.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/placement_store.h"
#include "display/shell.h"
#include "realweather/utc_time.h"
#include "realweather_window/real_weather_settings.h"

const char* const INCLUDE_WINDS_KEY = "IncludeWindsAloft";
const char* const WINDS_SOURCE_KEY = "WindsSource";

WindsService WindsAloft;
WindsFetch FollowWinds;
WindsFetch StationWinds;

namespace {

constexpr int32_t MODEL_VARIABLES = 5;  // HGT, TMP, RH, UGRD, VGRD
// Their parameters: discipline 0, category and number.
constexpr uint8_t MODEL_PARAMETERS[MODEL_VARIABLES][2] = {{3, 5}, {0, 0}, {1, 1}, {2, 2}, {2, 3}};
constexpr uint8_t LEVEL_ISOBARIC = 100;

// Forgets what a user asked for; the stores' values stay where they are (only an answer
// writes them, so that a reset does not touch megabytes no answer used).
void ResetFetch(WindsFetch* fetch) {
    fetch->Phase = WINDS_IDLE;
    fetch->Outcome = WINDS_NONE;
    fetch->Time = 0;
    fetch->Box = GeoBox{};
    fetch->Run = 0;
    fetch->StepsBack = 0;
    fetch->FirstHour = 0;
    fetch->Slot = 0;
    fetch->Generation = 0;
    fetch->Request = HttpRequest{};
    fetch->Problem[0] = 0;
    fetch->MissingRun = 0;
    fetch->MissingAt = 0;
    for (WindsHour& hour : fetch->Hours) {
        hour.Held = false;
        hour.Run = 0;
        hour.ForecastHour = 0;
        hour.Box = GeoBox{};
        hour.Store.FieldCount = 0;
        hour.Store.ValueCount = 0;
    }
}

bool SameBox(const GeoBox& a, const GeoBox& b) {
    return a.MinLat == b.MinLat && a.MinLon == b.MinLon && a.MaxLat == b.MaxLat && a.MaxLon == b.MaxLon;
}

// The slot holding that hour of the run asked for over the box asked for; -1 when none.
int32_t SlotHolding(const WindsFetch& fetch, int32_t forecastHour) {
    for (int32_t slot = 0; slot < 2; ++slot) {
        const WindsHour& hour = fetch.Hours[slot];
        if (hour.Held && hour.Run == fetch.Run && hour.ForecastHour == forecastHour &&
            SameBox(hour.Box, fetch.Box))
            return slot;
    }
    return -1;
}

bool BothHoursHeld(const WindsFetch& fetch) {
    return SlotHolding(fetch, fetch.FirstHour) >= 0 && SlotHolding(fetch, fetch.FirstHour + 1) >= 0;
}

// Every variable at every level asked for: an answer ended after a whole message reads well
// but lacks the rest, and a level missing from one hour would be a level missing.
bool AnswerWhole(const GribStore& store) {
    for (int32_t level = 0; level < MODEL_LEVEL_COUNT; ++level)
        for (const auto& parameter : MODEL_PARAMETERS)
            if (GribFind(store, 0, parameter[0], parameter[1], LEVEL_ISOBARIC,
                         MODEL_LEVELS_HPA[level] * 100.0) == nullptr)
                return false;
    return true;
}

void Fail(WindsFetch* fetch, const char* problem) {
    std::snprintf(fetch->Problem, sizeof fetch->Problem, "%s", problem);
    fetch->Outcome = WINDS_FAILED;
    fetch->Phase = WINDS_IDLE;
}

// The hours of the run asked for around the time; false (and failed) past the last hour.
bool PlanHours(WindsFetch* fetch) {
    double fraction = 0;
    if (ModelHoursAround(fetch->Run, fetch->Time, &fetch->FirstHour, &fraction)) {
        // On the hour, that hour and the one before: the pair the last cycle held serves still.
        if (fraction == 0 && fetch->FirstHour > 0) fetch->FirstHour--;
        return true;
    }
    Fail(fetch, "the model has no forecast for that time");
    return false;
}

// Held already, or the calls wait for their turn: WindsContinue, once the reports have had the
// worker.
void HoldOrWait(WindsFetch* fetch) {
    if (BothHoursHeld(*fetch)) {
        fetch->Outcome = WINDS_HELD;
        fetch->Phase = WINDS_IDLE;
        return;
    }
    fetch->Outcome = WINDS_NONE;
    fetch->Phase = WINDS_WAITING;
}

const char* Host() { return WindsAloft.Source.Host[0] != 0 ? WindsAloft.Source.Host : "the model's service"; }

// A 404: the run's files are not there (not yet published, or gone). One run back, at most
// MODEL_RUN_STEPS_BACK.
bool StepBack(WindsFetch* fetch, const FetchClock& now) {
    if (fetch->StepsBack >= MODEL_RUN_STEPS_BACK) return false;
    if (fetch->StepsBack == 0) {
        fetch->MissingRun = fetch->Run;
        fetch->MissingAt = now.Utc;
    }
    fetch->Run -= MODEL_RUN_SPACING_SECONDS;
    fetch->StepsBack++;
    if (PlanHours(fetch)) HoldOrWait(fetch);
    return true;
}

}  // namespace

void WindsReset() {
    WindsAloft.On = true;
    WindsAloft.SourceRead = ModelSourceParse("", &WindsAloft.Source);
    WindsAloft.Schedule = ModelSchedule{};
    WindsAloft.Refusal[0] = 0;
    ResetFetch(&FollowWinds);
    ResetFetch(&StationWinds);
}

void WindsLoadSettings() {
    WindsReset();
    char text[MODEL_TEMPLATE_SIZE];
    LoadSettingsValue(INCLUDE_WINDS_KEY, text, sizeof text);
    WindsAloft.On = std::strcmp(text, "0") != 0;
    LoadSettingsValue(WINDS_SOURCE_KEY, text, sizeof text);
    WindsAloft.SourceRead = ModelSourceParse(text, &WindsAloft.Source);
}

bool WindsAreOn() { return WindsAloft.On; }

void WindsSetOn(bool on) {
    WindsAloft.On = on;
    if (!on) {
        WindsDrop(&FollowWinds);
        WindsDrop(&StationWinds);
    }
    SaveSettingsValue(INCLUDE_WINDS_KEY, on ? "1" : "0");
}

void WindsAsk(WindsFetch* fetch, double latitude, double longitude, double radiusNm, int64_t time, bool past,
              const FetchClock& now) {
    if (WindsPending(*fetch)) return;
    fetch->Problem[0] = 0;
    if (!WindsAloft.SourceRead) {
        fetch->Outcome = WINDS_NO_SOURCE;
        fetch->Phase = WINDS_IDLE;
        return;
    }
    fetch->Time = time;
    // The area held is kept while the place is well inside it: no call for a new box every cycle.
    const bool anyHeld = fetch->Hours[0].Held || fetch->Hours[1].Held;
    if (!anyHeld || !ModelBoxStillServes(fetch->Box, latitude, longitude))
        fetch->Box = ModelBoxAround(latitude, longitude, radiusNm);
    int64_t run = past ? ModelRunAtOrBefore(time) : ModelNewestRun(now.Utc);
    if (past && !ModelRunKept(run, now.Utc)) {
        fetch->Outcome = WINDS_NOT_KEPT;
        fetch->Phase = WINDS_IDLE;
        return;
    }
    // The newest run was not out a little while ago: the one before serves until it is.
    if (!past && run == fetch->MissingRun && now.Utc - fetch->MissingAt < WINDS_MISSING_RUN_SECONDS)
        run -= MODEL_RUN_SPACING_SECONDS;
    fetch->Run = run;
    fetch->StepsBack = 0;
    if (PlanHours(fetch)) HoldOrWait(fetch);
}

void WindsContinue(WindsFetch* fetch, const FetchClock& now) {
    if (fetch->Phase != WINDS_WAITING) return;
    int32_t wanted = fetch->FirstHour;
    if (SlotHolding(*fetch, wanted) >= 0) wanted++;
    if (SlotHolding(*fetch, wanted) >= 0) {
        fetch->Outcome = WINDS_HELD;
        fetch->Phase = WINDS_IDLE;
        return;
    }
    // The slot not holding the other hour of the two.
    const int32_t other = SlotHolding(*fetch, wanted == fetch->FirstHour ? wanted + 1 : fetch->FirstHour);
    const int32_t slot = other == 0 ? 1 : 0;
    HttpRequest& request = fetch->Request;
    request = HttpRequest{};
    const ModelRequest asked = {fetch->Run, wanted, fetch->Box};
    if (!ModelBuildUrl(WindsAloft.Source, asked, request.Url, sizeof request.Url)) {
        Fail(fetch, "WindsSource in Nimbrel.ini makes no address for this area");
        return;
    }
    const int64_t at = ModelNextCallAt(WindsAloft.Schedule, request.Url, now.Tick);
    if (at > now.Tick) {
        // A wait of the service's asking: the stations are not held up for it.
        if (at - now.Tick > WINDS_SHORT_WAIT_SECONDS) {
            char problem[WINDS_PROBLEM_SIZE];
            if (WindsAloft.Refusal[0] != 0)
                std::snprintf(problem, sizeof problem, "%s", WindsAloft.Refusal);
            else
                std::snprintf(problem, sizeof problem, "%.80s was asked for this forecast a moment ago",
                              Host());
            Fail(fetch, problem);
        }
        return;
    }
    std::snprintf(request.UserAgent, sizeof request.UserAgent, "%s", REAL_WEATHER_USER_AGENT);
    const uint32_t generation = PlatformFetchStart(Shell.MainWindow, request);
    if (generation == 0) return;  // the worker is busy: a later tick
    ModelCallStarted(&WindsAloft.Schedule, request.Url, now.Tick);
    fetch->Generation = generation;
    fetch->Slot = slot;
    fetch->Hours[slot].Held = false;
    fetch->Hours[slot].Run = fetch->Run;
    fetch->Hours[slot].ForecastHour = wanted;
    fetch->Hours[slot].Box = fetch->Box;
    fetch->Phase = WINDS_IN_FLIGHT;
}

bool WindsFetchDone(WindsFetch* fetch, const FetchResult& result, const FetchClock& now) {
    if (fetch->Phase != WINDS_IN_FLIGHT || fetch->Generation == 0 || result.Generation != fetch->Generation)
        return false;
    fetch->Generation = 0;
    const HttpAnswer& answer = result.Answer;
    const bool answered = answer.Failure == HTTP_ANSWERED;
    ModelCallEnded(&WindsAloft.Schedule, answered ? answer.Status : 0, now.Tick);
    if (answered && answer.Status != 403 && answer.Status != 429 && answer.Status != 503)
        WindsAloft.Refusal[0] = 0;
    if (answered && answer.Status == 404 && StepBack(fetch, now)) return true;
    bool unreadable = false;
    if (answered && answer.Status == 200) {
        WindsHour& hour = fetch->Hours[fetch->Slot];
        const auto* bytes = reinterpret_cast<const uint8_t*>(result.Body);
        if (bytes != nullptr && GribRead(bytes, answer.BodyLength, hour.Store) && AnswerWhole(hour.Store)) {
            hour.Held = true;
            fetch->Phase = WINDS_WAITING;  // the next hour after the reports waiting, if any
            return true;
        }
        hour.Store.FieldCount = 0;
        unreadable = true;
    }
    char problem[WINDS_PROBLEM_SIZE];
    WindsProblemText(answer, unreadable, Host(), problem, sizeof problem);
    // Said again while the schedule's wait after it lasts.
    const bool refusal = answered && (answer.Status == 403 || answer.Status == 429 || answer.Status == 503);
    if (refusal) std::memcpy(WindsAloft.Refusal, problem, sizeof problem);
    Fail(fetch, problem);
    return true;
}

bool WindsPending(const WindsFetch& fetch) {
    return fetch.Phase == WINDS_WAITING || fetch.Phase == WINDS_IN_FLIGHT;
}

void WindsDrop(WindsFetch* fetch) {
    if (fetch->Phase == WINDS_IN_FLIGHT) {
        PlatformFetchCancel();
        fetch->Hours[fetch->Slot].Held = false;
    }
    fetch->Generation = 0;
    fetch->Phase = WINDS_IDLE;
    if (fetch->Outcome == WINDS_NONE) fetch->Outcome = WINDS_FAILED;
}

bool WindsProfileAt(const WindsFetch& fetch, double latitude, double longitude, int64_t time,
                    ModelProfile* profile) {
    if (fetch.Outcome != WINDS_HELD) return false;
    const int32_t early = SlotHolding(fetch, fetch.FirstHour);
    const int32_t late = SlotHolding(fetch, fetch.FirstHour + 1);
    if (early < 0 || late < 0) return false;
    // Hours around the cycle's time: an older report takes the early one.
    const int64_t earlyTime = fetch.Run + int64_t{fetch.FirstHour} * 3600;
    double fraction = static_cast<double>(time - earlyTime) / 3600.0;
    fraction = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    return ModelProfileAt(fetch.Hours[early].Store, fetch.Hours[late].Store, fraction, latitude, longitude,
                          profile);
}

uint64_t WindsStamp(const WindsFetch& fetch) {
    if (fetch.Outcome != WINDS_HELD) return 0;
    return static_cast<uint64_t>(fetch.Run) * 1000 + static_cast<uint64_t>(fetch.FirstHour) + 1;
}

void WindsClause(const WindsFetch& fetch, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    out[0] = 0;
    if (!WindsAloft.On) return;
    switch (fetch.Outcome) {
        case WINDS_HELD:
            std::snprintf(out, outSize, "winds aloft %02dZ+%dh",
                          static_cast<int>(UtcDateFromUnix(fetch.Run).Hour),
                          static_cast<int>(fetch.FirstHour));
            return;
        case WINDS_FAILED:
            std::snprintf(out, outSize, "winds aloft unavailable: %s; surface only", fetch.Problem);
            return;
        case WINDS_NOT_KEPT:
            std::snprintf(
                out, outSize,
                "winds aloft unavailable: the model's runs of that time are no longer kept; surface only");
            return;
        case WINDS_NO_SOURCE:
            std::snprintf(out, outSize,
                          "winds aloft unavailable: WindsSource in Nimbrel.ini is no URL; surface only");
            return;
        default:
            return;
    }
}

void WindsProblemText(const HttpAnswer& answer, bool unreadable, const char* host, char* out,
                      size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    if (answer.Failure == HTTP_TOO_LARGE)
        std::snprintf(out, outSize, "%s sent over 2 MB", host);
    else if (answer.Failure == HTTP_CUT_SHORT)
        std::snprintf(out, outSize, "%s cut its answer short", host);
    else if (answer.Failure != HTTP_ANSWERED)
        std::snprintf(out, outSize, "cannot reach %s (%s)", host,
                      answer.Message[0] != 0 ? answer.Message : "failed");
    else if (answer.Status == 404)
        std::snprintf(out, outSize, "%s has none of the last %d runs", host,
                      static_cast<int>(MODEL_RUN_STEPS_BACK + 1));
    else if (answer.Status != 200)
        std::snprintf(out, outSize, "%s answered %d", host, static_cast<int>(answer.Status));
    else if (unreadable)
        std::snprintf(out, outSize, "%s's answer is no forecast Nimbrel can read", host);
    else
        std::snprintf(out, outSize, "%s sent nothing", host);
}
