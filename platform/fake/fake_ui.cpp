/*
 * Imitates the window system for tests by keeping every visible effect in the global Fake. List
 * calls are logged in order and applied to FakeList entries addressed by handles 1 to 64. Timers
 * and menu items are kept by their ids, and settings files are maps from "section/key" to text.
 * Queries answer from fields the test sets, such as sizes, DPI and work areas. Rows stay sorted by
 * their first cell, and focus and selection move with inserts and deletes; FakeUiReset restores
 * every default.
 */
#include "platform/fake/fake_ui.h"

#include <cstring>

#include "platform/dialog.h"

FakeUi Fake;

void FakeUiReset() { Fake = FakeUi(); }

// Lists[0] is never used. Handles outside 1..64 give null, so calls on them are logged but change
// nothing.
FakeList* FakeListOf(WindowHandle list) { return list >= 1 && list <= 64 ? &Fake.Lists[list] : nullptr; }

const FakeUi::Timer* FakeTimer(WindowHandle window, uint32_t id) {
    for (const FakeUi::Timer& t : Fake.Timers)
        if (t.Window == window && t.Id == id) return &t;
    return nullptr;
}

int PlatformMessageBox(WindowHandle owner, const char* text, const char* title, uint32_t style) {
    Fake.MessageBoxes.push_back({owner, text ? text : "", title ? title : "", style});
    // The hook runs after the box is recorded, so it can inspect or change state as if from inside
    // the box's loop. The result is MessageBoxResult whatever the hook does.
    if (Fake.DuringMessageBox) Fake.DuringMessageBox(Fake.DuringMessageBoxContext);
    return Fake.MessageBoxResult;
}

void PlatformBeep(uint32_t type) { Fake.Beeps.push_back(type); }

static void Record(WindowHandle list, FakeListOp op, int row = -1, int column = -1) {
    Fake.ListCalls.push_back({list, op, row, column});
}

int FakeListCalls(FakeListOp op, WindowHandle list) {
    int calls = 0;
    for (const FakeListCall& c : Fake.ListCalls)
        if (c.Op == op && (list == 0 || c.List == list)) calls++;
    return calls;
}

int PlatformListFocusedRow(WindowHandle list) {
    Record(list, FAKE_LIST_FOCUSED_ROW);
    FakeList* l = FakeListOf(list);
    return l ? l->FocusedRow : -1;
}

void PlatformListMarkRow(WindowHandle list, int row) {
    Record(list, FAKE_LIST_MARK_ROW, row);
    FakeList* l = FakeListOf(list);
    // Out-of-range rows are still logged but leave the marks alone; a valid row gets both focus
    // and selection.
    if (!l || row < 0 || row >= static_cast<int>(l->Rows.size())) return;
    l->FocusedRow = row;
    l->SelectedRow = row;
}

void PlatformSetFocus(WindowHandle window) {
    Fake.Focus = window;
    Fake.FocusLog.push_back(window);
}

int PlatformListRowCount(WindowHandle list) {
    Record(list, FAKE_LIST_ROW_COUNT);
    FakeList* l = FakeListOf(list);
    return l ? static_cast<int>(l->Rows.size()) : 0;
}

