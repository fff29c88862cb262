// The moves of weather on its way to another source: every row of the table, and an event a
// phase has no row for leaves it where it is.
#include "display/pending_apply.h"

#include <gtest/gtest.h>

namespace {

TEST(PendingApply, MovesOnlyAlongTheTable) {
    struct Case {
        PendingPhase From;
        PendingEvent Event;
        PendingPhase To;
    };
    const Case cases[] = {
        {PENDING_NONE, PENDING_FILE_READ, PENDING_CONFIRMATION},
        {PENDING_CONFIRMATION, PENDING_NOT_READY, PENDING_CONNECTION},
        {PENDING_CONNECTION, PENDING_CONNECTED, PENDING_CONFIRMATION},
        {PENDING_CONFIRMATION, PENDING_TARGET_ASKED, PENDING_TARGET},
        {PENDING_NONE, PENDING_TARGET_ASKED, PENDING_TARGET},  // a report's own dialog confirmed it
        {PENDING_TARGET, PENDING_TARGET_LATE, PENDING_TARGET},
        {PENDING_TARGET, PENDING_TARGET_SHOWN, PENDING_WRITE},
        {PENDING_WRITE, PENDING_WRITE_BUSY, PENDING_TARGET},
        {PENDING_WRITE, PENDING_WRITTEN, PENDING_NONE},
        // No row: where it was.
        {PENDING_NONE, PENDING_TARGET_SHOWN, PENDING_NONE},
        {PENDING_CONNECTION, PENDING_TARGET_SHOWN, PENDING_CONNECTION},
        {PENDING_TARGET, PENDING_WRITTEN, PENDING_TARGET},
        {PENDING_TARGET, PENDING_FILE_READ, PENDING_TARGET},
    };
    for (const Case& c : cases) EXPECT_EQ(PendingNext(c.From, c.Event), c.To) << c.From << " on " << c.Event;
    // Every phase but NONE can be dropped, and then it is NONE.
    for (const PendingPhase phase : {PENDING_CONNECTION, PENDING_CONFIRMATION, PENDING_TARGET, PENDING_WRITE})
        EXPECT_EQ(PendingNext(phase, PENDING_DROPPED), PENDING_NONE) << phase;
    // One row a phase and event.
    for (size_t i = 0; i < PENDING_TRANSITION_COUNT; i++)
        for (size_t j = i + 1; j < PENDING_TRANSITION_COUNT; j++)
            EXPECT_FALSE(PENDING_TRANSITIONS[i].From == PENDING_TRANSITIONS[j].From &&
                         PENDING_TRANSITIONS[i].Event == PENDING_TRANSITIONS[j].Event)
                << "rows " << i << " and " << j;
}

}  // namespace
