// The commands of nimbrel-weather as functions: arguments in, text out through two
// streams, the exit status back. Tests run them without a process. Portable C++ only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "version.h"  // generated into the build tree
#include "weather/weather_file.h"

// The project's version, set once in the top-level CMakeLists.txt.
constexpr const char* NIMBREL_WEATHER_VERSION = NIMBREL_VERSION_STRING;

// Exit statuses.
constexpr int COMMAND_OK = 0;
constexpr int COMMAND_BAD_INPUT = 1;  // a file that does not read, or output that could not be written
constexpr int COMMAND_USAGE = 2;      // arguments the command does not take

// Where a command's text goes: stdout or stderr in the program, a string in the tests.
struct CommandStream {
    void (*Write)(void* context, const char* text, size_t size);
    void* Context;
};

// Where a command reads reports given as "-": stdin in the program, a string in the tests.
// Read returns the bytes it put into buffer, 0 at the end.
struct CommandInput {
    size_t (*Read)(void* context, char* buffer, size_t size);
    void* Context;
};

// argv[0] is the program's name, argv[1] the command or an option. in may be null when
// nothing is to be read from standard input.
int RunWeatherCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                      const CommandInput* in = nullptr);

// The six lists of a block as show prints them.
void PrintWeatherLists(const WeatherBlock& block, const CommandStream& out);
