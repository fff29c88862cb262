// Weather files (.nwx): one weather block and the source it came from, as plain text a
// person can read and edit. Reading a saved file gives back bytes 8 to 1023 of the block
// exactly as they were saved, reserved bytes and spare layer slots included.
//
// One key table below describes every key of the format: its section, where its value
// lies in the block, its width, signedness, unit and valid range. The reader, the writer,
// the checks and the tests all walk that table, so they cannot disagree.
//
// No heap: the caller owns every buffer. Portable: no platform headers. The format itself
// is described in docs/weather-file.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "weather/exchange.h"
#include "weather/weather_block.h"

// The first line of every file: the magic word, a space and the version.
constexpr const char* WEATHER_FILE_MAGIC = "nimbrel-weather-file";
constexpr int32_t WEATHER_FILE_VERSION = 1;
// Larger files are refused unread.
constexpr size_t WEATHER_FILE_MAX_SIZE = 1024 * 1024;
// More than any file the writer makes needs (the largest is about 13 KB).
constexpr size_t WEATHER_FILE_TEXT_CAPACITY = 32 * 1024;

// ---- Where the weather came from --------------------------------------------------

enum WeatherSourceKind : int32_t {
    WEATHER_SOURCE_AIRCRAFT = 0,
    WEATHER_SOURCE_STATION = 1,
    WEATHER_SOURCE_LOCATION = 2,
    WEATHER_SOURCE_GLOBAL = 3,
};
constexpr int32_t WEATHER_SOURCE_KIND_COUNT = 4;

// Source positions within these limits: the station dialog takes latitudes below 90
// degrees and longitudes up to 180 degrees 59.99 minutes.
constexpr double SOURCE_LATITUDE_LIMIT = 90.0;
constexpr double SOURCE_LONGITUDE_LIMIT = 181.0;

struct WeatherFileSource {
    WeatherSourceKind Kind;
    // Station: 1 to 4 printable characters, NUL-padded; not "GLOB" and not all spaces.
    // All NUL for the other kinds.
    char Icao[4];
    // Location: degrees, north and east positive, finite and within the limits above.
    // 0.0 for the other kinds.
    double Latitude;
    double Longitude;
};

// The source of what the window shows in a mode: the station or position of the request
// for Station and Location. False in the modes that show no weather.
bool WeatherFileSourceFor(WeatherMode mode, const StationRequest& request, WeatherFileSource& source);

// ---- The key table ----------------------------------------------------------------

enum WeatherFileSection : int32_t {
    WFILE_SECTION_SOURCE = 0,
    WFILE_SECTION_STATION = 1,
    WFILE_SECTION_PRESSURE = 2,
    WFILE_SECTION_VISIBILITY = 3,
    WFILE_SECTION_TEMPERATURE = 4,
    WFILE_SECTION_CLOUD = 5,
    WFILE_SECTION_WINDS = 6,
    WFILE_SECTION_BLOCK = 7,
};
constexpr int32_t WFILE_SECTION_COUNT = 8;

// Section names as written between brackets, indexed by WeatherFileSection; the writer
// writes the sections in this order.
inline constexpr const char* WEATHER_FILE_SECTION_NAMES[WFILE_SECTION_COUNT] = {
    "source", "station", "pressure", "visibility", "temperature", "cloud", "winds", "block"};

// How a value is written.
enum WeatherFileValue : int32_t {
    WFILE_VALUE_INTEGER = 0,      // decimal integer of the stored value
    WFILE_VALUE_FIXED = 1,        // exact decimal of stored / Scale (Scale a power of two)
    WFILE_VALUE_DOUBLE = 2,       // shortest decimal that reads back to the same double, or
                                  // hex: with the 8 stored bytes when it is not finite
    WFILE_VALUE_ICAO = 3,         // "text" of up to 4 printable characters then NULs, or
                                  // hex: with the 4 stored bytes
    WFILE_VALUE_BYTES = 4,        // hex: with the stored bytes in block order
    WFILE_VALUE_SOURCE_KIND = 5,  // aircraft, station, location or global
    WFILE_VALUE_STATION_ID = 6,   // "text" of 1 to 4 characters (the source's station)
};

// Row words of the list sections: one line per layer slot.
constexpr const char* WFILE_ROW_SURFACE = "surface";  // BaseVisibility, in [visibility] only
constexpr const char* WFILE_ROW_LAYER = "layer";      // a layer in use (counted)
constexpr const char* WFILE_ROW_SPARE = "spare";      // a slot beyond the count, kept as it is

