#include "display/main_window.h"

#include <cstring>

#include "display/connection.h"
#include "display/error_box.h"
#include "display/keeping_menu.h"
#include "display/list_update.h"
#include "display/metar_commands.h"
#include "display/pending_apply.h"
#include "display/placement_store.h"
#include "display/refresh.h"
#include "display/screen_geometry.h"
#include "display/shell.h"
#include "display/side_view_pane.h"
#include "display/undo_commands.h"
#include "display/undo_steps.h"
#include "display/weather_files.h"
#include "display/weather_lists.h"
#include "display/window_part.h"
#include "editing/edit_controller.h"
#include "link/request_batch.h"
#include "platform/dialog.h"
#include "platform/ui.h"
#include "resources/menu_ids.h"
#include "weather/exchange.h"

namespace {

// The link reports that it cannot be opened through the error box, owned by the main
// window so that the window takes no input while the box is up and cannot cover it. A link
// that keeps failing the same way is tried again on every tick: one box says so.
void ReportLinkFailure(void*, int32_t code, const char* text) {
    char message[ERROR_MESSAGE_CAPACITY];
    FormatErrorMessage(message, sizeof message, code, text);
    if (std::strcmp(message, ErrorBoxes.LastLinkFailure) == 0) return;
    std::memcpy(ErrorBoxes.LastLinkFailure, message, sizeof message);
    ShowError(Shell.MainWindow, code, text);
}

// After every refresh: the history follows the simulator, a pending apply moves on, and the
// items of keeping weather follow what is shown.
void TellKeepingRefreshed(void*) {
    ForgetOtherSimulatorsSteps();
    PendingRefreshed();
    UpdateKeepingMenu();
    SideViewPaneRefreshed();
}

void SendCommand(void (*send)()) {
    if (Shell.Busy) return;
    const BusySpell busy;
    Refresh.LastStamp = 0;
    // The module's weather changes under the block shown: writing that block back would
    // undo the command. Nothing is editable until the next refresh reads the result.
    Refresh.ShownMode = MODE_NO_WEATHER;
    send();
}

// The default outer size is the size at 96 DPI, wider by the side view when it is shown. At
// another DPI it scales like everything in the window, within the work area of the window's
// monitor.
void ScaleDefaultSize(WindowHandle window, int32_t dpi) {
    const int32_t paneWidth = SideViewPaneVisible() ? SIDE_VIEW_PANE_WIDTH : 0;
    if (dpi == BASE_DPI && paneWidth == 0) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (!PlatformWindowRect(window, &left, &top, &right, &bottom)) return;
    int32_t width = ScaleForDpi(MAIN_WINDOW_WIDTH + paneWidth, dpi);
    int32_t height = ScaleForDpi(MAIN_WINDOW_HEIGHT, dpi);
    PlatformRect work;
    if (PlatformWindowWorkArea(window, &work) && work.Right > work.Left && work.Bottom > work.Top) {
        const ScreenRect area = {work.Left, work.Top, work.Right, work.Bottom};
        if (width > area.Right - area.Left) width = area.Right - area.Left;
        if (height > area.Bottom - area.Top) height = area.Bottom - area.Top;
        KeepInsideArea(area, width, height, &left, &top);
    }
    PlatformMoveWindow(window, left, top, width, height);
}

EditAction ActionOfKey(int32_t virtualKey) {
    switch (virtualKey) {
        case VK_ENTER_KEY:
            return ACTION_EDIT;
        case VK_INSERT_KEY:
            return ACTION_INSERT;
        case VK_DELETE_KEY:
            return ACTION_DELETE;
        default:
            return ACTION_NONE;
    }
}

}  // namespace

int32_t MainWindowCreated(WindowHandle window) {
    Shell.MainWindow = window;
    Link.Reporter = {ReportLinkFailure, nullptr};
    Refresh.Listener = {TellKeepingRefreshed, nullptr};
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) {
        uint32_t lastError = 0;
        if (!CreateWeatherList(window, static_cast<ListKind>(kind), &lastError)) {
            if (lastError != 0) ShowError(window, static_cast<int32_t>(lastError), "creating a list window");
            return -1;
        }
    }
    SideViewPaneCreated(window);
    const int32_t dpi = PlatformWindowDpi(window);
    PlatformSetListFont(Shell.WeatherLists, LIST_COUNT, dpi);
    EditListEntry(LIST_PRESSURE, ACTION_SELECT);
    EnableWeatherCommands(window, false);
    if (Connection.AutoRefresh) {
        PlatformStartTimer(window, TIMER_AUTOREFRESH, AUTOREFRESH_PERIOD_MS);
        PlatformCheckMenuItem(window, IDM_AUTOREFRESH, true);
    }
    PlatformStartTimer(window, TIMER_REFRESH_DUE, REFRESH_DUE_PERIOD_MS);
    if (WindowParts.Installed != nullptr) WindowParts.Installed->Created(window);
    ScaleDefaultSize(window, dpi);
    return 0;
}

