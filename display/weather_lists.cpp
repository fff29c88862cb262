/*
 * Places the six weather lists by per-mille rectangles of the main window's client area. When the
 * columns of Pressure or Station overflow, the top row is raised so its one row stays visible. It
 * also creates the lists, rescales them for DPI and moves the keyboard focus between them.
 * Shell.WeatherLists holds each list's window, indexed by ListKind, and Shell.CurrentList holds
 * the list actions begin with. EnterList and FocusNextList go through FocusListRow, which does
 * nothing for a list never created.
 */
#include "display/weather_lists.h"

#include "display/row_format.h"
#include "display/screen_geometry.h"
#include "display/shell.h"
#include "platform/ui.h"

// Each column of lists fills 1000 per mille: Pressure 91, then Visibility from 91 with 152, then
// Temperature from 243 with 534, ending at 777 where Cloud begins. Widths pair up to 1000 as 444
// plus 556.
const ListPlace ListLayout[LIST_COUNT] = {
    {0, 91, 444, 152},    // Visibility
    {0, 0, 444, 91},      // Pressure
    {0, 243, 444, 534},   // Temperature
    {444, 0, 556, 91},    // Station
    {0, 777, 1000, 223},  // Cloud
    {444, 91, 556, 686},  // Winds
};

// Reading order of the layout: Pressure, Station, Visibility, Winds, Temperature, Cloud.
const ListKind NextListOnTab[LIST_COUNT] = {LIST_WINDS,      LIST_STATION,  LIST_CLOUD,
                                            LIST_VISIBILITY, LIST_PRESSURE, LIST_TEMPERATURE};
// The inverse of NextListOnTab: NextListOnTab at Pressure gives Station, and PreviousListOnTab at
// Station gives Pressure.
const ListKind PreviousListOnTab[LIST_COUNT] = {LIST_STATION,  LIST_CLOUD,       LIST_WINDS,
                                                LIST_PRESSURE, LIST_TEMPERATURE, LIST_VISIBILITY};

// Truncates: 1280 pixels at 444 per mille give 568, not 568.32.
static int32_t PerMille(int32_t pixels, int32_t perMille) {
    // Widened so that no size a window system reports can overflow the product.
    return static_cast<int32_t>(static_cast<int64_t>(pixels) * perMille / 1000);
}

ListPlace ListPlaceInClient(ListKind kind, int32_t clientWidth, int32_t clientHeight) {
    // A value that is no list kind gets an empty rectangle.
    if (!IsListKind(kind)) return {0, 0, 0, 0};
    const ListPlace& p = ListLayout[kind];
    return {PerMille(clientWidth, p.X), PerMille(clientHeight, p.Y), PerMille(clientWidth, p.Width),
            PerMille(clientHeight, p.Height)};
}

// True when the list's columns at dpi are wider than a list of listWidth shows.
static bool ColumnsOverflow(ListKind kind, int32_t listWidth, int32_t dpi) {
    const ListColumns& columns = LIST_COLUMNS[kind];
    // Column widths are summed in 64 bits, and the scaled frame is taken off the list's width
    // before comparing.
    int64_t total = 0;
    for (int32_t c = 0; c < columns.Count && c < MAX_LIST_COLUMNS; c++)
        total += ScaleForDpi(columns.Columns[c].Width, dpi);
    return total > static_cast<int64_t>(listWidth) - ScaleForDpi(LIST_FRAME_WIDTH, dpi);
}

ListPlace ListPlaceInClient(ListKind kind, int32_t clientWidth, int32_t clientHeight, int32_t dpi) {
    ListPlace place = ListPlaceInClient(kind, clientWidth, clientHeight);
    if (!IsListKind(kind)) return place;
    // The top row's plain height, which is also where the lists just below it begin.
    const int32_t perMilleHeight = PerMille(clientHeight, ListLayout[LIST_PRESSURE].Height);
    // Only overflowing columns in Pressure or Station move anything; otherwise every list keeps
    // its per-mille place.
    if (!ColumnsOverflow(LIST_PRESSURE, PerMille(clientWidth, ListLayout[LIST_PRESSURE].Width), dpi) &&
        !ColumnsOverflow(LIST_STATION, PerMille(clientWidth, ListLayout[LIST_STATION].Width), dpi))
        return place;
    // For example, in a client area 400 high the per-mille top row is 36 and the cap 80, so a
    // scaled least height of 64 raises the row to 64.
    int32_t height = ScaleForDpi(TOP_LISTS_LEAST_HEIGHT, dpi);
    // A client area too low for it keeps the Visibility list some room.
    if (height > clientHeight / 5) height = clientHeight / 5;
    // A per-mille row already at least that high moves nothing.
    if (height <= perMilleHeight) return place;
    // Pressure and Station grow to the new height. A list that begins where the top row ended
    // (Visibility, Winds) begins at the new height and keeps its bottom; with 400 pixels,
    // Visibility goes from 36..96 to 64..96. Lists further down keep their places.
    if (ListLayout[kind].Y == 0) {
        if (kind == LIST_PRESSURE || kind == LIST_STATION) place.Height = height;
    } else if (place.Y == perMilleHeight) {
        const int32_t bottom = place.Y + place.Height;
        place.Y = height;
        // A bottom at or above the new top gives a height of 0, never a negative one.
        place.Height = bottom > height ? bottom - height : 0;
    }
    return place;
}

