// Entry point of nimbrel.exe and the window procedures: they translate messages into
// calls of the display logic.
// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>

#include "display/connection.h"
#include "display/main_window.h"
#include "display/shell.h"
#include "display/weather_files.h"
#include "link/request_batch.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/kernel.h"
#include "platform/ui.h"
#include "platform/win32/screen_win32.h"
#include "platform/win32/side_view_win32.h"
#include "platform/win32/win32_shell.h"
#include "realweather_window/follow_weather.h"
#include "realweather_window/real_weather_part.h"

HINSTANCE ProgramInstance = nullptr;

namespace {

// NIMBREL_FOLLOW_TIMES=FILE: each real-weather tick that wrote stations, and each answer
// read, appends its cost to FILE (the window thread's CPU time, coarse under some systems,
// and the time it held the window), for the figures of following.
const char* const FOLLOW_TIMES_VARIABLE = "NIMBREL_FOLLOW_TIMES";

// Runs work; with the variable set, appends "LABEL cpu_us=N wall_us=N" to its file
// (LABEL "stations=N steps=M" for a tick that wrote N stations and M of easing's steps; ticks
// that wrote none are left out).
void TimeFollowWork(void (*work)(), bool isTick) {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(FOLLOW_TIMES_VARIABLE, path, sizeof path);
    if (length == 0 || length >= sizeof path) {
        work();
        return;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    const uint64_t cpuBefore = PlatformThreadCpuMicroseconds();
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    const uint64_t cpu = PlatformThreadCpuMicroseconds() - cpuBefore;
    if (isTick && Follow.LastTickStations == 0 && Follow.LastTickSteps == 0) return;
    FILE* file = std::fopen(path, "a");
    if (file == nullptr) return;
    char label[48];
    if (isTick)
        std::snprintf(label, sizeof label, "stations=%d steps=%d", static_cast<int>(Follow.LastTickStations),
                      static_cast<int>(Follow.LastTickSteps));
    else
        std::snprintf(label, sizeof label, "answer");
    std::fprintf(
        file, "%s cpu_us=%llu wall_us=%llu\n", label, static_cast<unsigned long long>(cpu),
        static_cast<unsigned long long>((end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart));
    std::fclose(file);
}

void RealWeatherTimer() { MainWindowTimer(TIMER_REAL_WEATHER); }

}  // namespace

// The lists and the pane cover the frame: it draws nothing of its own.
void PaintNothing(HWND window) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}

// A list's key press, as its parent hears of it.
void ListNotified(LPARAM lparam) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
    if (header == nullptr || header->code != static_cast<UINT>(LVN_KEYDOWN)) return;
    const NMLVKEYDOWN* key = reinterpret_cast<const NMLVKEYDOWN*>(lparam);
    MainWindowListKey(AsHandle(header->hwndFrom), key->wVKey);
}

// The window moved to a monitor of another DPI: Windows proposes its new rectangle.
void DpiChanged(WPARAM wparam, LPARAM lparam) {
    const RECT* proposed = reinterpret_cast<const RECT*>(lparam);
    if (proposed != nullptr)
        MainWindowDpiChanged(LOWORD(wparam), proposed->left, proposed->top, proposed->right - proposed->left,
                             proposed->bottom - proposed->top);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            if (MainWindowCreated(AsHandle(window)) != 0) return -1;
            break;
        case WM_SIZE:
            MainWindowResized(wparam == SIZE_MINIMIZED);
            break;
        case WM_PAINT:
            PaintNothing(window);
            return 0;
        case WM_CLOSE:
            MainWindowClosing();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_NOTIFY:
            ListNotified(lparam);
            break;
        case WM_COMMAND:
            if (MainWindowCommand(wparam)) return 0;
            break;
        case WM_TIMER:
            if (wparam == TIMER_REAL_WEATHER)
                TimeFollowWork(RealWeatherTimer, true);
            else
                MainWindowTimer(static_cast<uint32_t>(wparam));
            break;
        case PLATFORM_FETCH_DONE_MESSAGE:
            TimeFollowWork(MainWindowFetchDone, false);
            return 0;
        case WM_SETFOCUS:
            MainWindowFocused();
            return 0;
        case WM_ACTIVATE:
            // Activated and not minimized: the default would focus the frame.
            if (LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0) {
                MainWindowFocused();
                return 0;
            }
            break;
        case WM_SYSCOLORCHANGE:
            MainWindowColoursChanged();
            break;
        case WM_DPICHANGED_MESSAGE:
            DpiChanged(wparam, lparam);
            return 0;
        case WM_DROPFILES:
            OpenDroppedFile(reinterpret_cast<HDROP>(wparam));
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// A file dropped on the window opens as Open Weather would; of several, the first.
void OpenDroppedFile(HDROP drop) {
    wchar_t path[1024] = {};
    const bool named = DragQueryFileW(drop, 0, path, 1024) > 0;
    DragFinish(drop);
    char utf8[FILE_PATH_CAPACITY];
    if (named && WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8, sizeof utf8, nullptr, nullptr) > 0)
        OpenWeatherPath(utf8);
}

// `nimbrel.exe FILE.nwx`: the file a file association hands over opens once connected.
static void OpenFileOfCommandLine() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return;
    char utf8[FILE_PATH_CAPACITY];
    if (count > 1 &&
        WideCharToMultiByte(CP_UTF8, 0, arguments[1], -1, utf8, sizeof utf8, nullptr, nullptr) > 0)
        OpenWeatherPath(utf8);
    LocalFree(arguments);
}

int SelectClickedRow(HWND list, LPARAM position) {
    SetFocus(nullptr);
    LVHITTESTINFO hit = {};
    hit.pt.x = 8;  // inside column 0, so a click anywhere along a row finds it
    hit.pt.y = static_cast<LONG>(HIWORD(position));
    int row = static_cast<int>(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row >= 0) PlatformListMarkRow(AsHandle(list), row);
    SetFocus(list);
    return row;
}

LRESULT CALLBACK ListWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                DWORD_PTR kindData) {
    const ListKind kind = static_cast<ListKind>(kindData);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (SelectClickedRow(window, lparam) >= 0) EditListEntry(kind, ACTION_SELECT);
            break;
        case WM_SETFOCUS:
            EditListEntry(kind, ACTION_SELECT);
            break;
        case WM_COMMAND:
            SendMessageA(AsWindow(Shell.MainWindow), message, wparam, lparam);
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, ListWindowProc, LIST_SUBCLASS_ID);
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    ProgramInstance = instance;
    // The lists, and the side view's tooltip.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "NIMBREL");
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszMenuName = "NIMBREL";
    windowClass.lpszClassName = MAIN_WINDOW_CLASS;
    if (RegisterClassA(&windowClass) == 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return 1;
    }

    // Without its class the window has no side view, and lays out its lists as without it.
    RegisterSideView();
    RecordBaseTitle();
    InstallWindowPart(&REAL_WEATHER_PART);
    HWND window =
        CreateWindowExA(0, MAIN_WINDOW_CLASS, BASE_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        MessageBeep(MB_ICONASTERISK);
        return 2;
    }
    DragAcceptFiles(window, TRUE);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MainWindowShown();
    OpenFileOfCommandLine();

    // Ctrl+O, Ctrl+S, Ctrl+Z, Ctrl+Y and Ctrl+R: the main window's only shortcuts.
    HACCEL shortcuts = LoadAcceleratorsA(instance, "NIMBREL");
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (shortcuts != nullptr && TranslateAcceleratorA(window, shortcuts, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    LinkClose();
    return static_cast<int>(message.wParam);
}