struct WeatherFileKey {
    WeatherFileSection Section;
    const char* Name;
    WeatherFileValue Value;
    // Block offset; in the list sections, the offset inside the layer record. In
    // [source], 0 for the latitude and 8 for the longitude.
    uint32_t Offset;
    uint32_t Width;  // stored bytes
    bool Signed;
    int32_t Scale;     // stored units per written unit (WFILE_VALUE_FIXED), else 1
    const char* Unit;  // the written unit, "" for plain numbers
    // Valid values: stored units for integers and fixed values, degrees for doubles
    // (infinite limits: any double, NaN included).
    double Min;
    double Max;
    int32_t WindowColumn;  // the window's column showing this value; 0 for none
    bool Optional;         // may be left out: a reserved field then reads as 0
};

// Builders for the table's entries. An integer's range is the whole range of its stored
// type: a block from the module may hold any value, and a saved block must read back.
constexpr bool WFILE_SIGNED = true, WFILE_UNSIGNED = false;
constexpr bool WFILE_OPTIONAL = true;
constexpr double WeatherFileLowest(uint32_t width, bool isSigned) {
    return isSigned ? -static_cast<double>(uint64_t{1} << (8 * width - 1)) : 0.0;
}
constexpr double WeatherFileHighest(uint32_t width, bool isSigned) {
    return static_cast<double>((uint64_t{1} << (8 * width - (isSigned ? 1 : 0))) - 1);
}
constexpr WeatherFileKey WeatherFileInteger(WeatherFileSection section, const char* name, uint32_t offset,
                                            uint32_t width, bool isSigned, const char* unit, int32_t column,
                                            bool optional = false) {
    return {section,
            name,
            WFILE_VALUE_INTEGER,
            offset,
            width,
            isSigned,
            1,
            unit,
            WeatherFileLowest(width, isSigned),
            WeatherFileHighest(width, isSigned),
            column,
            optional};
}
constexpr WeatherFileKey WeatherFileFixed(WeatherFileSection section, const char* name, uint32_t offset,
                                          uint32_t width, bool isSigned, int32_t scale, const char* unit,
                                          int32_t column) {
    return {section,
            name,
            WFILE_VALUE_FIXED,
            offset,
            width,
            isSigned,
            scale,
            unit,
            WeatherFileLowest(width, isSigned),
            WeatherFileHighest(width, isSigned),
            column,
            false};
}
constexpr WeatherFileKey WeatherFileDouble(WeatherFileSection section, const char* name, uint32_t offset,
                                           double limit, int32_t column, bool optional = false) {
    return {section, name,    WFILE_VALUE_DOUBLE, offset, 8, true, 1, "degrees", -limit, limit,
            column,  optional};
}
constexpr WeatherFileKey WeatherFileOther(WeatherFileSection section, const char* name,
                                          WeatherFileValue value, uint32_t offset, uint32_t width,
                                          int32_t column, bool optional = false) {
    return {section, name, value, offset, width, false, 1, "", 0, 0, column, optional};
}

