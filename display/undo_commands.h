// Undo and Redo in the window: a step of the source shown, taken back or made again by a
// write-back of what the step itself changed; and an edit recorded as a step.
#pragma once

#include "weather/list_kind.h"
#include "weather/weather_block.h"

// IDM_UNDO (redo false) and IDM_REDO.
void UndoCommand(bool redo);
// After an edit, insertion or deletion that the module took: one step of the shown source.
void RecordEditStep(ListKind list, EditAction action, const WeatherBlock& before, const WeatherBlock& after);
