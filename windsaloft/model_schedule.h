// When to call the model's filter: politely, as its service asks. At most 120 calls in any
// minute (Nimbrel needs about two an hour), the same URL never twice within 10 minutes, and after
// a 403, a 429 or a 503 a wait that doubles with each one in a row, from a minute up to an hour.
// Times are seconds on the schedule's clock (FetchClock::Tick: one that never goes back). Pure.
#pragma once

#include <cstdint>

constexpr int32_t MODEL_CALLS_PER_MINUTE = 120;
constexpr int64_t MODEL_SAME_URL_SECONDS = 10 * 60;
constexpr int64_t MODEL_FIRST_WAIT_SECONDS = 60;
constexpr int64_t MODEL_LONGEST_WAIT_SECONDS = 3600;
// The calls remembered, for both rules: the last minute's at most, and the URLs of the last
// 120 calls (a URL called more than 120 calls ago may go again within its 10 minutes: at two
// calls an hour that never happens).
constexpr int32_t MODEL_RECENT_CALLS = MODEL_CALLS_PER_MINUTE;

// ModelSchedule{} is a schedule with no call made: every call may go at once.
struct ModelSchedule {
    int64_t HoldUntil;  // no call before this
    int32_t RefusalsInRow;
    int32_t CallCount;  // calls remembered (at most MODEL_RECENT_CALLS)
    int32_t CallNext;   // the slot the next call takes: the oldest once the ring is full
    int64_t CallTimes[MODEL_RECENT_CALLS];
    uint64_t CallUrls[MODEL_RECENT_CALLS];  // FNV-1a of each
};

// The earliest time (never before now) a call of this URL may start; url may be nullptr to
// leave the same-URL rule out.
int64_t ModelNextCallAt(const ModelSchedule& schedule, const char* url, int64_t now);
void ModelCallStarted(ModelSchedule* schedule, const char* url, int64_t now);
// A call ended with this HTTP status (0: no answer). 403, 429 and 503 hold every call, doubling;
// any other answer ends the row. A failure without an answer holds nothing beyond the same-URL rule.
void ModelCallEnded(ModelSchedule* schedule, int32_t status, int64_t now);
