/*
 * Turns times and HTTP answers into what real weather decides and says. ReadAskedUtcTime reads a
 * UTC time the user types (blank for the latest report), and FormatUtcDateTime and FormatReportAge
 * say when a report was observed. JudgeHttpAnswer and RetryAfterSeconds give FetchCallEnded the
 * outcome and Retry-After seconds of an answer, while FetchProblemText words the same answer for
 * the user in three forms and FetchWaitText explains a FetchWait from FetchNextCallAt. Every text
 * goes with snprintf into the caller's buffer, which bounds it by outSize.
 */
#include "realweather/real_weather_texts.h"

#include <cstdio>
#include <cstring>

#include "realweather/utc_time.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// count digits at text into value; false unless all are digits.
bool ReadDigits(const char* text, int count, int32_t* value) {
    // At most four digits are read, so the number stays far below any overflow.
    int32_t number = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsDigit(text[i])) return false;
        number = number * 10 + (text[i] - '0');
    }
    *value = number;
    return true;
}

// "YYYY-MM-DD HH:MM" (also with a T), or "YYYYMMDD_HHNN"; length is the text without blanks
// and Z around it.
bool ReadDate(const char* text, size_t length, UtcDate* date) {
    *date = UtcDate{};
    // Dashes at 4 and 7, a space or T at 10, a colon at 13; the digits lie at 0-3, 5-6, 8-9, 11-12
    // and 14-15. Seconds are not accepted.
    if (length == 16 && text[4] == '-' && text[7] == '-' && (text[10] == ' ' || text[10] == 'T') &&
        text[13] == ':')
        return ReadDigits(text, 4, &date->Year) && ReadDigits(text + 5, 2, &date->Month) &&
               ReadDigits(text + 8, 2, &date->Day) && ReadDigits(text + 11, 2, &date->Hour) &&
               ReadDigits(text + 14, 2, &date->Minute);
    // The compact form: eight digits of date, the underscore at 8, four digits of time at 9-12.
    if (length == 13 && text[8] == '_')
        return ReadDigits(text, 4, &date->Year) && ReadDigits(text + 4, 2, &date->Month) &&
               ReadDigits(text + 6, 2, &date->Day) && ReadDigits(text + 9, 2, &date->Hour) &&
               ReadDigits(text + 11, 2, &date->Minute);
    // Any other length, including one with seconds, is no date.
    return false;
}

// "3 days 2 hours", "2 hours 5 minutes", "12 minutes", "less than a minute".
void FormatSpan(int64_t seconds, char* out, size_t outSize) {
    // 93784 s is 1563 minutes: 1 day 2 hours, the 3 minutes left out once days are shown. Less
    // than 60 s gives "less than a minute".
    const int64_t minutes = seconds / 60;
    const int64_t days = minutes / (24 * 60), hours = minutes / 60 % 24, rest = minutes % 60;
    if (days > 0)
        std::snprintf(out, outSize, "%lld day%s %lld hour%s", static_cast<long long>(days),
                      days == 1 ? "" : "s", static_cast<long long>(hours), hours == 1 ? "" : "s");
    else if (hours > 0)
        std::snprintf(out, outSize, "%lld hour%s %lld minute%s", static_cast<long long>(hours),
                      hours == 1 ? "" : "s", static_cast<long long>(rest), rest == 1 ? "" : "s");
    else if (rest > 0)
        std::snprintf(out, outSize, "%lld minute%s", static_cast<long long>(rest), rest == 1 ? "" : "s");
    else
        std::snprintf(out, outSize, "less than a minute");
}

}  // namespace

bool ReadAskedUtcTime(const char* text, int64_t* seconds, bool* latest) {
    if (text == nullptr) return false;
    size_t begin = 0, end = std::strlen(text);
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    // Only blanks: the latest report is meant, and seconds is left untouched.
    if (begin == end) {
        *latest = true;
        return true;
    }
    // A single Z just after the time is dropped.
    if (text[end - 1] == 'Z' || text[end - 1] == 'z') --end;
    UtcDate date;
    if (!ReadDate(text + begin, end - begin, &date)) return false;
    // ReadDigits reads only digits, so no field is negative; DaysInMonth rejects a day past the
    // month's end, and years before 1970 are refused.
    if (date.Year < 1970 || date.Month < 1 || date.Month > 12 || date.Day < 1 ||
        date.Day > DaysInMonth(date.Year, date.Month) || date.Hour > 23 || date.Minute > 59)
        return false;
    *seconds = UnixFromUtcDate(date);
    *latest = false;
    return true;
}

