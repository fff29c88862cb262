#include "display/side_view_pane.h"

#include <cstdio>
#include <cstring>

#include "display/placement_store.h"
#include "display/refresh.h"
#include "display/row_format.h"
#include "display/screen_geometry.h"
#include "display/shell.h"
#include "display/weather_lists.h"
#include "link/request_batch.h"
#include "platform/ui.h"
#include "resources/menu_ids.h"

const char* const SIDE_VIEW_SETTINGS_KEY = "SideView";

SideViewPaneState SidePane;

namespace {

constexpr int32_t VK_TAB_KEY = 9;
constexpr int32_t VK_SPACE_KEY = 0x20;
constexpr int32_t VK_UP_KEY = 0x26;
constexpr int32_t VK_DOWN_KEY = 0x28;

const WeatherBlock NO_WEATHER_BLOCK{};

// The layout before a rebuild, to find what the rebuild moved: scratch, kept out of the stack.
SideViewLayout Previous;

void Invalidate() {
    if (SidePane.Window != 0 && SidePane.Calls.Invalidate != nullptr)
        SidePane.Calls.Invalidate(SidePane.Window);
}

// The layout's figures and the shapes it holds, not the unused rest of the array.
void CopyLayout(const SideViewLayout& from, SideViewLayout* to) {
    const int32_t count = from.Count < SIDE_VIEW_CAPACITY ? from.Count : SIDE_VIEW_CAPACITY;
    to->Count = count;
    std::memcpy(to->Shapes, from.Shapes, static_cast<size_t>(count) * sizeof from.Shapes[0]);
    to->GroundFeet = from.GroundFeet;
    to->TopFeet = from.TopFeet;
    to->Plot = from.Plot;
    to->TemperatureMinC = from.TemperatureMinC;
    to->TemperatureMaxC = from.TemperatureMaxC;
    to->TextHeight = from.TextHeight;
    to->FeatherPixels = from.FeatherPixels;
}

// After a rebuild the window paints anew where the shapes moved, nothing when none did; all
// of it for another size, for another no-weather text, or when it cannot paint a part.
void RedrawRebuilt(bool all) {
    if (all || SidePane.Calls.Redraw == nullptr) {
        Invalidate();
        return;
    }
    SideViewParts parts;
    if (SidePane.Window != 0 && SideViewChangedParts(Previous, SidePane.Layout, SidePane.Size, &parts) &&
        parts.Count > 0)
        SidePane.Calls.Redraw(SidePane.Window, parts);
}

bool StandsForRow(const SideShape& shape) { return IsListKind(shape.List) && shape.Row >= 0; }

// The mouse is over the layer of list's row (LIST_NONE: over none).
void SetHovered(ListKind list, int32_t row) {
    SidePane.Hovering = IsListKind(list) && row >= 0;
    SidePane.HoveredList = SidePane.Hovering ? list : ListKind{};
    SidePane.HoveredRow = SidePane.Hovering ? row : 0;
}

// The keyboard stands on the shape at index (-1: on none); what it stands for is kept so
// that a rebuild finds the same layer again wherever its shape moved.
void SetKeyShape(int32_t index) {
    SidePane.KeyOn = index >= 0;
    SidePane.KeyShape = index >= 0 ? index : 0;
    if (index < 0) return;
    const SideShape& shape = SidePane.Layout.Shapes[index];
    SidePane.KeyList = shape.List;
    SidePane.KeyRow = shape.Row;
    SidePane.KeyKind = shape.Kind;
    SidePane.KeyCaption = shape.Caption;
}

// The shape of the new layout that stands for the keyboard's layer; -1 when it is gone.
int32_t FindKeyShape() {
    for (int32_t i = 0; i < SidePane.Layout.Count; i++) {
        const SideShape& shape = SidePane.Layout.Shapes[i];
        if (StandsForRow(shape) && shape.List == SidePane.KeyList && shape.Row == SidePane.KeyRow &&
            shape.Kind == SidePane.KeyKind && shape.Caption == SidePane.KeyCaption)
            return i;
    }
    return -1;
}

bool LayoutHasRow(ListKind list, int32_t row) {
    for (int32_t i = 0; i < SidePane.Layout.Count; i++)
        if (SidePane.Layout.Shapes[i].List == list && SidePane.Layout.Shapes[i].Row == row) return true;
    return false;
}

// all: the whole pane is painted anew, not only what moved.
void BuildLayout(bool all) {
    CopyLayout(SidePane.Layout, &Previous);
    BuildSideView(SidePane.PictureBlock, SidePane.Size, &SidePane.Layout);
    all = all || !SidePane.Built;
    SidePane.Built = true;
    SidePane.Builds++;
    if (SidePane.KeyOn) {
        const int32_t key = FindKeyShape();
        SidePane.KeyOn = key >= 0;
        SidePane.KeyShape = key >= 0 ? key : 0;
    }
    // A hovered row the new picture no longer draws has no cells to tell of.
    if (SidePane.Hovering && !LayoutHasRow(SidePane.HoveredList, SidePane.HoveredRow))
        SetHovered(LIST_NONE, -1);
    RedrawRebuilt(all);
}

// The text that stands in the pane when the lists show no weather.
const char* NoWeatherTextOfLists() {
    if (Refresh.ListsShowNotConnected)
        return Link.View != nullptr ? NOT_ANSWERING_TEXT : MODE_TEXTS[MODE_NOT_CONNECTED];
    return MODE_TEXTS[MODE_NO_WEATHER];
}

// The next (or previous) shape that stands for a row, from the keyboard's layer; -1 when none.
int32_t StepKeyShape(bool forward) {
    const int32_t count = SidePane.Layout.Count;
    int32_t index = SidePane.KeyOn ? SidePane.KeyShape : -1;
    for (int32_t step = 0; step < count; step++) {
        if (index < 0)
            index = forward ? 0 : count - 1;
        else
            index = forward ? (index + 1) % count : (index + count - 1) % count;
        if (StandsForRow(SidePane.Layout.Shapes[index])) return index;
    }
    return -1;
}

void AppendText(char* out, size_t outSize, size_t* used, const char* text) {
    if (*used >= outSize) return;
    const int written = std::snprintf(out + *used, outSize - *used, "%s", text);
    if (written < 0) return;
    *used += static_cast<size_t>(written);
    if (*used >= outSize) *used = outSize - 1;
}

}  // namespace

