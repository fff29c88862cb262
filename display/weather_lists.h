// The six weather lists: their places in the main window, the Tab order, and giving a
// list the keyboard focus with its row marked. What an action does with the row is the
// main window's (EditListEntry).
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "weather/list_kind.h"

// Per mille of the main window's client area.
struct ListPlace {
    int32_t X;
    int32_t Y;
    int32_t Width;
    int32_t Height;
};

extern const ListPlace ListLayout[LIST_COUNT];        // indexed by ListKind
extern const ListKind NextListOnTab[LIST_COUNT];      // Tab
extern const ListKind PreviousListOnTab[LIST_COUNT];  // Shift+Tab

// The list's rectangle in a client area of width x height pixels, products truncated.
ListPlace ListPlaceInClient(ListKind kind, int32_t clientWidth, int32_t clientHeight);

// Pixels at 96 DPI: a list's frame (both sides together), and the least height of the top
// row of lists (Pressure, Station) that holds their frame, column headers, one row and a
// horizontal scroll bar.
constexpr int32_t LIST_FRAME_WIDTH = 4;
constexpr int32_t TOP_LISTS_LEAST_HEIGHT = 64;
// The same at dpi, where the top row of lists is made at least TOP_LISTS_LEAST_HEIGHT high
// when the columns of Pressure or Station are wider than the list, so its one row does not
// lie behind the horizontal scroll bar; the lists below it then begin lower. Otherwise the
// per-mille rectangle.
ListPlace ListPlaceInClient(ListKind kind, int32_t clientWidth, int32_t clientHeight, int32_t dpi);

// Creates the list of kind in the main window with its columns, their widths scaled to the
// window's DPI. 1 = created; 0 = failed, with *lastError the system's error code (0 when it
// gave none).
int CreateWeatherList(WindowHandle mainWindow, ListKind kind, uint32_t* lastError);
// Gives every list that exists the font and the column widths of dpi.
void ScaleListsToDpi(int32_t dpi);
// The kind of a list window, or LIST_NONE when the window is none of the six lists.
ListKind ListKindOf(WindowHandle window);

// Gives the list the keyboard focus and marks its row that carries the focus mark, row 0
// when none, focused and selected. Returns that row, or -1 for a list that was never
// created: focusing no window would take the focus from every window.
int FocusListRow(ListKind kind);

// The steps every list action begins with: LIST_CURRENT means the current list; the list
// becomes the current list; unless Busy, it gets the focus and its row is marked. Returns
// the marked row, or -1 when the action stops here (no list, Busy, a list never created).
int EnterList(ListKind list);

// Moves the keyboard focus to the next list in the Tab order (the previous one when
// backwards) and makes it the current list.
void FocusNextList(ListKind kind, bool backwards);
