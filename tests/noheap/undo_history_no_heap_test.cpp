// Undo and Redo keep their steps in a fixed pool: recording past the pool's size, taking
// steps back and writing them again, and the menu texts allocate nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "editing/undo_history.h"
#include "tests/noheap/allocation_counter.h"

namespace {

TEST(UndoHistoryNoHeap, RecordingUndoingAndRedoingAllocateNothing) {
    static UndoHistory history;
    static WeatherBlock before, after;
    UndoHistoryClear(history);
    UndoSourceKey sources[6];
    for (int i = 0; i < 6; i++) {
        sources[i].Kind = UNDO_SOURCE_STATION;
        std::memcpy(sources[i].Icao, "STN", 3);
        sources[i].Icao[3] = static_cast<uint8_t>('A' + i);
    }
    char text[UNDO_ITEM_TEXT_SIZE];
    AllocationWindow window;
    for (int step = 0; step < 3 * UNDO_POOL_STEPS; step++) {
        before.Bytes[100] = static_cast<uint8_t>(step);
        after.Bytes[100] = static_cast<uint8_t>(step + 1);
        const UndoSourceKey& source = sources[step % 6];
        UndoRecord(history, source, "Edit Temperature Layer", before, after);
        if (step % 5 == 0) UndoCommit(history, source);
        if (step % 10 == 0) RedoCommit(history, source);
        UndoItemText(UndoNext(history, source), false, text, sizeof text);
        UndoItemText(RedoNext(history, source), true, text, sizeof text);
    }
    EXPECT_EQ(Allocations, 0);
}

}  // namespace