bool SelectSideViewLayer(ListKind list, int32_t row) {
    if (!IsListKind(list) || row < 0) return false;
    const WindowHandle window = Shell.WeatherLists[list];
    if (window == 0) return false;
    if (row < PlatformListRowCount(window)) PlatformListMarkRow(window, row);
    // The steps of the list action Select: the current list, with the focus and its row marked.
    EnterList(list);
    return true;
}

void SideViewPaneCreated(WindowHandle mainWindow) {
    char value[8] = {};
    LoadSettingsValue(SIDE_VIEW_SETTINGS_KEY, value, sizeof value);
    SidePane.Hidden = std::strcmp(value, "0") == 0;
    SidePane.NoWeatherText = NoWeatherTextOfLists();
    PlatformCheckMenuItem(mainWindow, IDM_SIDE_VIEW, !SidePane.Hidden);
    if (SidePane.Calls.Create != nullptr) SidePane.Window = SidePane.Calls.Create(mainWindow);
}

bool SideViewPaneVisible() { return SidePane.Window != 0 && !SidePane.Hidden; }

int32_t SideViewPaneWidth(int32_t clientWidth, int32_t dpi) {
    if (!SideViewPaneVisible() || clientWidth <= 0) return 0;
    const int32_t width = ScaleForDpi(SIDE_VIEW_PANE_WIDTH, dpi);
    const int32_t most =
        static_cast<int32_t>(static_cast<int64_t>(clientWidth) * SIDE_VIEW_PANE_MAX_PER_MILLE / 1000);
    return width < most ? width : most;
}

void PlaceSideViewPane(int32_t clientWidth, int32_t clientHeight, int32_t dpi) {
    if (SidePane.Window == 0) return;
    const int32_t width = SideViewPaneWidth(clientWidth, dpi);
    if (width > 0 && SidePane.Calls.Place != nullptr)
        SidePane.Calls.Place(SidePane.Window, clientWidth - width, 0, width,
                             clientHeight > 0 ? clientHeight : 0);
    if (SidePane.Calls.Show != nullptr) SidePane.Calls.Show(SidePane.Window, width > 0);
}

void ToggleSideViewPane(WindowHandle mainWindow) {
    SidePane.Hidden = !SidePane.Hidden;
    SaveSettingsValue(SIDE_VIEW_SETTINGS_KEY, SidePane.Hidden ? "0" : "1");
    PlatformCheckMenuItem(mainWindow, IDM_SIDE_VIEW, !SidePane.Hidden);
    SetHovered(LIST_NONE, -1);
}

void SideViewPaneRefreshed() {
    if (SidePane.Window == 0) return;
    // The block the lists were last built with, and their no-weather text: a refresh that
    // left the lists as they were leaves the picture as it is.
    const bool noWeather = Refresh.ListsShowNotConnected;
    const WeatherBlock& block = noWeather ? NO_WEATHER_BLOCK : Refresh.PreviousBlock;
    const char* text = NoWeatherTextOfLists();
    if (SidePane.Built && text == SidePane.NoWeatherText) {
        if (std::memcmp(block.Bytes, SidePane.PictureBlock.Bytes, sizeof block.Bytes) == 0) return;
        // Only bytes the picture does not read changed: the picture stands, but the tooltip
        // formats the row's cells from this block, so it must hold them as the lists do.
        if (SideViewSamePicture(block, SidePane.PictureBlock)) {
            SidePane.PictureBlock = block;
            return;
        }
    }
    const bool otherText = text != SidePane.NoWeatherText;
    SidePane.PictureBlock = block;
    SidePane.NoWeatherText = text;
    BuildLayout(otherText);
}

