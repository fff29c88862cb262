// nimbrel-weather winds: the model's winds and temperatures aloft at a point, fetched from its
// grib filter (or a mirror named by --source) through PlatformHttpGet, or read from a GRIB2
// file of one forecast hour; and a file's winds aloft merged into a block, for show --winds.
// Portable C++ only; the program links an HTTP implementation, the tests the fake.
#pragma once

#include <cstdint>

#include "cli/command_stream.h"
#include "weather/weather_block.h"

// Exit statuses as fetch's: COMMAND_OK when the profile was printed, COMMAND_BAD_INPUT when a
// file cannot be read or an answer holds no level at the point, COMMAND_USAGE for arguments it
// does not take and for a fetch that failed.
int RunWindsCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                    const CommandInput* in);

// A place as the commands take it: a latitude from -90 to 90 and a longitude from -180 to 180,
// in degrees. False for anything else.
bool ReadPlace(const char* latitudeText, const char* longitudeText, double* latitude, double* longitude);

// The winds aloft of the GRIB2 file at the place, merged into block as Nimbrel lays them over a
// station's weather (windsaloft/winds_merge.h). False after saying on err why there are none.
bool MergeWindsOfFile(const char* path, double latitude, double longitude, WeatherBlock* block,
                      const CommandStream& err);
