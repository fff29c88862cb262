// When to call the weather service (see fetch_schedule.h).
#include "realweather/fetch_schedule.h"

#include <cstdint>

#include "common/fnv1a.h"

namespace {

// URLs only need telling apart within the last minute's calls.
uint64_t UrlHash(const char* url) { return Fnv1aText(url, SIZE_MAX); }

// base doubled for each repetition after the first, up to limit.
int64_t Backoff(int64_t base, int32_t inRow, int64_t limit) {
    // Doubling stops as soon as wait reaches the limit, so it cannot overflow. Base 120, limit
    // 600: inRow 1 gives 120, 3 gives 480, 4 gives 960 held at 600.
    int64_t wait = base;
    for (int32_t i = 1; i < inRow && wait < limit; ++i) wait *= 2;
    return wait < limit ? wait : limit;
}

}  // namespace

int32_t ClampFollowMinutes(int32_t minutes) {
    return minutes < FOLLOW_MINUTES_MIN   ? FOLLOW_MINUTES_MIN
           : minutes > FOLLOW_MINUTES_MAX ? FOLLOW_MINUTES_MAX
                                          : minutes;
}

void FetchScheduleStart(FetchSchedule* schedule, int32_t followMinutes, int64_t now) {
    *schedule = FetchSchedule{};
    // Widened to 64 bits before the multiplication by 60.
    schedule->PeriodSeconds = int64_t{ClampFollowMinutes(followMinutes)} * 60;
    // NextCycleAt equal to now makes FetchCycleDue true at once.
    schedule->NextCycleAt = now;
    schedule->CycleStartedAt = now;
    schedule->HoldUntil = now;
}

void FetchScheduleRestart(FetchSchedule* schedule, int32_t followMinutes, int64_t now) {
    schedule->PeriodSeconds = int64_t{ClampFollowMinutes(followMinutes)} * 60;
    schedule->NextCycleAt = now;
    schedule->CycleStartedAt = now;
    schedule->InCycle = 0;
    schedule->FailuresInRow = 0;
    // The call ring is left as it is, so the last minute's calls still count; only an unexpired
    // 429 hold survives.
    const bool heldByService = schedule->HoldReason == FETCH_WAIT_AFTER_TOO_MANY && schedule->HoldUntil > now;
    if (!heldByService) {
        schedule->HoldUntil = now;
        schedule->HoldReason = 0;
    }
}

void FetchScheduleSetFollowMinutes(FetchSchedule* schedule, int32_t followMinutes, int64_t now) {
    schedule->PeriodSeconds = int64_t{ClampFollowMinutes(followMinutes)} * 60;
    const int64_t next = schedule->CycleStartedAt + schedule->PeriodSeconds;
    // Started at 1000 with a new 300 s period, the next cycle is at 1300; if now is already 1500,
    // at 1500.
    schedule->NextCycleAt = next > now ? next : now;
}

bool FetchCycleDue(const FetchSchedule& schedule, int64_t now) {
    return !schedule.InCycle && now >= schedule.NextCycleAt;
}

void FetchCycleBegin(FetchSchedule* schedule, int64_t now) {
    schedule->InCycle = 1;
    schedule->CycleStartedAt = now;
    // Set at the start so FetchNextCycleAt has a time while the cycle runs; FetchCycleEnd works it
    // out again.
    schedule->NextCycleAt = now + schedule->PeriodSeconds;
}

void FetchCycleEnd(FetchSchedule* schedule, int64_t now) {
    schedule->InCycle = 0;
    const int64_t next = schedule->CycleStartedAt + schedule->PeriodSeconds;
    // Begun at 1000 with a 600 s period: ending at 1400 gives 1600, ending at 1700 gives 2300, a
    // full period from the end.
    schedule->NextCycleAt = next > now ? next : now + schedule->PeriodSeconds;
}

int64_t FetchNextCycleAt(const FetchSchedule& schedule) { return schedule.NextCycleAt; }

