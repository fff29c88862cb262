#include "display/list_update.h"

#include <cstring>

#include "platform/ui.h"

ShownListsState ShownLists;

namespace {

// Each cell set, row added or row deleted makes the list repaint that part of itself.
// Past this many rows it is cheaper to hold the repainting and repaint the list once.
constexpr int32_t HOLD_REDRAW_ABOVE_ROWS = 3;

struct ListSource {
    ListKind Kind;
    int32_t LayerRows;
    const WeatherBlock& Block;
    const RunwayBuffer& Runways;
    const StationRequest& Request;
};

char* ShownCell(ShownListsState& shown, ListKind kind, int32_t row, int32_t column) {
    const int32_t cellsPerRow = LIST_COLUMNS[kind].Count - 1;
    return shown.Cells[ShownCellsBefore(kind) + row * cellsPerRow + (column - 1)];
}

// The text a cell is to show: the closing row and a cell without text show "".
void TargetText(const ListSource& source, int32_t row, int32_t column, char (&out)[CELL_TEXT_SIZE]) {
    if (row >= source.LayerRows ||
        !FormatCell(source.Block, source.Runways, source.Request, source.Kind, row, column, out, sizeof out))
        out[0] = 0;
}

bool RowDiffers(ShownListsState& shown, const ListSource& source, int32_t row) {
    char text[CELL_TEXT_SIZE];
    for (int32_t column = 1; column < LIST_COLUMNS[source.Kind].Count; column++) {
        TargetText(source, row, column, text);
        if (std::strcmp(text, ShownCell(shown, source.Kind, row, column)) != 0) return true;
    }
    return false;
}

int32_t CellsWithText(ShownListsState& shown, ListKind kind, int32_t row) {
    int32_t cells = 0;
    for (int32_t column = 1; column < LIST_COLUMNS[kind].Count; column++)
        cells += ShownCell(shown, kind, row, column)[0] != 0;
    return cells;
}

void CopyCell(char* to, const char* text) {
    const size_t n = std::strlen(text);  // below CELL_TEXT_SIZE: FormatCell's output
    std::memcpy(to, text, n + 1);
}

}  // namespace

void UpdateShownList(ShownListsState& shown, ListKind kind, WindowHandle list, int32_t layerRows,
                     bool closingRow, const WeatherBlock& block, const RunwayBuffer& runways,
                     const StationRequest& request) {
    if (!IsListKind(kind) || list == 0) return;
    const int32_t capacity = SHOWN_ROW_CAPACITY[kind];
    if (layerRows < 0) layerRows = 0;
    if (layerRows > capacity - (closingRow ? 1 : 0)) layerRows = capacity - (closingRow ? 1 : 0);
    const int32_t targetRows = layerRows + (closingRow ? 1 : 0);
    const ListSource source{kind, layerRows, block, runways, request};
    const int32_t columns = LIST_COLUMNS[kind].Count;
    int32_t rows = shown.Rows[kind];

    // The rows that stay. A layer row that becomes the closing row at the end is deleted
    // and added anew when that takes fewer calls than emptying its cells one by one.
    int32_t keptRows = rows < targetRows ? rows : targetRows;
    if (closingRow && keptRows == targetRows && CellsWithText(shown, kind, targetRows - 1) > 2)
        keptRows = targetRows - 1;
    // How many rows change decides whether the repainting is held.
    int32_t touchedRows = (rows - keptRows) + (targetRows - keptRows);
    for (int32_t row = 0; row < keptRows && touchedRows <= HOLD_REDRAW_ABOVE_ROWS; row++)
        if (RowDiffers(shown, source, row)) touchedRows++;
    if (touchedRows == 0) return;
    const bool hold = touchedRows > HOLD_REDRAW_ABOVE_ROWS;
    if (hold) PlatformListHoldRedraw(list, true);

    // The focus mark is looked at only when rows go: a row that stays keeps its marks.
    const int userRow = keptRows < rows ? PlatformListFocusedRow(list) : -1;
    for (; rows > keptRows; rows--) PlatformListDeleteRow(list, rows - 1);

    char text[CELL_TEXT_SIZE];
    for (int32_t row = 0; row < rows; row++)
        for (int32_t column = 1; column < columns; column++) {
            TargetText(source, row, column, text);
            char* cell = ShownCell(shown, kind, row, column);
            if (std::strcmp(text, cell) == 0) continue;
            PlatformListSetCell(list, row, column, text);
            CopyCell(cell, text);
        }

    // Row numbers below 1000 sort as numbers, so each new row lands at the end.
    for (; rows < targetRows; rows++) {
        if (!FormatRowNumber(rows, text, sizeof text) || PlatformListAddRow(list, text) != rows) break;
        for (int32_t column = 1; column < columns; column++) {
            TargetText(source, rows, column, text);
            if (text[0] != 0) PlatformListSetCell(list, rows, column, text);
            CopyCell(ShownCell(shown, kind, rows, column), text);
        }
    }
    shown.Rows[kind] = rows;

    // The user's row went: its number again if it came back, else the last row.
    if (userRow >= keptRows && rows > 0) PlatformListMarkRow(list, userRow < rows ? userRow : rows - 1);
    if (hold) PlatformListHoldRedraw(list, false);
}