bool FormatUtcDateTime(int64_t seconds, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return false;
    const UtcDate d = UtcDateFromUnix(seconds);
    const int n = std::snprintf(out, outSize, "%04d-%02d-%02d %02d:%02dZ", static_cast<int>(d.Year),
                                static_cast<int>(d.Month), static_cast<int>(d.Day), static_cast<int>(d.Hour),
                                static_cast<int>(d.Minute));
    // A date that did not fit is blanked, so no part of a date is ever shown.
    if (n < 0 || static_cast<size_t>(n) >= outSize) {
        out[0] = 0;
        return false;
    }
    return true;
}

void FormatReportAge(int64_t reportTime, int64_t reference, bool pastTime, const char* host, char* out,
                     size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    char span[64];
    // Negative when the report was observed after the reference time.
    const int64_t age = reference - reportTime;
    FormatSpan(age < 0 ? -age : age, span, sizeof span);
    // With a past time asked, the report is placed before or after that time; otherwise its age is
    // measured against the computer's clock.
    if (pastTime) {
        char when[32];
        FormatUtcDateTime(reportTime, when, sizeof when);
        std::snprintf(out, outSize, "Observed %s, %s %s the time asked, from %s.", when, span,
                      age < 0 ? "after" : "before", host);
        return;
    }
    char clock[16];
    FormatUtcHourMinute(reportTime, clock, sizeof clock);
    // A clock a little slow sees a report from its future: said as it is, not as an age.
    if (age < 0)
        std::snprintf(out, outSize, "Observed at %s, %s ahead of this computer's clock, from %s.", clock,
                      span, host);
    else
        std::snprintf(out, outSize, "Observed %s ago (%s), from %s.", span, clock, host);
}

FetchOutcome JudgeHttpAnswer(const HttpAnswer& answer) {
    // No complete answer counts as a failure, whatever its status.
    if (answer.Failure != HTTP_ANSWERED) return FETCH_FAILED;
    switch (answer.Status) {
        // 204 is an answer with no body, still a success.
        case 200:
        case 204:
            return FETCH_SUCCESS;
        case 400:
            return FETCH_REFUSED;
        case 429:
            return FETCH_TOO_MANY;
        // Every other status, 5xx among them, counts as a failure and so backs off.
        default:
            return FETCH_FAILED;
    }
}

int64_t RetryAfterSeconds(const HttpAnswer& answer) {
    // The header value may fill the whole array without a 0; its length is then the array's size,
    // so parsing never reads past it.
    const void* end = std::memchr(answer.RetryAfter, 0, sizeof answer.RetryAfter);
    const size_t length = end != nullptr
                              ? static_cast<size_t>(static_cast<const char*>(end) - answer.RetryAfter)
                              : sizeof answer.RetryAfter;
    int64_t seconds = 0;
    // 0 when the value does not parse, which leaves FetchCallEnded with only its doubling wait.
    return ParseRetryAfter(answer.RetryAfter, length, &seconds) ? seconds : 0;
}

namespace {

// nimbrel-weather's line for a problem: the same cases as the window's texts, with the
// answer's own words quoted and a 429's wait in seconds.
void LineProblemText(const HttpAnswer& answer, bool heldNoReport, const char* host, const ProblemQuote& quote,
                     char* out, size_t outSize) {
    // A quote without a line is printed as empty.
    const char* line = quote.Line != nullptr ? quote.Line : "";
    // A cut-short answer gets its own words before other failures.
    if (answer.Failure == HTTP_CUT_SHORT) {
        std::snprintf(out, outSize, "%s: %s: nothing was read", host, answer.Message);
    } else if (answer.Failure != HTTP_ANSWERED) {
        std::snprintf(out, outSize, "could not reach %s: %s", host, answer.Message);
    } else if (answer.Status == 429) {
        int64_t wait = 0;
        const void* end = std::memchr(answer.RetryAfter, 0, sizeof answer.RetryAfter);
        const size_t length = end != nullptr
                                  ? static_cast<size_t>(static_cast<const char*>(end) - answer.RetryAfter)
                                  : sizeof answer.RetryAfter;
        // The same reading as RetryAfterSeconds; without one, the first 429 wait is named instead.
        if (ParseRetryAfter(answer.RetryAfter, length, &wait))
            std::snprintf(out, outSize, "%s: too many requests (HTTP 429); it asks to wait %lld s", host,
                          static_cast<long long>(wait));
        else
            std::snprintf(out, outSize, "%s: too many requests (HTTP 429); wait at least %lld s", host,
                          static_cast<long long>(FETCH_TOO_MANY_WAIT_SECONDS));
    } else if (answer.Status == 400) {
        std::snprintf(out, outSize, "%s refused the request (HTTP 400): %s", host, line);
    } else if (answer.Status != 200 && answer.Status != 204) {
        std::snprintf(out, outSize, "%s answered HTTP %d: %s", host, static_cast<int>(answer.Status), line);
    } else if (heldNoReport && quote.OnlyLineCut) {
        std::snprintf(out, outSize, "%s: the answer ended inside its only line, which may be cut: %s", host,
                      line);
    } else if (heldNoReport) {
        std::snprintf(out, outSize, "%s answered with no reports but: %s", host, line);
    } else {
        std::snprintf(out, outSize, "%s has no reports", host);
    }
}

}  // namespace

