// The fetch schedule: the rate limits, the waits after 429s and failures, and the follow cycle.
#include "realweather/fetch_schedule.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr int64_t T0 = 1'800'000'000;

FetchSchedule Started(int32_t followMinutes = FOLLOW_MINUTES_DEFAULT, int64_t now = T0) {
    FetchSchedule s;
    FetchScheduleStart(&s, followMinutes, now);
    return s;
}

std::string Url(int i) { return "https://aviationweather.gov/api/data/metar?ids=K" + std::to_string(i); }

TEST(FetchSchedule, FollowMinutesAreClamped) {
    struct Case {
        int32_t Given, Used;
    };
    for (const Case c : {Case{INT_MIN, 5}, Case{-5, 5}, Case{0, 5}, Case{4, 5}, Case{5, 5}, Case{10, 10},
                         Case{1440, 1440}, Case{1441, 1440}, Case{INT_MAX, 1440}})
        EXPECT_EQ(ClampFollowMinutes(c.Given), c.Used) << c.Given;
    EXPECT_EQ(Started(0).PeriodSeconds, 300);
    EXPECT_EQ(Started(INT_MAX).PeriodSeconds, 1440 * 60);
}

TEST(FetchSchedule, AFreshScheduleMayCallAtOnce) {
    const FetchSchedule s = Started();
    EXPECT_TRUE(FetchCycleDue(s, T0));
    FetchWait wait = FETCH_WAIT_RATE;
    EXPECT_EQ(FetchNextCallAt(s, Url(1).c_str(), T0, &wait), T0);
    EXPECT_EQ(wait, FETCH_WAIT_NONE);
}

TEST(FetchSchedule, TheSameUrlWaitsAMinuteOthersDoNot) {
    FetchSchedule s = Started();
    FetchCallStarted(&s, Url(1).c_str(), T0);
    FetchCallEnded(&s, FETCH_SUCCESS, 0, T0 + 2);
    FetchWait wait = FETCH_WAIT_NONE;
    EXPECT_EQ(FetchNextCallAt(s, Url(1).c_str(), T0 + 2, &wait), T0 + 60);
    EXPECT_EQ(wait, FETCH_WAIT_RATE);
    EXPECT_EQ(FetchNextCallAt(s, Url(2).c_str(), T0 + 2), T0 + 2);
    EXPECT_EQ(FetchNextCallAt(s, nullptr, T0 + 2), T0 + 2);
    EXPECT_EQ(FetchNextCallAt(s, Url(1).c_str(), T0 + 75), T0 + 75);
}

// Turning following off and on begins a cycle at once, but polls no URL faster and keeps the
// wait a 429 asked for; the wait after a failure goes, since the user asked for a try.
TEST(FetchSchedule, ARestartKeepsTheRatesAndTheServicesWait) {
    FetchSchedule s = Started();
    FetchCycleBegin(&s, T0);
    FetchCallStarted(&s, Url(1).c_str(), T0);
    FetchCallEnded(&s, FETCH_FAILED, 0, T0 + 1);
    ASSERT_EQ(FetchNextCallAt(s, Url(2).c_str(), T0 + 1), T0 + 1 + FETCH_FAILURE_WAIT_SECONDS);
    FetchScheduleRestart(&s, FOLLOW_MINUTES_DEFAULT, T0 + 5);
    EXPECT_TRUE(FetchCycleDue(s, T0 + 5));
    EXPECT_EQ(FetchNextCallAt(s, Url(2).c_str(), T0 + 5), T0 + 5);
    EXPECT_EQ(FetchNextCallAt(s, Url(1).c_str(), T0 + 5), T0 + 60);

    FetchCycleBegin(&s, T0 + 5);
    FetchCallStarted(&s, Url(2).c_str(), T0 + 5);
    FetchCallEnded(&s, FETCH_TOO_MANY, 90, T0 + 6);
    FetchScheduleRestart(&s, FOLLOW_MINUTES_DEFAULT, T0 + 10);
    FetchWait wait = FETCH_WAIT_NONE;
    EXPECT_EQ(FetchNextCallAt(s, Url(3).c_str(), T0 + 10, &wait), T0 + 96);
    EXPECT_EQ(wait, FETCH_WAIT_AFTER_TOO_MANY);
}

