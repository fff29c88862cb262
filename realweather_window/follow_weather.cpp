#include "realweather_window/follow_weather.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/connection.h"
#include "display/placement_store.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "display/weather_write.h"
#include "editing/keep_texts.h"
#include "link/request_batch.h"
#include "platform/files.h"
#include "realweather/real_weather_texts.h"
#include "realweather/utc_time.h"
#include "realweather_window/real_weather_settings.h"
#include "weather/exchange.h"
#include "weather/metar.h"

FollowWeatherState Follow;

namespace {

// A simulator started anew has weather of its own: nothing in the book is true of it.
void ForgetOtherSimulator() {
    if (Connection.SimulatorWindow == 0 || Connection.SimulatorWindow == Follow.BookSimulator) return;
    FollowBookClear(&Follow.Book);
    Follow.BookSimulator = Connection.SimulatorWindow;
}

// A try of the cycle: the aircraft's position read now and the calls around it planned. A try
// after a failed call reads it again, so that the weather written after an outage is the
// weather around where the aircraft is by then; the cycle's time runs from its last try.
// now: the schedule's clock (FetchClock::Tick).
bool StartTry(int64_t now) {
    double latitude = 0, longitude = 0;
    bool placed = false;
    {
        const BusySpell busy;
        placed = ReadAircraftPosition(&latitude, &longitude);
    }
    if (!placed || !AreaPlanStart(&Follow.Plan, latitude, longitude, Follow.RadiusNm)) {
        Follow.Note = FOLLOW_NOTE_NO_POSITION;
        Follow.PositionRetryAt = now + FOLLOW_POSITION_WAIT_SECONDS;
        return false;
    }
    if (Follow.Note == FOLLOW_NOTE_NO_POSITION || Follow.Note == FOLLOW_NOTE_NO_SIMULATOR)
        Follow.Note = FOLLOW_NOTE_NONE;
    Follow.Latitude = latitude;
    Follow.Longitude = longitude;
    Follow.HasAsking = AreaPlanTake(&Follow.Plan, &Follow.Asking);
    Follow.TryAgain = false;
    ReportTableClear(&Follow.Table);
    Follow.CycleTooOld = 0;
    Follow.CycleAhead = 0;
    FetchCycleBegin(&Follow.Schedule, now);
    return true;
}

// now: the schedule's clock.
void TryStartCall(int64_t now) {
    if (Follow.Generation != 0) return;
    if (Follow.TryAgain) {
        // The position is read (an exchange) only once the schedule lets a call go.
        if (Shell.Busy || now < Follow.PositionRetryAt ||
            FetchNextCallAt(Follow.Schedule, nullptr, now) > now || !StartTry(now))
            return;
    }
    if (!Follow.HasAsking) return;
    HttpRequest& request = Follow.Request;
    request = HttpRequest{};
    if (!ReportBuildAreaUrl(Follow.Source, Follow.Asking, REPORT_NOW, request.Url, sizeof request.Url)) {
        Follow.Note = FOLLOW_NOTE_NO_SOURCE;
        Follow.Phase = FOLLOW_IDLE;
        FetchCycleEnd(&Follow.Schedule, now);
        return;
    }
    if (FetchNextCallAt(Follow.Schedule, request.Url, now) > now) return;
    std::snprintf(request.UserAgent, sizeof request.UserAgent, "%s", REAL_WEATHER_USER_AGENT);
    const uint32_t generation = PlatformFetchStart(Shell.MainWindow, request);
    if (generation == 0) return;  // the worker is busy (the one-station command): a later tick
    FetchCallStarted(&Follow.Schedule, request.Url, now);
    Follow.Generation = generation;
}

// now: the schedule's clock.
void BeginCycle(int64_t now) {
    if (!KeepConnected()) {
        Follow.Note = FOLLOW_NOTE_NO_SIMULATOR;
        return;
    }
    if (Shell.Busy || now < Follow.PositionRetryAt) return;
    if (Follow.Source.Template[0] == 0) {
        Follow.Note = FOLLOW_NOTE_NO_SOURCE;
        return;
    }
    if (!StartTry(now)) return;
    Follow.Phase = FOLLOW_FETCHING;
    TryStartCall(now);
}

// Whether the window shows the station a report names.
bool ShowsStationOf(const FetchedReport& report) {
    uint8_t icao[4];
    const UndoSourceKey shown = ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock);
    return shown.Kind == UNDO_SOURCE_STATION && ReadTargetStation(report.Report.Station, icao) &&
           std::memcmp(shown.Icao, icao, 4) == 0;
}

