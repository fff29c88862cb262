// The owner of the Undo/Redo history: Nimbrel's own write-backs of this session, per source,
// for the one simulator they were written to.
#pragma once

#include "editing/undo_history.h"
#include "platform/kernel.h"
#include "weather/list_kind.h"
#include "weather/weather_block.h"

// The history is large: the state is reset in place (ResetUndoSteps), never copied.
struct UndoStepsState {
    UndoHistory History;
    WindowHandle Simulator = 0;  // the simulator window the steps were written to
};
extern UndoStepsState UndoSteps;
void ResetUndoSteps();

// A simulator started anew (a new window) has weather of its own, which the steps of the
// last one must never be written into: its history starts empty.
void ForgetOtherSimulatorsSteps();
// A write-back the module took, as one step of the source (label null: none).
void RecordStep(const UndoSourceKey& source, const char* label, const WeatherBlock& before,
                const WeatherBlock& after);
// "Edit Temperature Layer", "Insert Cloud Layer", "Delete Wind Layer".
void EditStepLabel(ListKind list, EditAction action, char* out, size_t outSize);
