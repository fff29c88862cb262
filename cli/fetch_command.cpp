/*
 * Runs the fetch command. Arguments are parsed into FetchOptions and a list of station
 * identifiers, and a report source is taken from --source or a default template. The run then
 * makes either per-station calls or calls for an area's boxes, reading each answer into a report
 * table and printing it. Every call goes through Call, which waits on a FetchSchedule, makes the
 * HTTP request, reads the answer and reports the outcome back to the schedule. Every step of a run
 * shares the large buffers of the global FetchState.
 */
#include "cli/fetch_command.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "cli/report_lists.h"
#include "platform/http.h"
#include "realweather/area_plan.h"
#include "realweather/fetch_schedule.h"
#include "realweather/real_weather_texts.h"
#include "realweather/report_answer.h"
#include "realweather/report_source.h"
#include "realweather/station_id.h"
#include "realweather/utc_time.h"
#include "version.h"  // generated into the build tree

// Call copies a URL built in a REPORT_URL_SIZE buffer, with its terminator, into the request; this
// keeps that copy within the request's URL limit.
static_assert(REPORT_URL_SIZE <= HTTP_URL_SIZE, "a report URL must fit a request");

namespace {

// The project's name and version first, as the service asks, then which of its programs.
constexpr const char* USER_AGENT = "Nimbrel/" NIMBREL_VERSION_STRING " (nimbrel-weather)";
static_assert(std::char_traits<char>::length(USER_AGENT) < HTTP_USER_AGENT_SIZE, "the User-Agent must fit");

// Filled by ParseFetchOptions: each Has flag says whether the value beside it was given, and a
// null Source makes RunFetchCommand pick a default template.
struct FetchOptions {
    int32_t IdCount = 0;
    bool Around = false;
    double Latitude = 0, Longitude = 0;
    bool HasRadius = false;
    double RadiusNm = 0;
    bool HasAt = false;
    int64_t At = 0;
    const char* Source = nullptr;
    bool Show = false;
    // For tests only (not in the help): the clock reports are judged by, and a shorter
    // overall limit than HTTP_TIME_LIMIT_MS.
    bool HasNow = false;
    int64_t Now = 0;
    uint32_t TimeLimitMs = 0;
};

// What one run keeps: too large for the stack.
struct FetchState {
    // Station identifiers in the order first given, without repeats; FetchOptions.IdCount says how
    // many are set.
    char Ids[FETCH_MAX_IDS][5];
    HttpRequest Request;
    char Body[HTTP_BODY_LIMIT];
    ReportTable Table;
    ReportSource Source;
};
// Call, the two fetch loops and RunFetchCommand all read and write this one instance.
FetchState State;

// Reads exactly count decimal digits with no sign; any other character fails and leaves value
// untouched, and counts of at most 4 stay well within int32_t.
bool ReadDigits(const char* text, int count, int32_t* value) {
    int32_t number = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + (text[i] - '0');
    }
    *value = number;
    return true;
}

// The whole text must be one number: empty text, trailing characters or an infinite or NaN value
// are refused, so 12.5x and inf both fail.
bool ReadNumber(const char* text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(*value);
}

static_assert(HTTP_TIME_LIMIT_MS == 15000, "--time-limit-ms's message names the limit");

// Says why an argument cannot be taken; false, for the caller to return.
bool Refused(const CommandStream& err, const char* message) {
    UsageError(err, "%s", message);
    return false;
}

