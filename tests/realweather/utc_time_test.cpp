// UTC calendar arithmetic: known dates, month and year ends, and the round trip.
#include "realweather/utc_time.h"

#include <gtest/gtest.h>

#include <cstring>

#include "weather/metar.h"

namespace {

TEST(UtcTime, KnownDates) {
    struct Case {
        int64_t Seconds;
        UtcDate Date;
    };
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0}},
        {-1, {1969, 12, 31, 23, 59, 59}},
        {1411767000, {2014, 9, 26, 21, 30, 0}},
        {951782400, {2000, 2, 29, 0, 0, 0}},    // 2000 is a leap year
        {4107542400, {2100, 3, 1, 0, 0, 0}},    // 2100 is not
        {2147483647, {2038, 1, 19, 3, 14, 7}},  // past 32 bits
        {2147483648, {2038, 1, 19, 3, 14, 8}},
    };
    for (const Case& c : cases) {
        const UtcDate d = UtcDateFromUnix(c.Seconds);
        EXPECT_EQ(d.Year, c.Date.Year) << c.Seconds;
        EXPECT_EQ(d.Month, c.Date.Month) << c.Seconds;
        EXPECT_EQ(d.Day, c.Date.Day) << c.Seconds;
        EXPECT_EQ(d.Hour * 3600 + d.Minute * 60 + d.Second,
                  c.Date.Hour * 3600 + c.Date.Minute * 60 + c.Date.Second)
            << c.Seconds;
        EXPECT_EQ(UnixFromUtcDate(c.Date), c.Seconds);
    }
}

TEST(UtcTime, MonthsCarryIntoYears) {
    EXPECT_EQ(UnixFromUtcDate({2014, 13, 1, 0, 0, 0}), UnixFromUtcDate({2015, 1, 1, 0, 0, 0}));
    EXPECT_EQ(UnixFromUtcDate({2015, 0, 31, 0, 0, 0}), UnixFromUtcDate({2014, 12, 31, 0, 0, 0}));
    EXPECT_EQ(UnixFromUtcDate({2015, 3, 0, 0, 0, 0}), UnixFromUtcDate({2015, 2, 28, 0, 0, 0}));
    struct Case {
        int32_t Year, Month, Days;
    };
    for (const Case c : {Case{2014, 2, 28}, Case{2016, 2, 29}, Case{1900, 2, 28}, Case{2000, 2, 29},
                         Case{2014, 4, 30}, Case{2014, 12, 31}, Case{2014, 0, 0}, Case{2014, 13, 0}})
        EXPECT_EQ(DaysInMonth(c.Year, c.Month), c.Days) << c.Year << "-" << c.Month;
}

// Every six hours and a bit from 1950 to 2150: the round trip holds, and the day of month,
// hour and minute agree with the METAR encoder's own conversion.
TEST(UtcTime, RoundTripAndAgreementWithTheEncoder) {
    for (int64_t t = -631152000; t < 5680281600; t += 6 * 3600 + 37) {
        const UtcDate d = UtcDateFromUnix(t);
        ASSERT_EQ(UnixFromUtcDate(d), t);
        ASSERT_GE(d.Day, 1);
        ASSERT_LE(d.Day, DaysInMonth(d.Year, d.Month));
        const MetarTime m = MetarTimeFromUnix(t);
        ASSERT_EQ(m.Day, d.Day) << t;
        ASSERT_EQ(m.Hour, d.Hour) << t;
        ASSERT_EQ(m.Minute, d.Minute) << t;
    }
}

TEST(UtcTime, HourMinuteForAStatusLine) {
    char text[8];
    EXPECT_TRUE(FormatUtcHourMinute(1411767000, text, sizeof text));
    EXPECT_STREQ(text, "21:30Z");
    EXPECT_TRUE(FormatUtcHourMinute(UnixFromUtcDate({2026, 12, 13, 13, 0, 59}), text, 7));
    EXPECT_STREQ(text, "13:00Z");
    std::memset(text, 'x', sizeof text);
    EXPECT_FALSE(FormatUtcHourMinute(0, text, 6));
    EXPECT_EQ(text[0], 0);
}

}  // namespace
