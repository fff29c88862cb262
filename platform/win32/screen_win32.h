// Monitors and DPI on Win32, for the window procedures and the dialogs. What is newer than
// Windows XP is looked up at run time and falls back to the system DPI, so the program
// starts on XP and works system-aware wherever per-monitor awareness is missing.
#pragma once

#include <windows.h>

// Sent (Windows 8.1 and later) when the window lies on a monitor of another DPI: the low
// word of wParam is the new DPI, lParam points to the rectangle the system proposes.
constexpr UINT WM_DPICHANGED_MESSAGE = 0x02E0;

// The DPI the window is drawn at (96 = 100 %).
UINT WindowDpi(HWND window);
// The work area of the monitor that holds the window (the nearest one when none does; the
// primary monitor for no window).
bool WorkAreaOfWindow(HWND window, RECT* area);