void CountResult(FollowStationResult result, FollowCounts* counts) {
    switch (result) {
        case FOLLOW_STATION_SET:
            counts->Set++;
            break;
        case FOLLOW_STATION_UP_TO_DATE:
            counts->UpToDate++;
            break;
        case FOLLOW_STATION_KEPT:
            counts->Kept++;
            break;
        case FOLLOW_STATION_UNKNOWN:
            counts->Unknown++;
            break;
        case FOLLOW_STATION_TOO_OLD:
            counts->TooOld++;
            break;
        default:
            break;
    }
}

// now: UTC, which the reports' ages are judged by.
void WriteSomeStations(int64_t now) {
    Follow.LastTickStations = 0;
    // The link is the window's: not inside a refresh or a dialog's exchange, and not while
    // the module fails to answer (each try could hold the window for a time-out).
    if (!KeepConnected() || Shell.Busy || Link.FailedExchanges != 0) return;
    while (Follow.LastTickStations < FOLLOW_STATIONS_PER_TICK && Follow.WriteNext < Follow.Table.Count) {
        const FollowStationResult result =
            FollowWriteStation(Follow.Table.Reports[Follow.WriteNext], Follow.Latitude, Follow.Longitude,
                               Follow.RadiusNm, now, &Follow.Book);
        if (result == FOLLOW_STATION_LINK_FAILED) return;
        // The module may answer a request a little later: the station is asked again next tick.
        if (result == FOLLOW_STATION_LATE && ++Follow.LateTries < FOLLOW_STATION_TRIES) return;
        // The window reads the station it shows again at once, so that nothing is built on
        // the weather from before the report (an edit, a report over it, an Undo).
        if (result == FOLLOW_STATION_SET && ShowsStationOf(Follow.Table.Reports[Follow.WriteNext]))
            RefreshWeather();
        CountResult(result == FOLLOW_STATION_LATE ? FOLLOW_STATION_UNKNOWN : result, &Follow.Counts);
        Follow.LateTries = 0;
        Follow.WriteNext++;
        Follow.LastTickStations++;
    }
    if (Follow.WriteNext < Follow.Table.Count) return;
    Follow.Phase = FOLLOW_IDLE;
    Follow.HasResult = true;
    Follow.LastCounts = Follow.Counts;
    Follow.LastAt = Follow.AnsweredAt;
}

void ShowStatus(const FetchClock& now) {
    char status[FOLLOW_STATUS_SIZE];
    FormatFollowStatus(Follow, now, status, sizeof status);
    if (std::strcmp(status, Follow.Status) == 0) return;
    std::memcpy(Follow.Status, status, sizeof status);
    SetTitleStatus(Follow.Status);
    UpdateTitle();
}

int32_t ReadSettingInteger(const char* key, int32_t fallback) {
    char text[32];
    LoadSettingsValue(key, text, sizeof text);
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<int32_t>(value);
}

double ReadSettingNumber(const char* key, double fallback) {
    char text[32];
    LoadSettingsValue(key, text, sizeof text);
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end == text || !std::isfinite(value) ? fallback : value;
}