// One option and its values at argv[*i] (which moves past them); false after saying why it
// cannot be read.
bool ReadFetchOption(int argc, const char* const* argv, int* i, FetchOptions* options,
                     const CommandStream& err) {
    const char* argument = argv[*i];
    // left counts the arguments after this one; value is an empty string when there is none, and
    // each option still checks left.
    const int left = argc - *i - 1;
    const char* value = left >= 1 ? argv[*i + 1] : "";
    // Both values are checked as numbers and against the ranges; on success i moves past them, and
    // the caller's loop then moves past the option itself.
    if (std::strcmp(argument, "--around") == 0) {
        if (left < 2 || !ReadNumber(argv[*i + 1], &options->Latitude) ||
            !ReadNumber(argv[*i + 2], &options->Longitude) || std::fabs(options->Latitude) > 90 ||
            std::fabs(options->Longitude) > 180)
            return Refused(err, "fetch: --around takes LAT LON in degrees (-90 to 90, -180 to 180)");
        options->Around = true;
        *i += 2;
        return true;
    }
    // --show takes no value, so i stays where it is.
    if (std::strcmp(argument, "--show") == 0) {
        options->Show = true;
        return true;
    }
    *i += 1;  // every other option takes one value
    if (std::strcmp(argument, "--radius") == 0) {
        // A missing, non-numeric, zero or negative value leaves HasRadius false and is refused.
        options->HasRadius = left >= 1 && ReadNumber(value, &options->RadiusNm) && options->RadiusNm > 0;
        return options->HasRadius || Refused(err, "fetch: --radius takes nautical miles above 0");
    }
    if (std::strcmp(argument, "--at") == 0) {
        options->HasAt = left >= 1 && ReadUtcTime(value, &options->At);
        return options->HasAt || Refused(err, "fetch: --at takes a UTC time such as 2014-09-26T21:00Z");
    }
    if (std::strcmp(argument, "--now") == 0) {
        options->HasNow = left >= 1 && ReadUtcTime(value, &options->Now);
        return options->HasNow || Refused(err, "fetch: --now takes a UTC time such as 2014-09-26T21:35Z");
    }
    // Without a value, --source falls through to the unexpected-argument message below.
    if (std::strcmp(argument, "--source") == 0 && left >= 1) {
        options->Source = value;
        return true;
    }
    if (std::strcmp(argument, "--time-limit-ms") == 0) {
        char* end = nullptr;
        // Base 10, and the whole value must be read: 500 is taken, while 0, 20000 and 5s are
        // refused.
        const long limit = left >= 1 ? std::strtol(value, &end, 10) : 0;
        if (left < 1 || end == value || *end != '\0' || limit < 1 ||
            limit > static_cast<long>(HTTP_TIME_LIMIT_MS))
            return Refused(err, "fetch: --time-limit-ms takes 1 to 15000");
        options->TimeLimitMs = static_cast<uint32_t>(limit);
        return true;
    }
    UsageError(err, "fetch: unexpected argument %s", argument);
    return false;
}

// A station asked for, once however often it is given; false after saying why it cannot be.
bool AddStation(const char* argument, FetchOptions* options, const CommandStream& err) {
    char id[STATION_ID_SIZE];
    if (!ReadStationId(argument, id)) {
        UsageError(err, "fetch: %s is no ICAO identifier (4 letters or digits, the first a letter)",
                   argument);
        return false;
    }
    // A repeat is accepted quietly, even when the list is full, because this check comes before
    // the capacity check.
    for (int32_t k = 0; k < options->IdCount; ++k)
        if (std::strcmp(State.Ids[k], id) == 0) return true;
    if (options->IdCount == FETCH_MAX_IDS) {
        UsageError(err, "fetch: more than %d stations", static_cast<int>(FETCH_MAX_IDS));
        return false;
    }
    // The new identifier goes into the next free slot of State.Ids.
    std::memcpy(State.Ids[options->IdCount++], id, STATION_ID_SIZE);
    return true;
}

bool ParseFetchOptions(int argc, const char* const* argv, FetchOptions* options, const CommandStream& err) {
    // A leading '-' makes an argument an option, even a bare -; ReadFetchOption can move i past
    // the values it takes.
    for (int i = 0; i < argc; ++i) {
        const bool read = argv[i][0] == '-' ? ReadFetchOption(argc, argv, &i, options, err)
                                            : AddStation(argv[i], options, err);
        if (!read) return false;
    }
    const char* problem = nullptr;
    // Stations are chosen one way only: by identifiers, or by --around with --radius. --radius 50
    // on its own fails the last check.
    if (options->IdCount == 0 && !options->Around)
        problem = "give ICAO identifiers, or --around LAT LON --radius NM";
    else if (options->IdCount > 0 && options->Around)
        problem = "give ICAO identifiers or --around, not both";
    else if (options->Around != options->HasRadius)
        problem = "--around and --radius go together";
    if (problem == nullptr) return true;
    UsageError(err, "fetch: %s", problem);
    return false;
}

