// A weather block's six lists as text, and the block a METAR report gives: what show,
// show --metar and fetch --show print. Portable C++ only.
#pragma once

#include <cstdint>

#include "cli/command_stream.h"
#include "weather/weather_block.h"

// The six lists of a block as show prints them.
void PrintWeatherLists(const WeatherBlock& block, const CommandStream& out);

// The block a report gives: calm weather at its station and elevation, with the report
// merged in; the groups that could not be read go to err as "warning: GROUP: why". False
// (and an "error:" line) when the report cannot be decoded.
bool BlockOfReport(const char* text, int32_t elevationFeet, WeatherBlock* block, const CommandStream& err);
// The report merged into the block as it is (its station's place and every layer the report
// does not speak of kept), with the warnings and errors of BlockOfReport.
bool ApplyReport(const char* text, WeatherBlock* block, const CommandStream& err);