void MainWindowShown() {
    int32_t placement[4];
    if (LoadWindowPlacement(placement, PLACEMENT_KEY))
        PlatformPlaceTopLevel(Shell.MainWindow, placement[0], placement[1], placement[2], placement[3]);
    RefreshWeather();
}

void MainWindowResized(bool minimized) {
    if (minimized) return;
    int32_t width = 0, height = 0;
    PlatformClientSize(Shell.MainWindow, &width, &height);
    const int32_t dpi = PlatformWindowDpi(Shell.MainWindow);
    // The lists share what the side view leaves of the width, as they share all of it
    // without the pane.
    const int32_t listsWidth = width - SideViewPaneWidth(width, dpi);
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) {
        if (Shell.WeatherLists[kind] == 0) continue;
        ListPlace place = ListPlaceInClient(static_cast<ListKind>(kind), listsWidth, height, dpi);
        PlatformPlaceChild(Shell.WeatherLists[kind], place.X, place.Y, place.Width, place.Height);
    }
    PlaceSideViewPane(width, height, dpi);
}

void MainWindowDpiChanged(int32_t dpi, int32_t x, int32_t y, int32_t width, int32_t height) {
    ScaleListsToDpi(dpi);
    PlatformMoveWindow(Shell.MainWindow, x, y, width, height);
}

void MainWindowClosing() {
    if (Connection.AutoRefresh) PlatformStopTimer(Shell.MainWindow, TIMER_AUTOREFRESH);
    if (WindowParts.Installed != nullptr) WindowParts.Installed->Closing(Shell.MainWindow);
    for (WindowHandle& list : Shell.WeatherLists) {
        if (list == 0) continue;
        PlatformDestroyWindow(list);
        list = 0;
    }
    SideViewPaneClosing();
    PlatformReleaseListFont();
    LinkClose();
    // A maximized or minimized window keeps the placement stored before.
    if (!PlatformIsMaximizedOrMinimized(Shell.MainWindow))
        SaveWindowPlacement(Shell.MainWindow, PLACEMENT_KEY);
    PlatformDestroyWindow(Shell.MainWindow);
}

namespace {

void RefreshCommand() { RefreshWeather(); }
void AboutCommand() {
    PlatformRunAboutBox(Shell.MainWindow);
    EditListEntry(LIST_CURRENT, ACTION_SELECT);
}
void ClearAllCommand() { SendCommand(SendClearAll); }
void GlobalCommand() { SendCommand(SendGlobal); }
void UndoMenuCommand() { UndoCommand(false); }
void RedoMenuCommand() { UndoCommand(true); }
void SideViewCommand() {
    ToggleSideViewPane(Shell.MainWindow);
    MainWindowResized(false);
}

struct MenuCommand {
    uint32_t Id;
    void (*Run)();
};
// The shell's own commands; any other goes to the part of the window installed.
constexpr MenuCommand MENU_COMMANDS[] = {
    {IDM_REFRESH, RefreshCommand},
    {IDM_ABOUT, AboutCommand},
    {IDM_AUTOREFRESH, ToggleAutoRefresh},
    {IDM_CLEAR_ALL, ClearAllCommand},
    {IDM_GLOBAL, GlobalCommand},
    {IDM_AUTOCONNECT, ToggleAutoConnect},
    {IDM_CONNECT, ConnectCommand},
    {IDM_DISCONNECT, DisconnectCommand},
    {IDM_OPEN_WEATHER, OpenWeatherCommand},
    {IDM_SAVE_WEATHER, SaveWeatherCommand},
    {IDM_UNDO, UndoMenuCommand},
    {IDM_REDO, RedoMenuCommand},
    {IDM_COPY_METAR, CopyMetarCommand},
    {IDM_SET_METAR, SetMetarCommand},
    {IDM_KEEP_CONTINUE, PendingContinue},
    {IDM_SIDE_VIEW, SideViewCommand},
};

}  // namespace

bool MainWindowCommand(uintptr_t commandParameter) {
    // The lower half is the command; the upper half says where it came from: 0 a menu, 1 an
    // accelerator (the shortcuts the menus show). Any other code is a control's notification.
    const uintptr_t origin = (commandParameter >> 16) & 0xFFFF;
    if (origin != 0 && origin != 1) return false;
    const uint32_t command = static_cast<uint32_t>(commandParameter & 0xFFFF);
    if (command == IDM_EXIT) {
        PlatformSendClose(Shell.MainWindow);
        return true;
    }
    for (const MenuCommand& entry : MENU_COMMANDS) {
        if (entry.Id != command) continue;
        entry.Run();
        return false;
    }
    if (WindowParts.Installed != nullptr) WindowParts.Installed->Command(command);
    return false;
}

