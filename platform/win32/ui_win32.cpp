// Window-system services of the display logic over Win32 and the common controls.
// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <cstring>

#include "platform/ui.h"
#include "platform/win32/win32_shell.h"

// Both strings are first turned into UTF-16 in fixed buffers of 1024 and 128 characters, with a
// null pointer taken as an empty string. If either conversion returns 0, for example because the
// text does not fit its buffer, the ANSI box is shown with the bytes as given, so the message
// still appears.
int PlatformMessageBox(WindowHandle owner, const char* text, const char* title, uint32_t style) {
    // UTF-8, so that a message naming a file shows its name whole.
    wchar_t wideText[1024], wideTitle[128];
    if (MultiByteToWideChar(CP_UTF8, 0, text ? text : "", -1, wideText, 1024) == 0 ||
        MultiByteToWideChar(CP_UTF8, 0, title ? title : "", -1, wideTitle, 128) == 0)
        return MessageBoxA(AsWindow(owner), text, title, style);
    return MessageBoxW(AsWindow(owner), wideText, wideTitle, style);
}

void PlatformBeep(uint32_t type) { MessageBeep(type); }

// A start of -1 searches from the first row. The result is the focused row's index, or -1 when no
// row has the focus.
int PlatformListFocusedRow(WindowHandle list) {
    return static_cast<int>(
        SendMessageA(AsWindow(list), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// Focus and selection are set together, so the row is both the keyboard's row and the highlighted
// one. LVM_SETITEMSTATE reads only stateMask and state, so mask stays zero.
void PlatformListMarkRow(WindowHandle list, int row) {
    LVITEMA item = {};
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageA(AsWindow(list), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void PlatformSetFocus(WindowHandle window) { SetFocus(AsWindow(window)); }

int PlatformListRowCount(WindowHandle list) {
    return static_cast<int>(SendMessageA(AsWindow(list), LVM_GETITEMCOUNT, 0, 0));
}

// Returns without touching out when outSize is 0 or less. Otherwise out is emptied first, so a row
// or column the list cannot give yields "". The last byte is forced to zero, so a cell as long as
// the buffer still ends terminated.
void PlatformListCellText(WindowHandle list, int row, int column, char* out, int outSize) {
    if (outSize <= 0) return;
    out[0] = 0;
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = out;
    item.cchTextMax = outSize;
    SendMessageA(AsWindow(list), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    out[outSize - 1] = 0;
}

// SetTimer with this window and id replaces any timer already running under the same id rather
// than adding a second one.
void PlatformStartTimer(WindowHandle window, uint32_t id, uint32_t periodMs) {
    SetTimer(AsWindow(window), id, periodMs, nullptr);
}

void PlatformStopTimer(WindowHandle window, uint32_t id) { KillTimer(AsWindow(window), id); }

// MF_BYCOMMAND makes id a command identifier on the window's menu bar, not a position in it.
void PlatformCheckMenuItem(WindowHandle window, uint32_t id, bool checked) {
    CheckMenuItem(GetMenu(AsWindow(window)), id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void PlatformEnableMenuItem(WindowHandle window, uint32_t id, bool enabled) {
    EnableMenuItem(GetMenu(AsWindow(window)), id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void PlatformSetWindowTitle(WindowHandle window, const char* title) {
    // Every refresh sets the title; an unchanged one is not sent to the window manager.
    char shown[256];
    // A current title of 255 bytes or more comes back cut short, never compares equal, and is set
    // each time. An empty current title is also always set.
    if (GetWindowTextA(AsWindow(window), shown, sizeof shown) > 0 && std::strcmp(shown, title) == 0) return;
    SetWindowTextA(AsWindow(window), title);
}

// Queues a WM_TIMER with id 0 and returns at once, so the tick runs later from the message loop.
void PlatformPostTick(WindowHandle window) { PostMessageA(AsWindow(window), WM_TIMER, 0, 0); }

// Unlike the post above, WM_CLOSE is handled before this returns.
void PlatformSendClose(WindowHandle window) { SendMessageA(AsWindow(window), WM_CLOSE, 0, 0); }

void PlatformDestroyWindow(WindowHandle window) { DestroyWindow(AsWindow(window)); }

bool PlatformIsMaximizedOrMinimized(WindowHandle window) {
    return IsZoomed(AsWindow(window)) || IsIconic(AsWindow(window));
}

// On failure width and height are left as they were.
bool PlatformClientSize(WindowHandle window, int32_t* width, int32_t* height) {
    RECT r;
    if (!GetClientRect(AsWindow(window), &r)) return false;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return true;
}

bool PlatformWindowRect(WindowHandle window, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    RECT r;
    if (!GetWindowRect(AsWindow(window), &r)) return false;
    *left = r.left;
    *top = r.top;
    *right = r.right;
    *bottom = r.bottom;
    return true;
}

void PlatformPlaceChild(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
    // SWP_NOZORDER keeps the child's place among its siblings, and SWP_SHOWWINDOW also shows a
    // child that was hidden.
    SetWindowPos(AsWindow(window), nullptr, x, y, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void PlatformPlaceTopLevel(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
    SetWindowPos(AsWindow(window), HWND_TOP, x, y, width, height, SWP_SHOWWINDOW);
}

// The high bit of GetKeyState is whether Shift was down as of the message being handled, not the
// key's state at this moment.
bool PlatformShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

WindowHandle PlatformCreateList(WindowHandle parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                uintptr_t hookData, uint32_t* lastError) {
    // Cleared first, so a failure reports the code this creation set. On success the list is
    // subclassed with hookData as its reference data, which ListWindowProc receives as kind.
    SetLastError(0);
    HWND list = CreateWindowExA(
        0, WC_LISTVIEWA, nullptr,
        WS_CHILD | WS_VISIBLE | WS_THICKFRAME | LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING, x, y, width,
        height, AsWindow(parent), nullptr, ProgramInstance, nullptr);
    if (list == nullptr) {
        *lastError = GetLastError();
        return 0;
    }
    *lastError = 0;
    SetWindowSubclass(list, ListWindowProc, LIST_SUBCLASS_ID, static_cast<DWORD_PTR>(hookData));
    return AsHandle(list);
}

bool PlatformListAddColumn(WindowHandle list, int32_t index, const char* header, int32_t width) {
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<char*>(header);
    column.iSubItem = index;
    // LVM_INSERTCOLUMNA gives the new column's index, or -1 on failure.
    return SendMessageA(AsWindow(list), LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&column)) >= 0;
}

void PlatformListDeleteAllRows(WindowHandle list) { SendMessageA(AsWindow(list), LVM_DELETEALLITEMS, 0, 0); }

void PlatformListColoursChanged(WindowHandle list) { SendMessageA(AsWindow(list), WM_SYSCOLORCHANGE, 0, 0); }

void PlatformListDeleteRow(WindowHandle list, int row) {
    SendMessageA(AsWindow(list), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
}

void PlatformListHoldRedraw(WindowHandle list, bool hold) {
    HWND window = AsWindow(list);
    // Calls come in pairs: hold true before rows change, false after, which repaints the rows
    // once.
    SendMessageA(window, WM_SETREDRAW, hold ? FALSE : TRUE, 0);
    // The rows, not the frame and the column headers: those did not change. The list
    // updates its scroll bars itself when it may redraw again.
    if (!hold) RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
}

// The result is the index the sorted list gave the row, or -1. PlatformListSetCell needs that
// index for the other cells, since sorting can place the row anywhere.
int PlatformListAddRow(WindowHandle list, const char* firstCell) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = 0x7FFFFFFF;  // at the end; the list sorts it into place
    item.pszText = const_cast<char*>(firstCell);
    return static_cast<int>(
        SendMessageA(AsWindow(list), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

// LVM_SETITEMTEXTA reads only iSubItem and pszText, so column 0 replaces the row's first cell.
void PlatformListSetCell(WindowHandle list, int row, int column, const char* text) {
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    SendMessageA(AsWindow(list), LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