// at: a moment of the schedule, shown in UTC.
void AppendNext(char* out, size_t outSize, const char* word, const FetchClock& now, int64_t at) {
    char clock[16];
    FormatUtcHourMinute(FetchClockUtc(now, at), clock, sizeof clock);
    const size_t used = std::strlen(out);
    if (used < outSize) std::snprintf(out + used, outSize - used, ", %s %s", word, clock);
}

}  // namespace

FollowStationResult FollowWriteStation(const FetchedReport& report, double latitude, double longitude,
                                       double radiusNm, int64_t now, FollowBook* book) {
    uint8_t icao[4];
    // GLOB is no station: a report naming it must not become the global weather.
    if (!ReadTargetStation(report.Report.Station, icao) || IcaoIsGlob(icao)) return FOLLOW_STATION_UNKNOWN;
    // Judged again at its turn: a write phase held up for hours must not set old weather.
    if (report.Time < now - REPORT_MAX_AGE_SECONDS) return FOLLOW_STATION_TOO_OLD;
    const BusySpell busy;
    WeatherBlock block{};
    switch (AskStation(icao, &block)) {
        case STATION_LINK_FAILED:
            return FOLLOW_STATION_LINK_FAILED;
        case STATION_NOT_YET:
            return FOLLOW_STATION_LATE;
        case STATION_UNKNOWN:
            return FOLLOW_STATION_UNKNOWN;
        default:
            break;
    }
    const double stationLatitude = BlockLatitude(block), stationLongitude = BlockLongitude(block);
    const bool placed = std::isfinite(stationLatitude) && std::isfinite(stationLongitude) &&
                        !(stationLatitude == 0.0 && stationLongitude == 0.0);
    if (placed && DistanceNm(latitude, longitude, stationLatitude, stationLongitude) > radiusNm)
        return FOLLOW_STATION_OUTSIDE;
    const uint8_t* body = block.Bytes + WEATHER_BODY_OFFSET;
    const uint64_t reportHash = FollowReportHash(report.Text, sizeof report.Text);
    switch (FollowDecide(*book, report.Report.Station, report.Time, reportHash, body)) {
        case FOLLOW_UP_TO_DATE:
            return FOLLOW_STATION_UP_TO_DATE;
        case FOLLOW_KEEP_USER:
            return FOLLOW_STATION_KEPT;
        default:
            break;
    }
    WeatherBlock after = block;
    MetarApply(report.Report, &after);
    // The station's own identifier, position and elevation: the body names what is replaced.
    KeepStationPlace(block, after);
    QueueWriteBack(after);
    if (LinkProcess() == 0) return FOLLOW_STATION_LINK_FAILED;
    FollowRecordWrite(book, report.Report.Station, report.Time, reportHash,
                      after.Bytes + WEATHER_BODY_OFFSET);
    return FOLLOW_STATION_SET;
}

void FollowReset() {
    std::memset(&Follow, 0, sizeof Follow);
    Follow.Minutes = FOLLOW_MINUTES_DEFAULT;
    Follow.RadiusNm = FOLLOW_RADIUS_DEFAULT_NM;
    Follow.Phase = FOLLOW_OFF;
}

void FollowLoadSettings() {
    FollowReset();
    Follow.Minutes = ClampFollowMinutes(ReadSettingInteger(FOLLOW_MINUTES_KEY, FOLLOW_MINUTES_DEFAULT));
    double radius = ReadSettingNumber(FOLLOW_RADIUS_KEY, FOLLOW_RADIUS_DEFAULT_NM);
    if (radius < FOLLOW_RADIUS_MIN_NM) radius = FOLLOW_RADIUS_MIN_NM;
    if (radius > FOLLOW_RADIUS_MAX_NM) radius = FOLLOW_RADIUS_MAX_NM;
    Follow.RadiusNm = radius;
    if (ReadSettingInteger(FOLLOW_WEATHER_KEY, 0) == 1) FollowSetOn(true);
}

bool FollowIsOn() { return Follow.On; }

FetchClock RealWeatherClockNow() { return {PlatformMonotonicMs() / 1000, PlatformUnixTime()}; }