void PlatformListCellText(WindowHandle list, int row, int column, char* out, int outSize) {
    Record(list, FAKE_LIST_CELL_TEXT, row, column);
    if (outSize <= 0) return;
    // The output is emptied before the checks, so a missing list, row or cell reads as an empty
    // string.
    out[0] = 0;
    FakeList* l = FakeListOf(list);
    if (!l || row < 0 || row >= static_cast<int>(l->Rows.size()) || column < 0 ||
        column >= static_cast<int>(l->Rows[row].size()))
        return;
    const std::string& s = l->Rows[row][column];
    // Truncates to outSize - 1: cell "abcd" with outSize 3 gives "ab".
    size_t n = s.size() < static_cast<size_t>(outSize - 1) ? s.size() : static_cast<size_t>(outSize - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

void PlatformStartTimer(WindowHandle window, uint32_t id, uint32_t periodMs) {
    // Restarting an existing timer updates its period and counts the start, without adding a
    // second entry.
    for (FakeUi::Timer& t : Fake.Timers)
        if (t.Window == window && t.Id == id) {
            t.PeriodMs = periodMs;
            t.Starts++;
            t.Running = true;
            return;
        }
    Fake.Timers.push_back({window, id, periodMs, 1, true});
}

void PlatformStopTimer(WindowHandle window, uint32_t id) {
    // Stopping keeps the entry, so Starts and PeriodMs stay visible to the test.
    for (FakeUi::Timer& t : Fake.Timers)
        if (t.Window == window && t.Id == id) t.Running = false;
}

bool FakeTimerRunning(WindowHandle window, uint32_t id) {
    const FakeUi::Timer* t = FakeTimer(window, id);
    return t && t->Running;
}

static void CopyText(const std::string& s, char* out, int outSize) {
    if (outSize <= 0) return;
    size_t n = s.size() < static_cast<size_t>(outSize - 1) ? s.size() : static_cast<size_t>(outSize - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

std::string FakeProfileValue(const std::string& path, const std::string& section, const std::string& key) {
    auto file = Fake.Files.find(path);
    if (file == Fake.Files.end()) return "";
    // The key is "section/key", the same form that PlatformWriteProfileString stores.
    auto value = file->second.find(section + "/" + key);
    return value == file->second.end() ? "" : value->second;
}

std::vector<std::string> FakeFirstCells(WindowHandle list) {
    std::vector<std::string> cells;
    if (FakeList* l = FakeListOf(list))
        for (const auto& row : l->Rows) cells.push_back(row.empty() ? "" : row[0]);
    return cells;
}

// Menu entries are created on first use with the FakeMenuItem defaults.
void PlatformCheckMenuItem(WindowHandle, uint32_t id, bool checked) { Fake.Menu[id].Checked = checked; }
void PlatformEnableMenuItem(WindowHandle, uint32_t id, bool enabled) { Fake.Menu[id].Enabled = enabled; }

void PlatformSetWindowTitle(WindowHandle, const char* title) {
    Fake.Title = title ? title : "";
    Fake.TitleSets++;
}

void PlatformPostTick(WindowHandle) { Fake.PostedTicks++; }
void PlatformSendClose(WindowHandle) { Fake.SentCloses++; }

void PlatformDestroyWindow(WindowHandle window) {
    Fake.Destroyed.push_back(window);
    // A destroyed list is only marked; its rows and fields stay for checks.
    if (FakeList* l = FakeListOf(window)) l->Destroyed = true;
}

bool PlatformIsMaximizedOrMinimized(WindowHandle) { return Fake.MaximizedOrMinimized; }

bool PlatformClientSize(WindowHandle, int32_t* width, int32_t* height) {
    *width = Fake.ClientWidth;
    *height = Fake.ClientHeight;
    return true;
}

bool PlatformWindowRect(WindowHandle, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    *left = Fake.WindowLeft;
    *top = Fake.WindowTop;
    *right = Fake.WindowRight;
    *bottom = Fake.WindowBottom;
    return true;
}

void PlatformPlaceChild(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
    FakeList* l = FakeListOf(window);
    if (!l) return;
    l->X = x;
    l->Y = y;
    l->Width = width;
    l->Height = height;
    l->Placements++;
}

void PlatformPlaceTopLevel(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
    Fake.TopLevelPlacements.push_back({window, x, y, width, height});
}

bool PlatformShiftDown() { return Fake.ShiftDown; }

WindowHandle PlatformCreateList(WindowHandle parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                uintptr_t hookData, uint32_t* lastError) {
    // The count rises on every attempt, failed ones too, so a failed number is skipped. With
    // FailListCreation 1, the first list gets handle 1, the second fails and the third gets handle
    // 3.
    int number = Fake.ListsCreated++;
    // Past 64 lists no handle is left, and this failure also reports FailListError.
    if (number == Fake.FailListCreation || number >= 64) {
        *lastError = Fake.FailListError;
        return 0;
    }
    *lastError = 0;
    WindowHandle handle = static_cast<WindowHandle>(number + 1);
    FakeList& l = Fake.Lists[handle];
    // The slot is reset, so nothing from an earlier list on that handle survives.
    l = FakeList();
    l.Created = true;
    l.Parent = parent;
    l.X = x;
    l.Y = y;
    l.Width = width;
    l.Height = height;
    l.HookData = hookData;
    return handle;
}

bool PlatformListAddColumn(WindowHandle list, int32_t index, const char* header, int32_t width) {
    FakeList* l = FakeListOf(list);
    // Columns must be added in order: a column is accepted only at the index equal to the current
    // column count.
    if (!l || index != static_cast<int32_t>(l->Columns.size())) return false;
    l->Columns.push_back({header ? header : "", width});
    return true;
}

void PlatformListColoursChanged(WindowHandle list) {
    if (FakeList* l = FakeListOf(list)) l->ColourChanges++;
}

void PlatformListHoldRedraw(WindowHandle list, bool hold) {
    Record(list, hold ? FAKE_LIST_HOLD_REDRAW : FAKE_LIST_RELEASE_REDRAW);
    FakeList* l = FakeListOf(list);
    if (l) l->RedrawHeld = hold;
}

void PlatformListDeleteAllRows(WindowHandle list) {
    Record(list, FAKE_LIST_DELETE_ALL_ROWS);
    FakeList* l = FakeListOf(list);
    if (!l) return;
    l->Rows.clear();
    // Clearing the rows also clears both marks and counts as a rebuild.
    l->FocusedRow = -1;
    l->SelectedRow = -1;
    l->Rebuilds++;
    l->Changes++;
}

void PlatformListDeleteRow(WindowHandle list, int row) {
    Record(list, FAKE_LIST_DELETE_ROW, row);
    FakeList* l = FakeListOf(list);
    if (!l || row < 0 || row >= static_cast<int>(l->Rows.size())) return;
    l->Rows.erase(l->Rows.begin() + row);
    l->Changes++;
    // As the common controls do: the deleted row's selection goes with it; its focus
    // passes to the row that takes its place, or to the new last row.
    const int count = static_cast<int>(l->Rows.size());
    // With three rows and focus on row 2, deleting row 2 leaves two rows and moves focus to row 1.
    // With focus on row 1, deleting row 1 keeps focus at 1, on the row that moved up.
    if (l->SelectedRow == row)
        l->SelectedRow = -1;
    else if (l->SelectedRow > row)
        l->SelectedRow--;
    if (l->FocusedRow > row)
        l->FocusedRow--;
    else if (l->FocusedRow == row && row >= count)
        l->FocusedRow = count - 1;
}

int PlatformListAddRow(WindowHandle list, const char* firstCell) {
    Record(list, FAKE_LIST_ADD_ROW);
    FakeList* l = FakeListOf(list);
    if (!l) return -1;
    l->Changes++;
    std::string text = firstCell ? firstCell : "";
    // Sorted ascending by the first cell, as the real list keeps its rows; marks move with their rows.
    size_t at = 0;
    while (at < l->Rows.size() && l->Rows[at][0] <= text) at++;
    l->Rows.insert(l->Rows.begin() + static_cast<long>(at), std::vector<std::string>{text});
    int row = static_cast<int>(at);
    if (l->FocusedRow >= row) l->FocusedRow++;
    if (l->SelectedRow >= row) l->SelectedRow++;
    return row;
}

void PlatformListSetCell(WindowHandle list, int row, int column, const char* text) {
    Record(list, FAKE_LIST_SET_CELL, row, column);
    FakeList* l = FakeListOf(list);
    if (!l || row < 0 || row >= static_cast<int>(l->Rows.size()) || column < 0) return;
    l->Changes++;
    std::vector<std::string>& cells = l->Rows[row];
    // Setting a column beyond the row's cells grows the row with empty cells.
    if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1);
    cells[column] = text ? text : "";
}

void PlatformReadProfileString(const char* path, const char* section, const char* key, char* out,
                               int outSize) {
    // A missing file or key reads as an empty string.
    CopyText(FakeProfileValue(path, section, key), out, outSize);
}

bool PlatformWriteProfileString(const char* path, const char* section, const char* key, const char* value) {
    if (Fake.WritesFail) return false;
    // A write creates the file entry, so PlatformFileExists is true after any successful write to
    // that path.
    Fake.Files[path][std::string(section) + "/" + key] = value;
    return true;
}

bool PlatformFileExists(const char* path) { return Fake.Files.count(path) != 0; }

bool PlatformEnsureDirectory(const char* path) {
    if (Fake.WritesFail) return false;
    Fake.Directories.push_back(path);
    return true;
}

bool PlatformAppDataDirectory(char* out, int outSize) {
    // Fails unless the whole text and its terminator fit: a 10-character path needs outSize 11.
    if (Fake.AppDataDirectory.empty() || static_cast<int>(Fake.AppDataDirectory.size()) >= outSize)
        return false;
    CopyText(Fake.AppDataDirectory, out, outSize);
    return true;
}

bool PlatformWindowsDirectory(char* out, int outSize) {
    if (Fake.WindowsDirectory.empty() || static_cast<int>(Fake.WindowsDirectory.size()) >= outSize)
        return false;
    CopyText(Fake.WindowsDirectory, out, outSize);
    return true;
}

void PlatformRunAboutBox(WindowHandle owner) {
    Fake.AboutBoxes++;
    Fake.AboutBoxOwner = owner;
}

int PlatformMonitorWorkAreas(PlatformRect* out, int capacity) {
    int count = 0;
    // Copies at most capacity areas and returns the number copied, not the number available.
    for (const PlatformRect& area : Fake.WorkAreas)
        if (count < capacity) out[count++] = area;
    return count;
}

bool PlatformWindowWorkArea(WindowHandle, PlatformRect* out) {
    // A WindowMonitor index past the last area makes the query fail.
    if (Fake.WindowMonitor >= Fake.WorkAreas.size()) return false;
    *out = Fake.WorkAreas[Fake.WindowMonitor];
    return true;
}

int32_t PlatformWindowDpi(WindowHandle) { return Fake.Dpi; }

int32_t PlatformCaptionHeight() { return Fake.CaptionHeight; }

void PlatformMoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
    Fake.Moves.push_back({window, x, y, width, height});
}

void PlatformListSetColumnWidth(WindowHandle list, int32_t index, int32_t width) {
    FakeList* l = FakeListOf(list);
    if (!l || index < 0 || index >= static_cast<int32_t>(l->Columns.size())) return;
    // The second member of each column pair is its width.
    l->Columns[index].second = width;
}

void PlatformSetListFont(const WindowHandle* lists, int count, int32_t dpi) {
    // Each call records its DPI and only the non-zero handles.
    Fake.ListFonts.push_back({dpi, {}});
    for (int i = 0; i < count; i++)
        if (lists[i] != 0) Fake.ListFonts.back().Lists.push_back(lists[i]);
}

void PlatformReleaseListFont() { Fake.ListFontReleases++; }
