// When to call the model's filter (see model_schedule.h).
#include "windsaloft/model_schedule.h"

#include "common/fnv1a.h"
#include "windsaloft/model_source.h"

namespace {

// URLs only need telling apart from the few called before; no URL built is longer.
uint64_t UrlHash(const char* url) { return Fnv1aText(url, MODEL_URL_SIZE); }

// Any other nonzero status counts as an answer, and ModelCallEnded resets the row of refusals on
// it.
bool Refusal(int32_t status) { return status == 403 || status == 429 || status == 503; }

}  // namespace

int64_t ModelNextCallAt(const ModelSchedule& schedule, const char* url, int64_t now) {
    // Refusal holds come first: nothing may start before HoldUntil, even when now is earlier.
    int64_t at = schedule.HoldUntil > now ? schedule.HoldUntil : now;
    const int32_t count = schedule.CallCount < MODEL_RECENT_CALLS ? schedule.CallCount : MODEL_RECENT_CALLS;
    // A full ring: its oldest call, the slot taken next, must be a minute old.
    if (count == MODEL_RECENT_CALLS && schedule.CallNext >= 0 && schedule.CallNext < MODEL_RECENT_CALLS) {
        // With the ring full, the slot at CallNext holds the oldest call. The next call waits
        // until that call is a minute old.
        const int64_t free = schedule.CallTimes[schedule.CallNext] + 60;
        if (free > at) at = free;
    }
    if (url == nullptr) return at;
    const uint64_t hash = UrlHash(url);
    // Slots are not ordered by time, so every remembered slot is checked, and the latest matching
    // time wins.
    for (int32_t i = 0; i < count; ++i) {
        if (schedule.CallUrls[i] != hash) continue;
        const int64_t free = schedule.CallTimes[i] + MODEL_SAME_URL_SECONDS;
        if (free > at) at = free;
    }
    return at;
}

void ModelCallStarted(ModelSchedule* schedule, const char* url, int64_t now) {
    int32_t slot = schedule->CallNext;
    // A CallNext outside the ring restarts it at slot 0.
    if (slot < 0 || slot >= MODEL_RECENT_CALLS) slot = 0;
    schedule->CallTimes[slot] = now;
    schedule->CallUrls[slot] = url != nullptr ? UrlHash(url) : 0;
    schedule->CallNext = (slot + 1) % MODEL_RECENT_CALLS;
    if (schedule->CallCount < MODEL_RECENT_CALLS) schedule->CallCount++;
}

void ModelCallEnded(ModelSchedule* schedule, int32_t status, int64_t now) {
    // A failure with no answer neither extends the hold nor ends the row.
    if (status == 0) return;
    if (!Refusal(status)) {
        schedule->RefusalsInRow = 0;
        return;
    }
    schedule->RefusalsInRow++;
    int64_t wait = MODEL_FIRST_WAIT_SECONDS;
    // The wait doubles per refusal in a row: three refusals give 60, 120, then 240 s. The seventh
    // would give 3840, which is capped to 3600.
    for (int32_t i = 1; i < schedule->RefusalsInRow && wait < MODEL_LONGEST_WAIT_SECONDS; ++i) wait *= 2;
    if (wait > MODEL_LONGEST_WAIT_SECONDS) wait = MODEL_LONGEST_WAIT_SECONDS;
    // The hold only grows; a shorter new wait never cuts an existing hold.
    if (now + wait > schedule->HoldUntil) schedule->HoldUntil = now + wait;
}
