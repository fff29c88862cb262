#include "realweather_window/station_weather.h"

#include <cstdio>
#include <cstring>

#include "display/error_box.h"
#include "display/keeping_menu.h"
#include "display/metar_commands.h"
#include "display/pending_apply.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "display/undo_steps.h"
#include "display/weather_lists.h"
#include "display/weather_write.h"
#include "editing/keep_texts.h"
#include "platform/dialog.h"
#include "realweather/real_weather_texts.h"
#include "realweather/station_id.h"
#include "realweather_window/follow_weather.h"

static_assert(REPORT_URL_SIZE <= HTTP_URL_SIZE, "a report URL must fit a request");

StationFetchState StationFetch;

namespace {

constexpr int32_t OK_BUTTON = 1;

void ShownStationText(char out[5]) {
    out[0] = 0;
    if (Refresh.ShownMode == MODE_STATION) {
        StationText(Exchange.Request.Bytes + SRQ_ICAO, out);
        return;
    }
    // The weather at the aircraft names the station it was taken from.
    const uint8_t* icao = Exchange.CurrentBlock.Bytes + OFS_ICAO;
    uint8_t read[4];
    char text[5];
    StationText(icao, text);
    if (Refresh.ShownMode == MODE_AIRCRAFT && !IcaoIsGlob(icao) && ReadTargetStation(text, read))
        std::memcpy(out, text, 5);
}

// The note under the fields says what will be fetched, or what to type; OK only for texts
// that can be fetched.
void ShowPromptNote(DialogHandle dialog, const RealWeatherPrompt& prompt) {
    char station[16], time[48], note[REAL_WEATHER_TEXT_SIZE];
    PlatformGetItemText(dialog, IDC_REALWX_STATION, station, sizeof station);
    PlatformGetItemText(dialog, IDC_REALWX_TIME, time, sizeof time);
    RealWeatherPrompt read;
    PlatformEnableItem(dialog, OK_BUTTON, JudgePrompt(station, time, prompt.Now, &read, note, sizeof note));
    PlatformSetItemText(dialog, IDC_REALWX_NOTE, note);
}

void PromptOpen(DialogHandle dialog, void* context) {
    auto& prompt = *static_cast<RealWeatherPrompt*>(context);
    PlatformSetItemText(dialog, IDC_REALWX_STATION, prompt.ShownStation);
    PlatformSetItemText(dialog, IDC_REALWX_TIME, "");
    ShowPromptNote(dialog, prompt);
}

void PromptChanged(DialogHandle dialog, int32_t controlId, void* context) {
    if (controlId == IDC_REALWX_STATION || controlId == IDC_REALWX_TIME)
        ShowPromptNote(dialog, *static_cast<RealWeatherPrompt*>(context));
}

bool PromptAccept(DialogHandle dialog, void* context) {
    auto& prompt = *static_cast<RealWeatherPrompt*>(context);
    char station[16], time[48], note[REAL_WEATHER_TEXT_SIZE];
    PlatformGetItemText(dialog, IDC_REALWX_STATION, station, sizeof station);
    PlatformGetItemText(dialog, IDC_REALWX_TIME, time, sizeof time);
    RealWeatherPrompt read = prompt;
    if (!JudgePrompt(station, time, prompt.Now, &read, note, sizeof note)) return false;
    prompt = read;
    return true;
}

// The host for messages: the source's own, or the default service's.
const char* SourceHost(const ReportSource& source) {
    return source.Host[0] != 0 ? source.Host : "aviationweather.gov";
}

// The dialog, empty, saying when the service may be asked (at: on the schedule's clock).
void PrepareWaitSession(FetchWait wait, const FetchClock& now, int64_t at) {
    MetarSession& session = StationFetch.Session;
    session = MetarSession{};
    FetchWaitText(wait, FetchClockUtc(now, at), SourceHost(StationFetch.Source), session.Note,
                  sizeof session.Note);
    StationFetch.Phase = STATION_FETCH_READY;
}

// The dialog with the station's report from the answer read and its age; false when the
// answer held none.
bool PrepareReportSession(int64_t now) {
    const FetchedReport* report = ReportTableFind(StationFetch.Table, StationFetch.Station);
    if (report == nullptr) return false;
    MetarSession& session = StationFetch.Session;
    session = MetarSession{};
    std::snprintf(session.Text, sizeof session.Text, "%s", report->Text);
    FormatReportAge(report->Time, StationFetch.PastTime ? StationFetch.Asked : now, StationFetch.PastTime,
                    SourceHost(StationFetch.Source), session.Note, sizeof session.Note);
    return true;
}

// The same question as the last answer's, within the minute the service allows between two
// calls of a URL: the user who cancelled the dialog gets the report again without a call.
bool AnswerFromTheLastCall(const FetchClock& now) {
    if (!StationFetch.Answered || now.Tick - StationFetch.AnsweredAt >= FETCH_SAME_URL_SECONDS ||
        now.Tick < StationFetch.AnsweredAt ||
        std::strcmp(StationFetch.AnsweredUrl, StationFetch.Request.Url) != 0 ||
        !PrepareReportSession(now.Utc))
        return false;
    StationFetch.Phase = STATION_FETCH_READY;
    return true;
}

// Starts the fetch when the schedule and the worker allow; else waits for a later tick, or,
// when the schedule's wait is long, prepares the dialog that says so.
bool StartStationFetch() {
    const FetchClock now = RealWeatherClockNow();
    if (AnswerFromTheLastCall(now)) return false;
    FetchWait wait = FETCH_WAIT_NONE;
    const int64_t at = FetchNextAskedCallAt(Follow.Schedule, StationFetch.Request.Url, now.Tick, &wait);
    if (at > now.Tick) {
        if (at - now.Tick > STATION_FETCH_SHORT_WAIT_SECONDS)
            PrepareWaitSession(wait, now, at);
        else
            StationFetch.Phase = STATION_FETCH_WAITING;
        return false;
    }
    const uint32_t generation = PlatformFetchStart(Shell.MainWindow, StationFetch.Request);
    if (generation == 0) {
        StationFetch.Phase = STATION_FETCH_WAITING;
        return false;
    }
    FetchCallStarted(&Follow.Schedule, StationFetch.Request.Url, now.Tick);
    StationFetch.Generation = generation;
    StationFetch.Phase = STATION_FETCH_IN_FLIGHT;
    return true;
}

// Whether the last line of a body, which did not end, begins with the station's report (after
// a METAR or SPECI word): the answer ended inside it.
bool EndedInsideStation(const char* body, size_t length, const char* station) {
    size_t start = length;
    while (start > 0 && body[start - 1] != '\n') --start;
    auto skip = [&](const char* word) {
        const size_t n = std::strlen(word);
        if (length - start > n && std::memcmp(body + start, word, n) == 0) start += n;
    };
    while (start < length && (body[start] == ' ' || body[start] == '\t')) ++start;
    skip("METAR ");
    skip("SPECI ");
    const size_t n = std::strlen(station);
    return length - start > n && std::memcmp(body + start, station, n) == 0 && body[start + n] == ' ';
}

// The dialog for an answer: the station's report and its age, or why none came.
void PrepareSession(const FetchResult& result) {
    MetarSession& session = StationFetch.Session;
    session = MetarSession{};
    const char* host = SourceHost(StationFetch.Source);
    const HttpAnswer& answer = result.Answer;
    const FetchClock clock = RealWeatherClockNow();
    const int64_t now = clock.Utc;
    const int64_t reference = StationFetch.PastTime ? StationFetch.Asked : now;
    AnswerReading reading{};
    ReportTableClear(&StationFetch.Table);
    StationFetch.Answered = false;
    const FetchOutcome outcome = JudgeHttpAnswer(answer);
    const bool read = outcome == FETCH_SUCCESS;
    if (read && result.Body != nullptr)
        ReadReportAnswer(result.Body, answer.BodyLength, answer.BodyComplete != 0, reference,
                         &StationFetch.Table, &reading);
    // The answer goes into the schedule as following's do: garbage is a failed call.
    FetchCallEnded(&Follow.Schedule, read && AnswerHeldNoReport(reading) ? FETCH_FAILED : outcome,
                   RetryAfterSeconds(answer), clock.Tick);
    if (read && PrepareReportSession(now)) {
        StationFetch.Answered = true;
        StationFetch.AnsweredAt = clock.Tick;
        std::snprintf(StationFetch.AnsweredUrl, sizeof StationFetch.AnsweredUrl, "%s",
                      StationFetch.Request.Url);
        return;
    }
    // The end of a report may read as other weather ("22/1" for "22/11"): never offered.
    if (read && reading.CutLineDropped != 0 && result.Body != nullptr &&
        EndedInsideStation(result.Body, answer.BodyLength, StationFetch.Station)) {
        Compose(session.Note, sizeof session.Note,
                "%s: the answer ended inside %s's report; nothing was set.", host, StationFetch.Station);
        return;
    }
    char why[REAL_WEATHER_TEXT_SIZE];
    FetchProblemText(answer, read && AnswerHeldNoReport(reading), host, PROBLEM_SENTENCE, why, sizeof why);
    if (read && !AnswerHeldNoReport(reading)) {
        // An answer without this station's report (or with an old one only).
        char when[40] = "";
        if (StationFetch.PastTime) FormatUtcDateTime(StationFetch.Asked, when, sizeof when);
        Compose(session.Note, sizeof session.Note, "%s has no recent report of %s%s%s: nothing was set.",
                host, StationFetch.Station, when[0] ? " at " : "", when);
        return;
    }
    Compose(session.Note, sizeof session.Note, "%s Nothing was set.", why);
}

// The window is free for a dialog: no refresh, edit or other dialog runs, no error box up.
bool WindowFree() { return !Shell.Busy && ErrorBoxes.Open == 0; }

void OpenPreparedDialog() {
    if (StationFetch.Phase != STATION_FETCH_READY || !WindowFree()) return;
    StationFetch.Phase = STATION_FETCH_IDLE;
    RunMetarSessionAndWrite(StationFetch.Session);
}

}  // namespace

