// The stand-in's weather: the sources behind the module's areas (the aircraft, a
// dozen real stations and any loaded from a report list, the global weather, a position), the answers to the
// requests written into the offset space, and the commands. Portable: no Windows headers, so the unit tests
// drive it through ModuleProcessBatch exactly as the program does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/module_standin/module_contract.h"
#include "weather/weather_block.h"

constexpr int STANDIN_STATION_COUNT = 12;
// Every station the model knows, the built-in ones included: the real hour of reports
// names about 4,300.
constexpr int STANDIN_STATION_CAPACITY = 8192;
constexpr int STANDIN_LOADED_CAPACITY = STANDIN_STATION_CAPACITY - STANDIN_STATION_COUNT;
constexpr uint32_t STANDIN_DEFAULT_TICK_MS = 10000;

struct StandinRunways {
    uint8_t Departure[2][2];  // two RunwayCodes: number, designator
    uint8_t Arrival[2][2];
};

// What a station is: identity, position and runways. Its weather lives in the model.
struct StandinStation {
    char Icao[4];  // NUL-padded when shorter than four characters
    double Latitude;
    double Longitude;
    int32_t ElevationMetres;
    StandinRunways Runways;
};

extern const StandinStation STANDIN_STATIONS[STANDIN_STATION_COUNT];

// Stations read from a report list in the feed's CSV form (five status lines, a header
// beginning "raw_text,", then one report a line): identifier, position and elevation.
// A station's further reports add nothing; a line that cannot be read is skipped.
struct StandinStationTable {
    StandinStation Stations[STANDIN_LOADED_CAPACITY];  // runways all zero
    int Count;
    uint32_t Malformed;         // lines skipped: too long, columns missing, a bad identifier or number
    uint32_t Repeated;          // reports of a station already in the table
    uint32_t OverCapacity;      // stations that found the table full
    uint32_t WithoutElevation;  // taken at elevation 0: the feed leaves it empty for a few
    bool HeaderSeen;
    int Columns[4];   // station_id, latitude, longitude, elevation_m
    int ColumnCount;  // of the header
};

// Starts an empty table.
void StationTableClear(StandinStationTable& table);
// One line of the list, without its line end; bounded by length, never beyond.
void StationTableTakeLine(StandinStationTable& table, const char* line, size_t length);
// A whole list in memory, split at line ends. False when it has no header line.
bool StationTableLoadText(StandinStationTable& table, const char* text, size_t length);
// A list on disk, read a line at a time into a fixed buffer. False when the file cannot
// be read or has no header line.
constexpr size_t STANDIN_STATION_LINE_CAPACITY = 2048;
bool StationTableLoadFile(StandinStationTable& table, const char* path);

struct StandinModel {
    WeatherBlock Global;
    // The built-in stations first, in the order of STANDIN_STATIONS, then the loaded ones.
    StandinStation StationInfo[STANDIN_STATION_CAPACITY];
    WeatherBlock Stations[STANDIN_STATION_CAPACITY];
    int StationCount;
    WeatherBlock AircraftLocal;  // the aircraft's own weather while the global one is not in force
    bool AircraftOnGlobal;       // the aircraft's block is the global weather ("GLOB")
    uint32_t NextStamp;          // stamps are unique and never 0
    uint16_t PendingCommand;     // 3 or 5, carried out by a following 4
    // The last station request: what the requested-weather area answers.
    bool HasRequest;
    uint8_t RequestIcao[4];
    double RequestLatitude;
    double RequestLongitude;
    uint32_t RandomState;
    uint32_t TickIntervalMs;  // 0: the aircraft's weather never changes by itself
    uint32_t LastTickMs;
    bool TickStarted;
    uint32_t NudgeListMask;  // lists whose first layer changes every second; 0: none
    uint32_t LastNudgeMs;
    // Counters, for the status line and the tests.
    uint32_t StationRequests;
    uint32_t RunwayRequests;
    uint32_t WriteBacks;
    uint32_t IgnoredWriteBacks;  // bodies naming no source the model holds
    int LastWriteBack;           // the station the last write-back went to; -1: the global weather
    uint32_t Commands;
};

extern StandinModel Model;

struct StandinOptions {
    bool AircraftOnGlobal;
    uint32_t TickIntervalMs;
    uint32_t Seed;
    // Stations added to the built-in ones (null: none). One with a built-in identifier
    // moves that station to the list's position and elevation; it keeps its weather.
    const StandinStationTable* LoadedStations;
    // Where the aircraft starts; without it, on final approach north of KSEA.
    bool AircraftPlaced;
    double AircraftLatitude;
    double AircraftLongitude;
};

inline StandinOptions StandinDefaultOptions() {
    return {false, STANDIN_DEFAULT_TICK_MS, 1, nullptr, false, 0.0, 0.0};
}

// Builds every source afresh, clears the offset space and publishes the areas.
void ModelReset(ModuleSpace& space, const StandinOptions& options);

// The write hook for ModuleProcessBatch: answers station and runway requests, takes
// write-backs and commands. Context is unused.
void ModelOnWrite(ModuleSpace& space, uint32_t offset, uint32_t size, void* context);

// Called now and then with a millisecond clock (wrapping is fine); changes the
// aircraft's weather once per tick interval. Returns true when it changed.
bool ModelTick(ModuleSpace& space, uint32_t nowMs);

// Every STANDIN_NUDGE_MS, changes one byte of the first layer of each list in
// Model.NudgeListMask (bit k for ListKind k) in the weather at the aircraft, with a new
// stamp, so that exactly one cell of each such list shows otherwise. Returns true when
// it changed.
constexpr uint32_t STANDIN_NUDGE_MS = 1000;
bool ModelNudgeTick(ModuleSpace& space, uint32_t nowMs);
void ModelNudgeFirstLayers(ModuleSpace& space, uint32_t listMask);

// Changes the aircraft's weather at once (a new stamp), whatever the interval.
void ModelChangeAircraftWeather(ModuleSpace& space);

// Puts the global weather in force at the aircraft, or the aircraft's own weather back.
void ModelSetAircraftOnGlobal(ModuleSpace& space, bool onGlobal);

// Rewrites the aircraft area and the requested-weather area from the model.
void ModelPublish(ModuleSpace& space);

// Moves the aircraft: its own weather becomes the nearest station's, under that station's
// identifier and elevation, at the aircraft's position, with a new stamp. False (and
// nothing changed) for a position off the globe.
bool ModelPlaceAircraft(ModuleSpace& space, double latitude, double longitude);

// The station with this 4-byte identifier (an index into Model.StationInfo), or -1.
int FindStation(const uint8_t* icao);

// The weather the model holds for the source a body names ("GLOB" or a station), or null.
WeatherBlock* SourceForIcao(const uint8_t* icao);
