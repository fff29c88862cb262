// UTC calendar arithmetic (see utc_time.h).
#include "realweather/utc_time.h"

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;

// Rounds toward negative infinity, not toward zero as C++ division does: FloorDivide(-1, 86400) is
// 0 - 1 = -1, so a time before 1970 falls on the day before, with a remainder from 0 up.
int64_t FloorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Days since 1970-01-01 of a civil date (Howard Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Years are counted from March, so February and its leap day come last; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = FloorDivide(year, 400);
    const int64_t yearOfEra = year - era * 400;
    // Days since March 1; for May 1 the shifted month is 2, giving (306 + 2) / 5 = 61, that is
    // March's 31 plus April's 30.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The offset makes 1970-01-01 day 0: there dayOfEra is 135080 and era 4, and 584388 + 135080 =
    // 719468.
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

int32_t DaysInMonth(int32_t year, int32_t month) {
    static const int32_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // 1900 is no leap year, 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

UtcDate UtcDateFromUnix(int64_t seconds) {
    const int64_t days = FloorDivide(seconds, SECONDS_PER_DAY);
    // rest stays in 0..86399: seconds -1 gives days -1 and rest 86399, 23:59:59 on 1969-12-31.
    const int64_t rest = seconds - days * SECONDS_PER_DAY;
    const int64_t z = days + 719468;
    const int64_t era = FloorDivide(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
    UtcDate d{};
    d.Day = static_cast<int32_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    d.Month = static_cast<int32_t>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    d.Year = static_cast<int32_t>(yearOfEra + era * 400 + (d.Month <= 2 ? 1 : 0));
    d.Hour = static_cast<int32_t>(rest / 3600);
    d.Minute = static_cast<int32_t>(rest % 3600 / 60);
    d.Second = static_cast<int32_t>(rest % 60);
    return d;
}

int64_t UnixFromUtcDate(const UtcDate& date) {
    // Months carry into years first, so Month 0 or 13 land in the neighbouring year.
    const int64_t monthIndex = static_cast<int64_t>(date.Month) - 1;
    // Month 13 gives index 12, the next year's January; Month 0 gives index -1, December of the
    // year before.
    const int64_t year = date.Year + FloorDivide(monthIndex, 12);
    const int64_t month = monthIndex - FloorDivide(monthIndex, 12) * 12 + 1;
    const int64_t days = DaysFromCivil(year, month, 1) + date.Day - 1;
    return days * SECONDS_PER_DAY + int64_t{date.Hour} * 3600 + int64_t{date.Minute} * 60 + date.Second;
}

bool FormatUtcHourMinute(int64_t seconds, char* out, size_t outSize) {
    // Seven bytes are needed: "HH:MM", 'Z' and the terminating 0.
    if (out == nullptr || outSize < 7) {
        if (out != nullptr && outSize > 0) out[0] = 0;
        return false;
    }
    const UtcDate d = UtcDateFromUnix(seconds);
    out[0] = static_cast<char>('0' + d.Hour / 10);
    out[1] = static_cast<char>('0' + d.Hour % 10);
    out[2] = ':';
    out[3] = static_cast<char>('0' + d.Minute / 10);
    out[4] = static_cast<char>('0' + d.Minute % 10);
    out[5] = 'Z';
    out[6] = 0;
    return true;
}