int CreateWeatherList(WindowHandle mainWindow, ListKind kind, uint32_t* lastError) {
    *lastError = 0;
    if (!IsListKind(kind)) return 0;
    int32_t width = 0, height = 0;
    PlatformClientSize(mainWindow, &width, &height);
    ListPlace place = ListPlaceInClient(kind, width, height, PlatformWindowDpi(mainWindow));
    WindowHandle list = PlatformCreateList(mainWindow, place.X, place.Y, place.Width, place.Height,
                                           static_cast<uintptr_t>(kind), lastError);
    // The handle is stored even when it is 0, so a failed list reads as never created afterwards.
    Shell.WeatherLists[kind] = list;
    if (list == 0) return 0;
    const ListColumns& columns = LIST_COLUMNS[kind];
    const int32_t dpi = PlatformWindowDpi(mainWindow);
    for (int32_t c = 0; c < columns.Count && c < MAX_LIST_COLUMNS; c++)
        PlatformListAddColumn(list, c, columns.Columns[c].Header, ScaleForDpi(columns.Columns[c].Width, dpi));
    return 1;
}

void ScaleListsToDpi(int32_t dpi) {
    // The font is set for all lists in one call; column widths only for lists that exist.
    PlatformSetListFont(Shell.WeatherLists, LIST_COUNT, dpi);
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) {
        if (Shell.WeatherLists[kind] == 0) continue;
        const ListColumns& columns = LIST_COLUMNS[kind];
        for (int32_t c = 0; c < columns.Count && c < MAX_LIST_COLUMNS; c++)
            PlatformListSetColumnWidth(Shell.WeatherLists[kind], c,
                                       ScaleForDpi(columns.Columns[c].Width, dpi));
    }
}

ListKind ListKindOf(WindowHandle window) {
    if (window == 0) return LIST_NONE;
    for (int32_t kind = 0; kind < LIST_COUNT; kind++)
        if (Shell.WeatherLists[kind] == window) return static_cast<ListKind>(kind);
    return LIST_NONE;
}

int FocusListRow(ListKind kind) {
    if (!IsListKind(kind)) return -1;
    WindowHandle window = Shell.WeatherLists[kind];
    if (window == 0) return -1;
    int row = PlatformListFocusedRow(window);
    // With no focused row, row 0 is used. It is marked only when the list has that row, so an
    // empty list still takes the focus and 0 is returned.
    if (row < 0) row = 0;
    PlatformSetFocus(window);
    if (row < PlatformListRowCount(window)) PlatformListMarkRow(window, row);
    return row;
}

int EnterList(ListKind list) {
    // A negative kind, as LIST_CURRENT, stands for Shell.CurrentList; when that is negative too,
    // there is no list to act on.
    if (list < 0) {
        list = Shell.CurrentList;
        if (list < 0) return -1;
    }
    // The list becomes current before the Busy check, so during Busy it still changes while
    // nothing gets the focus.
    Shell.CurrentList = list;
    if (Shell.Busy || list >= LIST_COUNT) return -1;
    return FocusListRow(list);
}

void FocusNextList(ListKind kind, bool backwards) {
    if (!IsListKind(kind)) return;
    ListKind next = backwards ? PreviousListOnTab[kind] : NextListOnTab[kind];
    // The focus moves here even while Busy, when EnterList itself stops before focusing.
    if (Shell.WeatherLists[next] != 0) PlatformSetFocus(Shell.WeatherLists[next]);
    EnterList(next);
}