void FollowSetOn(bool on) {
    const FetchClock now = RealWeatherClockNow();
    if (on && !Follow.On) {
        Follow.On = true;
        Follow.Phase = FOLLOW_IDLE;
        Follow.Note = FOLLOW_NOTE_NONE;
        Follow.HasResult = false;
        Follow.PositionRetryAt = 0;
        // A source without an area form leaves following on and saying so.
        if (!LoadReportSource(true, &Follow.Source)) {
            Follow.Source = ReportSource{};
            Follow.Note = FOLLOW_NOTE_NO_SOURCE;
        }
        FetchScheduleRestart(&Follow.Schedule, Follow.Minutes, now.Tick);
    } else if (!on && Follow.On) {
        // Stops at once: a fetch in flight is dropped unread, the rest of the cycle unwritten.
        if (Follow.Generation != 0) PlatformFetchCancel();
        Follow.Generation = 0;
        Follow.On = false;
        Follow.Phase = FOLLOW_OFF;
        Follow.Table.Count = 0;
        Follow.WriteNext = 0;
    }
    SaveSettingsValue(FOLLOW_WEATHER_KEY, on ? "1" : "0");
    ShowStatus(now);
}

void FollowToggleCommand() { FollowSetOn(!Follow.On); }

void FollowTick() {
    Follow.LastTickStations = 0;
    if (!Follow.On) return;
    const FetchClock now = RealWeatherClockNow();
    ForgetOtherSimulator();
    switch (Follow.Phase) {
        case FOLLOW_IDLE:
            if (FetchCycleDue(Follow.Schedule, now.Tick)) BeginCycle(now.Tick);
            break;
        case FOLLOW_FETCHING:
            TryStartCall(now.Tick);
            break;
        case FOLLOW_WRITING:
            if (FetchCycleDue(Follow.Schedule, now.Tick)) {
                // Outlived its cycle: what is left is as old as the next cycle's reports are new.
                Follow.Phase = FOLLOW_IDLE;
                Follow.Table.Count = 0;
                Follow.WriteNext = 0;
                BeginCycle(now.Tick);
                break;
            }
            WriteSomeStations(now.Utc);
            break;
        default:
            break;
    }
    ShowStatus(now);
}

void FollowFetchDone(const FetchResult& result) {
    if (!Follow.On || Follow.Generation == 0 || result.Generation != Follow.Generation) return;
    Follow.Generation = 0;
    const FetchClock now = RealWeatherClockNow();
    const HttpAnswer& answer = result.Answer;
    FetchOutcome outcome = JudgeHttpAnswer(answer);
    AnswerReading reading{};
    if (outcome == FETCH_SUCCESS && result.Body != nullptr)
        ReadReportAnswer(result.Body, answer.BodyLength, answer.BodyComplete != 0, now.Utc, &Follow.Table,
                         &reading);
    const bool heldNoReport = outcome == FETCH_SUCCESS && AnswerHeldNoReport(reading);
    if (heldNoReport) outcome = FETCH_FAILED;
    FetchCallEnded(&Follow.Schedule, outcome, RetryAfterSeconds(answer), now.Tick);
    if (outcome != FETCH_SUCCESS) {
        FetchProblemText(answer, heldNoReport, Follow.Source.Host, PROBLEM_CLAUSE, Follow.Problem,
                         sizeof Follow.Problem);
        Follow.Note = FOLLOW_NOTE_PROBLEM;
        // Nothing of a cycle with a failed call is written: the next try asks anew.
        ReportTableClear(&Follow.Table);
        Follow.CycleTooOld = 0;
        Follow.CycleAhead = 0;
        Follow.TryAgain = true;
        if (outcome == FETCH_REFUSED) {
            // Asking again will not help: the next cycle, at its time.
            FetchCycleEnd(&Follow.Schedule, now.Tick);
            Follow.Phase = FOLLOW_IDLE;
        }
        ShowStatus(now);
        return;
    }
    Follow.CycleTooOld += reading.TooOld;
    Follow.CycleAhead += reading.Ahead;
    AreaPlanAnswered(&Follow.Plan, Follow.Asking, reading.Lines, reading.NoRoom > 0);
    Follow.HasAsking = AreaPlanTake(&Follow.Plan, &Follow.Asking);
    if (Follow.HasAsking) {
        TryStartCall(now.Tick);
        ShowStatus(now);
        return;
    }
    FetchCycleEnd(&Follow.Schedule, now.Tick);
    Follow.Note = FOLLOW_NOTE_NONE;
    Follow.Phase = FOLLOW_WRITING;
    Follow.WriteNext = 0;
    Follow.LateTries = 0;
    Follow.Counts = FollowCounts{};
    Follow.Counts.TooOld = Follow.CycleTooOld;
    Follow.Counts.Ahead = Follow.CycleAhead;
    // Some stations farther away may not have been asked: said, from the nearest such place.
    Follow.Counts.SomeNotAsked = Follow.Plan.LeftOut;
    Follow.Counts.NotAskedBeyondNm = static_cast<int32_t>(std::floor(Follow.Plan.LeftOutBeyondNm));
    Follow.AnsweredAt = now.Utc;
    ShowStatus(now);
}