// A call the user asks for keeps to the service's rules, but not to our own rest after a failure.
TEST(FetchSchedule, AnAskedCallWaitsForTheServicesRulesOnly) {
    struct Case {
        const char* Name;
        FetchOutcome Outcome;
        int64_t RetryAfter;
        const char* AskedUrl;
        int64_t Expected;  // the asked call's time, after the first call's end at T0 + 1
        FetchWait Wait;
    };
    const std::string first = Url(1), other = Url(2);
    const Case cases[] = {
        {"a failure, another URL", FETCH_FAILED, 0, other.c_str(), T0 + 1, FETCH_WAIT_NONE},
        {"a failure, the same URL", FETCH_FAILED, 0, first.c_str(), T0 + 60, FETCH_WAIT_RATE},
        {"a 429", FETCH_TOO_MANY, 0, other.c_str(), T0 + 61, FETCH_WAIT_AFTER_TOO_MANY},
        {"a 429 with Retry-After", FETCH_TOO_MANY, 300, other.c_str(), T0 + 301, FETCH_WAIT_AFTER_TOO_MANY},
        {"a success, the same URL", FETCH_SUCCESS, 0, first.c_str(), T0 + 60, FETCH_WAIT_RATE},
    };
    for (const Case& c : cases) {
        FetchSchedule s = Started();
        FetchCallStarted(&s, first.c_str(), T0);
        FetchCallEnded(&s, c.Outcome, c.RetryAfter, T0 + 1);
        FetchWait wait = FETCH_WAIT_NONE;
        EXPECT_EQ(FetchNextAskedCallAt(s, c.AskedUrl, T0 + 1, &wait), c.Expected) << c.Name;
        EXPECT_EQ(wait, c.Wait) << c.Name;
    }
    // The failure still holds following's calls.
    FetchSchedule s = Started();
    FetchCallStarted(&s, first.c_str(), T0);
    FetchCallEnded(&s, FETCH_FAILED, 0, T0 + 1);
    EXPECT_EQ(FetchNextCallAt(s, other.c_str(), T0 + 1), T0 + 1 + FETCH_FAILURE_WAIT_SECONDS);
    // And the rate of 100 a minute holds an asked call too.
    for (int i = 0; i < FETCH_CALLS_PER_MINUTE; ++i) FetchCallStarted(&s, Url(100 + i).c_str(), T0 + 2);
    FetchWait wait = FETCH_WAIT_NONE;
    EXPECT_EQ(FetchNextAskedCallAt(s, other.c_str(), T0 + 2, &wait), T0 + 62);
    EXPECT_EQ(wait, FETCH_WAIT_RATE);
}

// A client that calls whenever it may, over ten minutes: no minute ever holds more than 100
// starts, no URL is called twice within a minute, and the client still gets its 100 a minute.
TEST(FetchSchedule, AGreedyClientKeepsToTheRates) {
    FetchSchedule s = Started();
    std::vector<int64_t> starts;
    std::vector<std::pair<int64_t, int>> calls;
    int64_t now = T0;
    int next = 0;
    while (now < T0 + 600) {
        const int urlIndex = next % 150;  // 150 URLs in turn: some come back within a minute
        const std::string url = Url(urlIndex);
        const int64_t at = FetchNextCallAt(s, url.c_str(), now);
        ASSERT_GE(at, now);
        now = at;
        FetchCallStarted(&s, url.c_str(), now);
        FetchCallEnded(&s, FETCH_SUCCESS, 0, now);
        starts.push_back(now);
        calls.emplace_back(now, urlIndex);
        ++next;
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        size_t inMinute = 0;
        for (size_t j = i; j < starts.size() && starts[j] < starts[i] + 60; ++j) ++inMinute;
        ASSERT_LE(inMinute, 100u) << "from call " << i;
        for (size_t j = i + 1; j < calls.size() && calls[j].first < calls[i].first + 60; ++j)
            ASSERT_NE(calls[j].second, calls[i].second) << "calls " << i << " and " << j;
    }
    size_t firstMinute = 0;
    for (int64_t t : starts) firstMinute += t < T0 + 60 ? 1 : 0;
    EXPECT_EQ(firstMinute, 100u);
}

