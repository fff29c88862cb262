/*
 * Defines the window class name, base title and placement key, holds the one shell state object,
 * and enables or grays the Refresh and Clear All commands together.
 */
#include "display/shell.h"

#include <cstring>

#include "platform/ui.h"
#include "resources/menu_ids.h"

const char* const MAIN_WINDOW_CLASS = "Nimbrel";
const char* const BASE_TITLE = "Cumora";
const char* const PLACEMENT_KEY = "MainWindow";

ShellState Shell;

void RecordBaseTitle() { Shell.BaseTitleLength = static_cast<int32_t>(std::strlen(BASE_TITLE)); }

void EnableWeatherCommands(WindowHandle mainWindow, bool enabled) {
    PlatformEnableMenuItem(mainWindow, IDM_REFRESH, enabled);
    PlatformEnableMenuItem(mainWindow, IDM_CLEAR_ALL, enabled);
}