bool JudgePrompt(const char* stationText, const char* timeText, int64_t now, RealWeatherPrompt* read,
                 char* note, size_t noteSize) {
    // Blanks around the identifier are no part of it; GLOB is the simulator's own weather.
    uint8_t icao[4] = {};
    char station[STATION_ID_SIZE] = {};
    if (ReadTargetStation(stationText, icao)) StationText(icao, station);
    if (!ReadStationId(station, station) || IcaoIsGlob(icao)) {
        std::snprintf(note, noteSize, "Type the station's 4-letter ICAO identifier, such as EGLL.");
        return false;
    }
    bool latest = true;
    int64_t asked = 0;
    if (!ReadAskedUtcTime(timeText, &asked, &latest)) {
        std::snprintf(note, noteSize,
                      "Type a UTC time such as 2026-12-12 18:00, or nothing for the latest report.");
        return false;
    }
    if (!latest && !ReportHistoryKept(asked, now)) {
        std::snprintf(note, noteSize,
                      asked > now ? "That time is in the future."
                                  : "The service keeps the reports of the last %d days only.",
                      static_cast<int>(REPORT_HISTORY_DAYS));
        return false;
    }
    if (latest) {
        std::snprintf(note, noteSize, "The latest report of %s.", station);
    } else {
        char when[40];
        FormatUtcDateTime(asked, when, sizeof when);
        std::snprintf(note, noteSize, "The report of %s as it was at %s.", station, when);
    }
    std::memcpy(read->Station, station, 5);
    read->Latest = latest;
    read->Asked = latest ? 0 : asked;
    return true;
}