namespace {

int64_t NextCallAt(const FetchSchedule& schedule, const char* url, int64_t now, bool afterFailure,
                   FetchWait* wait) {
    int64_t at = now;
    FetchWait why = FETCH_WAIT_NONE;
    // A hold after a failure stops only callers that honour it (afterFailure); a 429's hold stops
    // every caller.
    if (schedule.HoldUntil > at && (afterFailure || schedule.HoldReason != FETCH_WAIT_AFTER_FAILURE)) {
        at = schedule.HoldUntil;
        why = static_cast<FetchWait>(schedule.HoldReason);
    }
    const int32_t count = schedule.CallCount;
    // CallCount stops growing at FETCH_CALLS_PER_MINUTE, so from then on CallNext always points at
    // the oldest start.
    if (count >= FETCH_CALLS_PER_MINUTE) {
        // The ring is full: its oldest call (the slot written next) must be a minute old.
        const int64_t free = schedule.CallTimes[schedule.CallNext] + 60;
        if (free > at) at = free, why = FETCH_WAIT_RATE;
    }
    if (url != nullptr) {
        const uint64_t hash = UrlHash(url);
        // Every recorded call with this URL's hash is checked; the latest one gives the latest
        // time.
        for (int32_t i = 0; i < count && i < FETCH_CALLS_PER_MINUTE; ++i) {
            if (schedule.CallUrls[i] != hash) continue;
            const int64_t free = schedule.CallTimes[i] + FETCH_SAME_URL_SECONDS;
            if (free > at) at = free, why = FETCH_WAIT_RATE;
        }
    }
    // The reason reported is that of the last rule to push the time later.
    if (wait != nullptr) *wait = why;
    return at;
}

}  // namespace

int64_t FetchNextCallAt(const FetchSchedule& schedule, const char* url, int64_t now, FetchWait* wait) {
    return NextCallAt(schedule, url, now, true, wait);
}

int64_t FetchNextAskedCallAt(const FetchSchedule& schedule, const char* url, int64_t now, FetchWait* wait) {
    return NextCallAt(schedule, url, now, false, wait);
}

void FetchCallStarted(FetchSchedule* schedule, const char* url, int64_t now) {
    int32_t slot = schedule->CallNext;
    // An index out of range is brought back to 0 so the ring is never written outside its arrays.
    if (slot < 0 || slot >= FETCH_CALLS_PER_MINUTE) slot = 0;
    schedule->CallTimes[slot] = now;
    // Without a URL the slot holds 0.
    schedule->CallUrls[slot] = url != nullptr ? UrlHash(url) : 0;
    schedule->CallNext = (slot + 1) % FETCH_CALLS_PER_MINUTE;
    if (schedule->CallCount < FETCH_CALLS_PER_MINUTE) ++schedule->CallCount;
}

void FetchCallEnded(FetchSchedule* schedule, FetchOutcome outcome, int64_t retryAfterSeconds, int64_t now) {
    // Before a period is set, the shortest follow period bounds the doubling.
    const int64_t limit = schedule->PeriodSeconds > 0 ? schedule->PeriodSeconds : FOLLOW_MINUTES_MIN * 60;
    int64_t wait = 0;
    switch (outcome) {
        case FETCH_SUCCESS:
            schedule->FailuresInRow = 0;
            schedule->TooManyInRow = 0;
            // A success leaves HoldUntil alone: a hold already set still runs out on its own time.
            return;
        case FETCH_FAILED:
            ++schedule->FailuresInRow;
            wait = Backoff(FETCH_FAILURE_WAIT_SECONDS, schedule->FailuresInRow, limit);
            schedule->HoldReason = FETCH_WAIT_AFTER_FAILURE;
            break;
        case FETCH_TOO_MANY: {
            ++schedule->TooManyInRow;
            wait = Backoff(FETCH_TOO_MANY_WAIT_SECONDS, schedule->TooManyInRow, limit);
            // The service's own figure counts even beyond the period: it asked for it.
            const int64_t asked = retryAfterSeconds > FETCH_RETRY_AFTER_LIMIT_SECONDS
                                      ? FETCH_RETRY_AFTER_LIMIT_SECONDS
                                      : retryAfterSeconds;
            // The service's Retry-After wins when longer, even past the period limit, though never
            // past FETCH_RETRY_AFTER_LIMIT_SECONDS.
            if (asked > wait) wait = asked;
            schedule->HoldReason = FETCH_WAIT_AFTER_TOO_MANY;
            break;
        }
        case FETCH_REFUSED:
        default:
            return;
    }
    // A hold is only ever lengthened here, never shortened by a later, shorter wait.
    if (now + wait > schedule->HoldUntil) schedule->HoldUntil = now + wait;
}

bool ParseRetryAfter(const char* text, size_t length, int64_t* seconds) {
    if (text == nullptr) return false;
    size_t i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t digitsStart = i;
    int64_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= FETCH_RETRY_AFTER_LIMIT_SECONDS) value = value * 10 + (text[i] - '0');
    if (i == digitsStart) return false;
    while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    // Anything after the digits but blanks, such as "12s" or "1.5", rejects the whole value.
    if (i != length) return false;
    *seconds = value > FETCH_RETRY_AFTER_LIMIT_SECONDS ? FETCH_RETRY_AFTER_LIMIT_SECONDS : value;
    return true;
}
