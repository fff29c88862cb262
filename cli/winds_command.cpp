/*
 * Runs the winds command: it reads LAT LON and options, then builds a profile of the model's
 * levels at that point either from a GRIB2 file of one forecast hour or from hours fetched over
 * HTTP, and prints it as a table or as CSV. Control goes from RunWindsCommand through
 * ParseWindsOptions to FileProfile or FetchProfile, and both end in PrintProfile. Every path
 * shares the one WindsState, Winds: its stores, request, body buffer, source, schedule and last
 * 404 line. Each run and MergeWindsOfFile overwrite those, so one command uses them at a time.
 * Printed numbers go through RoundHalfAway here, so output does not hang on the C library's
 * rounding mode.
 */
#include "cli/winds_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "cli/command_http.h"
#include "cli/fetch_command.h"
#include "cli/grib_command.h"
#include "realweather/real_weather_texts.h"
#include "realweather/utc_time.h"
#include "windsaloft/model_profile.h"
#include "windsaloft/model_schedule.h"
#include "windsaloft/model_source.h"
#include "windsaloft/winds_merge.h"

// Checked at compile time: the model's URL limit is no larger than the request's, so a URL built
// within the model's limit can always be sent.
static_assert(MODEL_URL_SIZE <= HTTP_URL_SIZE, "a model URL must fit a request");

