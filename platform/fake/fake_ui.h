// A fake window system for the unit tests: records what the logic asks of it and
// answers from values a test sets. Reset with FakeUiReset().
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ui.h"

struct FakeMessageBox {
    WindowHandle Owner;
    std::string Text;
    std::string Title;
    uint32_t Style;
};

// Every call on a list, in order, so tests and benchmarks can see and count what a
// refresh asked of the window system.
enum FakeListOp {
    FAKE_LIST_ADD_ROW,
    FAKE_LIST_DELETE_ROW,
    FAKE_LIST_DELETE_ALL_ROWS,
    FAKE_LIST_SET_CELL,
    FAKE_LIST_MARK_ROW,
    FAKE_LIST_HOLD_REDRAW,
    FAKE_LIST_RELEASE_REDRAW,
    FAKE_LIST_FOCUSED_ROW,
    FAKE_LIST_ROW_COUNT,
    FAKE_LIST_CELL_TEXT,
    FAKE_LIST_OP_COUNT
};

struct FakeListCall {
    WindowHandle List;
    FakeListOp Op;
    int Row;     // -1 where the call names none
    int Column;  // -1 where the call names none
};

struct FakeList {
    std::vector<std::vector<std::string>> Rows;  // cells by row, column
    int FocusedRow = -1;
    int SelectedRow = -1;
    bool RedrawHeld = false;
    // Made by PlatformCreateList: its parent, place and columns.
    bool Created = false;
    bool Destroyed = false;
    WindowHandle Parent = 0;
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    uintptr_t HookData = 0;  // what the list hook receives with every message
    int Placements = 0;      // PlatformPlaceChild calls
    std::vector<std::pair<std::string, int32_t>> Columns;
    int Rebuilds = 0;       // PlatformListDeleteAllRows calls
    int ColourChanges = 0;  // PlatformListColoursChanged calls
    int Changes = 0;        // calls that changed rows or cells: add, delete, set a cell
};

struct FakeMenuItem {
    bool Checked = false;
    bool Enabled = true;
};

struct FakeUi {
    std::vector<FakeMessageBox> MessageBoxes;
    int MessageBoxResult = 1;  // IDOK
    // Runs while a box is "open", as the timer ticks and messages of its own loop would.
    void (*DuringMessageBox)(void* context) = nullptr;
    void* DuringMessageBoxContext = nullptr;
    std::vector<uint32_t> Beeps;
    WindowHandle Focus = 0;
    std::vector<WindowHandle> FocusLog;
    // Lists are addressed by their handle; handles 1..64 are valid fake windows.
    FakeList Lists[65];
    std::vector<FakeListCall> ListCalls;
    struct Timer {
        WindowHandle Window;
        uint32_t Id;
        uint32_t PeriodMs;
        int Starts;
        bool Running;
    };
    std::vector<Timer> Timers;

    // Main window side.
    std::map<uint32_t, FakeMenuItem> Menu;  // by command id
    std::string Title;
    int TitleSets = 0;
    int PostedTicks = 0;
    int SentCloses = 0;
    int AboutBoxes = 0;
    WindowHandle AboutBoxOwner = 0;
    std::vector<WindowHandle> Destroyed;  // in the order of destruction
    bool MaximizedOrMinimized = false;
    int32_t ClientWidth = 889, ClientHeight = 556;
    int32_t WindowLeft = 100, WindowTop = 50, WindowRight = 1005, WindowBottom = 644;
    struct Placement {
        WindowHandle Window;
        int32_t X, Y, Width, Height;
    };
    std::vector<Placement> TopLevelPlacements;
    bool ShiftDown = false;
    // List creation: the next list gets the next free handle from 1; a creation whose
    // number (counted from 0) equals FailListCreation fails with FailListError.
    int ListsCreated = 0;
    int FailListCreation = -1;
    uint32_t FailListError = 0;

    // Settings files by path, then "section/key".
    std::map<std::string, std::map<std::string, std::string>> Files;
    std::vector<std::string> Directories;  // created by PlatformEnsureDirectory
    std::string AppDataDirectory = "C:\\Users\\pilot\\AppData\\Roaming";
    std::string WindowsDirectory = "C:\\windows";
    bool WritesFail = false;

    // Monitors and DPI: one 1024 x 768 screen at 100 % with a 40-pixel task bar below.
    std::vector<PlatformRect> WorkAreas = {{0, 0, 1024, 728}};
    size_t WindowMonitor = 0;  // the index in WorkAreas of the monitor holding the main window
    int32_t Dpi = 96;
    int32_t CaptionHeight = 31;
    std::vector<Placement> Moves;  // PlatformMoveWindow calls
    struct ListFont {
        int32_t Dpi;
        std::vector<WindowHandle> Lists;
    };
    std::vector<ListFont> ListFonts;  // PlatformSetListFont calls
    int ListFontReleases = 0;
};

extern FakeUi Fake;
void FakeUiReset();
FakeList* FakeListOf(WindowHandle list);  // null for a handle that is no fake list
const FakeUi::Timer* FakeTimer(WindowHandle window, uint32_t id);
bool FakeTimerRunning(WindowHandle window, uint32_t id);
// The stored value of key in section of the file, or "" (missing).
std::string FakeProfileValue(const std::string& path, const std::string& section, const std::string& key);
// The texts of the first cells of a list's rows, in row order.
std::vector<std::string> FakeFirstCells(WindowHandle list);
// The calls of one kind since the log was last cleared; list 0 counts them on every list.
int FakeListCalls(FakeListOp op, WindowHandle list = 0);
