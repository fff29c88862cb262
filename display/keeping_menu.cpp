/*
 * Sets the keeping items of the File and Edit menus from what the window shows. SetItem and
 * SetItemText call the platform only when the enabled state or text differs from what KeepingMenu
 * recorded. CloseKeepingCommand asks for a refresh, updates the items and gives the current list
 * the focus again.
 */
#include "display/keeping_menu.h"

#include <cstdio>
#include <cstring>

#include "display/refresh.h"
#include "display/shell.h"
#include "display/undo_steps.h"
#include "display/weather_lists.h"
#include "display/weather_write.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "resources/menu_ids.h"
#include "weather/weather_file.h"

KeepingMenuState KeepingMenu;

namespace {

void SetItem(uint32_t id, bool enabled, bool& shown) {
    // While Known is false the recorded state is not trusted, so the item is set whatever shown
    // holds.
    if (KeepingMenu.Known && shown == enabled) return;
    shown = enabled;
    PlatformEnableMenuItem(Shell.MainWindow, id, enabled);
}

void SetItemText(uint32_t id, const char* text, char* shown, size_t shownSize) {
    if (KeepingMenu.Known && std::strcmp(shown, text) == 0) return;
    std::snprintf(shown, shownSize, "%s", text);
    PlatformSetMenuItemText(Shell.MainWindow, id, text);
}

}  // namespace

void UpdateKeepingMenu() {
    if (Shell.MainWindow == 0) return;
    const bool editable = ShownWeatherEditable(Refresh.ShownMode, Exchange.CurrentBlock);
    const UndoSourceKey source = ShownSourceKey(Refresh.ShownMode, Exchange.Request, Exchange.CurrentBlock);
    // Steps are looked up only for the source shown, and only while its weather is editable;
    // otherwise both items stay off.
    const UndoStep* undo = editable ? UndoNext(UndoSteps.History, source) : nullptr;
    const UndoStep* redo = editable ? RedoNext(UndoSteps.History, source) : nullptr;
    char text[UNDO_ITEM_TEXT_SIZE];
    UndoItemText(undo, false, text, sizeof text);
    SetItemText(IDM_UNDO, text, KeepingMenu.UndoText, sizeof KeepingMenu.UndoText);
    UndoItemText(redo, true, text, sizeof text);
    SetItemText(IDM_REDO, text, KeepingMenu.RedoText, sizeof KeepingMenu.RedoText);
    SetItem(IDM_UNDO, undo != nullptr, KeepingMenu.UndoEnabled);
    SetItem(IDM_REDO, redo != nullptr, KeepingMenu.RedoEnabled);
    // Only whether a file source exists for the mode and request matters; the source is discarded.
    WeatherFileSource ignored;
    SetItem(IDM_SAVE_WEATHER, WeatherFileSourceFor(Refresh.ShownMode, Exchange.Request, ignored),
            KeepingMenu.SaveEnabled);
    SetItem(IDM_COPY_METAR, ShowsWeather(), KeepingMenu.CopyEnabled);
    SetItem(IDM_SET_METAR, KeepConnected(), KeepingMenu.SetMetarEnabled);
    SetItem(IDM_REAL_WEATHER, KeepConnected(), KeepingMenu.RealWeatherEnabled);
    // Set last, so the first call sets every item.
    KeepingMenu.Known = true;
}

void CloseKeepingCommand() {
    RefreshSoon();
    UpdateKeepingMenu();
    EnterList(LIST_CURRENT);
}
