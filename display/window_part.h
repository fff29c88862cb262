// A part of the program above the shell that lives in its main window: real weather
// (realweather_window/). The shell knows nothing of it but this: the window tells the part of
// its creation, of the commands and timer ticks that are not its own, of the fetch worker's
// answers, of its closing, and of a reset of the program's state. The program installs the part before the
// window is created; tests install it or leave it out.
#pragma once

#include <cstdint>

#include "platform/kernel.h"

struct WindowPart {
    void (*Created)(WindowHandle window);  // the window and its lists exist
    bool (*Command)(uint32_t command);     // true when the command was the part's
    bool (*Timer)(uint32_t timerId);       // true when the timer was the part's
    void (*FetchDone)();                   // PLATFORM_FETCH_DONE_MESSAGE came
    void (*Closing)(WindowHandle window);  // the window is closing: its timers stop, its work ends
    void (*Reset)();                       // the program's state goes back to its start
};

// The installed part's owner: code, not state, so a reset of the program keeps it.
struct WindowPartState {
    const WindowPart* Installed;
};
extern WindowPartState WindowParts;

// nullptr: none.
void InstallWindowPart(const WindowPart* part);
