// nimbrel-weather fetch: today's METAR reports of stations, or of the stations around a
// point, from the weather service (or a mirror named by --source), through
// PlatformHttpGet. Prints the newest report per station, or with --show its six lists.
// Portable C++ only; the program links an HTTP implementation, the tests the fake.
#pragma once

#include <cstdint>

#include "cli/command_stream.h"

// Stations one run may ask for: ten calls of the service.
constexpr int32_t FETCH_MAX_IDS = 4000;

// Exit statuses of fetch: COMMAND_OK when a report was found, COMMAND_BAD_INPUT (1) when
// none was, COMMAND_USAGE (2) for arguments it does not take and for a failed fetch.
int RunFetchCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                    const CommandInput* in);

// A UTC time as fetch takes it: 2014-09-26T21:00Z, 2014-09-26T21:00:00Z or 20140926_2100.
// False for anything else, a date that does not exist included.
bool ReadUtcTime(const char* text, int64_t* seconds);
