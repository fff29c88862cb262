// Undo and Redo of Nimbrel's own write-backs: for each weather source, the body before
// and after every write-back the module took, so that Undo can write the one before back
// and Redo the one after again. Pure and without heap: a fixed pool of steps, shared by
// the sources, each step holding two 1016-byte bodies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "weather/weather_block.h"

// Steps kept for one source (Undo and Redo steps together); the oldest goes first.
constexpr int32_t UNDO_STEPS_PER_SOURCE = 32;
// Steps kept for all sources together: room for four sources at their full depth. When
// the pool is full, another source gives up the step at the far end of its history (its
// oldest step to undo, else its last step to redo), so that what it undoes or redoes next
// is never lost.
constexpr int32_t UNDO_POOL_STEPS = 4 * UNDO_STEPS_PER_SOURCE;
constexpr size_t UNDO_LABEL_SIZE = 64;       // "Delete Cloud Layer", "Open fog-egll.nwx"
constexpr size_t UNDO_ITEM_TEXT_SIZE = 160;  // "&Undo " + the label, '&' doubled, + "\tCtrl+Z"

// The source a step belongs to: the source the window shows while the write-back is made.
enum UndoSourceKind : int32_t {
    UNDO_SOURCE_NONE = 0,
    UNDO_SOURCE_STATION = 1,   // Icao: the station, NUL-padded
    UNDO_SOURCE_GLOBAL = 2,    // the global weather, shown as Global or as the aircraft's weather
    UNDO_SOURCE_LOCATION = 3,  // a position, compared bit for bit
};

struct UndoSourceKey {
    int32_t Kind = UNDO_SOURCE_NONE;
    uint8_t Icao[4] = {};
    uint64_t LatitudeBits = 0;
    uint64_t LongitudeBits = 0;
};
bool SameUndoSource(const UndoSourceKey& a, const UndoSourceKey& b);

struct UndoStep {
    bool InUse;
    bool Done;          // written (Undo takes it back); false: taken back (Redo writes it again)
    uint64_t Sequence;  // the order the steps were recorded in
    UndoSourceKey Source;
    char Label[UNDO_LABEL_SIZE];
    uint8_t Before[WEATHER_BODY_SIZE];  // bytes 8 to 1023 of the block before the write-back
    uint8_t After[WEATHER_BODY_SIZE];   // the body written
};

struct UndoHistory {
    UndoStep Steps[UNDO_POOL_STEPS];
    uint64_t NextSequence;
};

// Forgets every step, in place (the history is too large to copy around).
void UndoHistoryClear(UndoHistory& history);

// Records a write-back the module accepted: the source's Redo steps go, then the
// source's oldest step if it holds UNDO_STEPS_PER_SOURCE. A body that did not change
// (an insertion into a full list) records nothing. The label is cut to fit.
void UndoRecord(UndoHistory& history, const UndoSourceKey& source, const char* label,
                const WeatherBlock& before, const WeatherBlock& after);

// The step Undo would take back (the source's last one written) and the one Redo would
// write again (the first one taken back); null when there is none.
const UndoStep* UndoNext(const UndoHistory& history, const UndoSourceKey& source);
const UndoStep* RedoNext(const UndoHistory& history, const UndoSourceKey& source);
// After the module accepted the Undo (or Redo) write-back of that step.
void UndoCommit(UndoHistory& history, const UndoSourceKey& source);
void RedoCommit(UndoHistory& history, const UndoSourceKey& source);
// The block to write for Undo (redo false) or Redo of the step: the source's block as it is
// now, with only the step's own changes given back (or made again). The rest, changed since
// by anyone, stays as it is now; the source's identifier, place and stamp are never the
// step's. Compared in aligned 2-byte units, the size of the block's fields (its 32-bit counts
// never reach their upper half), so no field is ever half undone. A list whose count the step
// changed (an insertion, a deletion) had its layers shifted along its array: it is given back
// whole, count and every slot, and only while it holds exactly what the step left, so that a
// change made since never lands on a neighbouring layer; other lists go word by word. False,
// and nothing to write, when something the step changed has been changed again since.
bool UndoStepApply(const UndoStep& step, bool redo, const WeatherBlock& now, WeatherBlock& out);

int32_t UndoCount(const UndoHistory& history, const UndoSourceKey& source);
int32_t RedoCount(const UndoHistory& history, const UndoSourceKey& source);

// The menu item's text: "&Undo Delete Cloud Layer\tCtrl+Z", plain "&Undo\tCtrl+Z" for no
// step; an '&' of the label is doubled so that it shows rather than marks a key.
void UndoItemText(const UndoStep* step, bool redo, char* out, size_t outSize);
