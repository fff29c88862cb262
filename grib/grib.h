// GRIB2 files as the weather service's model answers them: a small latitude/longitude box of
// winds, temperatures, humidity and heights at pressure levels, several messages in one file.
// One call reads a whole file into a store the caller owns (megabytes: allocate it once, never
// on the stack); the reader itself allocates nothing. Every field comes out in one order, rows
// south to north and columns west to east, whatever order the file scanned its points in, with
// NaN where a point has no value. A file this reader cannot read whole is refused with a text
// naming the message, the section and the byte: it never reads past the bytes it is given and
// never hands out numbers it could not read exactly as the file packed them.
//
// Read: edition 2; regular latitude/longitude grids (template 3.0, every scanning mode but
// alternating columns: alternating rows are read); fields at a point in time (template 4.0);
// simple packing (5.0), complex packing (5.2) and complex packing with first or second order
// spatial differencing (5.3), with their missing values; bitmaps given, or repeated from an
// earlier field of the message. Anything else is refused with a text that names it. A field
// packed with no bits per value (and no groups) is its reference value as it stands, not
// divided by 10^D: the service's encoder (g2c) writes a constant so, and reads it so.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t GRIB_MAX_FIELDS = 256;
constexpr size_t GRIB_MAX_VALUES = 512 * 1024;  // 2 MB of float: what a 2 MB answer can need
constexpr size_t GRIB_ERROR_SIZE = 200;

// The grid of a field, normalised: row 0 is the southernmost, column 0 the westernmost.
// Longitudes stay as the file gives them (0..360 or -180..180); across 0 in a 0..360 file
// the eastern edge is below the western one (FirstLon 350, LastLon 4).
struct GribGrid {
    uint32_t Columns, Rows;
    double FirstLat, LastLat;   // degrees: the southern and the northern row
    double FirstLon, LastLon;   // degrees: the western and the eastern column
    double DeltaLon, DeltaLat;  // degrees between columns and rows (one column or row: as given, or 0)
    uint8_t ScanMode;           // as the file gave it: the order the points came in
    bool WrapsAround;           // the columns go round the earth: the first column follows the last
};

struct GribTime {
    uint16_t Year;
    uint8_t Month, Day, Hour, Minute, Second;
};

// One field of a file: each message holds one or more.
struct GribField {
    uint32_t Message;                      // 1 for the file's first message
    uint32_t FieldInMessage;               // 1 for the message's first field
    uint8_t Discipline, Category, Number;  // the parameter: 0, 2, 2 is the eastward wind
    uint8_t LevelType;                     // 100: isobaric, LevelValue in Pa
    double LevelValue;                     // NaN when the file gives none
    GribTime Reference;                    // the model run (UTC)
    double ForecastHours;                  // after Reference, converted from the file's unit
    GribGrid Grid;
    uint16_t PackingTemplate;  // 0 simple, 2 complex, 3 complex with spatial differencing
    uint8_t SpatialOrder;      // 1 or 2 with template 3 (0 there: none, as ecCodes writes it); else 0
    uint8_t BitsPerValue;
    uint8_t MissingManagement;  // 0 none, 1 primary, 2 primary and secondary missing values
    int16_t BinaryScale, DecimalScale;
    float ReferenceValue;
    uint32_t GroupCount;  // complex packing's groups; 0 for simple packing
    bool Constant;        // no bits per value, one value at every point that has one
    bool HasBitmap;
    uint32_t MissingCount;            // points without a value (NaN in the store)
    uint32_t FirstValue, ValueCount;  // the field's values in GribStore::Values: Columns x Rows
};

struct GribStore {
    GribField Fields[GRIB_MAX_FIELDS];
    size_t FieldCount;
    float Values[GRIB_MAX_VALUES];
    size_t ValueCount;
    char Error[GRIB_ERROR_SIZE];  // why the last GribRead refused its file; empty after a success
};

// Reads every message of the file into store (what it held before is dropped). False when
// the file cannot be read whole: store.Error says why, naming the message, the section and
// the byte offset, and the store holds no field.
bool GribRead(const uint8_t* bytes, size_t size, GribStore& store);

// The first field of that parameter at that level (LevelValue as the file gives it: Pa for
// isobaric levels), or nullptr.
const GribField* GribFind(const GribStore& store, uint8_t discipline, uint8_t category, uint8_t number,
                          uint8_t levelType, double levelValue);

// Half the step between two values the packing can tell apart: how far a value read may
// be from the one packed. 0 for a constant field.
double GribPrecision(const GribField& field);

// ---- Points and positions ----------------------------------------------------------

// The value at a grid point; false outside the grid or where the point has none.
bool GribValueAt(const GribStore& store, const GribField& field, uint32_t column, uint32_t row, float& value);

// The latitude of a row; the longitude of a column in the file's convention (0..360 or
// -180..180).
double GribRowLatitude(const GribGrid& grid, uint32_t row);
double GribColumnLongitude(const GribGrid& grid, uint32_t column);

// Where a latitude or longitude falls, in rows or columns from the first (2.5: halfway
// between the third and the fourth). Longitudes are taken in either convention: -170 is
// found in a 0..360 grid and 190 in a -180..180 one. False outside the grid.
bool GribRowOf(const GribGrid& grid, double latitude, double& row);
bool GribColumnOf(const GribGrid& grid, double longitude, double& column);

// The column nearest a longitude (either convention); false when it lies outside the grid
// by more than half a column.
bool GribNearestColumn(const GribGrid& grid, double longitude, uint32_t& column);

// Bilinear interpolation between the four points around a position; false outside the
// grid or when a point the answer needs has no value.
bool GribInterpolate(const GribStore& store, const GribField& field, double latitude, double longitude,
                     double& value);

// ---- Texts for a listing -----------------------------------------------------------
// Each writes into the caller's buffer, always terminated; false when the text was cut.

// "UGRD", "VGRD", "TMP", "RH", "HGT"; otherwise "discipline/category/number" ("0/2/8").
bool GribParameterText(const GribField& field, char* out, size_t size);
// "850 hPa"; otherwise "level type 103: 2" (or "level type 1" without a value).
bool GribLevelText(const GribField& field, char* out, size_t size);
// "0.25 deg 25 x 25, 45.00N 10.00W to 51.00N 4.00E" (south-west to north-east); "0.5 x 1 deg"
// where the steps differ (longitude first).
bool GribGridText(const GribGrid& grid, char* out, size_t size);
// "simple", "complex", "complex, spatial differencing order 2", "constant".
bool GribPackingText(const GribField& field, char* out, size_t size);
// "2026-12-13 12Z +3 h" (minutes shown when there are any: "12:30Z", "+1.5 h").
bool GribTimeText(const GribField& field, char* out, size_t size);
// All of them on one line: "UGRD 850 hPa  2026-12-13 12Z +3 h  0.25 deg 25 x 25, ...  complex, ...".
bool GribFieldText(const GribField& field, char* out, size_t size);