int64_t MonotonicSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits until the schedule lets this URL go: only a long run (over FETCH_CALLS_PER_MINUTE
// calls) ever waits.
void WaitForTurn(FetchSchedule* schedule, const char* url) {
    // The next-call time is asked again after every sleep, with a fresh clock reading, because a
    // sleep can end early; only then is the call marked as started.
    int64_t now = MonotonicSeconds();
    while (FetchNextCallAt(*schedule, url, now) > now) {
        std::this_thread::sleep_for(std::chrono::seconds(FetchNextCallAt(*schedule, url, now) - now));
        now = MonotonicSeconds();
    }
    FetchCallStarted(schedule, url, now);
}

// The first line of a body for a message, or what it is when it is no text.
void FirstLine(const char* body, size_t length, char* out, size_t outSize) {
    // Copies at most outSize - 1 characters and stops at the first line break; any byte outside
    // printable ASCII other than a tab replaces the whole output with the body's byte count.
    size_t n = 0;
    for (size_t i = 0; i < length && n + 1 < outSize && body[i] != '\n' && body[i] != '\r'; ++i) {
        if ((body[i] < ' ' || body[i] > '~') && body[i] != '\t') {
            std::snprintf(out, outSize, "%llu bytes that are no text",
                          static_cast<unsigned long long>(length));
            return;
        }
        out[n++] = body[i];
    }
    out[n] = '\0';
}

// Where the last line of a body begins, its leading blanks passed over.
size_t LastLineStart(const char* body, size_t length) {
    size_t start = length;
    while (start > 0 && body[start - 1] != '\n') --start;
    while (start < length && (body[start] == ' ' || body[start] == '\t')) ++start;
    return start;
}

// One call: the answer read into the table. Returns false after saying on err why it
// brought nothing usable.
bool Call(const FetchOptions& options, const char* url, int64_t reference, FetchSchedule* schedule,
          AnswerReading* reading, const CommandStream& err) {
    // Zeroed first, so a failed call leaves the caller no counts from an earlier answer.
    std::memset(reading, 0, sizeof *reading);
    HttpRequest& request = State.Request;
    std::memcpy(request.Url, url, std::strlen(url) + 1);
    std::memcpy(request.UserAgent, USER_AGENT, std::strlen(USER_AGENT) + 1);
    request.TimeLimitMs = options.TimeLimitMs;
    // The wait comes after the request is filled and before the request is made, so the schedule
    // marks each call just as it goes out.
    WaitForTurn(schedule, url);
    HttpAnswer answer;
    PlatformHttpGet(request, State.Body, sizeof State.Body, &answer);
    FetchOutcome outcome = JudgeHttpAnswer(answer);
    bool heldNoReport = false;
    // Only a 200 answer is read. One that reads but holds no report is turned into a failure for
    // both the schedule and the caller.
    if (outcome == FETCH_SUCCESS && answer.Status == 200) {
        ReadReportAnswer(State.Body, answer.BodyLength, answer.BodyComplete != 0, reference, &State.Table,
                         reading);
        heldNoReport = AnswerHeldNoReport(*reading);
        if (heldNoReport) outcome = FETCH_FAILED;
    }
    // Every outcome reaches the schedule with any Retry-After seconds, so a later WaitForTurn on
    // it can hold the next call.
    FetchCallEnded(schedule, outcome, RetryAfterSeconds(answer), MonotonicSeconds());
    if (outcome == FETCH_SUCCESS) return true;
    // The answer's first line, or the only line it ended inside, for the message.
    char line[120] = "";
    // When not a single line was read, the message quotes the last line, where the body ended,
    // instead of the first.
    const bool onlyLineCut = heldNoReport && reading->Lines == 0;
    const size_t start = onlyLineCut ? LastLineStart(State.Body, answer.BodyLength) : 0;
    // Only an answered request has a body to quote; otherwise line stays empty.
    if (answer.Failure == HTTP_ANSWERED)
        FirstLine(State.Body + start, answer.BodyLength - start, line, sizeof line);
    char text[REAL_WEATHER_TEXT_SIZE];
    FetchProblemText(answer, heldNoReport, State.Source.Host, PROBLEM_LINE, text, sizeof text,
                     {line, onlyLineCut});
    Print(err, "nimbrel-weather: %s\n", text);
    if (answer.Failure == HTTP_TLS_UNAVAILABLE)
        Put(err, "nimbrel-weather: name an http:// mirror of the service with --source\n");
    return false;
}

void PrintReport(const FetchedReport& report, bool show, const CommandStream& out, const CommandStream& err) {
    if (!show) {
        Print(out, "%s\n", report.Text);
        return;
    }
    Print(out, "# %s\n", report.Text);
    WeatherBlock block;
    // With --show the report is a # line, followed by its block's lists when BlockOfReport reads
    // it; otherwise only that line is printed.
    if (BlockOfReport(report.Text, 0, &block, err)) PrintWeatherLists(block, out);
}

// What an answer left out, when it matters to the user.
void SayWhatWasLeftOut(const AnswerReading& reading, const CommandStream& err) {
    if (reading.TooOld > 0)
        Print(err, "nimbrel-weather: %d reports older than %d hours left out\n",
              static_cast<int>(reading.TooOld), static_cast<int>(REPORT_MAX_AGE_SECONDS / 3600));
}

int FetchStations(const FetchOptions& options, int64_t reference, const CommandStream& out,
                  const CommandStream& err) {
    FetchSchedule schedule;
    FetchScheduleStart(&schedule, FOLLOW_MINUTES_DEFAULT, MonotonicSeconds());
    const int64_t asked = options.HasAt ? options.At : REPORT_NOW;
    const int32_t calls = ReportStationCallCount(State.Source, options.IdCount);
    // A one-station source takes one identifier per call, so call k covers identifier k.
    const int32_t perCall = State.Source.Kind == REPORT_SOURCE_ONE_STATION ? 1 : REPORT_IDS_PER_CALL;
    int32_t found = 0;
    char url[REPORT_URL_SIZE];
    // Call by call: each answer is printed before the next call, so that a table of one
    // call's stations is enough however many are asked.
    for (int32_t call = 0; call < calls; ++call) {
        // A URL that cannot be built ends the run; reports from earlier calls have already been
        // printed.
        if (!ReportBuildStationsUrl(State.Source, State.Ids, options.IdCount, call, asked, url, sizeof url)) {
            Put(err, "nimbrel-weather: the stations do not fit a URL of --source\n");
            return COMMAND_USAGE;
        }
        // Cleared for each call, so the table holds one call's answer at a time.
        ReportTableClear(&State.Table);
        AnswerReading reading;
        // A failed call ends the run with COMMAND_USAGE after Call has said why.
        if (!Call(options, url, reference, &schedule, &reading, err)) return COMMAND_USAGE;
        const int32_t first = call * perCall;
        // This call's slice of Ids, where the last slice can be short: with 7 identifiers at 5 per
        // call, call 1 covers indices 5 and 6.
        const int32_t end = first + perCall < options.IdCount ? first + perCall : options.IdCount;
        // Reports of stations outside this call's slice are dropped before the lookups.
        ReportTableKeepOnly(&State.Table, State.Ids + first, end - first);
        SayWhatWasLeftOut(reading, err);
        for (int32_t i = first; i < end; ++i) {
            const FetchedReport* report = ReportTableFind(State.Table, State.Ids[i]);
            // A station the answer lacks is named on err, and the rest still print.
            if (report == nullptr) {
                Print(err, "nimbrel-weather: no report of %s\n", State.Ids[i]);
                continue;
            }
            PrintReport(*report, options.Show, out, err);
            found++;
        }
    }
    // Success when at least one report printed; a run in which every station lacked one counts as
    // bad input.
    return found > 0 ? COMMAND_OK : COMMAND_BAD_INPUT;
}

int FetchArea(const FetchOptions& options, int64_t reference, const CommandStream& out,
              const CommandStream& err) {
    AreaPlan plan;
    // A point and radius the plan cannot cover are refused before any call is scheduled.
    if (!AreaPlanStart(&plan, options.Latitude, options.Longitude, options.RadiusNm))
        return UsageError(err, "fetch: no area around that point with that radius");
    FetchSchedule schedule;
    FetchScheduleStart(&schedule, FOLLOW_MINUTES_DEFAULT, MonotonicSeconds());
    // Every box into one table: a station lies in one (the halves of an area across the 180th
    // meridian, the quarters of a box whose answer reached the service's cap).
    ReportTableClear(&State.Table);
    char url[REPORT_URL_SIZE];
    GeoBox box;
    // AreaPlanTake gives out boxes until the plan is done. AreaPlanAnswered receives each answer's
    // line count and whether it ran out of room, and that can change the boxes still to come.
    while (AreaPlanTake(&plan, &box)) {
        if (!ReportBuildAreaUrl(State.Source, box, options.HasAt ? options.At : REPORT_NOW, url,
                                sizeof url)) {
            Put(err, "nimbrel-weather: the area does not fit a URL of --source\n");
            return COMMAND_USAGE;
        }
        AnswerReading reading;
        if (!Call(options, url, reference, &schedule, &reading, err)) return COMMAND_USAGE;
        SayWhatWasLeftOut(reading, err);
        AreaPlanAnswered(&plan, box, reading.Lines, reading.NoRoom > 0);
    }
    // LeftOut means the cap kept some farther stations from being asked; the message gives the
    // distance beyond which they lie.
    if (plan.LeftOut)
        Print(
            err,
            "nimbrel-weather: some stations %d nm or more away were not asked (the service gives at most %d "
            "reports an answer); ask for a smaller radius\n",
            static_cast<int>(plan.LeftOutBeyondNm), static_cast<int>(REPORT_ANSWER_CAP));
    // Reports print only after every box has been answered, in table order.
    for (int32_t i = 0; i < State.Table.Count; ++i)
        PrintReport(State.Table.Reports[i], options.Show, out, err);
    if (State.Table.Count == 0) Put(err, "nimbrel-weather: no report in that area\n");
    return State.Table.Count > 0 ? COMMAND_OK : COMMAND_BAD_INPUT;
}

}  // namespace