void MainWindowTimer(uint32_t timerId) {
    if (WindowParts.Installed != nullptr && WindowParts.Installed->Timer(timerId)) return;
    SupervisionTick(timerId);
}

void MainWindowFetchDone() {
    if (WindowParts.Installed != nullptr) WindowParts.Installed->FetchDone();
}

void MainWindowListKey(WindowHandle sender, int32_t virtualKey) {
    if (Connection.SimulatorWindow == 0) {
        PlatformBeep(PLATFORM_MB_ICONEXCLAMATION);
        return;
    }
    ListKind kind = ListKindOf(sender);
    if (kind == LIST_NONE) return;
    if (virtualKey == VK_TAB_KEY) {
        const bool backwards = PlatformShiftDown();
        if (!SideViewPaneTakesTab(kind, backwards)) FocusNextList(kind, backwards);
        return;
    }
    EditAction action = ActionOfKey(virtualKey);
    if (action == ACTION_NONE) return;
    // CurrentMode may already name a source chosen since the last refresh; the block in
    // memory is the one that refresh read.
    if (EditActionAllowed(kind, action, Refresh.ShownMode, Exchange.CurrentBlock))
        EditListEntry(kind, action);
}

namespace {

void EditSideViewLayer(ListKind list, int32_t row) {
    if (SelectSideViewLayer(list, row)) MainWindowListKey(Shell.WeatherLists[list], VK_ENTER_KEY);
}

}  // namespace

void MainWindowSideViewDoubleClicked(int32_t x, int32_t y) {
    ListKind list = LIST_NONE;
    int32_t row = -1;
    if (SideViewLayerAt(x, y, &list, &row)) EditSideViewLayer(list, row);
}

bool MainWindowSideViewKey(int32_t virtualKey, bool shift) {
    if (virtualKey != VK_ENTER_KEY) return SideViewPaneKey(virtualKey, shift);
    ListKind list = LIST_NONE;
    int32_t row = -1;
    if (SideViewKeyLayer(&list, &row)) EditSideViewLayer(list, row);
    return true;
}

void EditListEntry(ListKind list, EditAction action) {
    int row = EnterList(list);
    if (row < 0 || action == ACTION_SELECT) return;

    {
        const BusySpell busy;
        const EditContext context{Shell.MainWindow, Shell.WeatherLists, &Exchange.CurrentBlock,
                                  &Exchange.Request, &Refresh.ShownMode};
        const WeatherBlock before = Exchange.CurrentBlock;
        const EditOutcome outcome = RunEditAction(context, Shell.CurrentList, action, row);
        if (outcome.WroteBack && outcome.Delivered)
            RecordEditStep(Shell.CurrentList, action, before, Exchange.CurrentBlock);
        // Whatever was sent, the next refresh shows what the module now holds; after a
        // discarded edit, what a simulator opened anew holds, whatever its stamp.
        if (outcome.WroteBack || outcome.SourceChosen || outcome.Discarded) Refresh.LastStamp = 0;
        if (outcome.SourceChosen) {
            // The next refresh reads the new source; the block in memory is still the old one's.
            Refresh.CurrentMode = outcome.NewMode;
            Refresh.ShownMode = MODE_NO_WEATHER;
        }
        if (!Connection.AutoRefresh)
            PlatformStartTimer(Shell.MainWindow, TIMER_REFRESH_DUE, REFRESH_DUE_PERIOD_MS);
    }
    EditListEntry(LIST_CURRENT, ACTION_SELECT);
}

void ResetProgramState() {
    LinkClose();
    Link = LinkState{};
    Exchange = ExchangeState{};
    Connection = ConnectionState{};
    Refresh = RefreshState{};
    ShownLists = ShownListsState{};
    Shell = ShellState{};
    ErrorBoxes = ErrorBoxState{};
    ResetUndoSteps();
    Pending = PendingApply{};
    KeepingMenu = KeepingMenuState{};
    SidePane = SideViewPaneState{};
    if (WindowParts.Installed != nullptr) WindowParts.Installed->Reset();
}

void MainWindowColoursChanged() {
    for (WindowHandle list : Shell.WeatherLists)
        if (list != 0) PlatformListColoursChanged(list);
}

void MainWindowFocused() {
    // The frame itself takes no keys: hand the focus on to the list that had it.
    if (!IsListKind(Shell.CurrentList) || Shell.WeatherLists[Shell.CurrentList] == 0) return;
    PlatformSetFocus(Shell.WeatherLists[Shell.CurrentList]);
}
