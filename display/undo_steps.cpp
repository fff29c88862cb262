/*
 * Keeps the one Undo/Redo history tied to the simulator window its steps were written to.
 * Recording a step first drops the history when another window is connected, so a step is never
 * written into a simulator it was not taken from.
 */
#include "display/undo_steps.h"

#include <cstdio>

#include "display/connection.h"
#include "editing/edit_dialog.h"

UndoStepsState UndoSteps;

void ResetUndoSteps() {
    UndoHistoryClear(UndoSteps.History);
    UndoSteps.Simulator = 0;
}

void ForgetOtherSimulatorsSteps() {
    // With no simulator window connected the history is kept as it is; it is cleared only when a
    // nonzero window differs from the one recorded.
    if (Connection.SimulatorWindow == 0 || Connection.SimulatorWindow == UndoSteps.Simulator) return;
    UndoHistoryClear(UndoSteps.History);
    UndoSteps.Simulator = Connection.SimulatorWindow;
}

void RecordStep(const UndoSourceKey& source, const char* label, const WeatherBlock& before,
                const WeatherBlock& after) {
    if (label == nullptr) return;
    ForgetOtherSimulatorsSteps();
    UndoRecord(UndoSteps.History, source, label, before, after);
}

void EditStepLabel(ListKind list, EditAction action, char* out, size_t outSize) {
    const char* caption = EditTemplateCaption(list);
    // An insertion in the Pressure list is an edit of its one record.
    const bool insert = action == ACTION_INSERT && list != LIST_PRESSURE;
    const char* verb = action == ACTION_DELETE ? "Delete" : insert ? "Insert" : "Edit";
    // A list with no caption still gets its verb, followed by a space.
    std::snprintf(out, outSize, "%s %s", verb, caption ? caption : "");
}
