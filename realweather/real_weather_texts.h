// Texts and small decisions of real weather, computed from their arguments only: the UTC
// time a user types to fly in past weather, a fetched report's age, how an answer of the
// weather service is taken, and why a fetch brought no report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/http.h"
#include "realweather/fetch_schedule.h"

constexpr size_t REAL_WEATHER_TEXT_SIZE = 256;

// A UTC time as typed: "2026-12-12 18:00", "2026-12-12T18:00Z", "20261212_1800" (the
// service's own form), blanks around it, a trailing Z. Nothing but blanks is the latest
// weather: true with *latest set. False for anything else, or a date that does not exist.
bool ReadAskedUtcTime(const char* text, int64_t* seconds, bool* latest);

// "2026-12-12 18:20Z"; false when out is too small.
bool FormatUtcDateTime(int64_t seconds, char* out, size_t outSize);

// The line that says where a fetched report came from and how old it is: "Observed 12
// minutes ago (12:38Z), from aviationweather.gov." for the latest weather, "Observed
// 2026-12-12 17:50Z, 10 minutes before the time asked, from ..." for a past time.
void FormatReportAge(int64_t reportTime, int64_t reference, bool pastTime, const char* host, char* out,
                     size_t outSize);

// How the schedule takes an answer before its body is read: no answer, a 5xx or any status
// but 200, 204, 400 and 429 is a failure; the body of a 200 or 204 is read next.
FetchOutcome JudgeHttpAnswer(const HttpAnswer& answer);
// The seconds a 429's Retry-After asks for; 0 for none, or one that cannot be read (the
// doubling wait holds then). The header's bytes are read within their buffer.
int64_t RetryAfterSeconds(const HttpAnswer& answer);

// Why a fetch brought no report, for a sentence of its own ("Could not reach
// aviationweather.gov: timed out."), inside the follow status line ("cannot reach
// aviationweather.gov (timed out)"), or as nimbrel-weather's line ("could not reach
// aviationweather.gov: timed out"), which quotes what the answer began with. heldNoReport: an
// answer came, but held not one report (an error page, garbage).
enum ProblemForm : uint8_t { PROBLEM_SENTENCE = 0, PROBLEM_CLAUSE = 1, PROBLEM_LINE = 2 };
// What the line form quotes: the answer's first line, or (OnlyLineCut) the only line the
// answer ended inside.
struct ProblemQuote {
    const char* Line;
    bool OnlyLineCut;
};
void FetchProblemText(const HttpAnswer& answer, bool heldNoReport, const char* host, ProblemForm form,
                      char* out, size_t outSize, const ProblemQuote& quote = {nullptr, false});

// Why a call to the service does not go now, and the first whole minute at or after at when
// it may: "aviationweather.gov asked to wait (too many requests). Ask again at 10:55Z or
// later. Nothing was set."
void FetchWaitText(FetchWait wait, int64_t at, const char* host, char* out, size_t outSize);
