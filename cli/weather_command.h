// The commands of nimbrel-weather as functions: arguments in, text out through two
// streams, the exit status back. Tests run them without a process. Portable C++ only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cli/command_stream.h"
#include "cli/report_lists.h"
#include "version.h"  // generated into the build tree
#include "weather/weather_file.h"

// The project's version, set once in the top-level CMakeLists.txt.
constexpr const char* NIMBREL_WEATHER_VERSION = NIMBREL_VERSION_STRING;

// argv[0] is the program's name, argv[1] the command or an option. in may be null when
// nothing is to be read from standard input.
int RunWeatherCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                      const CommandInput* in = nullptr);
