// The texts of real weather: the UTC time a user types, a report's age, how an answer is
// judged, why a fetch brought no report, when the service may be asked again.
#include "realweather/real_weather_texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "realweather/utc_time.h"

namespace {

// Unix seconds of a UTC minute, with seconds zero.
int64_t At(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
    return UnixFromUtcDate(UtcDate{year, month, day, hour, minute, 0});
}

// Read off the cases: an empty or blank text asks for the latest report. A time is accepted as
// "YYYY-MM-DD HH:MM", optionally with T and Z and surrounding blanks, or as "YYYYMMDD_HHMM" with
// an optional z. Refused: a day not in its month, hour 24, minute 60, month 13, a date without a
// time, trailing words, and times before 1970.
TEST(RealWeatherTexts, AskedTimesInTheirFormsAndTheirFaults) {
    struct Case {
        const char* Text;
        bool Read;
        bool Latest;
        int64_t Seconds;
    };
    const int64_t evening = At(2026, 12, 12, 18, 0);
    const Case cases[] = {
        {"", true, true, 0},
        {"   ", true, true, 0},
        {"2026-12-12 18:00", true, false, evening},
        {" 2026-12-12T18:00Z ", true, false, evening},
        {"20261212_1800", true, false, evening},
        {"20261212_1800z", true, false, evening},
        {"2024-02-29 00:00", true, false, At(2024, 2, 29, 0, 0)},
        {"2026-02-29 00:00", false, false, 0},  // no such day
        {"2026-12-12 24:00", false, false, 0},
        {"2026-12-12 18:60", false, false, 0},
        {"2026-13-01 00:00", false, false, 0},
        {"2026-12-12", false, false, 0},
        {"2026-12-12 18:00 extra", false, false, 0},
        {"yesterday", false, false, 0},
        {"1969-12-31 23:59", false, false, 0},
    };
    for (const Case& c : cases) {
        // -7 is no expected value, so a read that leaves seconds unwritten fails the comparison
        // below.
        int64_t seconds = -7;
        bool latest = false;
        EXPECT_EQ(ReadAskedUtcTime(c.Text, &seconds, &latest), c.Read) << c.Text;
        // A refused text's outputs aren't checked.
        if (!c.Read) continue;
        EXPECT_EQ(latest, c.Latest) << c.Text;
        if (!c.Latest) {
            EXPECT_EQ(seconds, c.Seconds) << c.Text;
        }
    }
}

// The age is the clock time minus the observation time, in whole minutes with seconds dropped,
// hours split off and units singular for 1. A negative age becomes how far the report is ahead of
// the clock. With a past time asked for, the full date is shown and the age is told as before the
// time asked.
TEST(RealWeatherTexts, ReportAgeNowAndInThePast) {
    const int64_t report = At(2026, 12, 13, 12, 38);
    char out[REAL_WEATHER_TEXT_SIZE];
    // 750 seconds: 12 minutes, the 30 seconds dropped.
    FormatReportAge(report, report + 12 * 60 + 30, false, "aviationweather.gov", out, sizeof out);
    EXPECT_STREQ(out, "Observed 12 minutes ago (12:38Z), from aviationweather.gov.");
    FormatReportAge(report, report + 20, false, "h", out, sizeof out);
    EXPECT_STREQ(out, "Observed less than a minute ago (12:38Z), from h.");
    // 7260 seconds: 2 hours with 60 seconds left, so "1 minute" in the singular.
    FormatReportAge(report, report + 2 * 3600 + 60, false, "h", out, sizeof out);
    EXPECT_STREQ(out, "Observed 2 hours 1 minute ago (12:38Z), from h.");
    FormatReportAge(report, report - 120, false, "h", out, sizeof out);
    EXPECT_STREQ(out, "Observed at 12:38Z, 2 minutes ahead of this computer's clock, from h.");
    FormatReportAge(report, report + 10 * 60, true, "h", out, sizeof out);
    EXPECT_STREQ(out, "Observed 2026-12-13 12:38Z, 10 minutes before the time asked, from h.");
}

// A timeout, 503, 302, a body over the size limit or one cut short is a failure. 429 asks to wait,
// and 400 is refused, its sentence pointing at the settings file. 200 and 204 are successes: the
// text tells whether the body held no report line or the service had none.
TEST(RealWeatherTexts, AnswersJudgedAndExplained) {
    struct Case {
        uint8_t Failure;
        int32_t Status;
        bool HeldNoReport;
        FetchOutcome Outcome;
        const char* Sentence;
        const char* Clause;
    };
    const Case cases[] = {
        {HTTP_TIMED_OUT, 0, false, FETCH_FAILED, "Could not reach h: timed out.",
         "cannot reach h (timed out)"},
        {HTTP_ANSWERED, 503, false, FETCH_FAILED, "h answered with an error (HTTP 503).",
         "h answered HTTP 503"},
        {HTTP_ANSWERED, 429, false, FETCH_TOO_MANY, "h asks to wait: too many requests (HTTP 429).",
         "h asks to wait (too many requests)"},
        {HTTP_ANSWERED, 400, false, FETCH_REFUSED,
         "h refused the request (HTTP 400): check ReportSource in Nimbrel.ini.",
         "h refused the request (HTTP 400)"},
        {HTTP_ANSWERED, 200, true, FETCH_SUCCESS,
         "h sent no reports (an error page or garbage): nothing was read.", "h sent no reports"},
        {HTTP_ANSWERED, 204, false, FETCH_SUCCESS, "h has no report for it.", "h has no reports"},
        {HTTP_TOO_LARGE, 0, false, FETCH_FAILED, "h sent an answer over 2 MB: nothing was read.",
         "h sent over 2 MB"},
        {HTTP_CUT_SHORT, 0, false, FETCH_FAILED, "h cut its answer short: nothing was read.",
         "h cut its answer short"},
        {HTTP_ANSWERED, 302, false, FETCH_FAILED, "h answered with an error (HTTP 302).",
         "h answered HTTP 302"},
    };
    for (const Case& c : cases) {
        HttpAnswer answer{};
        answer.Failure = c.Failure;
        answer.Status = c.Status;
        // Only a timeout carries a message, which the sentence quotes after the host.
        if (c.Failure == HTTP_TIMED_OUT) std::snprintf(answer.Message, sizeof answer.Message, "timed out");
        EXPECT_EQ(JudgeHttpAnswer(answer), c.Outcome) << c.Status;
        char out[REAL_WEATHER_TEXT_SIZE];
        // Each answer is told twice: as a whole sentence, and as a short clause that the cases
        // show without capital or full stop.
        FetchProblemText(answer, c.HeldNoReport, "h", PROBLEM_SENTENCE, out, sizeof out);
        EXPECT_STREQ(out, c.Sentence);
        FetchProblemText(answer, c.HeldNoReport, "h", PROBLEM_CLAUSE, out, sizeof out);
        EXPECT_STREQ(out, c.Clause);
    }
}

// The header as the worker hands it over: a buffer that may be full to its last byte.
TEST(RealWeatherTexts, RetryAfterReadWithinItsBuffer) {
    struct Case {
        const char* Value;
        int64_t Seconds;
    };
    // A number of seconds may have blanks around it; an empty value or the HTTP-date form gives 0.
    const Case cases[] = {{"", 0}, {"120", 120}, {" 300 ", 300}, {"Wed, 21 Oct 2015 07:28:00 GMT", 0}};
    for (const Case& c : cases) {
        HttpAnswer answer{};
        std::snprintf(answer.RetryAfter, sizeof answer.RetryAfter, "%s", c.Value);
        EXPECT_EQ(RetryAfterSeconds(answer), c.Seconds) << c.Value;
    }
    HttpAnswer full{};
    // Filled with '9' to its last byte; the expected result is the cap, so the read ends at the
    // buffer's size and the long number is capped.
    std::memset(full.RetryAfter, '9', sizeof full.RetryAfter);  // no terminating 0
    EXPECT_EQ(RetryAfterSeconds(full), FETCH_RETRY_AFTER_LIMIT_SECONDS);
}

// The time said is never before the one the schedule gives: a part minute counts as whole.
TEST(RealWeatherTexts, AWaitSaysWhyAndTheFirstWholeMinuteItMayAskAgain) {
    struct Case {
        FetchWait Wait;
        int64_t At;
        const char* Expected;
    };
    const int64_t noon = At(2024, 6, 15, 12, 0);
    // At is the first moment the schedule allows, and the text rounds it up to a whole minute:
    // noon itself gives 12:00Z, while noon + 1 and noon + 59 give 12:01Z.
    const Case cases[] = {
        {FETCH_WAIT_AFTER_TOO_MANY, noon,
         "h asked to wait (too many requests). Ask again at 12:00Z or later. Nothing was set."},
        {FETCH_WAIT_AFTER_TOO_MANY, noon + 1,
         "h asked to wait (too many requests). Ask again at 12:01Z or later. Nothing was set."},
        {FETCH_WAIT_AFTER_FAILURE, noon + 59,
         "The last call to h failed, and it is given a rest. Ask again at 12:01Z or later. Nothing was set."},
        {FETCH_WAIT_RATE, noon + 30,
         "h is asked for the same report at most once a minute, and 100 times a minute in all. Ask again "
         "at 12:01Z or later. Nothing was set."},
    };
    for (const Case& c : cases) {
        char out[REAL_WEATHER_TEXT_SIZE];
        FetchWaitText(c.Wait, c.At, "h", out, sizeof out);
        EXPECT_STREQ(out, c.Expected);
    }
    // Eight bytes take the first seven characters and the zero, so a short buffer gets a cut text
    // rather than none.
    char small[8];
    FetchWaitText(FETCH_WAIT_RATE, noon, "h", small, sizeof small);
    EXPECT_EQ(std::string(small), "h is as");
}

}  // namespace
