// Keeping and restoring weather in the window: Save Weather As and Open Weather (also a
// file dropped on the window or named on the command line), Undo and Redo of Nimbrel's
// own write-backs, Copy as METAR and Set from METAR.
//
// Writing weather to a source other than the one shown (an opened file, a report naming a
// station) spans refreshes: OK asks for the target as the Station dialog would, and the
// body is written only after a refresh has read the target's weather. Then the target is
// known to the module and its block is what Undo will give back. A target whose weather
// does not arrive within PENDING_REFRESH_LIMIT refreshes (a station the module does not
// know answers with TimeStamp 0) gets a message, and nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editing/undo_history.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "weather/exchange.h"
#include "weather/list_kind.h"
#include "weather/metar.h"
#include "weather/weather_block.h"
#include "weather/weather_file.h"

extern const char* const WEATHER_FOLDER_KEY;  // "WeatherFolder", in the settings file
constexpr int32_t PENDING_REFRESH_LIMIT = 3;
constexpr size_t KEEP_FILE_NAME_SIZE = 256;

enum PendingPhase : int32_t {
    PENDING_NONE = 0,
    PENDING_CONNECTION = 1,    // a file read well waits for a connection to be confirmed
    PENDING_CONFIRMATION = 2,  // connected: its confirmation comes once the message loop runs
    PENDING_TARGET = 3,        // confirmed and the target requested: waiting for its weather
    PENDING_WRITE = 4,         // the target's weather is shown: the write comes next
};

enum PendingKind : int32_t { PENDING_FILE = 0, PENDING_METAR = 1 };

// The connection a write began on, before a dialog's loop: the write goes to it or nowhere.
struct ConnectionMark {
    WindowHandle Simulator = 0;
    uint32_t Openings = 0;  // Link.Openings
};

// Weather on its way to a target source.
struct PendingApply {
    PendingPhase Phase = PENDING_NONE;
    PendingKind Kind = PENDING_FILE;
    WeatherBlock FileBlock{};  // PENDING_FILE: bytes 8 to 1023 from the file
    WeatherFileSource FileSource{};
    MetarReport Report{};  // PENDING_METAR
    uint8_t Target[4] = {};
    char FileName[KEEP_FILE_NAME_SIZE] = {};  // the file's name without its folder
    int32_t Refreshes = 0;                    // refreshes since the target was asked for
    ConnectionMark Connection;                // taken before the user's dialog
};

// What the Edit and File items showed last, so that a refresh sets only what changed.
struct KeepMenuState {
    bool Known = false;
    bool UndoEnabled = false, RedoEnabled = false, SaveEnabled = false, CopyEnabled = false,
         SetMetarEnabled = false;
    char UndoText[UNDO_ITEM_TEXT_SIZE] = {};
    char RedoText[UNDO_ITEM_TEXT_SIZE] = {};
};

// The history is large: the state is reset in place (ResetKeepState), never copied.
struct KeepState {
    UndoHistory History;
    WindowHandle HistorySimulator = 0;  // the simulator window the history's steps were written to
    PendingApply Pending;
    KeepMenuState Menu;
};
extern KeepState Keep;
void ResetKeepState();

// The source a write-back made now belongs to: the source the window shows.
UndoSourceKey ShownSourceKey(WeatherMode mode, const StationRequest& request, const WeatherBlock& block);
// Whether the weather shown can be written (the rule of an edit).
bool ShownWeatherEditable();
// "Edit Temperature Layer", "Insert Cloud Layer", "Delete Wind Layer".
void EditStepLabel(ListKind list, EditAction action, char* out, size_t outSize);

// After an edit, insertion or deletion that the module took: one step of the shown source.
void RecordEditStep(ListKind list, EditAction action, const WeatherBlock& before, const WeatherBlock& after);

// The commands: IDM_OPEN_WEATHER ... IDM_SET_METAR and IDM_KEEP_CONTINUE. False for an id
// that is none of them.
bool KeepCommand(uintptr_t id);
// A weather file chosen, dropped on the window or named on the command line: read now
// (a bad file is told at once), confirmed once connected.
void OpenWeatherPath(const char* path);
// After every refresh: pending work and the menu items.
void KeepRefreshed();
// The Edit and File items for what is shown now.
void UpdateKeepMenu();