void FetchProblemText(const HttpAnswer& answer, bool heldNoReport, const char* host, ProblemForm form,
                      char* out, size_t outSize, const ProblemQuote& quote) {
    if (out == nullptr || outSize == 0) return;
    if (form == PROBLEM_LINE) {
        LineProblemText(answer, heldNoReport, host, quote, out, outSize);
        return;
    }
    const bool sentence = form == PROBLEM_SENTENCE;
    // The host answered with more than is read, so this is not worded as unreachable.
    if (answer.Failure == HTTP_TOO_LARGE) {
        // The host was reached: it sent more than is read.
        std::snprintf(out, outSize,
                      sentence ? "%s sent an answer over 2 MB: nothing was read." : "%s sent over 2 MB",
                      host);
        return;
    }
    if (answer.Failure == HTTP_CUT_SHORT) {
        // Reached too: the connection closed inside the body.
        std::snprintf(out, outSize,
                      sentence ? "%s cut its answer short: nothing was read." : "%s cut its answer short",
                      host);
        return;
    }
    if (answer.Failure != HTTP_ANSWERED) {
        // An empty message is shown as "failed".
        const char* why = answer.Message[0] != 0 ? answer.Message : "failed";
        std::snprintf(out, outSize, sentence ? "Could not reach %s: %s." : "cannot reach %s (%s)", host, why);
        return;
    }
    if (answer.Status == 429) {
        std::snprintf(out, outSize,
                      sentence ? "%s asks to wait: too many requests (HTTP 429)."
                               : "%s asks to wait (too many requests)",
                      host);
    } else if (answer.Status == 400) {
        std::snprintf(out, outSize,
                      sentence ? "%s refused the request (HTTP 400): check ReportSource in Nimbrel.ini."
                               : "%s refused the request (HTTP 400)",
                      host);
    } else if (answer.Status != 200 && answer.Status != 204) {
        std::snprintf(out, outSize, sentence ? "%s answered with an error (HTTP %d)." : "%s answered HTTP %d",
                      host, static_cast<int>(answer.Status));
    } else if (heldNoReport) {
        std::snprintf(out, outSize,
                      sentence ? "%s sent no reports (an error page or garbage): nothing was read."
                               : "%s sent no reports",
                      host);
    } else {
        std::snprintf(out, outSize, sentence ? "%s has no report for it." : "%s has no reports", host);
    }
}

void FetchWaitText(FetchWait wait, int64_t at, const char* host, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    // A minute shown rounded down could still be too early.
    char clock[16];
    // Rounded up to a whole minute, since a minute shown rounded down could be too early: at 125 s
    // it shows the minute of 180 s, while 120 s stays as it is.
    if (!FormatUtcHourMinute((at + 59) / 60 * 60, clock, sizeof clock)) clock[0] = 0;
    char first[REAL_WEATHER_TEXT_SIZE];
    // The rate text names its figures, 100 and once a minute, itself rather than from
    // FETCH_CALLS_PER_MINUTE and FETCH_SAME_URL_SECONDS; a change there needs this text changed
    // too.
    if (wait == FETCH_WAIT_AFTER_TOO_MANY)
        std::snprintf(first, sizeof first, "%s asked to wait (too many requests).", host);
    else if (wait == FETCH_WAIT_AFTER_FAILURE)
        std::snprintf(first, sizeof first, "The last call to %s failed, and it is given a rest.", host);
    else
        std::snprintf(first, sizeof first,
                      "%s is asked for the same report at most once a minute, and 100 times a minute in all.",
                      host);
    // When the time cannot be formatted, clock is empty and the sentence ends without it.
    std::snprintf(out, outSize, "%s Ask again at %s or later. Nothing was set.", first, clock);
}
