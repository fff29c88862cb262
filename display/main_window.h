// The main window's logic: creation, layout, commands, list keys and the dispatch of list
// actions, start-up after the window is shown, and the close sequence. The window layer
// translates its messages into these calls.
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "weather/list_kind.h"

constexpr int32_t VK_TAB_KEY = 9;
constexpr int32_t VK_ENTER_KEY = 13;
constexpr int32_t VK_INSERT_KEY = 45;
constexpr int32_t VK_DELETE_KEY = 46;

// Creation of the main window: lists and their font, current list, menu states, timers,
// the link's failure reporter, and the default size scaled to the window's DPI. Returns 0,
// or -1 when a list could not be made (the creation must then fail).
int32_t MainWindowCreated(WindowHandle window);
// After the window is shown: the stored placement, then the first refresh.
void MainWindowShown();
// Places every list in the client area; nothing while minimized.
void MainWindowResized(bool minimized);
// The window now lies on a monitor of another DPI: the lists take that DPI's font and
// column widths, and the window the place and size the system proposes for it.
void MainWindowDpiChanged(int32_t dpi, int32_t x, int32_t y, int32_t width, int32_t height);
// The close sequence: timers, lists, link, placement, then the window itself.
void MainWindowClosing();
// A menu command (the whole command parameter). True when the window procedure
// answers 0 itself (Exit); false when the default handling follows.
bool MainWindowCommand(uintptr_t commandParameter);
// WM_TIMER: the connection's timers, and real weather's tick.
void MainWindowTimer(uint32_t timerId);
// PLATFORM_FETCH_DONE_MESSAGE: the fetch worker has an answer.
void MainWindowFetchDone();
// A key-down notification from a child list.
void MainWindowListKey(WindowHandle sender, int32_t virtualKey);
// The main window got the keyboard focus (after it was activated or restored): the list
// the user worked in gets it.
void MainWindowFocused();
// The system colours changed: only top-level windows hear of it, so the lists are told.
void MainWindowColoursChanged();

// The side view pane: a double-click on a layer, and a key while the pane has the focus.
// The layer's row is selected in its list, then Enter edits it as the Enter key on that list
// does, with the same guards; the pane's other keys are its own (SideViewPaneKey).
void MainWindowSideViewDoubleClicked(int32_t x, int32_t y);
bool MainWindowSideViewKey(int32_t virtualKey, bool shift);

// The one entry of every list action. list: a ListKind, or LIST_CURRENT. Select gives the
// list the keyboard focus and marks its focused row; Edit, Insert and Delete go on to the
// edit controller, and the shell then closes the action (timer, Busy, focus).
void EditListEntry(ListKind list, EditAction action);

// Every owner of process-wide state back to its start (the link closed first): for tests.
void ResetProgramState();