// Each row: the outcomes of calls in a row, and the wait each leaves (from the call's end).
struct WaitCase {
    const char* Name;
    int32_t FollowMinutes;
    std::vector<FetchOutcome> Outcomes;
    std::vector<int64_t> RetryAfter;  // for each outcome
    std::vector<int64_t> Waits;
    FetchWait Reason;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.Name; }

class FetchScheduleWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(FetchScheduleWaits, DoubleUpToTheCycle) {
    const WaitCase& c = GetParam();
    FetchSchedule s = Started(c.FollowMinutes);
    int64_t now = T0;
    for (size_t i = 0; i < c.Outcomes.size(); ++i) {
        const std::string url = Url(static_cast<int>(i));
        now = FetchNextCallAt(s, url.c_str(), now);
        FetchCallStarted(&s, url.c_str(), now);
        now += 3;  // the call takes a while; the wait counts from its end
        FetchCallEnded(&s, c.Outcomes[i], c.RetryAfter.empty() ? 0 : c.RetryAfter[i], now);
        FetchWait wait = FETCH_WAIT_NONE;
        EXPECT_EQ(FetchNextCallAt(s, Url(1000).c_str(), now, &wait) - now, c.Waits[i]) << "outcome " << i;
        EXPECT_EQ(wait, c.Waits[i] > 0 ? c.Reason : FETCH_WAIT_NONE) << "outcome " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FetchScheduleWaits,
    ::testing::Values(WaitCase{"TooMany",
                               10,
                               {FETCH_TOO_MANY, FETCH_TOO_MANY, FETCH_TOO_MANY, FETCH_TOO_MANY,
                                FETCH_TOO_MANY, FETCH_TOO_MANY},
                               {},
                               {60, 120, 240, 480, 600, 600},
                               FETCH_WAIT_AFTER_TOO_MANY},
                      WaitCase{"TooManyRetryAfter",
                               10,
                               {FETCH_TOO_MANY, FETCH_TOO_MANY, FETCH_TOO_MANY, FETCH_TOO_MANY},
                               {90, 30, 3000, 1'000'000},
                               {90, 120, 3000, 86400},
                               FETCH_WAIT_AFTER_TOO_MANY},
                      WaitCase{"Failures",
                               10,
                               {FETCH_FAILED, FETCH_FAILED, FETCH_FAILED, FETCH_FAILED, FETCH_FAILED},
                               {},
                               {120, 240, 480, 600, 600},
                               FETCH_WAIT_AFTER_FAILURE},
                      WaitCase{"FailuresShortCycle",
                               5,
                               {FETCH_FAILED, FETCH_FAILED, FETCH_FAILED},
                               {},
                               {120, 240, 300},
                               FETCH_WAIT_AFTER_FAILURE},
                      WaitCase{"FailuresLongCycle",
                               60,
                               {FETCH_FAILED, FETCH_FAILED, FETCH_FAILED, FETCH_FAILED, FETCH_FAILED,
                                FETCH_FAILED},
                               {},
                               {120, 240, 480, 960, 1920, 3600},
                               FETCH_WAIT_AFTER_FAILURE},
                      WaitCase{"SuccessEndsTheRow",
                               10,
                               {FETCH_TOO_MANY, FETCH_TOO_MANY, FETCH_SUCCESS, FETCH_TOO_MANY},
                               {},
                               {60, 120, 0, 60},
                               FETCH_WAIT_AFTER_TOO_MANY},
                      WaitCase{"SuccessEndsFailures",
                               10,
                               {FETCH_FAILED, FETCH_FAILED, FETCH_SUCCESS, FETCH_FAILED},
                               {},
                               {120, 240, 0, 120},
                               FETCH_WAIT_AFTER_FAILURE},
                      // A 400 is no reason to wait, and does not end a row of 429s either.
                      WaitCase{"Refused",
                               10,
                               {FETCH_REFUSED, FETCH_TOO_MANY, FETCH_REFUSED, FETCH_TOO_MANY},
                               {},
                               {0, 60, 0, 120},
                               FETCH_WAIT_AFTER_TOO_MANY}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.Name; });

TEST(FetchSchedule, AWaitIsNotShortenedByALaterShorterOne) {
    FetchSchedule s = Started();
    FetchCallStarted(&s, Url(1).c_str(), T0);
    FetchCallEnded(&s, FETCH_TOO_MANY, 500, T0);  // the service asked for 500 s
    FetchCallStarted(&s, Url(2).c_str(), T0);     // a call that was already under way
    FetchCallEnded(&s, FETCH_FAILED, 0, T0 + 1);  // fails: 120 s, yet the 500 s stand
    EXPECT_EQ(FetchNextCallAt(s, nullptr, T0 + 1), T0 + 500);
}

TEST(FetchSchedule, CyclesComeAPeriodApart) {
    FetchSchedule s = Started(10);
    ASSERT_TRUE(FetchCycleDue(s, T0));
    FetchCycleBegin(&s, T0);
    EXPECT_FALSE(FetchCycleDue(s, T0 + 700));  // one runs
    EXPECT_EQ(FetchNextCycleAt(s), T0 + 600);
    FetchCycleEnd(&s, T0 + 5);
    EXPECT_EQ(FetchNextCycleAt(s), T0 + 600);  // from the start of the last: 13:00, 13:10, ...
    EXPECT_FALSE(FetchCycleDue(s, T0 + 599));
    EXPECT_TRUE(FetchCycleDue(s, T0 + 600));

    // A cycle that took longer than a period (retries): the next a period after its end.
    FetchCycleBegin(&s, T0 + 600);
    FetchCycleEnd(&s, T0 + 1300);
    EXPECT_EQ(FetchNextCycleAt(s), T0 + 1900);

    // A new period counts from the last start.
    FetchScheduleSetFollowMinutes(&s, 20, T0 + 1400);
    EXPECT_EQ(FetchNextCycleAt(s), T0 + 600 + 1200);
    FetchScheduleSetFollowMinutes(&s, 1, T0 + 1400);  // 5 minutes: already past, so now
    EXPECT_EQ(s.PeriodSeconds, 300);
    EXPECT_EQ(FetchNextCycleAt(s), T0 + 1400);
}

TEST(FetchSchedule, RetryAfterIsSecondsOnly) {
    struct Case {
        const char* Text;
        bool Read;
        int64_t Seconds;
    };
    const Case cases[] = {
        {"120", true, 120},
        {" 0 ", true, 0},
        {"30\r\n", true, 30},
        {"99999999999999999999", true, FETCH_RETRY_AFTER_LIMIT_SECONDS},
        {"86401", true, FETCH_RETRY_AFTER_LIMIT_SECONDS},
        {"", false, 0},
        {"  ", false, 0},
        {"-5", false, 0},
        {"1.5", false, 0},
        {"12 s", false, 0},
        {"Wed, 21 Oct 2015 07:28:00 GMT", false, 0},
    };
    for (const Case& c : cases) {
        int64_t seconds = -1;
        EXPECT_EQ(ParseRetryAfter(c.Text, std::strlen(c.Text), &seconds), c.Read) << c.Text;
        EXPECT_EQ(seconds, c.Read ? c.Seconds : -1) << c.Text;
    }
    int64_t seconds = 0;
    EXPECT_FALSE(ParseRetryAfter(nullptr, 3, &seconds));
    EXPECT_TRUE(ParseRetryAfter("45xyz", 2, &seconds));  // bounded by the length given
    EXPECT_EQ(seconds, 45);
}

}  // namespace
