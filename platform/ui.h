// Window-system services of the display and editing logic. The product links the
// Win32 implementation; the tests link a fake window system that records calls.
#pragma once

#include <cstdint>

#include "platform/kernel.h"

// Message box styles and results, with the platform's values.
constexpr uint32_t PLATFORM_MB_OK = 0x0;
constexpr uint32_t PLATFORM_MB_YESNO = 0x4;
constexpr uint32_t PLATFORM_MB_ICONQUESTION = 0x20;
constexpr uint32_t PLATFORM_MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t PLATFORM_MB_ICONASTERISK = 0x40;
constexpr int PLATFORM_IDYES = 6;

// Modal message box of UTF-8 texts; returns the button pressed (0 when it could not be shown).
int PlatformMessageBox(WindowHandle owner, const char* text, const char* title, uint32_t style);
void PlatformBeep(uint32_t type);

// List view rows.
int PlatformListFocusedRow(WindowHandle list);         // -1 when no row carries the focus mark
void PlatformListMarkRow(WindowHandle list, int row);  // focused and selected
void PlatformSetFocus(WindowHandle window);            // 0 takes the focus from every window
int PlatformListRowCount(WindowHandle list);
// Copies the cell's text into out (always terminated); a missing cell reads as "".
void PlatformListCellText(WindowHandle list, int row, int column, char* out, int outSize);

// Timers on a window; starting a running timer restarts its period.
void PlatformStartTimer(WindowHandle window, uint32_t id, uint32_t periodMs);
void PlatformStopTimer(WindowHandle window, uint32_t id);

// ---- Main window, menu and title.
void PlatformCheckMenuItem(WindowHandle window, uint32_t id, bool checked);
void PlatformEnableMenuItem(WindowHandle window, uint32_t id, bool enabled);  // false = grayed
void PlatformSetWindowTitle(WindowHandle window, const char* title);
// Posts a timer message with id 0 to the window: a supervision tick of its own.
void PlatformPostTick(WindowHandle window);
// Sends WM_CLOSE and waits until it is handled.
void PlatformSendClose(WindowHandle window);
void PlatformDestroyWindow(WindowHandle window);
bool PlatformIsMaximizedOrMinimized(WindowHandle window);
// Client area size; false when it cannot be read.
bool PlatformClientSize(WindowHandle window, int32_t* width, int32_t* height);
// Outer rectangle in screen coordinates; false when it cannot be read.
bool PlatformWindowRect(WindowHandle window, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// Moves and sizes a child window, keeping its z-order, and shows it.
void PlatformPlaceChild(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
// Moves and sizes a top-level window, brings it to the top of the z-order and shows it.
void PlatformPlaceTopLevel(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
bool PlatformShiftDown();  // the key state's top bit

// ---- List views (report view, single selection, rows sorted by their first cell).
// Creates a list as a child of parent at the given place and installs the list hook,
// which receives hookData (the list's kind) with every message. Returns 0 on failure
// with *lastError set to the system's error code (may be 0).
WindowHandle PlatformCreateList(WindowHandle parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                uintptr_t hookData, uint32_t* lastError);
bool PlatformListAddColumn(WindowHandle list, int32_t index, const char* header, int32_t width);
void PlatformListDeleteAllRows(WindowHandle list);
// Deletes one row; its selection goes with it. Where its focus mark goes is the control's
// choice (the common controls pass it on to the row that takes its place, or to the new
// last row), so a caller that keeps a row marked marks it again.
void PlatformListDeleteRow(WindowHandle list, int row);
// Adds a row with its first cell; returns its index after sorting, or -1.
int PlatformListAddRow(WindowHandle list, const char* firstCell);
void PlatformListSetCell(WindowHandle list, int row, int column, const char* text);
// Tells the list that the system colours changed (only top-level windows hear of it).
void PlatformListColoursChanged(WindowHandle list);
// While held, the list does not repaint; releasing it repaints its rows once (not its
// frame and column headers). A change of many rows is held so it costs one repaint
// instead of one per row and cell; a small one is not, so only what changed repaints.
void PlatformListHoldRedraw(WindowHandle list, bool hold);

// ---- Settings files (private profile files named by a full path). Paths are UTF-8, so
// a folder named in any script is reached.
// Copies the value into out (always terminated, cut to outSize - 1); "" when missing.
void PlatformReadProfileString(const char* path, const char* section, const char* key, char* out,
                               int outSize);
// Sets the key's value and keeps every other section and line of the file as it was. The
// file is replaced whole, under a lock that every Nimbrel process takes, so programs
// writing at the same time, or a failure midway, never leave a damaged file.
bool PlatformWriteProfileString(const char* path, const char* section, const char* key, const char* value);
bool PlatformFileExists(const char* path);
bool PlatformEnsureDirectory(const char* path);  // true when it exists afterwards
// The user's roaming application-data folder and the Windows directory, without a
// trailing separator; false when unknown or too long for out.
bool PlatformAppDataDirectory(char* out, int outSize);
bool PlatformWindowsDirectory(char* out, int outSize);

// ---- Monitors and DPI.
// A rectangle in screen pixels; Right and Bottom lie just outside it.
struct PlatformRect {
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
};
constexpr int PLATFORM_MAX_MONITORS = 16;
// The work areas (each screen less its task bars) of the monitors attached now; returns
// how many were written, at most capacity.
int PlatformMonitorWorkAreas(PlatformRect* out, int capacity);
// The work area of the monitor that holds the window (the nearest one when none does).
bool PlatformWindowWorkArea(WindowHandle window, PlatformRect* out);
// The DPI the window is drawn at: 96 is 100 %.
int32_t PlatformWindowDpi(WindowHandle window);
// The height of a top-level window's top frame and caption.
int32_t PlatformCaptionHeight();
// Moves and sizes a top-level window, keeping its z-order and without activating it.
void PlatformMoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
void PlatformListSetColumnWidth(WindowHandle list, int32_t index, int32_t width);
// The font of the lists for dpi: made (made anew for another DPI) and given to each of the
// lists that is not 0. PlatformReleaseListFont deletes it once the lists are gone.
void PlatformSetListFont(const WindowHandle* lists, int count, int32_t dpi);
void PlatformReleaseListFont();
