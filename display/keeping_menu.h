// The File and Edit items of keeping weather (Save, Undo, Redo, Copy as METAR, Set from
// METAR), set for what the window shows now; and the steps every such command ends with.
#pragma once

#include "editing/undo_history.h"

// What the items showed last, so that a refresh sets only what changed.
struct KeepingMenuState {
    bool Known = false;
    bool UndoEnabled = false, RedoEnabled = false, SaveEnabled = false, CopyEnabled = false,
         SetMetarEnabled = false, RealWeatherEnabled = false;
    char UndoText[UNDO_ITEM_TEXT_SIZE] = {};
    char RedoText[UNDO_ITEM_TEXT_SIZE] = {};
};
extern KeepingMenuState KeepingMenu;

// The Edit and File items for what is shown now.
void UpdateKeepingMenu();
// As an edit's closing steps: a refresh follows, the items follow the write, and the list
// the user works in gets the focus back.
void CloseKeepingCommand();
