// The shell's own state: the main window and its lists, the list the user works in, and
// the guard that keeps a refresh, an edit and a command exchange from nesting. All of it
// lives on the one GUI thread.
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "weather/list_kind.h"

extern const char* const MAIN_WINDOW_CLASS;  // "Nimbrel"
extern const char* const BASE_TITLE;         // "Cumora"
extern const char* const PLACEMENT_KEY;      // "MainWindow"
constexpr int32_t MAIN_WINDOW_WIDTH = 905;
constexpr int32_t MAIN_WINDOW_HEIGHT = 594;

// `Shell = ShellState{}` is the state at start.
struct ShellState {
    WindowHandle MainWindow = 0;
    WindowHandle WeatherLists[LIST_COUNT] = {};  // 0 until created
    ListKind CurrentList = LIST_NONE;            // the list the user last worked in
    bool Busy = false;                           // a refresh, edit or command exchange runs
    bool CommandsEnabled = false;                // Refresh and Clear All enabled
    int32_t BaseTitleLength = 0;  // characters of BASE_TITLE, recorded before the window exists
};
extern ShellState Shell;

// Holds Busy for one scope and then gives back what it was: no path can leave it set, and
// a spell inside another (a command run from a dialog's loop) does not clear it early.
class BusySpell {
public:
    BusySpell() : Was(Shell.Busy) { Shell.Busy = true; }
    ~BusySpell() { Shell.Busy = Was; }
    BusySpell(const BusySpell&) = delete;
    BusySpell& operator=(const BusySpell&) = delete;

private:
    bool Was;
};

// Start-up: records the base title length (before the window is created).
void RecordBaseTitle();

// Sets "&Refresh" and "Clear &All" enabled (true) or grayed (false).
void EnableWeatherCommands(WindowHandle mainWindow, bool enabled);
