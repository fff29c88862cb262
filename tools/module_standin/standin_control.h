// The stand-in's control channel: a test sends the registered message named
// STANDIN_CONTROL_MESSAGE to the stand-in's window (class "FS98MAIN") with a command
// in the first parameter and its argument in the second. The answer is 1 for a
// command taken (STANDIN_QUERY_BATCHES answers the count), 0 for an unknown one.
// Portable: a test program includes it next to its own Windows headers.
#pragma once

#include <cstdint>

constexpr const char* STANDIN_CONTROL_MESSAGE = "NimbrelStandin:Control";

enum StandinControl : uint32_t {
    STANDIN_FAIL_NEXT = 1,        // answer 0 to the next N batches, carrying none of them out
    STANDIN_LATE_NEXT = 2,        // answer the next N batches late (carried out, then a sleep)
    STANDIN_CORRUPT_NEXT = 3,     // corrupt the next accepted answer: kind | record index << 8
    STANDIN_RESTART = 4,          // destroy the window and open a new one (a new handle)
    STANDIN_VANISH = 5,           // destroy the window and exit with code 0
    STANDIN_AIRCRAFT_GLOBAL = 6,  // 1: the global weather in force at the aircraft; 0: its own
    STANDIN_CHANGE_AIRCRAFT = 7,  // change the aircraft's weather now (a new stamp)
    STANDIN_RESET = 8,            // rebuild every source as at start (options kept)
    STANDIN_QUERY_BATCHES = 9,    // answers the number of batches received so far
    STANDIN_SET_TICK_MS = 10,     // interval of the aircraft's weather changes; 0 = never
    STANDIN_SET_LATE_MS = 11,     // how late a late answer is (2500 at start)
    STANDIN_HOSTILE = 12,         // hostile mode on with this seed; 0 = off (hostile.h)
    STANDIN_HOSTILE_MASK = 13,    // the hostile behaviours switched on (HostileBehaviour bits)
    STANDIN_QUERY_HOSTILE = 14,   // answers the number of hostile batches since it was switched on
    // Moving the aircraft: the latitude first, held until the longitude places it. Both in
    // millionths of a degree, signed (the argument's 32 bits as an int32_t).
    STANDIN_AIRCRAFT_LATITUDE = 15,
    STANDIN_PLACE_AIRCRAFT = 16,  // answers 1 when placed, 2 for a position off the globe
    // Logs the whole block of the station whose identifier is the argument (first character
    // in the low byte; StandinIcaoArgument); answers 1, or 2 for a station the model lacks.
    STANDIN_DUMP_STATION = 17,
    // From 30 on: switches of the link fixes.
    STANDIN_HANG_WINDOW = 30,  // the window's thread takes no message for N ms (a hung simulator)
    // Every second, one byte of the first layer of each list in the mask changes (bit k
    // for ListKind k; 0 stops): what the program's figures for a moving weather use.
    STANDIN_NUDGE_LISTS = 20,
};

constexpr uint32_t STANDIN_DEFAULT_LATE_MS = 2500;  // past the program's 2000 ms time-out

// The argument of STANDIN_DUMP_STATION: "EGLL" as 'E' | 'G' << 8 | 'L' << 16 | 'L' << 24;
// a three-letter identifier ends in a zero byte.
inline uint32_t StandinIcaoArgument(const char* icao) {
    uint32_t value = 0;
    for (int i = 0; i < 4 && icao[i] != '\0'; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(icao[i])) << (8 * i);
    return value;
}

// The argument of STANDIN_AIRCRAFT_LATITUDE and STANDIN_PLACE_AIRCRAFT.
inline uint32_t StandinDegreesArgument(double degrees) {
    return static_cast<uint32_t>(static_cast<int32_t>(degrees * 1e6 + (degrees < 0 ? -0.5 : 0.5)));
}
inline double StandinArgumentDegrees(uint32_t argument) { return static_cast<int32_t>(argument) / 1e6; }

// The argument of STANDIN_CORRUPT_NEXT.
inline uint32_t StandinCorruptArgument(uint32_t kind, uint32_t recordIndex) {
    return kind | (recordIndex << 8);
}
