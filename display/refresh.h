// The refresh cycle: read the weather of the current source, decide the mode, set
// the title and rebuild the lists whose data changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "weather/exchange.h"
#include "weather/list_kind.h"
#include "weather/weather_block.h"

constexpr size_t TITLE_CAPACITY = 256;  // the mode and a status (real weather) after it

// Told after every refresh that reached the module (not one that Busy turned away), once
// Busy is clear again; the main window installs it at its creation.
struct RefreshListener {
    void (*Refreshed)(void* context);
    void* Context;
};

// What the window shows; `Refresh = RefreshState{}` is the state at start.
struct RefreshState {
    WeatherMode CurrentMode = MODE_NOT_CONNECTED;  // what the window shows
    // The mode the last refresh decided for the block it read, which the lists show: the
    // keys and the write-back judge by it whether that block may be changed. CurrentMode
    // may name a source chosen since; until a refresh reads it (and after a command that
    // changed the module's weather) this is MODE_NO_WEATHER: nothing shown may be edited.
    WeatherMode ShownMode = MODE_NOT_CONNECTED;
    uint32_t LastStamp = 0;                               // TimeStamp of the block last shown; 0 = show anew
    WeatherBlock PreviousBlock{};                         // the block last shown
    uint8_t PreviousRunwayCodes[RUNWAY_CODES_SIZE] = {};  // its runway codes
    // Layer rows each list was last built with; 0 also for a list holding only its row 0.
    int32_t ShownLayerRows[LIST_COUNT] = {};
    // The last rebuild was the not-connected one: the lists hold only their row 0.
    bool ListsShowNotConnected = false;
    // The link opening (Link.Openings) whose module has been asked for the chosen source.
    uint32_t SourceAskedAtOpening = 0;
    char Title[TITLE_CAPACITY] = {};
    RefreshListener Listener = {nullptr, nullptr};
};
extern RefreshState Refresh;

extern const char* const MODE_TEXTS[6];  // indexed by WeatherMode
// In place of the NotConnected text while the link is open: its module did not answer.
extern const char* const NOT_ANSWERING_TEXT;  // "Simulator not answering"

// 1 when the lists were rebuilt (also to the not-connected state); 0 when Busy was set
// or the module brought the TimeStamp already shown.
int RefreshWeather();
// Sets the main window's title from CurrentMode and the block, and the status after it.
void UpdateTitle();
// A status shown in the title after the mode ("Real weather 12:50Z: 37 stations set, ..."),
// "" or nullptr for none; kept until changed, and shown from the next UpdateTitle.
void SetTitleStatus(const char* status);
