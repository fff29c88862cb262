// The class of the simulator's main window: the program opens the link to the window of
// this class, and the module stand-in registers it to be found the same way.
#pragma once

inline constexpr char SIMULATOR_WINDOW_CLASS[] = "FS98MAIN";