void FormatFollowStatus(const FollowWeatherState& follow, const FetchClock& now, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    out[0] = 0;
    if (!follow.On) return;
    char counts[FOLLOW_STATUS_SIZE], clock[16];
    switch (follow.Note) {
        case FOLLOW_NOTE_NO_SOURCE:
            std::snprintf(out, outSize,
                          "Real weather: ReportSource in Nimbrel.ini has no area ({bbox}) form");
            return;
        case FOLLOW_NOTE_NO_SIMULATOR:
            std::snprintf(out, outSize, "Real weather: waiting for the simulator");
            return;
        case FOLLOW_NOTE_NO_POSITION:
            std::snprintf(out, outSize, "Real weather: the aircraft's position is not known");
            AppendNext(out, outSize, "next try", now, follow.PositionRetryAt);
            return;
        case FOLLOW_NOTE_PROBLEM:
            Compose(out, outSize, "Real weather: %s", follow.Problem);
            if (follow.Phase == FOLLOW_FETCHING)
                AppendNext(out, outSize, "next try", now,
                           FetchNextCallAt(follow.Schedule, nullptr, now.Tick));
            else
                AppendNext(out, outSize, "next at", now, FetchNextCycleAt(follow.Schedule));
            return;
        default:
            break;
    }
    if (follow.Phase == FOLLOW_WRITING) {
        FormatUtcHourMinute(follow.AnsweredAt, clock, sizeof clock);
        std::snprintf(out, outSize, "Real weather %s: setting stations, %d of %d", clock,
                      static_cast<int>(follow.WriteNext), static_cast<int>(follow.Table.Count));
        return;
    }
    if (!follow.HasResult) {
        std::snprintf(out, outSize, "Real weather: fetching the reports around the aircraft");
        return;
    }
    const FollowCounts& last = follow.LastCounts;
    if (last.Set + last.UpToDate + last.Kept + last.NoReport + last.Unknown + last.TooOld + last.Ahead == 0)
        std::snprintf(counts, sizeof counts, "no reports within %d nm",
                      static_cast<int>(follow.RadiusNm + 0.5));
    else
        FollowStatusText(last, counts, sizeof counts);
    FormatUtcHourMinute(follow.LastAt, clock, sizeof clock);
    Compose(out, outSize, "Real weather %s: %s", clock, counts);
    if (follow.Phase == FOLLOW_FETCHING)
        std::snprintf(out + std::strlen(out), outSize - std::strlen(out), ", fetching anew");
    else
        AppendNext(out, outSize, "next at", now, FetchNextCycleAt(follow.Schedule));
}