namespace {

// The area asked for one point: the grid cell around it (a radius this small snaps to it).
constexpr double POINT_RADIUS_NM = 1;
// With a file of one hour, --at may name a time this near the file's: its hour is the nearest.
constexpr int64_t FILE_TIME_SLACK_SECONDS = 1800;

struct WindsOptions {
    // Counts the positional numbers taken as the place, from 0 to 2. ParseWindsOptions refuses a
    // third.
    int32_t Numbers = 0;  // LAT and LON read
    double Latitude = 0, Longitude = 0;
    // HasAt is true only after the --at text parsed. AtText keeps the raw text for messages.
    bool HasAt = false;
    int64_t At = 0;
    const char* AtText = nullptr;
    const char* File = nullptr;
    bool Csv = false;
    const char* Source = nullptr;
    // For tests only (not in the help): the clock the runs are chosen by, a shorter limit.
    bool HasNow = false;
    // Used in place of the system clock only when HasNow is set.
    int64_t Now = 0;
    // Stays 0 unless --time-limit-ms gave a value from 1 to HTTP_TIME_LIMIT_MS.
    uint32_t TimeLimitMs = 0;
};

// What one run keeps: megabytes, not for the stack.
struct WindsState {
    // Early holds the first forecast hour, or a file's fields. Late holds the next hour and is
    // read only when the time falls between two hours.
    GribStore Early, Late;
    HttpRequest Request;
    // The last answer's body. SayUnreadable and SayFailed read it after the call, so they must run
    // before the next request overwrites it.
    char Body[HTTP_BODY_LIMIT];
    ModelSource Source;
    ModelSchedule Schedule;
    // Outlives each run's attempt, so the message after every run has failed can quote the last
    // 404.
    char NotFound[120];  // the first line of the last 404's answer
};
// A single instance in static storage keeps these megabytes off the stack.
WindsState Winds;

// Where a profile's numbers came from, for its heading.
struct ProfileOrigin {
    int64_t Time;  // the time the profile is for (UTC)
    // The model run's start, in Unix seconds like Time.
    int64_t Run;
    int32_t FirstHour;
    // True when Late holds hour FirstHour + 1 and the profile lies between the two hours.
    bool TwoHours;
    const char* File;  // nullptr: fetched
};

// Accepts only text that is a whole finite number. "12abc" and "" fail through the end pointer,
// and "inf", "nan" or an overflowing "1e999" fail through isfinite.
bool ReadNumber(const char* text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(*value);
}

// Returns false so that callers can write `return ok || Refused(...)` and report only when ok is
// false.
bool Refused(const CommandStream& err, const char* message) {
    UsageError(err, "%s", message);
    return false;
}

// One option and its value at argv[*i] (which moves past it); false after saying why it
// cannot be read.
bool ReadWindsOption(int argc, const char* const* argv, int* i, WindsOptions* options,
                     const CommandStream& err) {
    const char* argument = argv[*i];
    // Every option takes a value.
    constexpr const char* OPTIONS[] = {"--at", "--now", "--file", "--source", "--format", "--time-limit-ms"};
    // The argument must match an option exactly, so a form such as "--at=..." is refused as
    // unexpected.
    if (std::none_of(std::begin(OPTIONS), std::end(OPTIONS),
                     [argument](const char* o) { return std::strcmp(argument, o) == 0; })) {
        UsageError(err, "winds: unexpected argument %s", argument);
        return false;
    }
    if (*i + 1 >= argc) {
        UsageError(err, "winds: %s takes a value", argument);
        return false;
    }
    // Pre-increments i onto the value, so the caller's ++i then moves past both words.
    const char* value = argv[++*i];
    if (std::strcmp(argument, "--at") == 0) {
        options->HasAt = ReadUtcTime(value, &options->At);
        options->AtText = value;
        // Refused runs only when ReadUtcTime failed, because || short-circuits.
        return options->HasAt || Refused(err, "winds: --at takes a UTC time such as 2026-12-13T15:30Z");
    }
    if (std::strcmp(argument, "--now") == 0) {
        options->HasNow = ReadUtcTime(value, &options->Now);
        return options->HasNow || Refused(err, "winds: --now takes a UTC time such as 2026-12-13T12:00Z");
    }
    if (std::strcmp(argument, "--file") == 0) {
        options->File = value;
        return true;
    }
    if (std::strcmp(argument, "--source") == 0) {
        options->Source = value;
        return true;
    }
    if (std::strcmp(argument, "--format") == 0) {
        // Only "csv" sets Csv. "table" is accepted and leaves it false, and any other word is
        // refused.
        options->Csv = std::strcmp(value, "csv") == 0;
        return options->Csv || std::strcmp(value, "table") == 0 ||
               Refused(err, "winds: --format takes csv or table");
    }
    // --time-limit-ms
    char* end = nullptr;
    const long limit = std::strtol(value, &end, 10);
    // A value that overflows long comes back from strtol as LONG_MAX and fails the upper bound. A
    // trailing character or an empty value fails the end checks.
    if (end == value || *end != '\0' || limit < 1 || limit > static_cast<long>(HTTP_TIME_LIMIT_MS))
        return Refused(err, "winds: --time-limit-ms takes 1 to 15000");
    options->TimeLimitMs = static_cast<uint32_t>(limit);
    return true;
}

bool ParseWindsOptions(int argc, const char* const* argv, WindsOptions* options, const CommandStream& err) {
    const char* place[2] = {nullptr, nullptr};
    // Starts at argv[0], and any word that is neither a number nor an option is refused, so argv
    // must begin after the command's name.
    for (int i = 0; i < argc; ++i) {
        double number = 0;
        const bool isNumber = ReadNumber(argv[i], &number);
        // Negative numbers count as numbers, so "47.13 -1.37" fills place with both rather than
        // reading "-1.37" as an option.
        if (isNumber && options->Numbers < 2) {
            place[options->Numbers++] = argv[i];
        } else if (argv[i][0] == '-' && !isNumber) {
            if (!ReadWindsOption(argc, argv, &i, options, err)) return false;
        } else {
            return Refused(err, "winds: takes LAT LON once");
        }
    }
    // Range checks happen only here, through ReadPlace, once both numbers are known.
    if (options->Numbers < 2 || !ReadPlace(place[0], place[1], &options->Latitude, &options->Longitude))
        return Refused(err, "winds: give LAT LON in degrees (-90 to 90, -180 to 180)");
    if (options->File != nullptr && options->Source != nullptr)
        return Refused(err, "winds: --file and --source do not go together");
    return true;
}

// ---- Numbers as printed: rounded here, so that every build prints the same ----------------

int64_t RoundHalfAway(double value) {
    // Ties go away from zero whatever the rounding mode: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int64_t>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

// "8.4", "-0.5", "0.0" (never "-0.0").
void Tenths(double value, char* out, size_t outSize) {
    // The sign comes from the rounded integer, so -0.04 gives 0 tenths and prints "0.0". 8.36
    // gives 84 and prints "8.4".
    const int64_t tenths = RoundHalfAway(value * 10);
    const int64_t magnitude = tenths < 0 ? -tenths : tenths;
    std::snprintf(out, outSize, "%s%lld.%lld", tenths < 0 ? "-" : "", static_cast<long long>(magnitude / 10),
                  static_cast<long long>(magnitude % 10));
}

// "47.13N 1.37W".
void PlaceText(double latitude, double longitude, char* out, size_t outSize) {
    // Hundredths of a degree: -1.37 gives -137 and prints "1.37W". Zero prints as N or E.
    const int64_t lat = RoundHalfAway(latitude * 100), lon = RoundHalfAway(longitude * 100);
    const int64_t latMagnitude = lat < 0 ? -lat : lat, lonMagnitude = lon < 0 ? -lon : lon;
    std::snprintf(out, outSize, "%lld.%02lld%c %lld.%02lld%c", static_cast<long long>(latMagnitude / 100),
                  static_cast<long long>(latMagnitude % 100), lat < 0 ? 'S' : 'N',
                  static_cast<long long>(lonMagnitude / 100), static_cast<long long>(lonMagnitude % 100),
                  lon < 0 ? 'W' : 'E');
}

// Rounding can reach 360, and the modulo wraps it: 359.6 becomes 0, printed "000".
int32_t WholeDirection(double degrees) { return static_cast<int32_t>(RoundHalfAway(degrees) % 360); }

// "2026-12-13 06Z".
void RunText(int64_t run, char* out, size_t outSize) {
    // Only the date and hour are shown. The run's minutes and seconds are dropped.
    const UtcDate d = UtcDateFromUnix(run);
    std::snprintf(out, outSize, "%04d-%02d-%02d %02dZ", static_cast<int>(d.Year), static_cast<int>(d.Month),
                  static_cast<int>(d.Day), static_cast<int>(d.Hour));
}

void PrintHeading(const ProfileOrigin& origin, double latitude, double longitude, const CommandStream& out) {
    char place[48], time[32], run[24];
    PlaceText(latitude, longitude, place, sizeof place);
    FormatUtcDateTime(origin.Time, time, sizeof time);
    RunText(origin.Run, run, sizeof run);
    // A file names its one hour. A fetch names one hour, or two when the time lies between them.
    if (origin.File != nullptr)
        Print(out, "Winds aloft at %s on %s, from %s (model run %s, hour %d)\n", place, time, origin.File,
              run, static_cast<int>(origin.FirstHour));
    else if (origin.TwoHours)
        Print(out, "Winds aloft at %s on %s, from the model run of %s (hours %d and %d)\n", place, time, run,
              static_cast<int>(origin.FirstHour), static_cast<int>(origin.FirstHour + 1));
    else
        Print(out, "Winds aloft at %s on %s, from the model run of %s (hour %d)\n", place, time, run,
              static_cast<int>(origin.FirstHour));
}

void PrintTable(const ModelProfile& profile, const ProfileOrigin& origin, double latitude, double longitude,
                const CommandStream& out) {
    PrintHeading(origin, latitude, longitude, out);
    // The widths match the rows: Temperature's 11 is "%9s C" and Dew point's 9 is "%7s C".
    Print(out, "%7s  %8s  %9s  %6s  %11s  %9s\n", "Level", "Height", "Wind from", "Speed", "Temperature",
          "Dew point");
    for (const ModelLevel& level : profile.Levels) {
        char name[16];
        std::snprintf(name, sizeof name, "%d hPa", static_cast<int>(level.Hpa));
        // The table keeps a level the answer lacks as a note, while PrintCsv drops it.
        if (!level.Valid) {
            Print(out, "%7s  not in the answer at this place\n", name);
            continue;
        }
        char height[24], direction[16], speed[16], temperature[24], dewPoint[24];
        std::snprintf(height, sizeof height, "%lld ft",
                      static_cast<long long>(RoundHalfAway(level.HeightFeet)));
        std::snprintf(direction, sizeof direction, "%03d deg",
                      static_cast<int>(WholeDirection(level.DirectionDeg)));
        std::snprintf(speed, sizeof speed, "%lld kt",
                      static_cast<long long>(RoundHalfAway(level.SpeedKnots)));
        Tenths(level.TemperatureC, temperature, sizeof temperature);
        Tenths(level.DewPointC, dewPoint, sizeof dewPoint);
        Print(out, "%7s  %8s  %9s  %6s  %9s C  %7s C\n", name, height, direction, speed, temperature,
              dewPoint);
    }
}

void PrintCsv(const ModelProfile& profile, const CommandStream& out) {
    Put(out, "level_hpa,height_ft,direction_deg,speed_kt,temperature_c,dewpoint_c\n");
    for (const ModelLevel& level : profile.Levels) {
        // Only valid levels become rows, so every row fills all six columns.
        if (!level.Valid) continue;
        char temperature[24], dewPoint[24];
        Tenths(level.TemperatureC, temperature, sizeof temperature);
        Tenths(level.DewPointC, dewPoint, sizeof dewPoint);
        Print(out, "%d,%lld,%d,%lld,%s,%s\n", static_cast<int>(level.Hpa),
              static_cast<long long>(RoundHalfAway(level.HeightFeet)),
              static_cast<int>(WholeDirection(level.DirectionDeg)),
              static_cast<long long>(RoundHalfAway(level.SpeedKnots)), temperature, dewPoint);
    }
}

// The profile between the two stores at the place, printed; COMMAND_BAD_INPUT when it has no level.
int PrintProfile(const WindsOptions& options, const ProfileOrigin& origin, double fraction,
                 const CommandStream& out, const CommandStream& err) {
    ModelProfile profile;
    // With one hour, Early is passed as both stores and fraction is 0.
    const GribStore& late = origin.TwoHours ? Winds.Late : Winds.Early;
    if (!ModelProfileAt(Winds.Early, late, fraction, options.Latitude, options.Longitude, &profile)) {
        char place[48];
        PlaceText(options.Latitude, options.Longitude, place, sizeof place);
        // A file's path is named in the message. A fetch is named "the answer".
        Print(
            err,
            "nimbrel-weather: %s has no winds aloft at %s (outside its area, or without a level's fields)\n",
            origin.File != nullptr ? origin.File : "the answer", place);
        return COMMAND_BAD_INPUT;
    }
    if (options.Csv)
        PrintCsv(profile, out);
    else
        PrintTable(profile, origin, options.Latitude, options.Longitude, out);
    return COMMAND_OK;
}

// ---- Fetched: the newest run whose files are there, one request an hour -------------------

enum HourFetch : uint8_t { HOUR_READ, HOUR_NOT_FOUND, HOUR_FAILED };

// Why an answer brought no field, on err; readError: the reader's, for a body that is GRIB2.
void SayUnreadable(const HttpAnswer& answer, const char* host, const char* readError,
                   const CommandStream& err) {
    char line[120] = "";
    AnswerFirstLine(Winds.Body, answer.BodyLength, line, sizeof line);
    // The message depends on the body: empty, not starting with the "GRIB" marker (its first line
    // is shown), or GRIB2 the reader refused.
    if (answer.BodyLength == 0)
        Print(err, "nimbrel-weather: %s answered with no data (HTTP %d)\n", host,
              static_cast<int>(answer.Status));
    else if (answer.BodyLength < 4 || std::memcmp(Winds.Body, "GRIB", 4) != 0)
        Print(err, "nimbrel-weather: %s answered with no GRIB2 data but: %s\n", host, line);
    else
        Print(err, "nimbrel-weather: %s's answer could not be read: %s\n", host, readError);
}

// Why a call brought no answer to read (a failure, a status other than 200 and 404), on err.
void SayFailed(const HttpAnswer& answer, const char* host, const CommandStream& err) {
    char line[120] = "";
    // Only an answered call has a body whose first line is worth quoting.
    if (answer.Failure == HTTP_ANSWERED) AnswerFirstLine(Winds.Body, answer.BodyLength, line, sizeof line);
    char text[REAL_WEATHER_TEXT_SIZE];
    FetchProblemText(answer, false, host, PROBLEM_LINE, text, sizeof text, {line, false});
    Print(err, "nimbrel-weather: %s\n", text);
    // A hint is added when the platform could not make a TLS connection.
    if (answer.Failure == HTTP_TLS_UNAVAILABLE)
        Put(err, "nimbrel-weather: name an http:// mirror of the service with --source\n");
}

// One forecast hour of a run into store, politely: at most one call, when the schedule lets it go.
HourFetch FetchHour(const WindsOptions& options, const ModelRequest& request, GribStore* store,
                    const CommandStream& err) {
    HttpRequest& http = Winds.Request;
    // The URL is written straight into the shared request's buffer, and a URL too long for it
    // fails.
    if (!ModelBuildUrl(Winds.Source, request, http.Url, sizeof http.Url)) {
        Put(err, "nimbrel-weather: the request does not fit a URL of --source\n");
        return HOUR_FAILED;
    }
    std::memcpy(http.UserAgent, NIMBREL_WEATHER_USER_AGENT, std::strlen(NIMBREL_WEATHER_USER_AGENT) + 1);
    http.TimeLimitMs = options.TimeLimitMs;
    // The wait comes before ModelCallStarted, so the schedule records when the call really began.
    SleepUntil(ModelNextCallAt(Winds.Schedule, http.Url, MonotonicSeconds()));
    ModelCallStarted(&Winds.Schedule, http.Url, MonotonicSeconds());
    HttpAnswer answer;
    PlatformHttpGet(http, Winds.Body, sizeof Winds.Body, &answer);
    const bool answered = answer.Failure == HTTP_ANSWERED;
    // A call that got no answer is reported with status 0.
    ModelCallEnded(&Winds.Schedule, answered ? answer.Status : 0, MonotonicSeconds());
    // A 404 is not reported here. Its first line is kept for FetchProfile's message once every run
    // has failed.
    if (answered && answer.Status == 404) {
        AnswerFirstLine(Winds.Body, answer.BodyLength, Winds.NotFound, sizeof Winds.NotFound);
        return HOUR_NOT_FOUND;
    }
    if (!answered || (answer.Status != 200 && answer.Status != 204)) {
        SayFailed(answer, Winds.Source.Host, err);
        return HOUR_FAILED;
    }
    // A 204 passes the check above but arrives here, where its usual empty body gives "answered
    // with no data (HTTP 204)".
    if (answer.Status != 200 ||
        !GribRead(reinterpret_cast<const uint8_t*>(Winds.Body), answer.BodyLength, *store)) {
        SayUnreadable(answer, Winds.Source.Host, store->Error, err);
        return HOUR_FAILED;
    }
    return HOUR_READ;
}

// Whether the time can be asked for at now; false after saying why not.
bool TimeServed(const WindsOptions& options, int64_t time, int64_t now, const CommandStream& err) {
    // Two checks: the run for the time is still kept, and its forecast hours reach the time.
    const int64_t run = ModelRunFor(time, now);
    const char* at = options.AtText != nullptr ? options.AtText : "";
    if (!ModelRunKept(run, now)) {
        const int days = static_cast<int>(MODEL_HISTORY_SECONDS / 86400);
        UsageError(err, "winds: --at %s is more than %d days ago; the service keeps %d days", at, days, days);
        return false;
    }
    int32_t first = 0;
    double fraction = 0;
    if (ModelHoursAround(run, time, &first, &fraction)) return true;
    char last[32];
    // The newest run's last forecast time is run + MODEL_LAST_FORECAST_HOUR × 3600 seconds.
    FormatUtcDateTime(run + int64_t{MODEL_LAST_FORECAST_HOUR} * 3600, last, sizeof last);
    UsageError(err, "winds: --at %s is past the newest run's last forecast hour (%s)", at, last);
    return false;
}

int FetchProfile(const WindsOptions& options, const CommandStream& out, const CommandStream& err) {
    // The system clock is used unless --now gave one.
    const int64_t now = options.HasNow ? options.Now : static_cast<int64_t>(std::time(nullptr));
    const int64_t time = options.HasAt ? options.At : now;
    if (!TimeServed(options, time, now, err)) return COMMAND_USAGE;
    const GeoBox box = ModelBoxAround(options.Latitude, options.Longitude, POINT_RADIUS_NM);
    // Clears any schedule left by an earlier fetch in the same process before the first call.
    Winds.Schedule = ModelSchedule{};
    const int64_t newest = ModelRunFor(time, now);
    int64_t run = newest;
    // A run whose files are not all there yet (or were never made) answers 404: the one before.
    for (int32_t back = 0; back <= MODEL_RUN_STEPS_BACK; ++back, run = ModelPreviousRun(run)) {
        int32_t first = 0;
        double fraction = 0;
        if (!ModelRunKept(run, now) || !ModelHoursAround(run, time, &first, &fraction)) break;
        HourFetch got = FetchHour(options, {run, first, box}, &Winds.Early, err);
        // Late is fetched only when the time falls between hours. A 404 on either hour moves on to
        // the run before.
        if (got == HOUR_READ && fraction > 0)
            got = FetchHour(options, {run, first + 1, box}, &Winds.Late, err);
        if (got == HOUR_NOT_FOUND) continue;
        if (got == HOUR_FAILED) return COMMAND_USAGE;
        return PrintProfile(options, {time, run, first, fraction > 0, nullptr}, fraction, out, err);
    }
    char from[24], to[24];
    RunText(newest, from, sizeof from);
    // Both ways out of the loop leave run one ModelPreviousRun step past the oldest run asked, and
    // one spacing forward names that run.
    RunText(run + MODEL_RUN_SPACING_SECONDS, to, sizeof to);
    Print(err, "nimbrel-weather: %s answered HTTP 404: %s\n", Winds.Source.Host, Winds.NotFound);
    Print(err, "nimbrel-weather: no run from %s back to %s has the hours asked\n", from, to);
    return COMMAND_USAGE;
}

// ---- From a file of one forecast hour -------------------------------------------------

// The run and forecast hour of every field of the store; false when they differ or there is none.
bool OneForecastTime(const GribStore& store, int64_t* run, double* hours) {
    // An empty store has no forecast time to give.
    if (store.FieldCount == 0) return false;
    for (size_t f = 0; f < store.FieldCount; ++f) {
        const GribTime& t = store.Fields[f].Reference;
        const int64_t reference = UnixFromUtcDate({t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second});
        // Every field must match the first one's run and its exact forecast hours.
        if (f > 0 && (reference != *run || store.Fields[f].ForecastHours != *hours)) return false;
        *run = reference;
        *hours = store.Fields[f].ForecastHours;
    }
    return true;
}

// The longest forecast a file may hold: the model's goes to 384 hours; a unit of a century in
// a damaged file would not fit the clock.
constexpr double FILE_LAST_FORECAST_HOUR = 1000;

// A GRIB2 file of one forecast time read into store, its run and that time; false after saying
// on err why it cannot serve (unread, several times, a forecast time out of range).
bool ReadOneHourFile(const char* path, GribStore* store, int64_t* run, double* hours, int64_t* time,
                     const CommandStream& err) {
    if (!ReadGribFile(path, store, err)) return false;
    if (!OneForecastTime(*store, run, hours)) {
        Print(err, "%s: holds fields of several forecast times; winds aloft reads a file of one\n", path);
        return false;
    }
    // Written as a negated range so that a NaN hour fails too.
    if (!(*hours >= 0 && *hours <= FILE_LAST_FORECAST_HOUR)) {
        Print(err, "%s: a forecast time of %g hours is none the model gives\n", path, *hours);
        return false;
    }
    *time = *run + static_cast<int64_t>(std::llround(*hours * 3600));
    return true;
}

int FileProfile(const WindsOptions& options, const CommandStream& out, const CommandStream& err) {
    int64_t run = 0, time = 0;
    double hours = 0;
    if (!ReadOneHourFile(options.File, &Winds.Early, &run, &hours, &time, err)) return COMMAND_BAD_INPUT;
    // With a file at 12:00, --at 12:30 is accepted and 12:31 is refused.
    if (options.HasAt &&
        (options.At < time - FILE_TIME_SLACK_SECONDS || options.At > time + FILE_TIME_SLACK_SECONDS)) {
        char held[32];
        FormatUtcDateTime(time, held, sizeof held);
        return UsageError(err, "winds: %s holds %s; --at %s is not within half an hour of it", options.File,
                          held, options.AtText);
    }
    // FirstHour truncates the hours (6.5 shows as hour 6). Fraction 0 means Early alone is used.
    return PrintProfile(options, {time, run, static_cast<int32_t>(hours), false, options.File}, 0, out, err);
}

}  // namespace

bool ReadPlace(const char* latitudeText, const char* longitudeText, double* latitude, double* longitude) {
    double lat = 0, lon = 0;
    // The limits are inclusive: 90 and -180 are accepted, and 90.01 is refused.
    if (!ReadNumber(latitudeText, &lat) || !ReadNumber(longitudeText, &lon) || std::fabs(lat) > 90 ||
        std::fabs(lon) > 180)
        return false;
    *latitude = lat;
    *longitude = lon;
    return true;
}

int RunWindsCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                    const CommandInput*) {
    WindsOptions options;
    // Parsing reports its own error, and the status here is COMMAND_USAGE.
    if (!ParseWindsOptions(argc, argv, &options, err)) return COMMAND_USAGE;
    // A file bypasses source parsing entirely. Parsing already refused --file together with
    // --source.
    if (options.File != nullptr) return FileProfile(options, out, err);
    // The source is parsed only on the fetch path, into the shared Winds.Source that FetchHour
    // builds URLs from.
    if (!ModelSourceParse(options.Source, &Winds.Source))
        return UsageError(
            err,
            "winds: --source %s is no source of the model: an http:// or https:// URL with {fhour}, "
            "{south}, {north}, {west} and {east} (and {date}, {hour}, {levels} as it needs)",
            options.Source);
    return FetchProfile(options, out, err);
}

bool MergeWindsOfFile(const char* path, double latitude, double longitude, WeatherBlock* block,
                      const CommandStream& err) {
    int64_t run = 0, time = 0;
    double hours = 0;
    // Reads into the shared Winds.Early and overwrites whatever a fetch left there. No --at check
    // applies here.
    if (!ReadOneHourFile(path, &Winds.Early, &run, &hours, &time, err)) return false;
    ModelProfile profile;
    char place[48];
    PlaceText(latitude, longitude, place, sizeof place);
    // The one store serves as both hours with fraction 0, as FileProfile does.
    if (!ModelProfileAt(Winds.Early, Winds.Early, 0, latitude, longitude, &profile)) {
        Print(err, "error: %s has no winds aloft at %s\n", path, place);
        return false;
    }
    // One rule with the window's: the levels above the station and its surface layers.
    if (!MergeProfileIntoBlock(profile, block))
        Print(err, "warning: no level of %s at %s lies above the station's surface layers\n", path, place);
    return true;
}
