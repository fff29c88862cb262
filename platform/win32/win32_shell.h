// What the Win32 side of the program shares: the module instance and the window
// procedures of the main window and the lists.
#pragma once

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
// clang-format on

extern HINSTANCE ProgramInstance;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The hook of the six lists (a common-controls subclass); its reference data is the list's
// kind, as PlatformCreateList was given it.
LRESULT CALLBACK ListWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR subclassId,
                                DWORD_PTR kind);
constexpr UINT_PTR LIST_SUBCLASS_ID = 1;
// Opens the first file of a drop and releases the drop.
void OpenDroppedFile(HDROP drop);
// The row under a click (the position as the mouse message carries it), or a negative value.
int SelectClickedRow(HWND list, LPARAM position);

inline HWND AsWindow(uintptr_t handle) { return reinterpret_cast<HWND>(handle); }
inline uintptr_t AsHandle(HWND window) { return reinterpret_cast<uintptr_t>(window); }