void SideViewPaneClosing() {
    if (SidePane.Window != 0 && SidePane.Calls.Destroy != nullptr) SidePane.Calls.Destroy(SidePane.Window);
    SidePane.Window = 0;
}

void SideViewPaneResized(int32_t width, int32_t height, int32_t dpi) {
    const SideViewPane size = {width, height, dpi};
    if (SidePane.Built && size.Width == SidePane.Size.Width && size.Height == SidePane.Size.Height &&
        size.Dpi == SidePane.Size.Dpi)
        return;
    SidePane.Size = size;
    BuildLayout(true);
}

bool SideViewPaneHover(int32_t x, int32_t y) {
    ListKind list = LIST_NONE;
    int32_t row = -1;
    const bool hovering = SideViewHitTest(SidePane.Layout, x, y, &list, &row);
    if (hovering == SidePane.Hovering &&
        (!hovering || (list == SidePane.HoveredList && row == SidePane.HoveredRow)))
        return false;
    SetHovered(list, row);
    return true;
}

void SideViewPaneMouseLeft() { SetHovered(LIST_NONE, -1); }

bool SideViewTipText(char* out, size_t outSize) {
    if (outSize == 0) return false;
    out[0] = 0;
    const ListKind list = SidePane.HoveredList;
    const int32_t row = SidePane.HoveredRow;
    if (!SidePane.Hovering || !IsListKind(list) || row < 0) return false;
    const ListColumns& columns = LIST_COLUMNS[list];
    size_t used = 0;
    char cell[CELL_TEXT_SIZE];
    std::snprintf(cell, sizeof cell, "%s %d", columns.Name, static_cast<int>(row));
    AppendText(out, outSize, &used, cell);
    for (int32_t column = 1; column < columns.Count && column < MAX_LIST_COLUMNS; column++) {
        if (!FormatCell(SidePane.PictureBlock, Exchange.Runways, Exchange.Request, list, row, column, cell,
                        sizeof cell))
            continue;
        const char* text = cell;
        while (*text == ' ') text++;
        AppendText(out, outSize, &used, "\r\n");
        AppendText(out, outSize, &used, columns.Columns[column].Header);
        AppendText(out, outSize, &used, ": ");
        AppendText(out, outSize, &used, text);
    }
    return true;
}

bool SideViewLayerAt(int32_t x, int32_t y, ListKind* list, int32_t* row) {
    return SideViewHitTest(SidePane.Layout, x, y, list, row);
}

bool SideViewPaneClicked(int32_t x, int32_t y) {
    ListKind list = LIST_NONE;
    int32_t row = -1;
    if (!SideViewLayerAt(x, y, &list, &row)) return false;
    return SelectSideViewLayer(list, row);
}

bool SideViewKeyLayer(ListKind* list, int32_t* row) {
    const int32_t key = SidePane.KeyShape;
    *list = LIST_NONE;
    *row = -1;
    if (!SidePane.KeyOn || key < 0 || key >= SidePane.Layout.Count) return false;
    *list = SidePane.Layout.Shapes[key].List;
    *row = SidePane.Layout.Shapes[key].Row;
    return true;
}

bool SideViewPaneKey(int32_t virtualKey, bool shift) {
    const int32_t key = SidePane.KeyShape;
    const SideShape* shape =
        SidePane.KeyOn && key >= 0 && key < SidePane.Layout.Count ? &SidePane.Layout.Shapes[key] : nullptr;
    switch (virtualKey) {
        case VK_TAB_KEY:
            EnterList(shift ? LIST_CLOUD : LIST_PRESSURE);
            return true;
        case VK_UP_KEY:
        case VK_DOWN_KEY:
            SetKeyShape(StepKeyShape(virtualKey == VK_DOWN_KEY));
            Invalidate();
            return true;
        case VK_SPACE_KEY:
            if (shape != nullptr) SelectSideViewLayer(shape->List, shape->Row);
            return true;
        default:
            return false;
    }
}

bool SideViewKeyBox(SideRect* box) {
    const int32_t key = SidePane.KeyShape;
    if (!SidePane.KeyOn || key < 0 || key >= SidePane.Layout.Count) return false;
    *box = SidePane.Layout.Shapes[key].Box;
    return true;
}

bool SideViewPaneTakesTab(ListKind from, bool backwards) {
    if (!SideViewPaneVisible()) return false;
    if (from != (backwards ? LIST_PRESSURE : LIST_CLOUD)) return false;
    PlatformSetFocus(SidePane.Window);
    if (!SidePane.KeyOn) {
        SetKeyShape(StepKeyShape(true));
        Invalidate();
    }
    return true;
}
