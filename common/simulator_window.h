// What the program and the simulator's interface module agree on: the class of the
// simulator's main window (the program opens the link to the window of this class, and the
// module stand-in registers it to be found the same way), the registered message a request
// batch is sent with (section names begin with it too), and the size of the section.
#pragma once

#include <cstdint>

inline constexpr char SIMULATOR_WINDOW_CLASS[] = "FS98MAIN";
inline constexpr char SIMULATOR_MESSAGE_NAME[] = "FsasmLib:IPC";
inline constexpr uint32_t SIMULATOR_SECTION_SIZE = 32700;