bool ReadUtcTime(const char* text, int64_t* seconds) {
    UtcDate date{};
    const size_t length = std::strlen(text);
    bool read = false;
    // YYYYMMDD_HHMM: 13 characters with an underscore at index 8.
    if (length == 13 && text[8] == '_') {  // 20140926_2100
        read = ReadDigits(text, 4, &date.Year) && ReadDigits(text + 4, 2, &date.Month) &&
               ReadDigits(text + 6, 2, &date.Day) && ReadDigits(text + 9, 2, &date.Hour) &&
               ReadDigits(text + 11, 2, &date.Minute);
    } else if ((length == 17 || length == 20) && text[4] == '-' && text[7] == '-' && text[10] == 'T' &&
               text[13] == ':' && text[length - 1] == 'Z') {  // 2014-09-26T21:00Z, 2014-09-26T21:00:00Z
        // YYYY-MM-DDTHH:MMZ, or 20 characters with :SS before the Z; the shorter form leaves the
        // seconds at 0 because date starts zeroed.
        read = ReadDigits(text, 4, &date.Year) && ReadDigits(text + 5, 2, &date.Month) &&
               ReadDigits(text + 8, 2, &date.Day) && ReadDigits(text + 11, 2, &date.Hour) &&
               ReadDigits(text + 14, 2, &date.Minute) &&
               (length == 17 || (text[16] == ':' && ReadDigits(text + 17, 2, &date.Second)));
    }
    // Fields are checked after reading, and the day against its month's length, so a 30th of the
    // second month is refused, as are years before 1970 and a second of 60.
    if (!read || date.Year < 1970 || date.Month < 1 || date.Month > 12 || date.Day < 1 ||
        date.Day > DaysInMonth(date.Year, date.Month) || date.Hour > 23 || date.Minute > 59 ||
        date.Second > 59)
        return false;
    *seconds = UnixFromUtcDate(date);
    return true;
}

int RunFetchCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                    const CommandInput*) {
    FetchOptions options;
    if (!ParseFetchOptions(argc, argv, &options, err)) return COMMAND_USAGE;
    // --source is used when given; otherwise --around picks the area template and identifiers pick
    // the stations template.
    const char* text = options.Source != nullptr ? options.Source
                       : options.Around          ? DEFAULT_AREA_TEMPLATE
                                                 : DEFAULT_STATIONS_TEMPLATE;
    if (!ReportSourceParse(text, std::strlen(text), &State.Source))
        return UsageError(err,
                          "fetch: --source %s is no report source: an http:// or https:// URL with one of "
                          "{ids}, {icao} or {bbox}",
                          text);
    // The source's kind must match how stations are chosen: a {bbox} source only with --around,
    // any other kind only without it.
    if (options.Around && State.Source.Kind != REPORT_SOURCE_AREA)
        return UsageError(err, "fetch: --around needs a --source with {bbox}");
    if (!options.Around && State.Source.Kind == REPORT_SOURCE_AREA)
        return UsageError(err, "fetch: a --source with {bbox} needs --around LAT LON --radius NM");

    // --now replaces the system clock, which is read only when --now is absent.
    const int64_t now = options.HasNow ? options.Now : static_cast<int64_t>(std::time(nullptr));
    if (options.HasAt && !ReportHistoryKept(options.At, now)) {
        const char* at = nullptr;
        // Options keep only the seconds, so the --at text is found again in argv for the message.
        for (int i = 0; i + 1 < argc && at == nullptr; ++i)
            if (std::strcmp(argv[i], "--at") == 0) at = argv[i + 1];
        // An --at in the future and one older than the service's history get separate messages.
        if (options.At > now) return UsageError(err, "fetch: --at %s is in the future", at);
        return UsageError(err, "fetch: --at %s is more than %d days ago; the service keeps %d days", at,
                          static_cast<int>(REPORT_HISTORY_DAYS), static_cast<int>(REPORT_HISTORY_DAYS));
    }
    // Reports are judged against the time asked for: a report of then is no stale one.
    const int64_t reference = options.HasAt ? options.At : now;
    return options.Around ? FetchArea(options, reference, out, err)
                          : FetchStations(options, reference, out, err);
}
