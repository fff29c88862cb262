// UTC calendar arithmetic for the real weather units: a time in seconds since
// 1970-01-01 00:00 UTC to its date and back, without the C library's time functions
// (their time zone and range differ between the platforms). Proleptic Gregorian calendar.
#pragma once

#include <cstddef>
#include <cstdint>

struct UtcDate {
    int32_t Year;
    int32_t Month;  // 1..12
    int32_t Day;    // 1..31
    int32_t Hour, Minute, Second;
};

UtcDate UtcDateFromUnix(int64_t seconds);
// Seconds of a date. Fields past their range carry on as in a calendar (Month 13 is the
// next January, Day 0 the last day of the month before), so a caller can step by months.
int64_t UnixFromUtcDate(const UtcDate& date);
int32_t DaysInMonth(int32_t year, int32_t month);

// "13:00Z", the form of the times on a status line. Returns false when out is too small.
bool FormatUtcHourMinute(int64_t seconds, char* out, size_t outSize);
