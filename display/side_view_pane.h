// The side view pane beside the lists: whether it is shown, where it lies, the layout it
// paints (rebuilt only when the picture, its size or its DPI changed, and painted anew only
// where the rebuild moved shapes), the layer under the mouse and its tooltip, and what a
// click and the keys do with a layer (a double-click and Enter edit it through the main
// window, as the lists' Enter does).
// The painter and the pane's window are the window layer's; it installs the few calls this
// unit makes of them. Without them (the tests of the lists alone) there is no pane and the
// window is laid out as without it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"
#include "sideview/side_view_geometry.h"
#include "weather/exchange.h"
#include "weather/list_kind.h"
#include "weather/weather_block.h"

// The settings key of the View menu's item: "1" shown (also when missing), "0" hidden.
extern const char* const SIDE_VIEW_SETTINGS_KEY;  // "SideView"
// The pane's width at 96 DPI, and the most of the client area's width it takes.
constexpr int32_t SIDE_VIEW_PANE_WIDTH = 300;
constexpr int32_t SIDE_VIEW_PANE_MAX_PER_MILLE = 450;
// Room for the row texts of the widest list: its name, then "Header: text" per column.
constexpr size_t SIDE_VIEW_TIP_CAPACITY = 1024;

// What the pane asks of its window; each may be null.
struct SideViewWindowCalls {
    // Makes the pane as a hidden child of parent; 0 when it could not be made.
    WindowHandle (*Create)(WindowHandle parent);
    void (*Place)(WindowHandle pane, int32_t x, int32_t y, int32_t width, int32_t height);
    void (*Show)(WindowHandle pane, bool shown);
    void (*Invalidate)(WindowHandle pane);  // paint anew, from the layout
    void (*Destroy)(WindowHandle pane);
    // Paint anew only these parts of the pane, where a rebuild moved shapes; without it the
    // whole pane is painted anew.
    void (*Redraw)(WindowHandle pane, const SideViewParts& parts) = nullptr;
};

// `SidePane = SideViewPaneState{}` is the state at start; the calls survive a reset only
// when installed again. Every member starts as zero, so that the program's copy lies in
// zeroed memory rather than in the file: "none" is a flag beside a value, not -1.
struct SideViewPaneState {
    SideViewWindowCalls Calls = {};
    WindowHandle Window = 0;
    bool Hidden = false;  // the View menu's item unchecked
    // What the layout was built from: the block (a block of time stamp 0 while the window
    // shows no weather), the text that then stands in the pane (null until the pane is
    // made), and the pane's size.
    bool Built = false;
    WeatherBlock PictureBlock{};
    const char* NoWeatherText = nullptr;
    SideViewPane Size = {0, 0, 0};
    int32_t Builds = 0;  // layouts built: a refresh that changed nothing builds none
    // The layer under the mouse (HoveredList and HoveredRow while Hovering), and the one the
    // keyboard stands on (KeyShape, an index into the layout's shapes, while KeyOn). A
    // rebuild moves the shapes: the keyboard's layer is found again by its list, row, kind
    // and caption figure, kept in KeyList, KeyRow, KeyKind and KeyCaption.
    bool Hovering = false;
    ListKind HoveredList{};
    int32_t HoveredRow = 0;
    bool KeyOn = false;
    int32_t KeyShape = 0;
    ListKind KeyList{};
    int32_t KeyRow = 0;
    SideShapeKind KeyKind{};
    SideCaptionItem KeyCaption{};
    SideViewLayout Layout{};  // about 19 KB: kept here, never on a window procedure's stack
};
extern SideViewPaneState SidePane;

// ---- The main window's calls.
// At the main window's creation: reads the setting, makes the pane (when the window layer
// installed its calls) and checks the View menu's item.
void SideViewPaneCreated(WindowHandle mainWindow);
// True when the pane exists and is shown: the lists then leave it its width.
bool SideViewPaneVisible();
// The pane's width in a client area of clientWidth at dpi; 0 when it is not visible.
int32_t SideViewPaneWidth(int32_t clientWidth, int32_t dpi);
// Places the pane along the client area's right edge (or hides it).
void PlaceSideViewPane(int32_t clientWidth, int32_t clientHeight, int32_t dpi);
// The View menu's item: shows or hides the pane, stores the choice, checks the item.
// The caller lays the window out anew.
void ToggleSideViewPane(WindowHandle mainWindow);
// After every refresh: the picture follows the block the lists show and the mode.
void SideViewPaneRefreshed();
void SideViewPaneClosing();

// ---- The pane window's calls.
// The pane's client size or DPI changed.
void SideViewPaneResized(int32_t width, int32_t height, int32_t dpi);
// The mouse moved to (x, y): true when the layer under it changed, so the tooltip shows
// SideViewTipText anew (or hides when there is none).
bool SideViewPaneHover(int32_t x, int32_t y);
void SideViewPaneMouseLeft();
// Writes the texts of the hovered layer's row: the list's name and row, then each column's
// header and text on a line of its own. False (and "") when no layer is hovered.
bool SideViewTipText(char* out, size_t outSize);
// The list and row of the layer at (x, y); false when none lies there.
bool SideViewLayerAt(int32_t x, int32_t y, ListKind* list, int32_t* row);
// The row becomes the marked row of its list, and the list the current one with the
// keyboard focus, as a click on that row makes it. False for no such list.
bool SelectSideViewLayer(ListKind list, int32_t row);
// A click on (x, y): its layer's row is selected. False when no layer lies there.
bool SideViewPaneClicked(int32_t x, int32_t y);
// A key while the pane has the focus: Tab and Shift+Tab move to the lists, Up and Down step
// through the layers, Space selects the layer's row. True when handled. (Enter, which edits,
// is the main window's: MainWindowSideViewKey.)
bool SideViewPaneKey(int32_t virtualKey, bool shift);
// The list and row of the layer the keyboard stands on; false for none.
bool SideViewKeyLayer(ListKind* list, int32_t* row);
// The layer the keyboard stands on, its box to draw a focus mark around; false for none.
bool SideViewKeyBox(SideRect* box);
// Tab from the last list in the Tab order (or Shift+Tab from the first) lands on the pane:
// true when it took the focus.
bool SideViewPaneTakesTab(ListKind from, bool backwards);
