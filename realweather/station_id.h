// What the weather service calls a station: an ICAO identifier of four letters and digits, a
// letter first. One rule for the report source's URLs, nimbrel-weather fetch and the Real
// Weather at Station prompt, and one key for finding a station's report and its entry in the
// follow book, whatever case a source or a user writes it in.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t STATION_ID_SIZE = 5;  // with its terminating 0

// The identifier upper-cased into out; false (out empty) for anything but four letters and
// digits, a letter first, and nothing after them.
bool ReadStationId(const char* text, char out[STATION_ID_SIZE]);

// The station's four characters as one number, upper-cased, the first in the low byte; a
// shorter name ends at its 0.
uint32_t StationKey(const char* station);