// Within a section, the order of the table is the order of the file and of the window's
// columns (the last argument but the optional flag).
// clang-format off
inline constexpr WeatherFileKey WEATHER_FILE_KEYS[] = {
    // [source]: no block bytes; which keys belong depends on the kind. Offsets of the
    // position: 0 the latitude, 8 the longitude.
    WeatherFileOther(WFILE_SECTION_SOURCE, "kind", WFILE_VALUE_SOURCE_KIND, 0, 0, 0),
    WeatherFileOther(WFILE_SECTION_SOURCE, "icao", WFILE_VALUE_STATION_ID, 0, 4, 0, WFILE_OPTIONAL),
    WeatherFileDouble(WFILE_SECTION_SOURCE, "latitude", 0, SOURCE_LATITUDE_LIMIT, 0, WFILE_OPTIONAL),
    WeatherFileDouble(WFILE_SECTION_SOURCE, "longitude", 8, SOURCE_LONGITUDE_LIMIT, 0, WFILE_OPTIONAL),
    // [station]: the Station list's row. The position is any double the module sent.
    WeatherFileOther(WFILE_SECTION_STATION, "icao", WFILE_VALUE_ICAO, OFS_ICAO, 4, 1),
    WeatherFileDouble(WFILE_SECTION_STATION, "latitude", OFS_LATITUDE, std::numeric_limits<double>::infinity(), 2),
    WeatherFileDouble(WFILE_SECTION_STATION, "longitude", OFS_LONGITUDE, std::numeric_limits<double>::infinity(), 3),
    WeatherFileFixed(WFILE_SECTION_STATION, "altitude", OFS_ELEVATION, 4, WFILE_SIGNED, 65536, "m", 4),
    // [pressure]: the Pressure list's row.
    WeatherFileFixed(WFILE_SECTION_PRESSURE, "qnh", OFS_PRESSURE + PRS_QNH, 2, WFILE_UNSIGNED, 16, "mb", 1),
    WeatherFileFixed(WFILE_SECTION_PRESSURE, "drift", OFS_PRESSURE + PRS_DRIFT, 2, WFILE_SIGNED, 16, "mb", 2),
    // [visibility]: VisibilityLayer.
    WeatherFileInteger(WFILE_SECTION_VISIBILITY, "from", VIS_LOWER_ALTITUDE, 2, WFILE_SIGNED, "m", 1),
    WeatherFileInteger(WFILE_SECTION_VISIBILITY, "to", VIS_UPPER_ALTITUDE, 2, WFILE_UNSIGNED, "m", 2),
    WeatherFileInteger(WFILE_SECTION_VISIBILITY, "range", VIS_RANGE, 2, WFILE_UNSIGNED, "1/100 sm", 3),
    WeatherFileInteger(WFILE_SECTION_VISIBILITY, "reserved", VIS_RESERVED, 2, WFILE_UNSIGNED, "", 0, WFILE_OPTIONAL),
    // [temperature]: TemperatureLayer.
    WeatherFileInteger(WFILE_SECTION_TEMPERATURE, "alt", TMP_ALTITUDE, 2, WFILE_UNSIGNED, "m", 1),
    WeatherFileInteger(WFILE_SECTION_TEMPERATURE, "day", TMP_DAY, 2, WFILE_SIGNED, "C", 2),
    WeatherFileInteger(WFILE_SECTION_TEMPERATURE, "var", TMP_DAY_NIGHT_VARIATION, 2, WFILE_SIGNED, "C", 3),
    WeatherFileInteger(WFILE_SECTION_TEMPERATURE, "dew", TMP_DEW_POINT, 2, WFILE_SIGNED, "C", 4),
    // [cloud]: CloudLayer.
    WeatherFileInteger(WFILE_SECTION_CLOUD, "from", CLD_LOWER_ALTITUDE, 2, WFILE_UNSIGNED, "m", 1),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "to", CLD_UPPER_ALTITUDE, 2, WFILE_UNSIGNED, "m", 2),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "dev", CLD_DEVIATION, 2, WFILE_UNSIGNED, "m", 3),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "cover", CLD_COVER, 1, WFILE_UNSIGNED, "eighths", 4),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "type", CLD_TYPE, 1, WFILE_UNSIGNED, "", 5),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "turb", CLD_TURBULENCE, 1, WFILE_UNSIGNED, "", 6),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "ice", CLD_ICING, 1, WFILE_UNSIGNED, "", 7),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "precip", CLD_PRECIP_TYPE, 1, WFILE_UNSIGNED, "", 8),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "prrate", CLD_PRECIP_RATE, 1, WFILE_UNSIGNED, "", 9),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "prbase", CLD_PRECIP_BASE, 2, WFILE_SIGNED, "m", 10),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "topshape", CLD_TOP_SHAPE, 1, WFILE_UNSIGNED, "", 11),
    WeatherFileInteger(WFILE_SECTION_CLOUD, "reserved", CLD_RESERVED, 1, WFILE_UNSIGNED, "", 0, WFILE_OPTIONAL),
    // [winds]: WindLayer.
    WeatherFileInteger(WFILE_SECTION_WINDS, "to", WND_UPPER_ALTITUDE, 2, WFILE_UNSIGNED, "m", 1),
    WeatherFileInteger(WFILE_SECTION_WINDS, "speed", WND_SPEED, 2, WFILE_UNSIGNED, "kn", 2),
    WeatherFileInteger(WFILE_SECTION_WINDS, "dir", WND_DIRECTION, 2, WFILE_UNSIGNED, "1/65536 circle", 3),
    WeatherFileInteger(WFILE_SECTION_WINDS, "gust", WND_GUST, 2, WFILE_UNSIGNED, "kn", 4),
    WeatherFileInteger(WFILE_SECTION_WINDS, "turb", WND_TURBULENCE, 1, WFILE_UNSIGNED, "", 5),
    WeatherFileInteger(WFILE_SECTION_WINDS, "shear", WND_SHEAR, 1, WFILE_UNSIGNED, "", 6),
    WeatherFileInteger(WFILE_SECTION_WINDS, "var", WND_VARIANCE, 2, WFILE_UNSIGNED, "1/65536 circle", 7),
    WeatherFileInteger(WFILE_SECTION_WINDS, "gap", WND_GAP_ABOVE, 2, WFILE_UNSIGNED, "m", 8),
    WeatherFileInteger(WFILE_SECTION_WINDS, "reserved", WND_RESERVED, 2, WFILE_UNSIGNED, "", 0, WFILE_OPTIONAL),
    // [block]: bytes the window does not show.
    WeatherFileInteger(WFILE_SECTION_BLOCK, "timestamp", OFS_TIMESTAMP, 4, WFILE_UNSIGNED, "", 0),
    WeatherFileOther(WFILE_SECTION_BLOCK, "reserved12", WFILE_VALUE_BYTES, OFS_RESERVED12, 4, 0),
    WeatherFileOther(WFILE_SECTION_BLOCK, "reserved896", WFILE_VALUE_BYTES, OFS_RESERVED896, 12, 0),
    WeatherFileOther(WFILE_SECTION_BLOCK, "reserved1008", WFILE_VALUE_BYTES, OFS_RESERVED1008, 16, 0),
};
// clang-format on
constexpr int32_t WEATHER_FILE_KEY_COUNT =
    static_cast<int32_t>(sizeof WEATHER_FILE_KEYS / sizeof WEATHER_FILE_KEYS[0]);