const TextDialogHooks RealWeatherPromptHooks = {PromptOpen, PromptChanged, PromptAccept};

void StationFetchReset() {
    StationFetch.Phase = STATION_FETCH_IDLE;
    StationFetch.Generation = 0;
    std::memset(StationFetch.Station, 0, sizeof StationFetch.Station);
    StationFetch.PastTime = false;
    StationFetch.Asked = 0;
    StationFetch.Source = ReportSource{};
    StationFetch.Request = HttpRequest{};
    ReportTableClear(&StationFetch.Table);
    StationFetch.Session = MetarSession{};
    StationFetch.Answered = false;
    StationFetch.AnsweredAt = 0;
    StationFetch.AnsweredUrl[0] = 0;
}

void RealWeatherCommand() {
    if (!WindowFree() || !KeepConnected()) return;
    // One at a time: a second command while a fetch runs changes nothing.
    if (StationFetch.Phase == STATION_FETCH_IN_FLIGHT || StationFetch.Phase == STATION_FETCH_WAITING) return;
    RealWeatherPrompt prompt;
    ShownStationText(prompt.ShownStation);
    prompt.Now = PlatformUnixTime();
    int result = PLATFORM_DIALOG_CANCEL;
    {
        const BusySpell busy;
        result =
            PlatformRunTextDialog(REAL_WEATHER_TEMPLATE, Shell.MainWindow, RealWeatherPromptHooks, &prompt);
    }
    if (result != PLATFORM_DIALOG_OK) {
        EnterList(LIST_CURRENT);
        return;
    }
    StationFetch.Phase = STATION_FETCH_IDLE;
    std::memcpy(StationFetch.Station, prompt.Station, 5);
    StationFetch.PastTime = !prompt.Latest;
    StationFetch.Asked = prompt.Asked;
    if (!LoadReportSource(false, &StationFetch.Source)) {
        ShowProblem(
            "ReportSource in Nimbrel.ini is no report source: an http:// or https:// URL with {ids} or "
            "{icao}");
        return;
    }
    const char ids[1][5] = {{prompt.Station[0], prompt.Station[1], prompt.Station[2], prompt.Station[3], 0}};
    HttpRequest& request = StationFetch.Request;
    request = HttpRequest{};
    if (!ReportBuildStationsUrl(StationFetch.Source, ids, 1, 0, prompt.Latest ? REPORT_NOW : prompt.Asked,
                                request.Url, sizeof request.Url)) {
        ShowProblem("the station's report address is too long for ReportSource");
        return;
    }
    std::snprintf(request.UserAgent, sizeof request.UserAgent, "%s", REAL_WEATHER_USER_AGENT);
    StartStationFetch();
    // A long wait of the schedule says so at once.
    OpenPreparedDialog();
}

void RealWeatherFetchDone() {
    FetchResult result{};
    const bool taken = PlatformFetchTake(&result);
    if (taken && StationFetch.Phase == STATION_FETCH_IN_FLIGHT &&
        result.Generation == StationFetch.Generation) {
        StationFetch.Generation = 0;
        PrepareSession(result);
        StationFetch.Phase = STATION_FETCH_READY;
    } else if (taken) {
        FollowFetchDone(result);
    }
    // The worker is free: a fetch that waited for it goes now.
    if (StationFetch.Phase == STATION_FETCH_WAITING) StartStationFetch();
    OpenPreparedDialog();
}

void RealWeatherTick() {
    if (StationFetch.Phase == STATION_FETCH_WAITING) StartStationFetch();
    OpenPreparedDialog();
    FollowTick();
}
