// The refresh cycle: read the weather of the current source, decide the mode, set
// the title and rebuild the lists whose data changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "weather/exchange.h"
#include "weather/list_kind.h"
#include "weather/weather_block.h"

constexpr size_t TITLE_CAPACITY = 128;

// What the window shows; `Refresh = RefreshState{}` is the state at start.
struct RefreshState {
    WeatherMode CurrentMode = MODE_NOT_CONNECTED;         // what the window shows
    uint32_t LastStamp = 0;                               // TimeStamp of the block last shown; 0 = show anew
    WeatherBlock PreviousBlock{};                         // the block last shown
    uint8_t PreviousRunwayCodes[RUNWAY_CODES_SIZE] = {};  // its runway codes
    // Layer rows each list was last built with; 0 also for a list holding only its row 0.
    int32_t ShownLayerRows[LIST_COUNT] = {};
    // The last rebuild was the not-connected one: the lists hold only their row 0.
    bool ListsShowNotConnected = false;
    char Title[TITLE_CAPACITY] = {};
};
extern RefreshState Refresh;

extern const char* const MODE_TEXTS[6];  // indexed by WeatherMode

// 1 when the lists were rebuilt (also to the not-connected state); 0 when Busy was set
// or the module brought the TimeStamp already shown.
int RefreshWeather();
// Sets the main window's title from CurrentMode and the block.
void UpdateTitle();