// The four list sections: one line per layer slot.
struct WeatherFileList {
    WeatherFileSection Section;
    uint32_t RecordSize;
    uint32_t CountOffset;    // the layer count
    uint32_t FirstOffset;    // slot 0 of the counted array
    int32_t Capacity;        // slots of the counted array
    uint32_t SurfaceOffset;  // the uncounted surface layer before the array; 0 for none
};
inline constexpr WeatherFileList WEATHER_FILE_LISTS[] = {
    {WFILE_SECTION_VISIBILITY, VISIBILITY_LAYER_SIZE, OFS_UPPER_VISIBILITY_COUNT, OFS_UPPER_VISIBILITIES,
     UPPER_VISIBILITY_CAPACITY, OFS_BASE_VISIBILITY},
    {WFILE_SECTION_TEMPERATURE, TEMPERATURE_LAYER_SIZE, OFS_TEMPERATURE_COUNT, OFS_TEMPERATURES,
     TEMPERATURE_CAPACITY, 0},
    {WFILE_SECTION_CLOUD, CLOUD_LAYER_SIZE, OFS_CLOUD_COUNT, OFS_CLOUDS, CLOUD_CAPACITY, 0},
    {WFILE_SECTION_WINDS, WIND_LAYER_SIZE, OFS_WIND_COUNT, OFS_WINDS, WIND_CAPACITY, 0},
};
constexpr int32_t WEATHER_FILE_LIST_COUNT = 4;

// The list of a section, or null for the sections of single keys.
constexpr const WeatherFileList* WeatherFileListOf(WeatherFileSection section) {
    for (const WeatherFileList& list : WEATHER_FILE_LISTS) {
        if (list.Section == section) return &list;
    }
    return nullptr;
}

