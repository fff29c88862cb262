#include "display/main_window.h"

#include "display/connection.h"
#include "display/error_box.h"
#include "display/list_update.h"
#include "display/placement_store.h"
#include "display/refresh.h"
#include "display/shell.h"
#include "display/weather_lists.h"
#include "editing/edit_controller.h"
#include "link/request_batch.h"
#include "platform/dialog.h"
#include "platform/ui.h"
#include "resources/menu_ids.h"
#include "weather/exchange.h"

namespace {

// The link reports that it cannot be opened through the error box.
void ReportLinkFailure(void*, int32_t code, const char* text) { ShowError(0, code, text); }

void SendCommand(void (*send)()) {
    if (Shell.Busy) return;
    Shell.Busy = true;
    Refresh.LastStamp = 0;
    send();
    Shell.Busy = false;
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
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) {
        uint32_t lastError = 0;
        if (!CreateWeatherList(window, static_cast<ListKind>(kind), &lastError)) {
            if (lastError != 0) ShowError(window, static_cast<int32_t>(lastError), "creating a list window");
            return -1;
        }
    }
    EditListEntry(LIST_PRESSURE, ACTION_SELECT);
    EnableWeatherCommands(window, false);
    if (Connection.AutoRefresh) {
        PlatformStartTimer(window, TIMER_AUTOREFRESH, AUTOREFRESH_PERIOD_MS);
        PlatformCheckMenuItem(window, IDM_AUTOREFRESH, true);
    }
    PlatformStartTimer(window, TIMER_REFRESH_DUE, REFRESH_DUE_PERIOD_MS);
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
    for (int32_t kind = 0; kind < LIST_COUNT; kind++) {
        if (Shell.WeatherLists[kind] == 0) continue;
        int32_t width = 0, height = 0;
        PlatformClientSize(Shell.MainWindow, &width, &height);
        ListPlace place = ListPlaceInClient(static_cast<ListKind>(kind), width, height);
        PlatformPlaceChild(Shell.WeatherLists[kind], place.X, place.Y, place.Width, place.Height);
    }
}

void MainWindowClosing() {
    if (Connection.AutoRefresh) PlatformStopTimer(Shell.MainWindow, TIMER_AUTOREFRESH);
    for (WindowHandle& list : Shell.WeatherLists) {
        if (list == 0) continue;
        PlatformDestroyWindow(list);
        list = 0;
    }
    LinkClose();
    // A maximized or minimized window keeps the placement stored before.
    if (!PlatformIsMaximizedOrMinimized(Shell.MainWindow))
        SaveWindowPlacement(Shell.MainWindow, PLACEMENT_KEY);
    PlatformDestroyWindow(Shell.MainWindow);
}

bool MainWindowCommand(uintptr_t commandParameter) {
    switch (commandParameter) {
        case IDM_EXIT:
            PlatformSendClose(Shell.MainWindow);
            return true;
        case IDM_REFRESH:
            RefreshWeather();
            break;
        case IDM_ABOUT:
            PlatformRunAboutBox(Shell.MainWindow);
            EditListEntry(LIST_CURRENT, ACTION_SELECT);
            break;
        case IDM_AUTOREFRESH:
            ToggleAutoRefresh();
            break;
        case IDM_CLEAR_ALL:
            SendCommand(SendClearAll);
            break;
        case IDM_GLOBAL:
            SendCommand(SendGlobal);
            break;
        case IDM_AUTOCONNECT:
            ToggleAutoConnect();
            break;
        case IDM_CONNECT:
            ConnectCommand();
            break;
        case IDM_DISCONNECT:
            DisconnectCommand();
            break;
        default:
            break;
    }
    return false;
}

void MainWindowListKey(WindowHandle sender, int32_t virtualKey) {
    if (Connection.SimulatorWindow == 0) {
        PlatformBeep(PLATFORM_MB_ICONEXCLAMATION);
        return;
    }
    ListKind kind = ListKindOf(sender);
    if (kind == LIST_NONE) return;
    if (virtualKey == VK_TAB_KEY) {
        FocusNextList(kind, PlatformShiftDown());
        return;
    }
    EditAction action = ActionOfKey(virtualKey);
    if (action == ACTION_NONE) return;
    if (EditActionAllowed(kind, action, Refresh.CurrentMode, Exchange.CurrentBlock))
        EditListEntry(kind, action);
}

void EditListEntry(ListKind list, EditAction action) {
    int row = EnterList(list);
    if (row < 0 || action == ACTION_SELECT) return;

    Shell.Busy = true;
    const EditContext context{Shell.MainWindow, Shell.WeatherLists, &Exchange.CurrentBlock,
                              &Exchange.Request};
    const EditOutcome outcome = RunEditAction(context, Shell.CurrentList, action, row);
    // Whatever was sent, the next refresh shows what the module now holds.
    if (outcome.WroteBack || outcome.SourceChosen) Refresh.LastStamp = 0;
    if (outcome.SourceChosen) Refresh.CurrentMode = outcome.NewMode;
    if (!Connection.AutoRefresh)
        PlatformStartTimer(Shell.MainWindow, TIMER_REFRESH_DUE, REFRESH_DUE_PERIOD_MS);
    Shell.Busy = false;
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
}
