// Bringing a list up to date in place: the texts each list shows are kept here, as the
// refresh last set them, so that a changed block costs what changed. Only cells whose
// text differs are set, and rows are added or deleted at the end only; the rows of a
// list are numbered 0, 1, 2 ... in order, so row i keeps its first cell whatever changes.
#pragma once

#include <cstdint>

#include "display/row_format.h"
#include "platform/kernel.h"
#include "weather/exchange.h"
#include "weather/list_kind.h"
#include "weather/weather_block.h"

// Rows a list can hold: its layers (the base visibility and the upper ones for the
// Visibility list) and its closing row.
inline constexpr int32_t SHOWN_ROW_CAPACITY[LIST_COUNT] = {
    UPPER_VISIBILITY_CAPACITY + 2, 1, TEMPERATURE_CAPACITY + 1, 1, CLOUD_CAPACITY + 1, WIND_CAPACITY + 1,
};

// Where a list's cells begin among all shown cells; the cells after the row number are
// kept, row by row.
constexpr int32_t ShownCellsBefore(int32_t kind) {
    int32_t cells = 0;
    for (int32_t k = 0; k < kind; k++) cells += SHOWN_ROW_CAPACITY[k] * (LIST_COLUMNS[k].Count - 1);
    return cells;
}
constexpr int32_t SHOWN_CELL_CAPACITY = ShownCellsBefore(LIST_COUNT);

// What the six lists show; `ShownLists = ShownListsState{}` is the state at start (a list
// window starts with no rows). Its own owner, all zero at start, so that it takes no room
// in the program file.
struct ShownListsState {
    int32_t Rows[LIST_COUNT] = {};                         // rows held, the closing row included
    char Cells[SHOWN_CELL_CAPACITY][CELL_TEXT_SIZE] = {};  // "" for a cell with no text
};
extern ShownListsState ShownLists;

// Brings the list of kind to show rows 0 to layerRows - 1 from the block, followed by the
// closing row (the row number alone) when closingRow is set. Sets only the cells whose
// text differs from what shown holds, adds or deletes rows at the end, and keeps shown
// up to date. When the row that carries the focus mark is deleted, the row of that number
// is marked focused and selected again if it is added anew, else the new last row, so the
// user stays as close as the list allows. A change of many rows holds the list's
// repainting, so that it repaints once.
void UpdateShownList(ShownListsState& shown, ListKind kind, WindowHandle list, int32_t layerRows,
                     bool closingRow, const WeatherBlock& block, const RunwayBuffer& runways,
                     const StationRequest& request);