namespace weather_file_detail {
// Every byte from offset 8 to the end of the block is carried by exactly one key, one
// count (written as the number of layer lines) or one layer slot; and every byte of each
// layer record by exactly one key. That is what makes a saved block come back exact.
constexpr bool EveryBodyByteHasOneKey() {
    for (uint32_t at = WEATHER_BODY_OFFSET; at < WEATHER_BLOCK_SIZE; ++at) {
        int owners = 0;
        for (const WeatherFileKey& key : WEATHER_FILE_KEYS) {
            if (key.Section != WFILE_SECTION_SOURCE && WeatherFileListOf(key.Section) == nullptr &&
                at >= key.Offset && at < key.Offset + key.Width) {
                ++owners;
            }
        }
        for (const WeatherFileList& list : WEATHER_FILE_LISTS) {
            if (at >= list.CountOffset && at < list.CountOffset + 4) ++owners;
            if (at >= list.FirstOffset && at < list.FirstOffset + list.Capacity * list.RecordSize) ++owners;
            if (list.SurfaceOffset != 0 && at >= list.SurfaceOffset &&
                at < list.SurfaceOffset + list.RecordSize) {
                ++owners;
            }
        }
        if (owners != 1) return false;
    }
    return true;
}
constexpr bool EveryRecordByteHasOneKey() {
    for (const WeatherFileList& list : WEATHER_FILE_LISTS) {
        for (uint32_t at = 0; at < list.RecordSize; ++at) {
            int owners = 0;
            for (const WeatherFileKey& key : WEATHER_FILE_KEYS) {
                if (key.Section == list.Section && at >= key.Offset && at < key.Offset + key.Width) ++owners;
            }
            if (owners != 1) return false;
        }
    }
    return true;
}
}  // namespace weather_file_detail
static_assert(weather_file_detail::EveryBodyByteHasOneKey());
static_assert(weather_file_detail::EveryRecordByteHasOneKey());

// ---- Problems ---------------------------------------------------------------------

constexpr size_t WEATHER_FILE_MESSAGE_SIZE = 256;
constexpr int32_t WEATHER_FILE_MAX_PROBLEMS = 32;

struct WeatherFileProblem {
    int32_t Line;  // 1 for the first line; 0 when the problem is the file as a whole
    char Message[WEATHER_FILE_MESSAGE_SIZE];  // says what was found and what was expected
};

struct WeatherFileReport {
    int32_t Count;  // problems found; only the first WEATHER_FILE_MAX_PROBLEMS are kept
    WeatherFileProblem Problems[WEATHER_FILE_MAX_PROBLEMS];
};

// "FILE:LINE: message", or "FILE: message" for a problem of the whole file. Cut short to
// fit out; false when out has no room at all.
bool FormatWeatherFileProblem(const char* fileName, const WeatherFileProblem& problem, char* out,
                              size_t outSize);

// ---- Reading and writing text -----------------------------------------------------

// Reads a file's text (UTF-8 with or without BOM, LF or CRLF). On success fills block
// (bytes 8 to 1023 from the file, the header bytes 0 to 7 set to 0) and source, and
// returns true with report.Count 0. On failure neither block nor source is touched and
// report holds every problem found (reading goes on after a bad line, so that a check
// sees them all; bytes that are not text, a wrong first line or a file over
// WEATHER_FILE_MAX_SIZE stop it at once).
bool ReadWeatherFile(const char* text, size_t size, WeatherBlock& block, WeatherFileSource& source,
                     WeatherFileReport& report);

// The window's text for one value, written as a comment after its line: the list shown
// by section, the window's row (Visibility: 0 the surface layer, k the upper layer
// k - 1) and the window's column. False for no text.
using WeatherFileCellText = bool (*)(const WeatherBlock& block, WeatherFileSection section, int32_t row,
                                     int32_t column, char* out, size_t outSize);

// Writes the file's text for block bytes 8 to 1023 and source into out, with the window's
// texts as comments when cellText is not null. length gets the bytes written; a NUL
// follows them when there is room. Refuses (false, with a message) a block whose layer
// count lies outside 0 to its capacity, which no sound module sends and which could not
// be read back; a source that is not valid; and too small an out.
bool WriteWeatherFile(const WeatherBlock& block, const WeatherFileSource& source,
                      WeatherFileCellText cellText, char* out, size_t capacity, size_t& length, char* message,
                      size_t messageSize);

// ---- Files through the C standard library -----------------------------------------

// Room for the largest file read, and one byte more to see a file that is too large.
struct WeatherFileBuffer {
    char Bytes[WEATHER_FILE_MAX_SIZE + 1];
    size_t Size;
};

// Loads the file at path into buffer and reads it. A file that cannot be opened or read,
// or is too large, is one problem of line 0.
bool OpenWeatherFile(const char* path, WeatherFileBuffer& buffer, WeatherBlock& block,
                     WeatherFileSource& source, WeatherFileReport& report);

// Writes the file's text into buffer, then to the file at path. The message names the
// file when it cannot be written.
bool SaveWeatherFile(const char* path, const WeatherBlock& block, const WeatherFileSource& source,
                     WeatherFileCellText cellText, WeatherFileBuffer& buffer, char* message,
                     size_t messageSize);
