// When to call the weather service: a state machine fed with the time and the outcome of each
// call, so that Nimbrel stays a polite client. It keeps to at most FETCH_CALLS_PER_MINUTE calls
// a minute and calls no URL twice within FETCH_SAME_URL_SECONDS; it waits after the service
// says "too many requests" (HTTP 429) and after a failed call, longer each time it happens again
// in a row; and it spaces the follow cycles (every station around the aircraft, fetched anew)
// FollowMinutes apart. It only says when; the caller makes the calls.
//
// Times are seconds on a clock that does not go back (FetchClock's Tick): a user who sets the
// computer's clock back to fly another date must not stall it. A status line shows them as
// UTC ("next at 13:00Z") through FetchClockUtc.
#pragma once

#include <cstddef>
#include <cstdint>

// The two clocks of real weather, read together: Tick, seconds of a count that never goes
// back, runs the schedule; Utc dates the reports and shows times.
struct FetchClock {
    int64_t Tick;
    int64_t Utc;
};
// The UTC time of a moment of the schedule, as the computer's clock reads it now.
inline int64_t FetchClockUtc(const FetchClock& now, int64_t tick) { return now.Utc + (tick - now.Tick); }

constexpr int32_t FOLLOW_MINUTES_DEFAULT = 10;
constexpr int32_t FOLLOW_MINUTES_MIN = 5;
constexpr int32_t FOLLOW_MINUTES_MAX = 24 * 60;

constexpr int32_t FETCH_CALLS_PER_MINUTE = 100;
constexpr int64_t FETCH_SAME_URL_SECONDS = 60;
constexpr int64_t FETCH_TOO_MANY_WAIT_SECONDS = 60;             // the first wait after a 429
constexpr int64_t FETCH_FAILURE_WAIT_SECONDS = 120;             // the first wait after a failed call
constexpr int64_t FETCH_RETRY_AFTER_LIMIT_SECONDS = 24 * 3600;  // a larger Retry-After is taken as this

enum FetchOutcome : uint8_t {
    FETCH_SUCCESS = 0,   // an answer was read (even one that held no report for a station)
    FETCH_FAILED = 1,    // no answer: a network error, a 5xx status, garbage instead of reports
    FETCH_TOO_MANY = 2,  // HTTP 429
    FETCH_REFUSED = 3,   // HTTP 400: the request itself is wrong; asking again will not help
};

// Why no call may start now.
enum FetchWait : uint8_t {
    FETCH_WAIT_NONE = 0,
    FETCH_WAIT_AFTER_FAILURE = 1,
    FETCH_WAIT_AFTER_TOO_MANY = 2,
    FETCH_WAIT_RATE = 3,  // FETCH_CALLS_PER_MINUTE calls in the last minute, or this URL was just called
};

struct FetchSchedule {
    int64_t PeriodSeconds;  // FollowMinutes * 60
    int64_t NextCycleAt;
    int64_t CycleStartedAt;
    uint8_t InCycle;

    int64_t HoldUntil;   // no call before this, after a failure or a 429
    uint8_t HoldReason;  // FETCH_WAIT_AFTER_FAILURE or FETCH_WAIT_AFTER_TOO_MANY
    int32_t FailuresInRow;
    int32_t TooManyInRow;

    // The calls of the last minute at most: a ring of the last FETCH_CALLS_PER_MINUTE starts.
    int32_t CallCount;
    int32_t CallNext;
    int64_t CallTimes[FETCH_CALLS_PER_MINUTE];
    uint64_t CallUrls[FETCH_CALLS_PER_MINUTE];  // a hash of each URL
};

// The settings file's FollowMinutes, kept between FOLLOW_MINUTES_MIN and FOLLOW_MINUTES_MAX.
int32_t ClampFollowMinutes(int32_t minutes);

// A schedule with no call made yet, whose first cycle is due at once.
void FetchScheduleStart(FetchSchedule* schedule, int32_t followMinutes, int64_t now);

// Following turned on again: a cycle is due at once, but the calls of the last minute and a
// wait the service asked for (a 429) still hold, so that turning off and on cannot poll the
// service faster. A wait after a failure is dropped: the user asks for a fresh try.
void FetchScheduleRestart(FetchSchedule* schedule, int32_t followMinutes, int64_t now);

// A new FollowMinutes: the next cycle moves to the last start plus the new period (at once if
// that has passed).
void FetchScheduleSetFollowMinutes(FetchSchedule* schedule, int32_t followMinutes, int64_t now);

// Whether a follow cycle should begin: none runs and its time has come.
bool FetchCycleDue(const FetchSchedule& schedule, int64_t now);
void FetchCycleBegin(FetchSchedule* schedule, int64_t now);
// Every call of the cycle has been answered: the next cycle comes a period after this one
// began, or a period from now when this one took longer than a period (after retries).
void FetchCycleEnd(FetchSchedule* schedule, int64_t now);
// When the next cycle begins (while one runs: when it would, were it to end in time).
int64_t FetchNextCycleAt(const FetchSchedule& schedule);

// The earliest time (never before now) at which a call of this URL may start; url may be
// nullptr to leave the same-URL rule out. wait, when given, receives why it is not now.
int64_t FetchNextCallAt(const FetchSchedule& schedule, const char* url, int64_t now,
                        FetchWait* wait = nullptr);
// The same for a call the user asks for now (one station's report): the service's rules hold
// it (the rate, the same URL, a 429's wait), but not the wait after a failed call, which is
// ours; the user asks for a fresh try, as when turning following on again.
int64_t FetchNextAskedCallAt(const FetchSchedule& schedule, const char* url, int64_t now,
                             FetchWait* wait = nullptr);
// A call starts: it counts against the rate from now on.
void FetchCallStarted(FetchSchedule* schedule, const char* url, int64_t now);
// A call ended. A failure holds every call for FETCH_FAILURE_WAIT_SECONDS, a 429 for
// FETCH_TOO_MANY_WAIT_SECONDS (or retryAfterSeconds when that is longer; 0 when the answer
// had none), each doubled with every further one in a row, up to the follow period. A
// success ends both rows. A refused request holds nothing: it is not to be retried, and the
// service answered, but it proves nothing about the rows either.
void FetchCallEnded(FetchSchedule* schedule, FetchOutcome outcome, int64_t retryAfterSeconds, int64_t now);

// The seconds of a Retry-After header's value (blanks around digits); false for anything else
// (an HTTP date, a negative or fractional number, no digits), which leaves the doubling wait.
// Values beyond FETCH_RETRY_AFTER_LIMIT_SECONDS read as that limit.
bool ParseRetryAfter(const char* text, size_t length, int64_t* seconds);
